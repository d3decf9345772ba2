#pragma once
// The program's windows run inside a test process, pointed at a program folder of the test's own.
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
