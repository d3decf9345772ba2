// The baseline of the start-up benchmark: the least a Win32 program does to put a painted window on the
// screen. Same client size as Tarrowin's main window, centred, and painted in one colour that no unpainted
// window shows, so the benchmark knows the first paint when it sees it. The first argument, if any, replaces
// the caption. With --frame it prints instead the frame a sizeable window has around its client area
// ("<width> <height>", as AdjustWindowRectEx gives them) and ends; the end-to-end suite needs it to know which
// client size an outer size limit comes to. With --split it times its own steps up to the first paint, the
// way bench/startup_bench.cpp times Tarrowin's, prints one "SPLIT|step|ms" line each and ends.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sky blue, RGB 0C AF FE; bench/startup_bench.cpp waits for it.
constexpr COLORREF kPaintColour = RGB(0x0C, 0xAF, 0xFE);

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        SetDCBrushColor(dc, kPaintColour);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

double nowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double fileTimeMs(const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
}

std::vector<std::pair<const char*, double>> steps;
double stepStart = 0;

void stepDone(const char* name) {
    const double now = nowMs();
    steps.emplace_back(name, now - stepStart);
    stepStart = now;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring caption = argc > 1 ? argv[1] : L"Empty window";
    if (caption == L"--frame") {
        RECT r{0, 0, 0, 0};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        std::printf("%ld %ld\n", r.right - r.left, r.bottom - r.top);
        return 0;
    }
    const bool split = caption == L"--split";
    if (split) {
        FILETIME created, exited, kernel, user, now;
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        GetSystemTimePreciseAsFileTime(&now);
        steps.emplace_back("process start to main", fileTimeMs(now) - fileTimeMs(created));
        caption = L"Empty window";
        stepStart = nowMs();
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TarrowinEmptyWindow";
    if (!RegisterClassExW(&wc)) return 1;
    stepDone("register the class");

    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT frame{0, 0, 801, 464};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, caption.c_str(), style,
                                GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2,
                                GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2, width, height, nullptr,
                                nullptr, instance, nullptr);
    if (!hwnd) return 1;
    stepDone("create the window");
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);

    MSG msg;
    if (split) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        stepDone("show and the first paint");
        for (const auto& [name, ms] : steps) std::printf("SPLIT|%s|%.2f\n", name, ms);
        std::fflush(stdout);
        DestroyWindow(hwnd);
        return 0;
    }
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
