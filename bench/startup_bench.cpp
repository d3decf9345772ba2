// Start-up to the first paint of the main window: Tarrowin, started from a program folder of its own with an
// APPDATA holding a .minecraft of 300 files, against helpers/emptywindow.exe (a window of the same client size
// and nothing else), both started the same way with CreateProcessW (goal: at most 1.10 times). The clock runs
// from the call until the screen shows the painted window: for Tarrowin the background texture in the
// top-left gutter together with the page bar's thumb (drawn before the one copy to the window), for the empty
// window its one colour. Tarrowin is also started on a store holding a copy whose description is one line of
// --huge-mb megabytes, beside the time it takes to read that name file.
//
// Where Tarrowin's time goes: this program started again with --split runs the start-up's own steps in the
// same order in a fresh process, times each, and prints them; the parent gives their medians. The show's
// step ends when the queue is first found empty, where the picture goes to the screen and the activation the
// show brought begins; what runs from there is printed beside it and not counted.
//
//   startup_bench.exe [--rounds 10] [--huge-mb 10]
#include "BenchSupport.h"

#include "store/CopyList.h"
#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainLayout.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/StoreLink.h"
#include "ui/toolkit/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

double fileTimeMs(const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
}

// The child of --split: runTarrowin's steps up to the first paint, each timed, one "SPLIT|step|ms" line each.
int split() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    std::vector<std::pair<const char*, double>> steps{{"process start to main", fileTimeMs(now) - fileTimeMs(created)}};
    auto step = [&](const char* name, auto&& run) {
        const double t0 = bench::nowMs();
        run();
        steps.emplace_back(name, bench::nowMs() - t0);
    };
    // The program folder is the one the benchmark made, not this exe's.
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    setProgramFolderOverride(cwd);

    // Started first, as runTarrowin starts it.
    ListingAhead listing;
    step("Application.initialize", [] { tk::Application.initialize(); });
    tk::Application.Title = L"Tarrowin - Alpha";
    const std::wstring fontFile = bench::join(getTempDir(), L"mcfont.ttf");
    const bool fontFileThere = GetFileAttributesW(fontFile.c_str()) != INVALID_FILE_ATTRIBUTES;
    step(fontFileThere ? "installFont (font file there)" : "installFont (font file written)",
         [] { bench::resources().installFont(); });
    // The two halves of installFont that talk to the system, once more on their own.
    step("  of which, again alone: the font-change notice (queued)",
         [] { SendNotifyMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0); });
    step("  beside it: the same notice waiting for every answer", [] {
        SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 200, nullptr);
    });
    step("  of which, again alone: registering a second time", [&] {
        AddFontResourceW(fontFile.c_str());
        RemoveFontResourceW(fontFile.c_str());
    });
    step("loadBitmaps", [] { bench::resources().loadBitmaps(); });
    step("createDialog", [] { createDialog(bench::resources()); });
    installWindowsHosts();
    step("createMainWindow (its first refresh takes the listing made ahead)", [] { createMainWindow(bench::resources()); });
    step("  of which, again alone: refreshList(false)", [] { refreshList(Form1->copyList, false); });
    double firstIdle = -1;
    const auto activate = tk::Application.OnActivate;
    tk::Application.OnActivate = [&] {
        if (firstIdle < 0) firstIdle = bench::nowMs();
        if (activate) activate();
    };
    const double showAt = bench::nowMs();
    Form1->show();
    tk::Application.processMessages();
    const double shownAt = bench::nowMs();
    steps.emplace_back("show and the first paint", (firstIdle < 0 ? shownAt : firstIdle) - showAt);
    steps.emplace_back("  after it, the picture shown: COM, the activation's refresh",
                       firstIdle < 0 ? 0 : shownAt - firstIdle);
    for (const auto& [name, ms] : steps) std::printf("SPLIT|%s|%.2f\n", name, ms);
    std::printf("PAINTED|%d\n", Form1->paintCount);
    std::fflush(stdout);
    destroyDialog();
    destroyMainWindow();
    tk::Application.finish();
    return 0;
}

// Runs exe with --split in folder and gathers its lines.
std::vector<std::pair<std::string, double>> runSplit(const std::wstring& exe, const std::wstring& folder) {
    std::vector<std::pair<std::string, double>> out;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return out;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring commandLine = L"\"" + exe + L"\" --split";
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                        &si, &pi);
    CloseHandle(writeEnd);
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (started && ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(readEnd);
    if (!started) return out;
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::size_t at = 0;
    while ((at = text.find("SPLIT|", at)) != std::string::npos) {
        const std::size_t bar = text.find('|', at + 6), end = text.find_first_of("\r\n", at);
        if (bar == std::string::npos || end == std::string::npos) break;
        out.emplace_back(text.substr(at + 6, bar - at - 6), std::atof(text.substr(bar + 1, end - bar - 1).c_str()));
        at = end;
    }
    return out;
}

// The least reading a name file can cost: the whole file read, and turned into UTF-16 from the ANSI code page.
double readNameFileMs(const std::wstring& path) {
    const double t0 = bench::nowMs();
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size{};
    GetFileSizeEx(f, &size);
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
    std::wstring text(bytes.size(), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        static_cast<int>(text.size()));
    return bench::nowMs() - t0;
}

} // namespace

int main() {
    if (bench::argValue(L"--split", 0) || std::wstring(GetCommandLineW()).find(L"--split") != std::wstring::npos)
        return split();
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

    // The same start on a store holding one copy whose description is a single line of megabytes.
    const std::wstring progHuge = bench::join(root, L"prog-huge");
    CreateDirectoryW(progHuge.c_str(), nullptr);
    const std::wstring tarrowinHuge = bench::join(progHuge, L"Tarrowin.exe");
    CopyFileW(tarrowin.c_str(), tarrowinHuge.c_str(), FALSE);
    const std::size_t huge = static_cast<std::size_t>(bench::argValue(L"--huge-mb", 10)) * 1000 * 1000;
    std::string description;
    while (description.size() < huge) description += "Swiat przetrwania z paczka tekstur i kilkoma modami ";
    description.resize(huge);
    CreateDirectoryW(bench::join(progHuge, L"minecrafts").c_str(), nullptr);
    const std::wstring hugeCopy = bench::join(bench::join(progHuge, L"minecrafts"), L"kopia");
    bench::writeNameBytes(hugeCopy, "Kopia z dlugim opisem\r\n" + description + "\r\n");

    const Target targets[] = {
        {"Tarrowin", tarrowin, L"Tarrowin - Alpha", tarrowinPainted},
        {"empty window", bench::join(buildDir, L"helpers\\emptywindow.exe"), L"Empty window", emptyPainted},
        {"Tarrowin, a 10 MB description", tarrowinHuge, L"Tarrowin - Alpha", tarrowinPainted},
    };
    const std::wstring folders[] = {prog, prog, progHuge};
    constexpr int kTargets = 3;
    std::vector<double> painted[kTargets], shown[kTargets];
    bool failed = false;
    for (int round = 0; round <= rounds; ++round) {
        // Rotating which program goes first; round 0 writes the font file and warms the caches.
        for (int k = 0; k < kTargets; ++k) {
            const int t = (k + round) % kTargets;
            const Timing timing = startOnce(targets[t], folders[t]);
            std::printf("round %d%s: %s shown %.0f ms, painted %.0f ms\n", round, round == 0 ? " (warm-up)" : "",
                        targets[t].label, timing.shown, timing.painted);
            std::fflush(stdout);
            if (timing.painted < 0) failed = true;
            if (round == 0) continue;
            painted[t].push_back(timing.painted);
            shown[t].push_back(timing.shown);
        }
    }

    // Where the time goes, step by step, in fresh processes: Tarrowin's on the first store and on the one with
    // the long description, and the empty window's beside them.
    std::vector<std::string> order;
    std::vector<std::vector<double>> splits[3];
    const std::wstring splitExe[3] = {executablePath(), executablePath(), targets[1].exe};
    const std::wstring splitFolder[3] = {prog, progHuge, prog};
    for (int round = 0; round < rounds; ++round) {
        for (int run = 0; run < 3; ++run) {
            for (const auto& [name, ms] : runSplit(splitExe[run], splitFolder[run])) {
                const std::string key = (run == 2 ? "empty window: " : "") + name;
                auto at = std::find(order.begin(), order.end(), key);
                if (at == order.end()) {
                    order.push_back(key);
                    for (auto& s : splits) s.emplace_back();
                    at = order.end() - 1;
                }
                splits[run][static_cast<std::size_t>(at - order.begin())].push_back(ms);
            }
        }
    }
    std::printf("\nwhere the start-up goes (median of %d fresh processes, ms)       short store  10 MB line\n",
                rounds);
    double stepsTotal[3] = {0, 0, 0};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool empty = order[i].rfind("empty window: ", 0) == 0;
        const double m[3] = {bench::median(splits[0][i]), bench::median(splits[1][i]), bench::median(splits[2][i])};
        if (order[i].rfind("  ", 0) != 0) // indented lines are not steps of their own
            for (int run = 0; run < 3; ++run) stepsTotal[run] += m[run];
        if (empty)
            std::printf("  %-58s %10.2f\n", order[i].c_str(), m[2]);
        else
            std::printf("  %-58s %10.2f %10.2f\n", order[i].c_str(), m[0], m[1]);
    }
    std::printf("  %-58s %10.2f %10.2f\n", "sum of Tarrowin's steps", stepsTotal[0], stepsTotal[1]);
    std::printf("  %-58s %10.2f\n", "sum of the empty window's steps", stepsTotal[2]);

    std::vector<double> reads;
    for (int i = 0; i < rounds; ++i) reads.push_back(readNameFileMs(bench::join(hugeCopy, L"name")));
    const double hugeExtra = bench::median(painted[2]) - bench::median(painted[0]);
    std::printf("\nwith a %zu MB description: start-up %.1f ms, %.1f ms more than with the short store; reading that "
                "name file alone (ReadFile and MultiByteToWideChar) %.1f ms\n",
                huge / 1000000, bench::median(painted[2]), hugeExtra, bench::median(reads));

    bench::bareDelete(root);
    std::printf("window shown: Tarrowin median %.1f ms, empty window %.1f ms\n", bench::median(shown[0]),
                bench::median(shown[1]));
    bench::result("start-up to first paint", "Tarrowin.exe", "empty Win32 window", bench::median(painted[0]),
                  bench::median(painted[1]), bench::ratioAtMost(1.10));
    bench::result("start-up, 10 MB description", "Tarrowin.exe, 10 MB description", "Tarrowin.exe, short store",
                  bench::median(painted[2]), bench::median(painted[0]),
                  bench::extraAtMostMs(bench::median(reads), "reading the file"));
    return bench::exitStatus(failed);
}
