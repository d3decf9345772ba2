// Launching a copy: the folder handed to the game in APPDATA, the stand-in launcher's report, the end of the
// program, the four failures with their messages, and the Polish texts of the shell's error codes.
#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "LookFixture.h"
#include "ProgramFixture.h"
#include "TempTree.h"

#include "launch/Launch.h"
#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/toolkit/Window.h"

#include <windows.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace {

// The buffer holds 1040 characters. On success GetCurrentDirectoryW returns the length without the
// terminating null, so the resize cuts the string to the path alone and it compares equal to the
// report's CWD.
std::wstring currentFolder() {
    std::wstring folder(MAX_PATH * 4, L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

// The whole program, in this process, pointed at a program folder of its own: the stand-in as Minecraft.exe,
// its own APPDATA with a small .minecraft, a store with one copy "kraina".
class Launch : public ProgramTest {
  protected:
    std::wstring report;

    // The folders must exist before startProgram(): the tests look up "kraina" in Form1->copyList
    // straight away, without a refreshList of their own.
    void SetUp() override {
        useAppData(L"dane aplikacji");
        tree.makeFile(L"dane aplikacji/.minecraft/options.txt", 300);
        report = tree.path(L"launcher-report.txt");
        tree.makeFile(L"minecrafts/kraina/name", std::string("Kraina\r\nOpis\r\n"));
        tree.makeFile(L"minecrafts/kraina/.minecraft/saves/world.dat", 100);
        startProgram();
    }

    // Position of a copy in the program's list, or -1 when it is not there. Entry 0 is the default
    // one, so a real copy has an index above 0. An index taken before a refreshList may be out of
    // date after it.
    int indexOf(const std::wstring& dirName) const { return Form1->copyList.find(store, dirName); }
};

TEST_F(Launch, DefaultEntryHandsItsOwnAppDataUnchangedAndTheProgramEnds) {
    // Only the difference counts, so clicks asked for earlier in the process do not disturb the
    // check.
    const int clicksBefore = clicksAsked();
    DialogScript noDialog; // any opening fails the test
    launchCopy(Form1->copyList, 0);
    EXPECT_TRUE(tk::Application.terminated());
    const auto got = waitForReport(report);
    ASSERT_FALSE(got.empty()) << "the stand-in wrote no report";
    EXPECT_EQ(got.at(L"APPDATA"), appData);
    EXPECT_EQ(got.at(L"CWD"), currentFolder());
    EXPECT_EQ(got.at(L"ARGC"), L"0");
    EXPECT_EQ(envValue(L"APPDATA"), appData);
    EXPECT_EQ(clicksAsked(), clicksBefore) << "ending after a launch runs no close query";
}

TEST_F(Launch, CopyHandsItsCopyFolder) {
    DialogScript noDialog;
    const int index = indexOf(L"kraina");
    // Rules out both -1, not found, and 0, the default entry, which would be handed the user's own
    // folder instead of the copy's.
    ASSERT_GT(index, 0);
    launchCopy(Form1->copyList, index);
    EXPECT_TRUE(tk::Application.terminated());
    const auto got = waitForReport(report);
    ASSERT_FALSE(got.empty()) << "the stand-in wrote no report";
    EXPECT_EQ(got.at(L"APPDATA"), store + L"\\kraina");
    EXPECT_EQ(got.at(L"ARGC"), L"0");
}

TEST_F(Launch, DoubleClickOnATileLaunchesThatTile) {
    ASSERT_GT(Form1->clientWidth(), 800); // the wide layout: cells of 392 x 102 from (0, 0), two columns
    const int index = indexOf(L"kraina");
    ASSERT_EQ(index, 1) << "the second tile of the first page";
    DialogScript noDialog;
    // x = 432 lies 40 pixels into the second column and y = 40 is within the first row of 102, so
    // the point falls on tile 1.
    const LPARAM at = MAKELPARAM(392 + 40, 40);
    HWND window = Form1->handle();
    // Windows reports a double click as down, up, double-click, up, and the same order is kept
    // here. Posted messages only wait in the queue, so nothing happens until processMessages()
    // below handles them.
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    tk::Application.processMessages();
    EXPECT_TRUE(tk::Application.terminated());
    const auto got = waitForReport(report);
    ASSERT_FALSE(got.empty()) << "the stand-in wrote no report";
    EXPECT_EQ(got.at(L"APPDATA"), store + L"\\kraina");
}

TEST_F(Launch, MissingCopyFolderShowsTheMessageWithTheEntryAlreadyGone) {
    const int index = indexOf(L"kraina");
    ASSERT_GT(index, 0);
    // The folder goes after the index was taken, so the list still shows a copy that is no longer
    // on the disk when launchCopy gets it.
    ASSERT_TRUE(removeTree(store + L"\\kraina"));
    // A value that indexOf cannot give for this list of two entries, so if the script's action
    // never ran, the check for -1 fails.
    int foundWhenShown = 99;
    DialogScript script;
    script.next(
        [&] {
            foundWhenShown = indexOf(L"kraina");
            // pressKey returns an action rather than pressing at once, so inside this lambda it
            // has to be called with the second pair of parentheses.
            pressKey(VK_RETURN)();
        },
        textIs(L"BŁĄD: Folder kopii gry nie instnieje, nie można uruchomić gry."));
    launchCopy(Form1->copyList, index);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(foundWhenShown, -1) << "the list is rebuilt before the message shows";
    EXPECT_FALSE(tk::Application.terminated());
    EXPECT_EQ(envValue(L"APPDATA"), appData);
    EXPECT_FALSE(pathExists(report));
}

// A launch that fails after pointing APPDATA at the copy puts the program's own value back before its
// message shows, so the default tile goes on standing for the user's own folder, its size included.
TEST_F(Launch, AFailedLaunchPutsTheProgramsOwnAppDataBack) {
    constexpr std::int64_t kMB = 1024 * 1024;
    tree.makeFile(L"dane aplikacji/.minecraft/saves/big.dat", kMB + kMB / 2); // the user's own: 1 MB
    tree.makeFile(L"minecrafts/kraina/.minecraft/saves/big.dat", 3 * kMB);    // the copy: 3 MB
    // The big files were made after startProgram() had filled the list, so the sizes must be read
    // again. The user's 1.5 MB and 300 bytes count as 1 and the copy's 3 MB as 3, which tells the
    // two folders apart by Size alone.
    refreshList(Form1->copyList, false);
    ASSERT_EQ(Form1->copyList.Items[0].Size, 1);
    // One way for a launch to fail. With launcherThere false the file is renamed away for the row,
    // and the expected message is the one about the missing file, so shellResult plays no part
    // there.
    struct Case {
        const char* name;
        bool launcherThere;
        std::int32_t shellResult;
        std::wstring message;
    };
    const Case cases[] = {
        {"no Minecraft.exe", false, 0,
         L"BŁĄD: Brak pliku Minecraft.exe. Bez niego uruchomienie gry nie jest możliwe."},
        {"the shell fails", true, 2,
         L"BŁĄD: Przy próbie uruchomienia Minecraft.exe wystąpił błąd: .nie odnaleziono pliku"},
    };
    const std::wstring launcher = tree.path(L"Minecraft.exe");
    const std::wstring parked = tree.path(L"Minecraft.exe.away");
    // From here launches go to a recorder that notes the call in shellCall and gives back
    // shellCall.answer, so no process is started.
    shellOpen = recordingShellOpen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.launcherThere) {
            ASSERT_TRUE(MoveFileW(launcher.c_str(), parked.c_str()));
        }
        // Cleared for each row, so that nothing recorded in the row before can satisfy this row's
        // checks.
        shellCall = ShellCall{};
        shellCall.answer = c.shellResult;
        std::wstring whileShown;
        DialogScript script;
        script.next(
            [&] {
                // Read while the message is open. The value after launchCopy returns could not
                // show whether APPDATA was put back before or after the message.
                whileShown = envValue(L"APPDATA");
                pressKey(VK_RETURN)();
            },
            textIs(c.message));
        launchCopy(Form1->copyList, indexOf(L"kraina"));
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_FALSE(tk::Application.terminated());
        // The row without the launcher ends with the missing-file message and not with a shell
        // result, so there is no recorded APPDATA to compare.
        if (c.launcherThere) {
            EXPECT_EQ(shellCall.appData, store + L"\\kraina") << "the launcher gets the copy";
        }
        EXPECT_EQ(whileShown, appData);
        EXPECT_EQ(envValue(L"APPDATA"), appData);
        // Rebuilding the list shows which folder the default entry now stands for. Had APPDATA
        // stayed on the copy, entry 0 would carry the copy's path and a Size of 3.
        refreshList(Form1->copyList, false);
        EXPECT_EQ(Form1->copyList.Items[0].dirPath, appData);
        EXPECT_EQ(Form1->copyList.Items[0].Size, 1) << "the user's own .minecraft, not the copy's";
        if (!c.launcherThere) {
            // Puts the launcher back under its name, since the next row needs it to get as far as
            // the shell.
            ASSERT_TRUE(MoveFileW(parked.c_str(), launcher.c_str()));
        }
    }
}

// Results up to 32 are failures. The rows take zero, a negative number, a code with a text of its
// own and 32, the last value that still fails; 33 is covered by the success test below.
TEST_F(Launch, ShellFailuresGiveTheLaunchMessageWithTheCodesText) {
    struct Case {
        std::int32_t result;
        const wchar_t* tail;
    };
    const Case cases[] = {
        {0, L"Nieznany błąd o kodzie: 0"},
        {2, L"nie odnaleziono pliku"},
        {-7, L"Nieznany błąd o kodzie: -7"},
        {32, L"nie odnaleziono biblioteki DLL"},
    };
    shellOpen = recordingShellOpen;
    const int index = indexOf(L"kraina");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        shellCall = ShellCall{};
        shellCall.answer = c.result;
        DialogScript script;
        script.next(
            pressKey(VK_RETURN),
            textIs(std::wstring(L"BŁĄD: Przy próbie uruchomienia Minecraft.exe wystąpił błąd: .") + c.tail));
        launchCopy(Form1->copyList, index);
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_EQ(shellCall.count, 1);
        EXPECT_EQ(shellCall.owner, Form1->handle());
        EXPECT_EQ(shellCall.file, tree.root() + L"\\Minecraft.exe");
        EXPECT_FALSE(tk::Application.terminated());
        // The two checks belong together: the shell was called while APPDATA pointed at the copy,
        // and by the time launchCopy returned the program had its own value again.
        EXPECT_EQ(shellCall.appData, store + L"\\kraina");
        EXPECT_EQ(envValue(L"APPDATA"), appData);
    }
}

TEST_F(Launch, ShellSuccessAboveThirtyTwoEndsTheProgram) {
    shellOpen = recordingShellOpen;
    shellCall.answer = 33;
    DialogScript noDialog;
    launchCopy(Form1->copyList, 0);
    EXPECT_EQ(shellCall.count, 1);
    EXPECT_TRUE(tk::Application.terminated());
}

// After the codes with a text of their own come numbers from the gaps between them (1, 4, 12, 25),
// the first one past the table (33) and negative ones. INT_MIN is there because its positive
// counterpart does not fit in 32 bits, so the number must be printed without negating it.
TEST(ShellErrorText, EveryRowAndTheDefault) {
    struct Case {
        std::int32_t code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {2, L"nie odnaleziono pliku"},
        {3, L"nie odnaleziono ścieżki"},
        {5, L"dostęp do pliku jest zabroniony"},
        {8, L"zabrakło pamięci"},
        {11, L"plik wykonywalny jest nieprawidłowy"},
        {26, L"nastąpiło naruszenie zasad współużytkowania"},
        {27, L"skojarzenie rozszerzenia jest niekompletne lub nieprawidłowe"},
        {28, L"czas oczekiwania minął przed przetworzeniem zgłoszenia DDE"},
        {29, L"wystąpił błąd DDE"},
        {30, L"zgłoszenie DDE nie mogło zostać przetworzone z powodu zajętości"},
        {31, L"rozszerzenie nie zostało skojarzone z aplikacją"},
        {32, L"nie odnaleziono biblioteki DLL"},
        {0, L"Nieznany błąd o kodzie: 0"},
        {1, L"Nieznany błąd o kodzie: 1"},
        {4, L"Nieznany błąd o kodzie: 4"},
        {12, L"Nieznany błąd o kodzie: 12"},
        {25, L"Nieznany błąd o kodzie: 25"},
        {33, L"Nieznany błąd o kodzie: 33"},
        {-2, L"Nieznany błąd o kodzie: -2"},
        {INT_MIN, L"Nieznany błąd o kodzie: -2147483648"},
        {INT_MAX, L"Nieznany błąd o kodzie: 2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shellErrorText(c.code), c.text) << c.code;
}

TEST(SetEnvVar, SetsTheProcessVariableOrReturnsTheSystemsCode) {
    EXPECT_EQ(setEnvVar(L"TARROWIN_TEST_VAR", L"Z:\\ścieżka"), 0);
    EXPECT_EQ(envValue(L"TARROWIN_TEST_VAR"), L"Z:\\ścieżka");
    // A null value deletes the variable, so it does not stay behind in the test process.
    SetEnvironmentVariableW(L"TARROWIN_TEST_VAR", nullptr);
    // A name with '=' past its first character is refused by the system.
    EXPECT_NE(setEnvVar(L"A=B", L"x"), 0);
}

// The real program, started from outside: a double click on a copy's tile starts the stand-in on it, and
// Tarrowin ends by itself with exit code 0 while the launcher's report is there.
TEST(LaunchRealProgram, DoubleClickStartsTheStandInAndTarrowinEnds) {
    TempTree tree;
    const std::wstring exe = tree.path(L"Tarrowin.exe");
    ASSERT_TRUE(CopyFileW(unixToWine(TARROWIN_EXE).c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(helperExe(L"Minecraft").c_str(), tree.path(L"Minecraft.exe").c_str(), FALSE));
    const std::wstring appData = tree.makeDir(L"appdata");
    const std::wstring temp = tree.makeDir(L"temp");
    tree.makeFile(L"minecrafts/0default/name", std::string("Domyślny\r\nopis\r\n"));
    tree.makeFile(L"minecrafts/kraina/name", std::string("Kraina\r\nOpis\r\n"));

    // The child's environment: ours with its own APPDATA and temporary folder.
    std::wstring block;
    {
        // Names whose inherited entries are dropped and written anew. Both TEMP and TMP are
        // replaced, so the child's temporary files stay inside the test's tree.
        const std::map<std::wstring, std::wstring> replaced = {
            {L"APPDATA", appData}, {L"TEMP", temp}, {L"TMP", temp}};
        // The block is a row of null-terminated strings ended by an empty one, so the loop steps
        // over each string and its null and stops at the empty string.
        LPWCH strings = GetEnvironmentStringsW();
        for (const wchar_t* p = strings; *p; p += wcslen(p) + 1) {
            std::wstring entry = p;
            // The search starts at the second character because Windows keeps entries such as
            // "=C:=C:\folder", whose name itself begins with '='. Searching from 0 would give them
            // an empty name.
            const std::wstring name = entry.substr(0, entry.find(L'=', 1));
            // Environment names ignore case, so an inherited "Temp" has to be dropped for "TEMP"
            // as well; otherwise the child would get two entries for one variable.
            bool skip = false;
            for (const auto& [key, value] : replaced)
                skip = skip || CompareStringOrdinal(name.c_str(), -1, key.c_str(), -1, TRUE) == CSTR_EQUAL;
            if (!skip) block += entry + L'\0';
        }
        FreeEnvironmentStringsW(strings);
        for (const auto& [key, value] : replaced)
            block += key + L"=" + value + L'\0';
        // The extra null after the last entry's own one ends the block. CreateProcessW reads it as
        // wide characters because of CREATE_UNICODE_ENVIRONMENT.
        block += L'\0';
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the buffer of a string that can
    // be changed. The quotes keep a path with spaces as one argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_UNICODE_ENVIRONMENT, block.data(), tree.root().c_str(), &startup,
                               &info));
    WaitForInputIdle(info.hProcess, 20000);

    // The callback is a lambda without captures, as EnumWindows needs a plain function pointer, so
    // the process id goes in and the window comes out through this struct by way of LPARAM.
    struct Search {
        DWORD pid;
        HWND found = nullptr;
    } search{info.dwProcessId};
    const ULONGLONG until = GetTickCount64() + 30000;
    while (!search.found && GetTickCount64() < until) {
        EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                RECT client{};
                GetClientRect(hwnd, &client);
                // The process may own other top-level windows, so the main one is recognised by
                // being visible with a client area of exactly 801 x 464. A change of the start
                // size must be repeated here.
                if (pid == s->pid && IsWindowVisible(hwnd) && client.right == 801 && client.bottom == 464) {
                    s->found = hwnd;
                    // FALSE ends the enumeration, so the first match is kept.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    ASSERT_NE(search.found, nullptr) << "the main window did not open";

    // The real pointer is put on the same spot of the second tile as the posted messages name, so
    // code that asks for the cursor's position gets the same answer.
    POINT screen{392 + 40, 40};
    ClientToScreen(search.found, &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM at = MAKELPARAM(392 + 40, 40);
    PostMessageW(search.found, WM_MOUSEMOVE, 0, at);
    PostMessageW(search.found, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(search.found, WM_LBUTTONUP, 0, at);
    PostMessageW(search.found, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(search.found, WM_LBUTTONUP, 0, at);

    const DWORD waited = WaitForSingleObject(info.hProcess, 30000);
    // A program that hangs is ended by force so that it does not outlive the test. The wait result
    // was saved before this, so the check below still fails.
    if (waited != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "Tarrowin did not end after the launch";
    DWORD exitCode = 1;
    GetExitCodeProcess(info.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);

    const auto got = waitForReport(tree.path(L"launcher-report.txt"));
    ASSERT_FALSE(got.empty()) << "the stand-in wrote no report";
    EXPECT_EQ(got.at(L"APPDATA"), tree.path(L"minecrafts") + L"\\kraina");
    EXPECT_EQ(got.at(L"CWD"), tree.root());
    EXPECT_EQ(got.at(L"ARGC"), L"0");
}

} // namespace
