#include "ProgramFixture.h"

#include "LookFixture.h"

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
