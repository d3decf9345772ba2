#pragma once
// The program's windows run inside a test process, pointed at a program folder of the test's own.
#include "TempTree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

// The value of an environment variable of this process; empty when it is not set.
std::wstring envValue(const wchar_t* name);

// The stand-in launcher's report, key by key; empty when it did not come within the wait (a failure of the test,
// not a measurement: the wait is only there so a broken launch cannot hang the run).
std::map<std::wstring, std::wstring> waitForReport(const std::wstring& path, DWORD waitMs = 30000);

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
    std::wstring appData; // this process's APPDATA at the call, which the started program would inherit
    std::int32_t answer = 42;
};
extern ShellCall shellCall;
std::int32_t recordingShellOpen(HWND owner, const std::wstring& file);

// The whole program in this process: a program folder of its own (tree) with the stand-in launcher, and
// APPDATA pointed at a folder of that tree until the test ends. SetUp lays out the test's files with
// useAppData and the tree, then calls startProgram.
class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest();
    void TearDown() override;

    // Makes the folder (relative to the tree), points APPDATA at it and puts the launcher beside the program.
    void useAppData(const std::wstring& folder);
    // Starts the windows as the program does, nothing selected, the real shell-open call in place.
    void startProgram();

    TempTree tree;
    std::wstring appData;
    std::wstring store;

  private:
    std::wstring savedAppData_;
};
