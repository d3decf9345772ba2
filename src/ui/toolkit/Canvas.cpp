#include "ui/toolkit/Canvas.h"

#include "base/Handles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace tk {

namespace {

std::map<std::pair<std::wstring, int>, gdi_object<HFONT>>& fontCache() {
    static std::map<std::pair<std::wstring, int>, gdi_object<HFONT>> cache;
    return cache;
}

// Width-1 pens come from DC_PEN; wider ones are kept here, keyed by (colour, width).
HPEN cachedPen(TColor color, int width) {
    static std::map<std::pair<TColor, int>, gdi_object<HPEN>> cache;
    auto key = std::make_pair(color, width);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, gdi_object<HPEN>(CreatePen(PS_SOLID, width, color))).first;
    return it->second.get();
}

HPEN penFor(HDC dc, const TPen& pen) {
    if (pen.Width <= 1) {
        SetDCPenColor(dc, pen.Color);
        return static_cast<HPEN>(GetStockObject(DC_PEN));
    }
    return cachedPen(pen.Color, pen.Width);
}

HBRUSH brushFor(HDC dc, const TBrush& brush) {
    if (brush.Style == BrushStyle::Clear) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    SetDCBrushColor(dc, brush.Color);
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
}

HBITMAP createTopDownDib(int width, int height, std::uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // negative: row 0 is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    *bits = dib ? static_cast<std::uint32_t*>(memory) : nullptr;
    return dib;
}

// How much of a line drawn from x can reach the picture. A name file of megabytes on one line would cost
// seconds per paint drawn whole; glyphs start where the advances of those before them end and never reach
// back, so once a prefix ends past the right edge nothing after it can show. Short texts are drawn whole.
std::size_t visibleLength(HDC dc, int x, std::wstring_view text) {
    constexpr std::size_t kShort = 256;
    RECT clip{};
    if (text.size() <= kShort || GetClipBox(dc, &clip) == ERROR) return text.size();
    for (std::size_t n = kShort; n < text.size(); n *= 2) {
        // Never end between the two halves of a character beyond the 16-bit range.
        if (IS_HIGH_SURROGATE(text[n - 1])) ++n;
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(n), &size);
        if (x + size.cx >= clip.right) return n;
    }
    return text.size();
}

} // namespace

void TCanvas::draw(int x, int y, const TBitmap& source) {
    if (!dc_ || source.empty()) return;
    BitBlt(dc_, x, y, source.width(), source.height(), source.canvas().handle(), 0, 0, SRCCOPY);
}

void TCanvas::drawBlended(int x, int y, const TBitmap& source, std::uint8_t opacity) {
    if (!dc_ || source.empty()) return;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, 0};
    AlphaBlend(dc_, x, y, source.width(), source.height(), source.canvas().handle(), 0, 0, source.width(),
               source.height(), blend);
}

void TCanvas::copyRect(const RECT& dest, const TCanvas& source, const RECT& sourceRect) {
    if (!dc_ || !source.dc_) return;
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
    if (dw == sw && dh == sh) {
        BitBlt(dc_, dest.left, dest.top, dw, dh, source.dc_, sourceRect.left, sourceRect.top, SRCCOPY);
        return;
    }
    // Plain pixel picking when scaling keeps results exact; blending modes would mix colours.
    int oldMode = SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, dest.left, dest.top, dw, dh, source.dc_, sourceRect.left, sourceRect.top, sw, sh, SRCCOPY);
    SetStretchBltMode(dc_, oldMode);
}

void TCanvas::fillRect(const RECT& r) {
    if (!dc_ || Brush.Style == BrushStyle::Clear) return;
    FillRect(dc_, &r, brushFor(dc_, Brush));
}

void TCanvas::rectangle(int left, int top, int right, int bottom) {
    if (!dc_) return;
    selected pen(dc_, penFor(dc_, Pen));
    selected brush(dc_, brushFor(dc_, Brush));
    Rectangle(dc_, left, top, right, bottom);
}

void TCanvas::moveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::lineTo(int x, int y) {
    if (dc_) {
        selected pen(dc_, penFor(dc_, Pen));
        // The DC's own position may have been moved by other drawing; ours is the one that counts.
        MoveToEx(dc_, penPos_.x, penPos_.y, nullptr);
        LineTo(dc_, x, y);
    }
    penPos_ = {x, y};
}

void TCanvas::textOut(int x, int y, std::wstring_view text) {
    if (!dc_ || text.empty()) return;
    selected font(dc_, cachedFont(Font.Name, Font.Size));
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, Font.Color);
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    TextOutW(dc_, x, y, text.data(), static_cast<int>(visibleLength(dc_, x, text)));
}

SIZE TCanvas::textExtent(std::wstring_view text) {
    SIZE size{0, 0};
    if (!dc_ || text.empty()) return size;
    selected font(dc_, cachedFont(Font.Name, Font.Size));
    GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

int TCanvas::textWidth(std::wstring_view text) { return textExtent(text).cx; }

RECT TCanvas::bounds() const {
    RECT r{0, 0, 0, 0};
    // No clip region is ever set on our canvases, so the clip box is the selected bitmap's rectangle.
    if (dc_ && GetClipBox(dc_, &r) == ERROR) r = RECT{0, 0, 0, 0};
    return r;
}

TBitmap::TBitmap(int width, int height) { setSize(width, height); }

TBitmap::~TBitmap() { release(); }

TBitmap::TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
    if (this != &other) {
        release();
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        dib_ = std::exchange(other.dib_, nullptr);
        oldBitmap_ = std::exchange(other.oldBitmap_, nullptr);
        bits_ = std::exchange(other.bits_, nullptr);
        canvas_ = other.canvas_;
        other.canvas_.dc_ = nullptr;
    }
    return *this;
}

void TBitmap::setSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        TCanvas state = canvas_;
        release();
        canvas_ = state;
        canvas_.dc_ = nullptr;
        return;
    }
    if (width == width_ && height == height_ && dib_) return;

    std::uint32_t* newBits = nullptr;
    HBITMAP newDib = createTopDownDib(width, height, &newBits);
    if (!newDib) return;
    // Keep what fits, as a resized picture does; the rest of a fresh DIB section is zero, i.e. black.
    if (bits_) {
        int rows = std::min(height, height_), cols = std::min(width, width_);
        GdiFlush();
        for (int y = 0; y < rows; ++y)
            std::memcpy(newBits + static_cast<size_t>(y) * width, bits_ + static_cast<size_t>(y) * width_,
                        static_cast<size_t>(cols) * sizeof(std::uint32_t));
    }
    if (!canvas_.dc_) {
        canvas_.dc_ = CreateCompatibleDC(nullptr);
        oldBitmap_ = SelectObject(canvas_.dc_, newDib);
    } else {
        SelectObject(canvas_.dc_, newDib);
        DeleteObject(dib_);
    }
    dib_ = newDib;
    bits_ = newBits;
    width_ = width;
    height_ = height;
}

bool TBitmap::loadFromResource(const wchar_t* name) {
    gdi_object<HBITMAP> loaded(static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!loaded.get()) return false;
    BITMAP info{};
    if (!GetObjectW(loaded.get(), sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight == 0) return false;
    int w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    // A fresh DIB rather than a resize: a resource replaces the picture, it does not keep any of it.
    TCanvas state = canvas_;
    release();
    canvas_ = state;
    canvas_.dc_ = nullptr;
    setSize(w, h);
    if (!dib_) return false;
    memory_dc source;
    selected picture(source.get(), loaded.get());
    BitBlt(canvas_.dc_, 0, 0, w, h, source.get(), 0, 0, SRCCOPY);
    GdiFlush();
    return true;
}

TColor TBitmap::pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    GdiFlush(); // GDI may still be batching drawing into these bits
    std::uint32_t p = bits_[static_cast<size_t>(y) * width_ + x];
    std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r | (g << 8) | (b << 16);
}

void TBitmap::release() {
    if (canvas_.dc_) {
        if (oldBitmap_) SelectObject(canvas_.dc_, oldBitmap_);
        DeleteDC(canvas_.dc_);
    }
    if (dib_) DeleteObject(dib_);
    canvas_.dc_ = nullptr;
    oldBitmap_ = nullptr;
    dib_ = nullptr;
    bits_ = nullptr;
    width_ = 0;
    height_ = 0;
}

int pointsToPixels(int points, int dpi) { return MulDiv(points, dpi, 72); }

HFONT cachedFont(const std::wstring& face, int points, int dpi) {
    const int pixels = pointsToPixels(points, dpi);
    auto key = std::make_pair(face, pixels);
    auto& cache = fontCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();

    LOGFONTW lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = NONANTIALIASED_QUALITY; // a pixel font must stay crisp, and its pixels predictable
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    return cache.emplace(key, gdi_object<HFONT>(CreateFontIndirectW(&lf))).first->second.get();
}

void releaseCachedFonts() { fontCache().clear(); }

} // namespace tk
