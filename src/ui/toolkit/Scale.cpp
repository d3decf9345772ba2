/*
 * Converts between design units and device pixels, finds the dpi a window is shown at, and copies
 * pictures enlarged to that scale. toDesign is the base mapping and deviceEdge gives the start of
 * each block under it; enlarge uses both, so the pixel drawn at a place is the one a pointer there
 * hits. TScaleSizes keeps the real device sizes noted for one design size, so rounding does not
 * change a window's size when it returns to an earlier dpi. System calls that may be absent are
 * looked up at run time, and their callers cope without them.
 */
#include "ui/toolkit/Scale.h"

#include "base/Handles.h"
#include "base/SystemLibrary.h"
#include "ui/toolkit/Canvas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tk {

namespace {

// Toward minus infinity, so a pointer left of or above the window stays left of or above it.
int floorDiv(long long a, long long b) {
    long long q = a / b;
    // Division truncates toward zero, so an inexact quotient of mixed signs is one too high: -96 /
    // 144 gives 0 and becomes -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}

// The per-monitor calls exist from Windows 8.1 and 10 on; the program still starts on Windows 7 and under
// Wine versions without them, so they are looked up rather than linked.
template <typename F> F userCall(const char* name) {
    // Null where user32.dll lacks the name, so callers test the result; F must match the
    // function's real signature, since nothing checks the cast.
    return reinterpret_cast<F>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

int systemDpi() {
    window_dc screen(nullptr);
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : kDesignDpi;
    return dpi > 0 ? dpi : kDesignDpi;
}

int monitorDpi(HWND hwnd) {
    static const auto getDpiForMonitor = systemFunction<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    // Zero means the scale is unknown and sends dpiForWindow on to systemDpi.
    if (!getDpiForMonitor) return 0;
    UINT x = 0, y = 0;
    constexpr int kEffectiveDpi = 0; // MDT_EFFECTIVE_DPI
    if (FAILED(getDpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), kEffectiveDpi, &x, &y)))
        return 0;
    return static_cast<int>(y);
}

} // namespace

int TScale::toDevice(int designExtent) const {
    return MulDiv(designExtent, dpi_, kDesignDpi);
}

int TScale::deviceEdge(int p) const {
    // Negating before and after floorDiv rounds up: at 144 dpi design pixel 1 starts at 1.5, so at
    // device pixel 2, the first for which toDesign gives 1.
    return -floorDiv(-static_cast<long long>(p) * dpi_, kDesignDpi);
}

int TScale::toDesign(int x) const {
    return floorDiv(static_cast<long long>(x) * kDesignDpi, dpi_);
}

int TScale::designExtent(int deviceExtent) const {
    if (deviceExtent <= 0) return 0;
    // At 288 dpi, 4 device pixels round to 1 design unit, but the last of them shows design pixel
    // 1, so the second term makes it 2.
    return std::max(MulDiv(deviceExtent, kDesignDpi, dpi_), toDesign(deviceExtent - 1) + 1);
}

void TScaleSizes::note(const TScale& scale, SIZE device) {
    const SIZE design{scale.designExtent(device.cx), scale.designExtent(device.cy)};
    if (design.cx != design_.cx || design.cy != design_.cy) {
        // The noted sizes all stand for the old design size, so they go with it.
        design_ = design;
        byDpi_.clear();
    }
    for (auto& [dpi, size] : byDpi_)
        if (dpi == scale.dpi()) {
            size = device;
            return;
        }
    byDpi_.emplace_back(scale.dpi(), device);
}

SIZE TScaleSizes::deviceSizeAt(int dpi) const {
    // A noted size wins over the calculation: 1201 pixels at 144 dpi stand for 801 units, which
    // toDevice would turn into 1202.
    for (const auto& [noted, size] : byDpi_)
        if (noted == dpi) return size;
    const TScale at(dpi);
    return SIZE{at.toDevice(design_.cx), at.toDevice(design_.cy)};
}

int dpiForWindow(HWND hwnd) {
    static const auto getDpiForWindow = userCall<GetDpiForWindowFn>("GetDpiForWindow");
    int dpi = 0;
    if (getDpiForWindow && hwnd) dpi = static_cast<int>(getDpiForWindow(hwnd));
    if (dpi <= 0 && hwnd) dpi = monitorDpi(hwnd);
    return dpi > 0 ? dpi : systemDpi();
}

SIZE outerSizeFor(SIZE client, DWORD style, DWORD exStyle, int dpi) {
    static const auto adjustForDpi = userCall<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT r{0, 0, client.cx, client.cy};
    if (!adjustForDpi || !adjustForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void followScaleInFrame(HWND hwnd) {
    static const auto enable = userCall<EnableNonClientDpiScalingFn>("EnableNonClientDpiScaling");
    if (enable) enable(hwnd);
}

RECT enlarge(const TBitmap& picture, const RECT& designArea, TBitmap& target, const TScale& scale) {
    const int w = picture.width(), h = picture.height();
    const RECT area{std::max(0L, designArea.left), std::max(0L, designArea.top),
                    std::min<LONG>(w, designArea.right), std::min<LONG>(h, designArea.bottom)};
    if (picture.empty() || area.right <= area.left || area.bottom <= area.top) return RECT{0, 0, 0, 0};
    // Both sides go through deviceEdge, so areas that touch in the picture touch here too, with no
    // gap or overlap.
    const RECT device{scale.deviceEdge(area.left), scale.deviceEdge(area.top), scale.deviceEdge(area.right),
                      scale.deviceEdge(area.bottom)};
    const int targetW = scale.deviceEdge(w), targetH = scale.deviceEdge(h);
    // The target only grows, so its rows may be longer than the enlarged picture; hence the stride
    // below is its own width.
    if (target.width() < targetW || target.height() < targetH)
        target.setSize(std::max(target.width(), targetW), std::max(target.height(), targetH));
    if (target.empty()) return RECT{0, 0, 0, 0};

    GdiFlush(); // the picture's last drawing may still be on its way into its bits
    const std::uint32_t* from = picture.bits();
    std::uint32_t* to = target.bits();
    const int stride = target.width();
    const int columns = device.right - device.left;
    std::vector<int> sourceColumn(static_cast<size_t>(columns));
    for (int x = 0; x < columns; ++x)
        sourceColumn[static_cast<size_t>(x)] = std::min(scale.toDesign(device.left + x), w - 1);
    int lastRow = -1;
    for (int y = device.top; y < device.bottom; ++y) {
        std::uint32_t* row = to + static_cast<size_t>(y) * stride + device.left;
        const int sy = std::min(scale.toDesign(y), h - 1);
        // Device rows showing the same design row are copied from the row above. Starting lastRow
        // at -1 makes the first row sampled, so nothing above the area is read.
        if (sy == lastRow) {
            std::memcpy(row, row - stride, static_cast<size_t>(columns) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* source = from + static_cast<size_t>(sy) * w;
        for (int x = 0; x < columns; ++x)
            row[x] = source[sourceColumn[static_cast<size_t>(x)]];
        lastRow = sy;
    }
    return device;
}

} // namespace tk
