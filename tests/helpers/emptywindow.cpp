// The baseline of the start-up benchmark: the least a Win32 program does to put a painted window on the
// screen. Same client size as Tarrowin's main window, centred, and painted in one colour that no unpainted
// window shows, so the benchmark knows the first paint when it sees it. The first argument, if any, replaces
// the caption. With --frame it prints instead the frame a sizeable window has around its client area
// ("<width> <height>", as AdjustWindowRectEx gives them) and ends; the end-to-end suite needs it to know which
// client size an outer size limit comes to.
#include <windows.h>

#include <cstdio>
#include <string>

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

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring caption = argc > 1 ? argv[1] : L"Empty window";
    if (caption == L"--frame") {
        RECT r{0, 0, 0, 0};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        std::printf("%ld %ld\n", r.right - r.left, r.bottom - r.top);
        return 0;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TarrowinEmptyWindow";
    if (!RegisterClassExW(&wc)) return 1;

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
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
