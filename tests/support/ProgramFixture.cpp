#include "ProgramFixture.h"

#include "LookFixture.h"

#include "launch/Launch.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/toolkit/Window.h"

#include <windows.h>

std::wstring envValue(const wchar_t* name) {
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), needed));
    return value;
}

void startProgramWindows(const std::wstring& programFolder) {
    setProgramFolderOverride(programFolder);
    tk::Application.initialize();
    tk::Application.Title = L"Tarrowin - Alpha";
    tk::Application.silentErrorReports = true;
    tk::Application.lastErrorReport.clear();
    // The main window's destruction withdraws the font and frees the bitmaps, so every start loads them again.
    ensureLookLoaded();
    installFont();
    loadBitmaps();
    createDialog();
}

void showMainWindow() {
    createMainWindow();
    Form1->show();
    tk::Application.processMessages();
}

void stopProgramWindows() {
    destroyDialog();
    destroyMainWindow();
    // A successful launch asked the event loop to end; that request must not end the next test's dialogs.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    tk::Application.initialize();
    setProgramFolderOverride(L"");
}

ShellCall shellCall;

std::int32_t recordingShellOpen(HWND owner, const std::wstring& file) {
    ++shellCall.count;
    shellCall.owner = owner;
    shellCall.file = file;
    return shellCall.answer;
}

ProgramTest::ProgramTest() : savedAppData_(envValue(L"APPDATA")) {}

void ProgramTest::useAppData(const std::wstring& folder) {
    appData = tree.makeDir(folder);
    SetEnvironmentVariableW(L"APPDATA", appData.c_str());
    SetEnvironmentVariableW(L"STANDIN_CREATE_MINECRAFT", nullptr);
    ASSERT_TRUE(CopyFileW(helperExe(L"Minecraft").c_str(), tree.path(L"Minecraft.exe").c_str(), FALSE));
}

void ProgramTest::startProgram() {
    if (HasFatalFailure()) return; // the laying out failed; the test stops here
    store = tree.path(L"minecrafts");
    startProgramWindows(tree.root());
    showMainWindow();
    hasSelection = false;
    selectedIndex = 0;
    shellOpen = shellOpenDefault;
    shellCall = ShellCall{};
}

void ProgramTest::TearDown() {
    shellOpen = shellOpenDefault;
    stopProgramWindows();
    SetEnvironmentVariableW(L"APPDATA", savedAppData_.c_str());
    SetEnvironmentVariableW(L"STANDIN_CREATE_MINECRAFT", nullptr);
}
