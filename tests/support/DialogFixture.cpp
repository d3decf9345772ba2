/*
 * Runs the dialog alone for a test: set-up puts the process-wide application state, look and
 * program folder in place before creating Form2, and teardown undoes this and fails the test if an
 * error report was left behind. openTask opens a task window on the fixture's own DialogTask, and
 * showRunningCopy builds on it, then changes buttons and text by hand because no task really runs.
 */
#include "DialogFixture.h"

#include "DialogDriver.h"
#include "LookFixture.h"

#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/StoreLink.h"

#include <windows.h>

std::vector<std::uint32_t> windowPixels(const tk::TWindow& window) {
    tk::TBitmap copy(window.clientWidth(), window.clientHeight());
    HDC dc = GetDC(window.handle());
    BitBlt(copy.canvas().handle(), 0, 0, copy.width(), copy.height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(window.handle(), dc);
    // The copy is read through its bits, which GDI may not have written yet.
    GdiFlush();
    return std::vector<std::uint32_t>(copy.bits(), copy.bits() + copy.width() * copy.height());
}

void DialogFixture::SetUp() {
    tk::Application.Title = L"Tarrowin - Alpha";
    tk::Application.silentErrorReports = true;
    ensureLookLoaded();
    setProgramFolderOverride(tree.root());
    store = tree.makeDir(L"minecrafts");
    createDialog(lookResources());
    installWindowsHosts();
    ASSERT_TRUE(Form2);
}

void DialogFixture::TearDown() {
    // Comes before destroyDialog, because it looks for messages waiting for the windows of Form2
    // and Edit1.
    discardDialogInput();
    destroyDialog();
    setProgramFolderOverride(L"");
    // EXPECT rather than ASSERT, so the line below still clears the report and the next test does
    // not fail for it too.
    EXPECT_EQ(tk::Application.lastErrorReport, L"");
    tk::Application.lastErrorReport.clear();
}

void DialogFixture::openTask(std::int8_t task, const std::wstring& source, const std::wstring& target,
                             const std::wstring& question, bool fromDefault) {
    Form2->dialogText = question;
    // InitWindow gets this object's address, so it is a member: a local would be gone once
    // openTask returns, while the window is still open.
    openedTask = DialogTask{source, target, fromDefault};
    Form2->InitWindow(wtTask, task, &openedTask);
}

void DialogFixture::showRunningCopy() {
    const std::wstring source = tree.makeDir(L"src");
    tree.makeFile(L"src/f", 10);
    openTask(ptCopy, source, L"cel", L"Czy na pewno?");
    Form2->show();
    // As "Tak" leaves the window while the task runs.
    Form2->dialogButtons->Buttons[1].Visible = false;
    Form2->dialogButtons->Buttons[2].Visible = false;
    Form2->dialogText = L"Trwa tworzenie kopii gry...";
}
