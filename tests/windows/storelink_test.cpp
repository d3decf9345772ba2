// The store through the windows' hosts that start-up installs: the main window's selection following a
// refresh, a failure of the name file reaching the toolkit's error report, and the store's message shown in
// the program's dialog.
#include "DialogDriver.h"
#include "LookFixture.h"
#include "TempTree.h"

#include "launch/Launch.h"
#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "store/IoError.h"
#include "store/StoreHost.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/StoreLink.h"
#include "ui/toolkit/Window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

// A program folder of its own with a store in it, and an APPDATA beside it; the main window's object (its
// list and selection) with no window made, and the windows' hosts installed.
class StoreLinkTest : public testing::Test {
protected:
    void SetUp() override {
        savedAppData_.resize(32768);
        savedAppData_.resize(GetEnvironmentVariableW(L"APPDATA", savedAppData_.data(), 32768));
        setProgramFolderOverride(tree.root());
        SetEnvironmentVariableW(L"APPDATA", tree.makeDir(L"appdata").c_str());
        tree.makeDir(L"minecrafts");
        Form1 = std::make_unique<TForm1>(lookResources());
        installWindowsHosts();
        Form1->selectedIndex = 0;
    }
    void TearDown() override {
        Form1.reset();
        installStoreHost(nullptr);
        installLaunchHost(nullptr);
        setProgramFolderOverride(L"");
        SetEnvironmentVariableW(L"APPDATA", savedAppData_.c_str());
    }

    std::wstring store() const { return tree.path(L"minecrafts"); }
    void makeCopy(const std::wstring& dirName, const std::string& nameFile) {
        tree.makeFile(L"minecrafts\\" + dirName + L"\\name", nameFile);
    }

    TempTree tree;

private:
    std::wstring savedAppData_;
};

// The selection stays on its copy; one that stood on no listed copy (past the end) leaves nothing selected.
TEST_F(StoreLinkTest, RefreshKeepsTheSelectionOnItsCopyAndDropsOneBeyondTheList) {
    makeCopy(L"A", "A\r\n");
    makeCopy(L"B", "B\r\n");
    const struct {
        int before;
        int after;
    } cases[] = {{5, 0}, {4, 0}, {3, 3}, {2, 2}, {0, 0}};
    for (const auto& c : cases) {
        Form1->selectedIndex = c.before;
        refreshList(Form1->copyList, false);
        EXPECT_EQ(Form1->copyList.ItemsCount, 3);
        EXPECT_EQ(Form1->selectedIndex, c.after) << "from " << c.before;
    }
}

// A window whose press refreshes the list, as the activation and the commands do, so the failure goes
// through the toolkit's own dispatch.
class RefreshingWindow : public tk::TWindow {
public:
    int presses = 0;
    int moves = 0;

protected:
    void onMouseDown(tk::MouseButton, int, int) override {
        ++presses;
        refreshList(Form1->copyList, false);
    }
    void onMouseMove(int, int) override { ++moves; }
};

std::wstring systemText(DWORD code) {
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = buffer ? buffer : L"";
    if (buffer) LocalFree(buffer);
    return text;
}

TEST_F(StoreLinkTest, ALockedNameFileStopsTheRefreshAndReachesTheErrorReport) {
    makeCopy(L"A", "A\r\n");
    makeCopy(L"B", "B\r\n");
    makeCopy(L"C", "C\r\n");
    HeldFile held(tree.path(L"minecrafts\\B\\name"));
    ASSERT_TRUE(held.held());

    Form1->selectedIndex = 7;
    try {
        refreshList(Form1->copyList, false);
        ADD_FAILURE() << "the refresh went past a locked name file";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    }
    // What was appended before the failure stays; the window still hears of it, so a selection that stood on
    // no known copy is dropped rather than left pointing into the shorter list.
    ASSERT_GE(Form1->copyList.ItemsCount, 1);
    EXPECT_EQ(Form1->copyList.Items[0].dirName, L".");
    EXPECT_EQ(Form1->copyList.find(store(), L"B"), -1);
    EXPECT_LE(Form1->copyList.ItemsCount, 3);
    EXPECT_EQ(Form1->selectedIndex, 0);

    RefreshingWindow window;
    window.create(tk::FrameStyle::Sizeable, 200, 100);
    tk::Application.silentErrorReports = true;
    tk::Application.lastErrorReport.clear();
    PostMessageW(window.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageW(window.handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    PostMessageW(window.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(11, 11));
    tk::Application.processMessages();
    tk::Application.silentErrorReports = false;
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(window.moves, 1); // the program went on
    EXPECT_FALSE(tk::Application.lastErrorReport.empty());
    // The report is the system's own message for the error without its line end, or the program's own words
    // where the system has none.
    std::wstring expected = systemText(ERROR_SHARING_VIOLATION);
    while (!expected.empty() && std::wstring(L"\r\n ").find(expected.back()) != std::wstring::npos)
        expected.pop_back();
    if (expected.empty()) expected = L"Błąd wejścia/wyjścia 32.";
    EXPECT_EQ(tk::Application.lastErrorReport, expected);
    // A code of the customer range, for which the system has no text at all.
    ASSERT_EQ(systemText(0x20000001), L"");
    tk::Application.silentErrorReports = true;
    tk::Application.showException(IoError(0x20000001));
    tk::Application.silentErrorReports = false;
    EXPECT_EQ(tk::Application.lastErrorReport, L"Błąd wejścia/wyjścia 536870913.");
    tk::Application.lastErrorReport.clear();
    window.destroy();
}

TEST_F(StoreLinkTest, AFolderForTheDefaultDescriptionThatCannotBeMadeIsReportedThenTheRefreshFails) {
    // A plain file in its place: the folder cannot be created, so the name file cannot be written or read.
    tree.makeFile(L"minecrafts\\0default", "nie folder");
    makeCopy(L"A", "A\r\n");
    lookResources().installFont();
    lookResources().loadBitmaps();
    createDialog(lookResources());
    {
        DialogScript script;
        script.next(pressKey(VK_RETURN));
        try {
            refreshList(Form1->copyList, false);
            ADD_FAILURE() << "the refresh read a name file that cannot exist";
        } catch (const IoError& e) {
            EXPECT_EQ(e.code, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
        }
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        ASSERT_EQ(script.texts().size(), 1u);
        EXPECT_EQ(script.texts()[0], L"BŁĄD: Nie można utworzyć folderu na opis podstawowej wersji gry.");
    }
    EXPECT_EQ(Form1->copyList.ItemsCount, 0);
    EXPECT_EQ(readFile(tree.path(L"minecrafts\\0default")), "nie folder");
    destroyDialog();
    lookResources().releaseBitmaps();
    lookResources().removeFont();
}

} // namespace
