/*
 * Runs the program's windows inside the test process. useAppData redirects APPDATA and copies in
 * the launcher, startProgram then creates the dialog before the main window, and TearDown destroys
 * both and resets the process-wide state. Shell-open calls can be diverted to a recorder that
 * writes to the one global shellCall, while waitForReport polls for the file a started launcher
 * leaves and splits it into keys and values.
 */
#include "ProgramFixture.h"

#include "LookFixture.h"

#include "launch/Launch.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/StoreLink.h"
#include "ui/toolkit/Window.h"

#include <windows.h>

std::wstring envValue(const wchar_t* name) {
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    // The first call counts the terminating null and the second does not, so the resize drops it:
    // "abc" needs 4 and ends with length 3.
    value.resize(GetEnvironmentVariableW(name, value.data(), needed));
    return value;
}

std::map<std::wstring, std::wstring> waitForReport(const std::wstring& path, DWORD waitMs) {
    const ULONGLONG until = GetTickCount64() + waitMs;
    while (!pathExists(path)) {
        if (GetTickCount64() > until) return {};
        Sleep(20);
    }
    std::map<std::wstring, std::wstring> report;
    std::wstring text = fromUtf8(readFile(path));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(start, end - start);
        const std::size_t eq = line.find(L'=');
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". A line without one is
        // skipped, and a repeated key keeps its last value.
        if (eq != std::wstring::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 2;
    }
    return report;
}

void startProgramWindows(const std::wstring& programFolder) {
    setProgramFolderOverride(programFolder);
    tk::Application.initialize();
    tk::Application.Title = L"Tarrowin - Alpha";
    tk::Application.silentErrorReports = true;
    tk::Application.lastErrorReport.clear();
    // The main window's destruction withdraws the font and frees the bitmaps, so every start loads them again.
    ensureLookLoaded();
    lookResources().installFont();
    lookResources().loadBitmaps();
    createDialog(lookResources());
    installWindowsHosts();
}

void showMainWindow() {
    createMainWindow(lookResources());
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
    shellCall.appData = envValue(L"APPDATA");
    return shellCall.answer;
}

// The value is saved in the constructor, before SetUp can call useAppData and overwrite it.
ProgramTest::ProgramTest() : savedAppData_(envValue(L"APPDATA")) {}

void ProgramTest::useAppData(const std::wstring& folder) {
    appData = tree.makeDir(folder);
    SetEnvironmentVariableW(L"APPDATA", appData.c_str());
    SetEnvironmentVariableW(L"STANDIN_CREATE_MINECRAFT", nullptr);
    // ASSERT_TRUE leaves only this function, not the test, which is why startProgram asks
    // HasFatalFailure.
    ASSERT_TRUE(CopyFileW(helperExe(L"Minecraft").c_str(), tree.path(L"Minecraft.exe").c_str(), FALSE));
}

void ProgramTest::startProgram() {
    if (HasFatalFailure()) return; // the laying out failed; the test stops here
    store = tree.path(L"minecrafts");
    startProgramWindows(tree.root());
    showMainWindow();
    Form1->hasSelection = false;
    Form1->selectedIndex = 0;
    // A test that wants recordingShellOpen installs it after startProgram, which puts the default
    // back here. The same goes for shellCall.answer, which the next line returns to 42.
    shellOpen = shellOpenDefault;
    shellCall = ShellCall{};
}

void ProgramTest::TearDown() {
    shellOpen = shellOpenDefault;
    stopProgramWindows();
    SetEnvironmentVariableW(L"APPDATA", savedAppData_.c_str());
    SetEnvironmentVariableW(L"STANDIN_CREATE_MINECRAFT", nullptr);
}
