#pragma once
// Off-screen bitmaps and their canvas: the drawing half of the window toolkit.
// Every bitmap is a 32-bit top-down DIB section, so its pixels can be read back directly.
#include <windows.h>

#include "ui/toolkit/Scale.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

// A Windows colour value: blue * 65536 + green * 256 + red.
using TColor = std::uint32_t;

enum class BrushStyle { Solid, Clear };

struct TFont {
    std::wstring Name = L"Minecraft";
    int Size = 8; // points
    TColor Color = 0;
};

struct TBrush {
    TColor Color = 0xFFFFFF;
    BrushStyle Style = BrushStyle::Solid;
};

struct TPen {
    TColor Color = 0;
    int Width = 1;
};

class TBitmap;
struct CachedText;

// The canvas of one bitmap. Font, Brush and Pen are plain state, applied at each drawing call.
// Rectangles include their left and top edges and exclude their right and bottom edges.
// Every drawing stays inside the clip rectangle while one is set.
class TCanvas {
public:
    TFont Font;
    TBrush Brush;
    TPen Pen;

    void draw(int x, int y, const TBitmap& source);
    // Blends the whole source over what is there with one constant opacity (0 to 255).
    void drawBlended(int x, int y, const TBitmap& source, std::uint8_t opacity);
    // Only part of the source, at the place it has when the whole source is drawn at (x, y).
    void drawBlended(int x, int y, const TBitmap& source, const RECT& part, std::uint8_t opacity);
    void copyRect(const RECT& dest, const TCanvas& source, const RECT& sourceRect);
    void fillRect(const RECT& r); // with the brush; a clear brush fills nothing
    // Outline with the pen, filled with the brush unless it is clear.
    void rectangle(int left, int top, int right, int bottom);
    void moveTo(int x, int y);
    void lineTo(int x, int y); // the last point is not drawn
    // Text always has a transparent background; (x, y) is its top-left corner. Returns a rectangle that holds
    // every pixel the text sets, clipped or not (empty for a text that sets none).
    RECT textOut(int x, int y, std::wstring_view text);
    int textWidth(std::wstring_view text);
    SIZE textExtent(std::wstring_view text); // width and cell height
    // The rectangle drawing can reach: the clip rectangle, or the whole bitmap; empty without one.
    RECT bounds() const;
    void setClip(const RECT& r);
    void clearClip();

    HDC handle() const { return dc_; }

private:
    friend class TBitmap;
    void drawCachedText(int x, int y, const CachedText& text);
    void copyPixels(const RECT& dest, const TCanvas& source, POINT from);
    // The state stays; the bitmap, its pixels and the clip go with the old DC.
    void forgetBitmap() {
        dc_ = nullptr;
        bits_ = nullptr;
        width_ = height_ = 0;
        clipped_ = false;
    }
    HDC dc_ = nullptr;
    POINT penPos_{0, 0};
    // The bitmap's pixels, so that text already rendered once is set without GDI.
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool clipped_ = false;
    RECT clip_{0, 0, 0, 0};
    // GDI may hold back drawing that reads or writes these pixels until it is flushed; set by every GDI call
    // that does, so direct writes flush only when something may be pending.
    mutable bool gdiPending_ = false;
};

// Sets the canvas's clip rectangle for the scope's life.
class clip_scope {
public:
    clip_scope(TCanvas& canvas, const RECT& r) : canvas_(canvas) { canvas_.setClip(r); }
    ~clip_scope() { canvas_.clearClip(); }
    clip_scope(const clip_scope&) = delete;
    clip_scope& operator=(const clip_scope&) = delete;

private:
    TCanvas& canvas_;
};

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height); // a fresh bitmap with a fresh canvas
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap&& other) noexcept;

    // Resizes, keeping the canvas state; the new pixels are black.
    void setSize(int width, int height);
    // Loads a bitmap resource of the running executable by name; false when there is none.
    bool loadFromResource(const wchar_t* name);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    TCanvas& canvas() { return canvas_; }
    const TCanvas& canvas() const { return canvas_; }

    // The colour at (x, y) as a Windows colour value; 0 outside the bitmap.
    TColor pixel(int x, int y) const;
    // Row-major 0x00RRGGBB pixels, width() * height() of them; null when empty.
    const std::uint32_t* bits() const { return bits_; }
    std::uint32_t* bits() { return bits_; }

private:
    void release();
    int width_ = 0;
    int height_ = 0;
    HBITMAP dib_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    TCanvas canvas_;
};

// Pixel height of a font of the given point size at a dpi; in design units by default (12 pt is 16 px), whatever
// the display's scale, since the picture is enlarged afterwards.
int pointsToPixels(int points, int dpi = kDesignDpi);
// Cached font for (face, size, dpi); created on first use and kept for the process.
HFONT cachedFont(const std::wstring& face, int points, int dpi = kDesignDpi);
// Frees the cached fonts and the texts rendered in them; the next use creates them again.
void releaseCachedFonts();

} // namespace tk
