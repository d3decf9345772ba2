// The store and the launch with no window at all: everything they need of the program goes through the hosts
// a test installs, in the order the program relies on (the list rebuilt before it is announced, announced
// before the message about it, never announced by a refresh that failed).
#include <gtest/gtest.h>

#include "TempTree.h"

#include "launch/Launch.h"
#include "store/CopyList.h"
#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "store/IoError.h"
#include "store/StoreHost.h"
#include "store/StoreOps.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Writes down every call, in order, with what the list held at that moment; answers questions with `answer`.
class RecordingHost final : public TStoreHost, public TLaunchHost {
  public:
    bool answer = false;
    std::vector<std::wstring> calls;

    bool ask(const std::wstring& text, Prompt prompt) override {
        calls.push_back((prompt == Prompt::Question ? L"question: " : L"message: ") + text);
        return answer;
    }
    void listChanged(const TMCList& list, bool repaint) override {
        calls.push_back(L"listChanged " + std::to_wstring(list.ItemsCount) + (repaint ? L" repaint" : L""));
    }
    void launch(TMCList& list, int index) override {
        calls.push_back(L"launch " + list.Items[static_cast<std::size_t>(index)].dirName);
    }
    HWND ownerWindow() override {
        calls.push_back(L"ownerWindow");
        return nullptr;
    }
    void quit() override { calls.push_back(L"quit"); }
};

class StoreHostTest : public testing::Test {
  protected:
    void SetUp() override {
        savedAppData_.resize(32768);
        savedAppData_.resize(GetEnvironmentVariableW(L"APPDATA", savedAppData_.data(), 32768));
        setProgramFolderOverride(tree.root());
        SetEnvironmentVariableW(L"APPDATA", tree.makeDir(L"appdata").c_str());
        tree.makeFile(L"minecrafts\\0default\\name", "Domyślny\r\nopis\r\n");
        tree.makeFile(L"minecrafts\\A\\name", "A\r\nopis A\r\n");
        installStoreHost(&host);
        installLaunchHost(&host);
    }
    void TearDown() override {
        installStoreHost(nullptr);
        installLaunchHost(nullptr);
        setProgramFolderOverride(L"");
        SetEnvironmentVariableW(L"APPDATA", savedAppData_.c_str());
    }

    TempTree tree;
    RecordingHost host;
    TMCList list;

  private:
    std::wstring savedAppData_;
};

using Calls = std::vector<std::wstring>;

// A failed refresh still announces what it listed (the window's selection must follow it), but without the
// repaint: the error report comes first.
TEST_F(StoreHostTest, ARefreshAnnouncesTheRebuiltListOnceAndAFailedOneWithoutARepaint) {
    refreshList(list, true);
    EXPECT_EQ(host.calls, (Calls{L"listChanged 2 repaint"}));

    host.calls.clear();
    refreshList(list, false);
    EXPECT_EQ(host.calls, (Calls{L"listChanged 2"}));

    host.calls.clear();
    tree.makeFile(L"minecrafts\\B\\name", "B\r\n");
    HeldFile held(tree.path(L"minecrafts\\B\\name"));
    ASSERT_TRUE(held.held());
    EXPECT_THROW(refreshList(list, true), IoError);
    EXPECT_EQ(host.calls, (Calls{L"listChanged " + std::to_wstring(list.ItemsCount)}));
}

TEST_F(StoreHostTest, TheStoreSpeaksOnlyThroughTheHost) {
    struct Case {
        const char* what;
        bool answer;
        Calls expected;
    } cases[] = {
        {"a new copy, the game not wanted",
         false,
         {L"listChanged 3 repaint",
          L"question: Czy chcesz teraz uruchomić grę w celu zainstalowania jej w nowo utworzonym katalogu?"}},
        {"a new copy, the game wanted: the launch gets the new copy whatever else is listed",
         true,
         {L"listChanged 3 repaint",
          L"question: Czy chcesz teraz uruchomić grę w celu zainstalowania jej w nowo utworzonym katalogu?",
          L"launch nowa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        host.answer = c.answer;
        createCopy(list, L"nowa", L"Nowa", L"opis");
        EXPECT_EQ(host.calls, c.expected);
        EXPECT_TRUE(deleteDir(tree.path(L"minecrafts\\nowa"), nullptr));
    }

    // The default description's folder cannot be made where a plain file stands: the message comes first,
    // then the refresh fails on the name file that cannot exist.
    host.calls.clear();
    EXPECT_TRUE(deleteDir(tree.path(L"minecrafts\\0default"), nullptr));
    tree.makeFile(L"minecrafts\\0default", "nie folder");
    EXPECT_THROW(refreshList(list, true), IoError);
    EXPECT_EQ(host.calls, (Calls{L"message: BŁĄD: Nie można utworzyć folderu na opis podstawowej wersji gry.",
                                 L"listChanged 0"}));
}

TEST_F(StoreHostTest, TheLaunchOfAVanishedCopyAnnouncesTheNewListBeforeItsMessage) {
    refreshList(list, false);
    const int index = list.find(tree.path(L"minecrafts"), L"A");
    ASSERT_EQ(index, 1);
    ASSERT_TRUE(deleteDir(tree.path(L"minecrafts\\A"), nullptr));
    host.calls.clear();

    launchCopy(list, index);

    EXPECT_EQ(host.calls,
              (Calls{L"listChanged 1 repaint",
                     L"message: BŁĄD: Folder kopii gry nie instnieje, nie można uruchomić gry."}));
    EXPECT_EQ(list.ItemsCount, 1);
}

TEST_F(StoreHostTest, ALaunchThatStartsTheGameEndsTheProgramThroughTheHost) {
    refreshList(list, false);
    tree.makeFile(L"Minecraft.exe", std::string("stand-in"));
    const auto saved = shellOpen;
    shellOpen = [](HWND, const std::wstring&) -> std::int32_t { return 42; };
    host.calls.clear();

    launchCopy(list, 1);

    shellOpen = saved;
    EXPECT_EQ(host.calls, (Calls{L"ownerWindow", L"quit"}));
}

} // namespace
