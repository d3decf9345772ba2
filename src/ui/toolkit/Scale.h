#pragma once
// The display's scale: the one place that turns the design's 96-dpi pixels into device pixels and pointer
// positions back. Every window paints its picture in design units; the toolkit enlarges it to the window's
// scale by nearest neighbour, so the pixel-art look keeps its hard edges at every scale.
#include <windows.h>

#include <cstdint>

namespace tk {

class TBitmap;

inline constexpr int kDesignDpi = 96;

// One window's scale, dpi / 96.
class TScale {
  public:
    constexpr explicit TScale(int dpi = kDesignDpi) : dpi_(dpi > 0 ? dpi : kDesignDpi) {}
    constexpr int dpi() const { return dpi_; }
    constexpr bool identity() const { return dpi_ == kDesignDpi; }

    // A size in design units as device pixels, to the nearest (halves away from zero): 801 at 1.5 is 1202.
    int toDevice(int designExtent) const;
    // Where the block of design pixel p begins: the first device pixel that shows it.
    int deviceEdge(int p) const;
    // The design pixel shown at device pixel x (and a pointer there is over it); outside the window too.
    int toDesign(int x) const;
    // How many design units a device extent stands for: to the nearest, and never fewer than the picture
    // needs to cover every device pixel, so a size turned to device pixels and back is the size again.
    int designExtent(int deviceExtent) const;

  private:
    int dpi_;
};

// The scale of a window as the system gives it: per monitor where it can tell (Windows 10's GetDpiForWindow,
// Windows 8.1's GetDpiForMonitor), otherwise the system's (Windows 7, and Wine, whose one scale is the
// prefix's LogPixels).
int dpiForWindow(HWND hwnd);
// The outer size of a window with the given client size at a dpi, frame included; the frame as the system
// draws it at that dpi where it can tell, otherwise as it draws it now.
SIZE outerSizeFor(SIZE client, DWORD style, DWORD exStyle, int dpi);
// Lets a per-monitor (first version) window's caption and frame follow its scale; at WM_NCCREATE.
void followScaleInFrame(HWND hwnd);

// Copies the design-unit area of picture into target enlarged by nearest neighbour, each device pixel taking
// the design pixel toDesign gives; target is at least as large as the device area. Returns the device area.
RECT enlarge(const TBitmap& picture, const RECT& designArea, TBitmap& target, const TScale& scale);

} // namespace tk
