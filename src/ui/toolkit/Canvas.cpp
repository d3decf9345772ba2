#include "ui/toolkit/Canvas.h"

#include "base/Handles.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tk {

// A text as GDI drew it once in one font: its extent, and the rows of pixels it sets relative to its origin.
// Drawing it again sets those pixels, which is what GDI does for a font drawn without smoothing on a clear
// background, for a fraction of the calls.
struct CachedText {
    struct Run {
        std::int16_t y, left, right; // right exclusive
    };
    SIZE extent{0, 0};
    int drawings = 0;
    bool rendered = false;
    bool drawable = false; // false when the text reached past the margin it was rendered with
    RECT inked{0, 0, 0, 0};
    std::vector<Run> runs;
};

namespace {

// Texts up to this length are drawn whole; longer ones only as far as they can reach into the picture.
constexpr std::size_t kShortText = 256;
// Longer texts are measured and drawn by GDI each time: they are rare, and would fill the cache.
constexpr std::size_t kLongestCachedText = 1024;
// The cache starts again once its texts and their pixels take this many bytes, so a long session never grows
// it without end.
constexpr std::size_t kMostCachedBytes = 32u << 20;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
};

using FontTexts = std::unordered_map<std::wstring, CachedText, TextHash, std::equal_to<>>;

struct TextCache {
    std::vector<std::pair<HFONT, FontTexts>> fonts;
    std::size_t bytes = 0;
    // A text is mostly measured and then drawn at once: the last one found is looked at first.
    HFONT lastFont = nullptr;
    FontTexts::value_type* last = nullptr;
    void clear() {
        fonts.clear();
        bytes = 0;
        lastFont = nullptr;
        last = nullptr;
    }
};

TextCache& textCache() {
    static TextCache cache;
    return cache;
}

// The cache's entry for text in font, made (measured) on first use; null for a text too long to keep.
CachedText* cachedText(HDC dc, HFONT font, std::wstring_view text) {
    if (text.size() > kLongestCachedText) return nullptr;
    TextCache& cache = textCache();
    if (cache.last && cache.lastFont == font && cache.last->first == text) return &cache.last->second;
    FontTexts* texts = nullptr;
    for (auto& [f, t] : cache.fonts)
        if (f == font) texts = &t;
    if (!texts) texts = &cache.fonts.emplace_back(font, FontTexts{}).second;
    auto it = texts->find(text);
    if (it != texts->end()) {
        cache.lastFont = font;
        cache.last = &*it;
        return &it->second;
    }
    if (cache.bytes >= kMostCachedBytes) {
        cache.clear();
        texts = &cache.fonts.emplace_back(font, FontTexts{}).second;
    }
    CachedText entry;
    selected chosen(dc, font);
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &entry.extent);
    cache.bytes += sizeof(FontTexts::value_type) + text.size() * sizeof(wchar_t);
    cache.lastFont = font;
    cache.last = &*texts->emplace(std::wstring(text), std::move(entry)).first;
    return &cache.last->second;
}

int renderMargin(SIZE extent) { return extent.cy + 2; }

// Draws the text once in white on black with a margin of a cell height around it and keeps the pixels it set.
void render(HFONT font, std::wstring_view text, CachedText& entry) {
    entry.rendered = true;
    const int margin = renderMargin(entry.extent);
    const int w = entry.extent.cx + 2 * margin, h = entry.extent.cy + 2 * margin;
    if (entry.extent.cy <= 0 || w > 16384 || h > 4096) return; // beyond what a run's 16 bits hold
    TBitmap scratch(w, h);
    if (scratch.empty()) return;
    HDC dc = scratch.canvas().handle();
    selected chosen(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    TextOutW(dc, margin, margin, text.data(), static_cast<int>(text.size()));
    GdiFlush();
    const std::uint32_t* bits = scratch.bits();
    auto set = [&](int x, int y) { return (bits[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) != 0; };
    // A pixel on the margin's outer edge may have a neighbour beyond it: such a text is left to GDI.
    for (int x = 0; x < w; ++x)
        if (set(x, 0) || set(x, h - 1)) return;
    for (int y = 0; y < h; ++y)
        if (set(0, y) || set(w - 1, y)) return;
    int inkLeft = w, inkTop = h, inkRight = 0, inkBottom = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            if (!set(x, y)) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < w && set(x, y)) ++x;
            entry.runs.push_back(CachedText::Run{static_cast<std::int16_t>(y - margin),
                                                 static_cast<std::int16_t>(left - margin),
                                                 static_cast<std::int16_t>(x - margin)});
            inkLeft = std::min(inkLeft, left);
            inkRight = std::max(inkRight, x);
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y + 1);
        }
    }
    entry.inked = entry.runs.empty() ? RECT{0, 0, 0, 0}
                                     : RECT{inkLeft - margin, inkTop - margin, inkRight - margin, inkBottom - margin};
    entry.drawable = true;
    textCache().bytes += entry.runs.size() * sizeof(CachedText::Run);
}

RECT intersection(const RECT& a, const RECT& b) {
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
    return r;
}

struct CachedFont {
    std::wstring face;
    int pixels = 0;
    gdi_object<HFONT> font;
};

// A handful of fonts at most: looked through in turn, as every text drawn or measured asks for one.
std::vector<CachedFont>& fontCache() {
    static std::vector<CachedFont> cache;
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
std::size_t visibleLength(HDC dc, int x, int right, std::wstring_view text) {
    if (text.size() <= kShortText) return text.size();
    for (std::size_t n = kShortText; n < text.size(); n *= 2) {
        // Never end between the two halves of a character beyond the 16-bit range.
        if (IS_HIGH_SURROGATE(text[n - 1])) ++n;
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(n), &size);
        if (x + size.cx >= right) return n;
    }
    return text.size();
}

} // namespace

void TCanvas::draw(int x, int y, const TBitmap& source) {
    if (!dc_ || source.empty()) return;
    if (bits_ && source.bits()) {
        copyPixels(RECT{x, y, x + source.width(), y + source.height()}, source.canvas(), POINT{0, 0});
        return;
    }
    gdiPending_ = source.canvas().gdiPending_ = true;
    BitBlt(dc_, x, y, source.width(), source.height(), source.canvas().handle(), 0, 0, SRCCOPY);
}

void TCanvas::drawBlended(int x, int y, const TBitmap& source, std::uint8_t opacity) {
    if (!dc_ || source.empty()) return;
    gdiPending_ = source.canvas().gdiPending_ = true;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, 0};
    // gdi32's own, so msimg32 need not be loaded for it.
    GdiAlphaBlend(dc_, x, y, source.width(), source.height(), source.canvas().handle(), 0, 0, source.width(),
               source.height(), blend);
}

void TCanvas::drawBlended(int x, int y, const TBitmap& source, const RECT& part, std::uint8_t opacity) {
    const RECT r = intersection(part, RECT{0, 0, source.width(), source.height()});
    if (!dc_ || r.right <= r.left) return;
    gdiPending_ = source.canvas().gdiPending_ = true;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, 0};
    GdiAlphaBlend(dc_, x + r.left, y + r.top, r.right - r.left, r.bottom - r.top, source.canvas().handle(), r.left,
               r.top, r.right - r.left, r.bottom - r.top, blend);
}

void TCanvas::copyRect(const RECT& dest, const TCanvas& source, const RECT& sourceRect) {
    if (!dc_ || !source.dc_) return;
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
    if (dw == sw && dh == sh && bits_ && source.bits_) {
        copyPixels(dest, source, POINT{sourceRect.left, sourceRect.top});
        return;
    }
    gdiPending_ = source.gdiPending_ = true;
    if (dw == sw && dh == sh) {
        BitBlt(dc_, dest.left, dest.top, dw, dh, source.dc_, sourceRect.left, sourceRect.top, SRCCOPY);
        return;
    }
    // Plain pixel picking when scaling keeps results exact; blending modes would mix colours.
    int oldMode = SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, dest.left, dest.top, dw, dh, source.dc_, sourceRect.left, sourceRect.top, sw, sh, SRCCOPY);
    SetStretchBltMode(dc_, oldMode);
}

// A plain copy between two bitmaps needs no GDI: a call costs more than copying a small rectangle's rows.
void TCanvas::copyPixels(const RECT& dest, const TCanvas& source, POINT from) {
    RECT to = intersection(dest, bounds());
    // Only what the source holds is copied, as BitBlt copies it.
    const RECT held{from.x, from.y, from.x + (dest.right - dest.left), from.y + (dest.bottom - dest.top)};
    const RECT inSource = intersection(held, RECT{0, 0, source.width_, source.height_});
    to = intersection(to, RECT{dest.left + (inSource.left - from.x), dest.top + (inSource.top - from.y),
                               dest.left + (inSource.right - from.x), dest.top + (inSource.bottom - from.y)});
    if (to.right <= to.left || to.bottom <= to.top) return;
    if (gdiPending_ || source.gdiPending_) {
        GdiFlush();
        gdiPending_ = source.gdiPending_ = false;
    }
    const int sx = from.x + (to.left - dest.left), sy = from.y + (to.top - dest.top);
    const std::size_t n = static_cast<std::size_t>(to.right - to.left) * sizeof(std::uint32_t);
    for (int y = to.top; y < to.bottom; ++y)
        std::memmove(bits_ + static_cast<std::size_t>(y) * width_ + to.left,
                     source.bits_ + static_cast<std::size_t>(sy + y - to.top) * source.width_ + sx, n);
}

void TCanvas::fillRect(const RECT& r) {
    if (!dc_ || Brush.Style == BrushStyle::Clear) return;
    gdiPending_ = true;
    FillRect(dc_, &r, brushFor(dc_, Brush));
}

void TCanvas::rectangle(int left, int top, int right, int bottom) {
    if (!dc_) return;
    gdiPending_ = true;
    selected pen(dc_, penFor(dc_, Pen));
    selected brush(dc_, brushFor(dc_, Brush));
    Rectangle(dc_, left, top, right, bottom);
}

void TCanvas::moveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::lineTo(int x, int y) {
    if (dc_) {
        gdiPending_ = true;
        selected pen(dc_, penFor(dc_, Pen));
        // The DC's own position may have been moved by other drawing; ours is the one that counts.
        MoveToEx(dc_, penPos_.x, penPos_.y, nullptr);
        LineTo(dc_, x, y);
    }
    penPos_ = {x, y};
}

RECT TCanvas::textOut(int x, int y, std::wstring_view text) {
    if (!dc_ || text.empty()) return RECT{x, y, x, y};
    const HFONT font = cachedFont(Font.Name, Font.Size);
    // Selecting a font costs as much as drawing a cached text, so it is done only where GDI draws or measures.
    if (text.size() > kShortText) {
        selected chosen(dc_, font);
        text = text.substr(0, visibleLength(dc_, x, bounds().right, text));
    }
    CachedText* cached = bits_ ? cachedText(dc_, font, text) : nullptr;
    // A text drawn once (a counter's every value) is not worth rendering apart.
    if (cached && !cached->rendered && ++cached->drawings >= 2) render(font, text, *cached);
    if (cached && cached->drawable) {
        drawCachedText(x, y, *cached);
        return RECT{x + cached->inked.left, y + cached->inked.top, x + cached->inked.right, y + cached->inked.bottom};
    }
    selected chosen(dc_, font);
    gdiPending_ = true;
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, Font.Color);
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    TextOutW(dc_, x, y, text.data(), static_cast<int>(text.size()));
    // A text known to reach past the margin it was rendered with may reach anywhere.
    if (cached && cached->rendered) return bounds();
    // Without the pixels known yet, the margin the rendering looks within holds whatever a glyph may reach.
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
    const int margin = renderMargin(size);
    return RECT{x - margin, y - margin, x + size.cx + margin, y + size.cy + margin};
}

void TCanvas::drawCachedText(int x, int y, const CachedText& text) {
    const RECT clip = bounds();
    const RECT reach = intersection(
        clip, RECT{x + text.inked.left, y + text.inked.top, x + text.inked.right, y + text.inked.bottom});
    if (reach.right <= reach.left) return;
    if (gdiPending_) {
        GdiFlush();
        gdiPending_ = false;
    }
    const std::uint32_t pixel = (Font.Color & 0xFF) << 16 | (Font.Color & 0xFF00) | (Font.Color >> 16 & 0xFF);
    const bool whole = reach.left == x + text.inked.left && reach.top == y + text.inked.top &&
                       reach.right == x + text.inked.right && reach.bottom == y + text.inked.bottom;
    if (whole) {
        // Every run lies inside: no run needs cutting.
        std::uint32_t* origin = bits_ + static_cast<std::ptrdiff_t>(y) * width_ + x;
        for (const CachedText::Run& run : text.runs) {
            std::uint32_t* p = origin + static_cast<std::ptrdiff_t>(run.y) * width_ + run.left;
            for (int n = run.right - run.left; n > 0; --n) *p++ = pixel;
        }
        return;
    }
    for (const CachedText::Run& run : text.runs) {
        const int row = y + run.y;
        if (row < reach.top || row >= reach.bottom) continue;
        const int left = std::max(x + run.left, static_cast<int>(reach.left));
        const int right = std::min(x + run.right, static_cast<int>(reach.right));
        if (left < right)
            std::fill(bits_ + static_cast<std::size_t>(row) * width_ + left,
                      bits_ + static_cast<std::size_t>(row) * width_ + right, pixel);
    }
}

SIZE TCanvas::textExtent(std::wstring_view text) {
    SIZE size{0, 0};
    if (!dc_ || text.empty()) return size;
    const HFONT font = cachedFont(Font.Name, Font.Size);
    if (const CachedText* cached = cachedText(dc_, font, text)) return cached->extent;
    selected chosen(dc_, font);
    GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

int TCanvas::textWidth(std::wstring_view text) { return textExtent(text).cx; }

RECT TCanvas::bounds() const {
    if (!dc_) return RECT{0, 0, 0, 0};
    const RECT whole{0, 0, width_, height_};
    return clipped_ ? intersection(clip_, whole) : whole;
}

void TCanvas::setClip(const RECT& r) {
    clipped_ = true;
    clip_ = r;
    if (!dc_) return;
    gdi_object<HRGN> region(CreateRectRgn(r.left, r.top, r.right, r.bottom));
    SelectClipRgn(dc_, region.get()); // the DC keeps a copy of the region
}

void TCanvas::clearClip() {
    clipped_ = false;
    if (dc_) SelectClipRgn(dc_, nullptr);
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
        other.canvas_.forgetBitmap();
    }
    return *this;
}

void TBitmap::setSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        TCanvas state = canvas_;
        release();
        canvas_ = state;
        canvas_.forgetBitmap();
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
    canvas_.bits_ = newBits;
    canvas_.width_ = width;
    canvas_.height_ = height;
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
    canvas_.forgetBitmap();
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
    canvas_.forgetBitmap();
    oldBitmap_ = nullptr;
    dib_ = nullptr;
    bits_ = nullptr;
    width_ = 0;
    height_ = 0;
}

int pointsToPixels(int points, int dpi) { return MulDiv(points, dpi, 72); }

HFONT cachedFont(const std::wstring& face, int points, int dpi) {
    const int pixels = pointsToPixels(points, dpi);
    auto& cache = fontCache();
    for (const CachedFont& f : cache)
        if (f.pixels == pixels && f.face == face) return f.font.get();

    LOGFONTW lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = NONANTIALIASED_QUALITY; // a pixel font must stay crisp, and its pixels predictable
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    cache.push_back(CachedFont{face, pixels, gdi_object<HFONT>(CreateFontIndirectW(&lf))});
    return cache.back().font.get();
}

void releaseCachedFonts() {
    // The texts are kept by font handle, which a font made later may reuse.
    textCache().clear();
    fontCache().clear();
}

} // namespace tk
