// Start-up to the first paint of the main window: Tarrowin, started from a program folder of its own with an
// APPDATA holding a .minecraft of 300 files, against helpers/emptywindow.exe (a window of the same client size
// and nothing else), both started the same way with CreateProcessW. The clock runs from the call until the
// screen shows the painted window: for Tarrowin the background texture in the top-left gutter together with
// the page bar's thumb (drawn before the one copy to the window), for the empty window its one colour.
//
//   startup_bench.exe [--rounds 10]
#include "BenchSupport.h"

#include "store/DirUtil.h"
#include "store/FileSystem.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Target {
    const char* label;
    std::wstring exe;
    std::wstring title;
    bool (*painted)(COLORREF gutter, COLORREF thumb);
};

COLORREF backgroundPixel = CLR_INVALID;

bool tarrowinPainted(COLORREF gutter, COLORREF thumb) {
    // The thumb is white while the window holds the focus and light grey otherwise.
    return gutter == backgroundPixel && (thumb == RGB(255, 255, 255) || thumb == RGB(0xDB, 0xDB, 0xDB));
}

bool emptyPainted(COLORREF gutter, COLORREF thumb) {
    return gutter == RGB(0x0C, 0xAF, 0xFE) && thumb == RGB(0x0C, 0xAF, 0xFE);
}

struct Search {
    DWORD pid;
    const std::wstring* title;
    HWND found;
};

// The process's visible top-level window of the given title that has the main window's size (the dialog
// has the same title).
HWND mainWindowOf(DWORD pid, const std::wstring& title) {
    Search search{pid, &title, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner != s->pid || !IsWindowVisible(hwnd)) return TRUE;
            wchar_t text[128];
            GetWindowTextW(hwnd, text, 128);
            RECT client;
            GetClientRect(hwnd, &client);
            if (*s->title == text && client.right >= 452 && client.bottom >= 200) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct Timing {
    double shown = -1;
    double painted = -1;
};

Timing startOnce(const Target& target, const std::wstring& folder) {
    Timing timing;
    std::wstring commandLine = L"\"" + target.exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const double start = bench::nowMs();
    if (!CreateProcessW(target.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &si, &pi)) {
        std::fprintf(stderr, "startup_bench: cannot start %s (error %lu)\n", bench::narrow(target.exe).c_str(),
                     GetLastError());
        return timing;
    }
    HWND hwnd = nullptr;
    while (bench::nowMs() - start < 30000) {
        if (!hwnd) {
            hwnd = mainWindowOf(pi.dwProcessId, target.title);
            if (hwnd) timing.shown = bench::nowMs() - start;
        }
        if (hwnd) {
            POINT origin{0, 0};
            ClientToScreen(hwnd, &origin);
            RECT client;
            GetClientRect(hwnd, &client);
            HDC screen = GetDC(nullptr);
            const COLORREF gutter = GetPixel(screen, origin.x + 2, origin.y + 2);
            const COLORREF thumb = GetPixel(screen, origin.x + 300, origin.y + client.bottom - 71);
            ReleaseDC(nullptr, screen);
            if (target.painted(gutter, thumb)) {
                timing.painted = bench::nowMs() - start;
                break;
            }
        }
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return timing;
}

} // namespace

int main() {
    const int rounds = static_cast<int>(bench::argValue(L"--rounds", 10));
    const std::wstring buildDir = parentDir(parentDir(executablePath()));
    const std::wstring root = bench::scratchRoot(L"startup-bench");
    const std::wstring prog = bench::join(root, L"prog");
    const std::wstring appdata = bench::join(root, L"appdata");
    CreateDirectoryW(prog.c_str(), nullptr);
    CreateDirectoryW(appdata.c_str(), nullptr);
    const std::wstring tarrowin = bench::join(prog, L"Tarrowin.exe");
    if (!CopyFileW(bench::join(buildDir, L"Tarrowin.exe").c_str(), tarrowin.c_str(), FALSE)) {
        std::fprintf(stderr, "startup_bench: no Tarrowin.exe in %s\n", bench::narrow(buildDir).c_str());
        return 2;
    }
    bench::makeTree(bench::join(appdata, L".minecraft"), 300, 512, 24 * 1024, 50, 300);
    // Inherited by both programs.
    SetEnvironmentVariableW(L"APPDATA", appdata.c_str());

    HBITMAP bg = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), L"BG", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bg);
    backgroundPixel = GetPixel(memory, 2, 2);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bg);

    const Target targets[] = {
        {"Tarrowin", tarrowin, L"Tarrowin - Alpha", tarrowinPainted},
        {"empty window", bench::join(buildDir, L"helpers\\emptywindow.exe"), L"Empty window", emptyPainted},
    };
    std::vector<double> painted[2], shown[2];
    bool failed = false;
    for (int round = 0; round <= rounds; ++round) {
        // Alternating which program goes first; round 0 writes the font file and warms the caches.
        for (int k = 0; k < 2; ++k) {
            const int t = round % 2 == 0 ? k : 1 - k;
            const Timing timing = startOnce(targets[t], prog);
            std::printf("round %d%s: %s shown %.0f ms, painted %.0f ms\n", round, round == 0 ? " (warm-up)" : "",
                        targets[t].label, timing.shown, timing.painted);
            std::fflush(stdout);
            if (timing.painted < 0) failed = true;
            if (round == 0) continue;
            painted[t].push_back(timing.painted);
            shown[t].push_back(timing.shown);
        }
    }
    bench::bareDelete(root);
    std::printf("window shown: Tarrowin median %.1f ms, empty window %.1f ms\n", bench::median(shown[0]),
                bench::median(shown[1]));
    bench::result("start-up to first paint", "Tarrowin.exe", "empty Win32 window", bench::median(painted[0]),
                  bench::median(painted[1]), "report");
    return failed ? 1 : 0;
}
