#pragma once
// The program's windows run inside a test process, pointed at a program folder of the test's own.
#include <windows.h>

#include <cstdint>
#include <string>

// The value of an environment variable of this process; empty when it is not set.
std::wstring envValue(const wchar_t* name);

// Points the program at programFolder, loads the look, and creates the dialog (Form2).
void startProgramWindows(const std::wstring& programFolder);
// Creates the main window (Form1) as the program start does, shows it and lets its first messages through.
void showMainWindow();
// Destroys both windows, drops an end-of-program request a launch may have left, and points the program
// back at its own folder.
void stopProgramWindows();

// What a replaced shell-open call saw, and what it answers (install recordingShellOpen as shellOpen).
struct ShellCall {
    int count = 0;
    HWND owner = nullptr;
    std::wstring file;
    std::int32_t answer = 42;
};
extern ShellCall shellCall;
std::int32_t recordingShellOpen(HWND owner, const std::wstring& file);
