// holdfile <path>: opens the file with no sharing, writes "held" (or "error <code>") as one line to its
// output, and keeps the file open until its input ends, so a test sees a file in use by another program.
#include <windows.h>

#include <cstdio>

namespace {
void say(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        say("error usage: holdfile <path>\n");
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A read-only file cannot be opened for writing; held for reading with no sharing it is just as locked.
    if (file == INVALID_HANDLE_VALUE)
        file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        char line[64];
        std::snprintf(line, sizeof line, "error %lu\n", GetLastError());
        say(line);
        return 1;
    }
    say("held\n");
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    return 0;
}
