// The off-screen bitmaps and their canvas, checked by reading back their pixels.
#include "LookFixture.h"

#include "ui/toolkit/Canvas.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <utility>

using tk::TBitmap;
using tk::TColor;

namespace {

// Fills through the canvas, so the returned bitmap's brush still holds `color`.
// SetSizeKeepsTheCanvasStateAndWhatStillFits relies on that, both when it checks the brush and
// when it fills again without setting one.
TBitmap filled(int w, int h, TColor color) {
    TBitmap b(w, h);
    b.canvas().Brush.Color = color;
    b.canvas().fillRect(RECT{0, 0, w, h});
    return b;
}

// Each pixel names its own place, so a shifted or mirrored copy cannot pass for the original.
TBitmap coded(int w, int h, int id) {
    TBitmap b(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            // RGB keeps only the low byte of each part, so places stay distinct only while w and h
            // are at most 256. With id 7, pixel (2, 1) is RGB(7, 2, 1). A non-zero id also keeps
            // pixel (0, 0) from being black, the value of untouched pixels.
            b.canvas().Brush.Color = RGB(id, x, y);
            b.canvas().fillRect(RECT{x, y, x + 1, y + 1});
        }
    return b;
}

// Which pixels of a bitmap are not the background, as rows of '#' and '.', for readable failures.
std::string picture(const TBitmap& b, TColor background) {
    std::string s;
    for (int y = 0; y < b.height(); ++y) {
        // Ink in exactly the background colour shows as '.', so a caller has to pass a background
        // that differs from what it draws.
        for (int x = 0; x < b.width(); ++x) s += b.pixel(x, y) == background ? '.' : '#';
        s += '\n';
    }
    return s;
}

TEST(Canvas, PixelIsAWindowsColourValueAndFillExcludesRightAndBottom) {
    TBitmap b(10, 10);
    b.canvas().Brush.Color = RGB(10, 20, 30);
    // Columns 2 to 5 and rows 3 to 6 are painted, 4 by 4 pixels, because the right and bottom
    // edges are left out.
    b.canvas().fillRect(RECT{2, 3, 6, 7});
    // A TColor has red in its lowest byte: 10, 20, 30 gives 0x1E140A here, while the raw bits
    // checked below hold the same pixel as 0x0A141E.
    EXPECT_EQ(b.pixel(2, 3), 30u * 65536 + 20 * 256 + 10);
    EXPECT_EQ(picture(b, 0), "..........\n"
                             "..........\n"
                             "..........\n"
                             "..####....\n"
                             "..####....\n"
                             "..####....\n"
                             "..####....\n"
                             "..........\n"
                             "..........\n"
                             "..........\n");
    // Row-major 0x00RRGGBB underneath.
    EXPECT_EQ(b.bits()[3 * 10 + 2], 0x000A141Eu);
    // A column beside the bitmap reads as 0 instead of failing, so the result alone cannot be told
    // from a black pixel.
    EXPECT_EQ(b.pixel(-1, 3), 0u);
    EXPECT_EQ(b.pixel(10, 3), 0u);
}

TEST(Canvas, ClearBrushFillsNothing) {
    TBitmap b = filled(6, 6, RGB(1, 2, 3));
    // The brush gets a colour unlike the background, so a fill that overlooked the Clear style
    // would lower the count below 36.
    b.canvas().Brush = {RGB(200, 0, 0), tk::BrushStyle::Clear};
    b.canvas().fillRect(RECT{0, 0, 6, 6});
    EXPECT_EQ(countPixels(b, RGB(1, 2, 3)), 36);
}

TEST(Canvas, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    constexpr TColor kPen = RGB(255, 0, 0), kFill = RGB(0, 0, 255), kBack = RGB(0, 50, 0);
    for (bool clear : {false, true}) {
        TBitmap b = filled(10, 8, kBack);
        b.canvas().Pen = {kPen, 1};
        b.canvas().Brush = {kFill, clear ? tk::BrushStyle::Clear : tk::BrushStyle::Solid};
        // Right and bottom are exclusive here too: the outline runs along columns 1 and 7 and rows
        // 1 and 5, which leaves 5 by 3 pixels inside for the brush.
        b.canvas().rectangle(1, 1, 8, 6);
        std::string rows;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                TColor p = b.pixel(x, y);
                // A '?' stands for a colour that is none of the three, so a blended or wrongly
                // coloured pixel fails the comparison of rows.
                rows += p == kPen ? 'P' : p == kFill ? 'F' : p == kBack ? '.' : '?';
            }
            rows += '\n';
        }
        const char* inside = clear ? ".P.....P..\n" : ".PFFFFFP..\n";
        EXPECT_EQ(rows, std::string("..........\n") + ".PPPPPPP..\n" + inside + inside + inside + ".PPPPPPP..\n" +
                            "..........\n" + "..........\n");
    }
}

TEST(Canvas, WidePenIsCentredOnTheOutlineAsGdiDrawsIt) {
    constexpr TColor kPen = RGB(255, 255, 0);
    TBitmap b(30, 20);
    b.canvas().Pen = {kPen, 4};
    // Matches the NULL_BRUSH selected for the reference below, so the two pictures can differ only
    // by their outlines.
    b.canvas().Brush.Style = tk::BrushStyle::Clear;
    b.canvas().rectangle(1, 1, 30, 20);

    // The same outline drawn with GDI's own geometric pen.
    TBitmap reference(30, 20);
    HDC dc = reference.canvas().handle();
    HPEN pen = CreatePen(PS_SOLID, 4, kPen);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 1, 1, 30, 20);
    // The old objects go back into the device context before the pen is deleted, because GDI
    // objects must not be deleted while selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);

    EXPECT_EQ(picture(b, 0), picture(reference, 0));
    // The left side's path is at x = 1, and a pen 4 wide spreads about 2 pixels to each side of
    // it, which reaches column 0.
    EXPECT_EQ(b.pixel(0, 10), kPen); // centred: ink outside the path too, which an inside-frame pen would not
    EXPECT_EQ(b.pixel(15, 10), 0u);
}

TEST(Canvas, LineToLeavesItsLastPointUndrawn) {
    constexpr TColor kPen = RGB(0, 255, 0);
    TBitmap b(10, 10);
    b.canvas().Pen = {kPen, 1};
    b.canvas().moveTo(1, 5);
    // Draws columns 1 to 7 of row 5 and leaves the current point at (8, 5), itself still blank.
    // The next line starts by drawing that point, which is why the joined corner has no gap, and
    // stops at row 8.
    b.canvas().lineTo(8, 5);
    b.canvas().lineTo(8, 9); // continues from where the last line ended
    EXPECT_EQ(picture(b, 0), "..........\n"
                             "..........\n"
                             "..........\n"
                             "..........\n"
                             "..........\n"
                             ".########.\n"
                             "........#.\n"
                             "........#.\n"
                             "........#.\n"
                             "..........\n");
    EXPECT_EQ(b.pixel(1, 5), kPen);
}

TEST(Canvas, DrawCopiesTheWholeSourceClippedToTheTarget) {
    TBitmap source = coded(4, 3, 7);
    // The three places are wholly inside, cut off at the top left and cut off at the bottom right.
    // At (-1, -1) the source's columns 1 to 3 and rows 1 and 2 land on columns 0 to 2 and rows 0
    // and 1; at (8, 8) only its first 2 by 2 pixels fit.
    for (auto [dx, dy] : {std::pair{2, 1}, std::pair{-1, -1}, std::pair{8, 8}}) {
        TBitmap b = filled(10, 10, RGB(9, 9, 9));
        b.canvas().draw(dx, dy, source);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                bool covered = x >= dx && x < dx + 4 && y >= dy && y < dy + 3;
                // The source is read only where it covers the target, so x - dx stays within 0 to
                // 3 and y - dy within 0 to 2. The background's red is 9 and the source's is 7, so
                // neither can be taken for the other.
                ASSERT_EQ(b.pixel(x, y), covered ? source.pixel(x - dx, y - dy) : RGB(9, 9, 9))
                    << "at (" << x << ", " << y << ") drawn at (" << dx << ", " << dy << ")";
            }
    }
}

TEST(Canvas, DrawBlendedMixesWithOneConstantOpacity) {
    // Red rises with the opacity, blue falls, and green is equal in both pictures, so it has to
    // stay at 100 whatever the opacity.
    constexpr int kS[3] = {200, 100, 0}, kD[3] = {0, 100, 200};
    TBitmap source = filled(4, 4, RGB(kS[0], kS[1], kS[2]));
    for (int opacity : {0, 64, 128, 255}) {
        TBitmap b = filled(6, 6, RGB(kD[0], kD[1], kD[2]));
        b.canvas().drawBlended(1, 1, source, std::uint8_t(opacity));
        TColor p = b.pixel(2, 2);
        int got[3] = {int(GetRValue(p)), int(GetGValue(p)), int(GetBValue(p))};
        for (int c = 0; c < 3; ++c) {
            // At opacity 64 red is 200 * 64 / 255 = 50.2 and blue 200 * 191 / 255 = 149.8. The
            // tolerance of 1 lets the blend round either way.
            double expected = (kS[c] * opacity + kD[c] * (255 - opacity)) / 255.0;
            EXPECT_LE(std::abs(got[c] - expected), 1.0) << "opacity " << opacity << ", channel " << c;
        }
        EXPECT_EQ(b.pixel(0, 0), RGB(kD[0], kD[1], kD[2])); // outside the source
        EXPECT_EQ(b.pixel(5, 5), RGB(kD[0], kD[1], kD[2]));
    }
}

TEST(Canvas, CopyRectCopiesOrScalesByPixelPicking) {
    TBitmap source = coded(5, 5, 3);
    TBitmap same(10, 10), doubled(10, 10);
    // Both rectangles are 3 by 2, so this is a plain copy: target (4, 4) takes source (1, 2),
    // hence the offsets 3 and 2 in the check.
    same.canvas().copyRect(RECT{4, 4, 7, 6}, source.canvas(), RECT{1, 2, 4, 4});
    // Source 2 by 2 goes to target 4 by 4, so each source pixel becomes a 2 by 2 block: target
    // columns 0 and 1 take source column 1, columns 2 and 3 take column 2.
    doubled.canvas().copyRect(RECT{0, 0, 4, 4}, source.canvas(), RECT{1, 1, 3, 3});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            bool inSame = x >= 4 && x < 7 && y >= 4 && y < 6;
            EXPECT_EQ(same.pixel(x, y), inSame ? source.pixel(x - 3, y - 2) : 0u) << x << "," << y;
            bool inDoubled = x < 4 && y < 4;
            EXPECT_EQ(doubled.pixel(x, y), inDoubled ? source.pixel(1 + x / 2, 1 + y / 2) : 0u) << x << "," << y;
        }
}

TEST(Canvas, TextHasATransparentBackgroundAndCrispPixels) {
    ensureLookLoaded();
    constexpr TColor kBack = RGB(10, 80, 10), kInk = RGB(250, 240, 5);
    for (auto style : {tk::BrushStyle::Solid, tk::BrushStyle::Clear}) {
        TBitmap b = filled(80, 30, kBack);
        // Magenta would show as a box behind the letters if a solid brush were used for the text's
        // background.
        b.canvas().Brush = {RGB(255, 0, 255), style};
        b.canvas().Font = {L"Minecraft", 12, kInk};
        b.canvas().textOut(3, 3, L"Żółw Ab");
        int ink = countPixels(b, kInk), back = countPixels(b, kBack);
        // Without this a drawing that set nothing would pass the sum below, since all 2400 pixels
        // would be background.
        EXPECT_GT(ink, 20);
        EXPECT_EQ(ink + back, 80 * 30) << "only the background and the font colour, no blended or boxed pixels";
    }
}

// A line far longer than the picture is drawn only as far as it can show; what shows must be the same as
// the whole line drawn into a picture wide enough to hold it.
TEST(Canvas, TextLongerThanThePictureShowsAsDrawnWhole) {
    ensureLookLoaded();
    std::wstring line = L"Ż";
    // Every seventh character is an emoji, which takes two UTF-16 units, so a line shortened at an
    // arbitrary unit could split a pair. The line comes to 3430 units for 3001 characters.
    for (int i = 0; i < 3000; ++i) line += (i % 7 == 0) ? L"\U0001F600" : std::wstring(1, L"aąbcćwW1 /"[i % 10]);
    struct Case {
        int x;
        int width;
    } cases[] = {{3, 200}, {-500, 120}, {190, 200}, {0, 1}, {10, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TBitmap small = filled(c.width, 20, 0);
        small.canvas().Font = {L"Minecraft", 12, 0xFFFFFF};
        small.canvas().textOut(c.x, 2, line);

        // One pixel of width is enough for measuring, which needs only the font. setSize then
        // keeps that font, so it is not set again before the long drawing.
        TBitmap whole = filled(1, 20, 0);
        whole.canvas().Font = {L"Minecraft", 12, 0xFFFFFF};
        const int full = whole.canvas().textWidth(line);
        ASSERT_GT(full, 2000);
        whole.setSize(full + 1000, 20);
        whole.canvas().Brush.Color = 0;
        whole.canvas().fillRect(RECT{0, 0, full + 1000, 20});
        // The shift of 500 brings the leftmost case, x = -500, to column 0, so the line's start is
        // never cut off here. The 1000 spare columns leave room for the case at 190 as well.
        whole.canvas().textOut(500 + c.x, 2, line);
        int differing = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < c.width; ++x)
                differing += small.pixel(x, y) != whole.pixel(500 + x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST(Canvas, BitmapLoadedFromAResourceHasItsPixelsTopDown) {
    std::string_view raw = embeddedResource(L"BG", RT_BITMAP);
    ASSERT_GE(raw.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    // Copied out rather than read in place, so the resource's bytes need no particular alignment;
    // the size check above keeps the copy within them.
    memcpy(&header, raw.data(), sizeof header);
    ASSERT_EQ(header.biBitCount, 24);
    ASSERT_EQ(header.biCompression, DWORD(BI_RGB));
    const int w = header.biWidth, h = std::abs(header.biHeight);
    const bool bottomUp = header.biHeight > 0;
    // Rows of a Windows bitmap are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are
    // stored in 16.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    // The pixels are taken to follow the header directly, which is why the checks above insist on
    // 24 bits uncompressed: that format needs neither palette nor colour masks.
    const unsigned char* data = reinterpret_cast<const unsigned char*>(raw.data()) + header.biSize;

    TBitmap b;
    ASSERT_TRUE(b.loadFromResource(L"BG"));
    ASSERT_EQ(b.width(), w);
    ASSERT_EQ(b.height(), h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // In a bottom-up bitmap the last stored row is the top one: with h = 10, y = 0 reads
            // stored row 9.
            const unsigned char* px = data + (bottomUp ? h - 1 - y : y) * stride + 3 * x; // B, G, R
            if (b.pixel(x, y) != RGB(px[2], px[1], px[0])) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Canvas, MissingResourceLoadsNothingAndKeepsTheBitmap) {
    TBitmap b = filled(5, 4, RGB(1, 2, 3));
    EXPECT_FALSE(b.loadFromResource(L"NO_SUCH_BITMAP"));
    EXPECT_EQ(b.width(), 5);
    EXPECT_EQ(b.height(), 4);
    EXPECT_EQ(b.pixel(4, 3), RGB(1, 2, 3));
}

TEST(Canvas, SetSizeKeepsTheCanvasStateAndWhatStillFits) {
    TBitmap b = filled(4, 4, RGB(5, 6, 7));
    b.canvas().Font = {L"Minecraft", 18, RGB(1, 1, 1)};
    b.canvas().Pen = {RGB(2, 2, 2), 3};
    // Grows one way and shrinks the other: columns 4 and 5 appear as black and row 3 is lost.
    b.setSize(6, 3);
    EXPECT_EQ(b.width(), 6);
    EXPECT_EQ(b.height(), 3);
    EXPECT_EQ(b.canvas().Font.Size, 18);
    EXPECT_EQ(b.canvas().Pen.Width, 3);
    EXPECT_EQ(b.canvas().Brush.Color, RGB(5, 6, 7));
    EXPECT_EQ(picture(b, 0), "####..\n####..\n####..\n");
    b.canvas().fillRect(RECT{0, 0, 6, 3}); // the canvas still draws on the resized bitmap
    EXPECT_EQ(countPixels(b, RGB(5, 6, 7)), 18);
}

TEST(Canvas, MovedBitmapTakesItsPixelsAndCanvas) {
    TBitmap a = coded(3, 3, 1);
    TColor corner = a.pixel(2, 2);
    TBitmap b = std::move(a);
    EXPECT_TRUE(a.empty());
    // A moved-from bitmap still answers canvas(), but with no device context behind it.
    EXPECT_EQ(a.canvas().handle(), nullptr);
    EXPECT_EQ(b.pixel(2, 2), corner);
    b.canvas().Brush.Color = RGB(9, 9, 9);
    b.canvas().fillRect(RECT{0, 0, 1, 1});
    EXPECT_EQ(b.pixel(0, 0), RGB(9, 9, 9));
    // Assigning into the emptied bitmap has to make it usable again; the corner was not touched by
    // the fill above, so it still shows the coded colour.
    a = std::move(b);
    EXPECT_EQ(a.pixel(2, 2), corner);
    EXPECT_TRUE(b.empty());
}

// The canvases draw in design units whatever the screen's pixels per inch: the picture is enlarged to the
// display's scale afterwards. The text box asks for its window's scale. A point is 1/72 inch; the pixel count
// is the nearest whole one (8 points at 96 per inch: 10.67 -> 11).
TEST(Canvas, PointsBecomeDesignPixelsWhateverTheScreensPixelsPerInch) {
    const struct {
        // Pixels are points * dpi / 72, rounded: 14 points give 18.67 -> 19 at 96, 23.33 -> 23 at
        // 120 and exactly 28 at 144.
        int points, pixelsAt96, pixelsAt120, pixelsAt144;
    } cases[] = {{8, 11, 13, 16}, {12, 16, 20, 24}, {14, 19, 23, 28}, {18, 24, 30, 36}};
    for (const auto& c : cases) {
        EXPECT_EQ(tk::pointsToPixels(c.points), c.pixelsAt96) << c.points << " points";
        EXPECT_EQ(tk::pointsToPixels(c.points, 120), c.pixelsAt120) << c.points << " points at 120 dpi";
        EXPECT_EQ(tk::pointsToPixels(c.points, 144), c.pixelsAt144) << c.points << " points at 144 dpi";
    }
}

TEST(Canvas, FontsAreCachedPerFaceAndSizeAndCanBeMadeAgain) {
    ensureLookLoaded();
    HFONT f12 = tk::cachedFont(L"Minecraft", 12);
    EXPECT_EQ(tk::cachedFont(L"Minecraft", 12), f12);
    EXPECT_NE(tk::cachedFont(L"Minecraft", 14), f12);
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(f12, sizeof lf, &lf));
    // A negative lfHeight asks for the height of the characters, not of the cell with its internal
    // leading; 12 points give -16.
    EXPECT_EQ(lf.lfHeight, -tk::pointsToPixels(12));
    EXPECT_EQ(lf.lfQuality, NONANTIALIASED_QUALITY);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"Minecraft");

    auto render = [] {
        TBitmap b(60, 20);
        b.canvas().Font = {L"Minecraft", 12, 0xFFFFFF};
        b.canvas().textOut(1, 1, L"Tak");
        return b;
    };
    TBitmap before = render();
    // `before` and its canvas are still alive here, so the release must be able to delete a font
    // that an existing canvas has drawn with.
    tk::releaseCachedFonts();
    EXPECT_EQ(GetObjectType(f12), 0u) << "the released font is deleted";
    TBitmap after = render();
    EXPECT_TRUE(samePixels(before, after));
    // Two blank pictures would also be equal, so the text has to have left some ink.
    EXPECT_GT(countPixels(after, 0xFFFFFF), 0);
}

} // namespace

// A text drawn again is set from the pixels GDI set the first time it was drawn: the second and third
// drawings must set exactly the pixels GDI sets, wherever the text lies against the picture's edges and a
// clip, in any colour, in the program's font and in another, and the rectangle each drawing returns must hold
// every pixel it set.
TEST(Canvas, TextDrawnAgainSetsThePixelsGdiSets) {
    ensureLookLoaded();
    std::wstring longLine;
    for (int i = 0; i < 1500; ++i) longLine += L"abc ĄŻ1"[i % 7];
    constexpr TColor kBack = RGB(30, 60, 90);
    struct Case {
        const wchar_t* face;
        int points;
        std::wstring text;
        int x, y;
        TColor color;
        bool clipped;
    } cases[] = {
        {L"Minecraft", 12, L"Żółw Ab", 3, 3, 0xFFFFFF, false},
        {L"Minecraft", 8, L"Kopia gry została utworzona.", 2, 5, RGB(192, 192, 192), false},
        {L"Minecraft", 14, L"1234 / 5000", -7, 2, RGB(12, 175, 254), false},
        {L"Minecraft", 18, L"By Haldewyn", 40, -6, 0, false},
        {L"Minecraft", 12, L"Strona: 3 z 7", 70, 14, 0xFFFFFF, false},
        {L"Minecraft", 12, L"Przejdź do folderu", 5, 4, RGB(63, 63, 63), true},
        {L"Minecraft", 12, L"中文 \U0001F600 ok", 4, 4, 0xFFFFFF, false},
        {L"Minecraft", 8, L"   ", 4, 4, 0xFFFFFF, false},
        {L"Minecraft", 8, L"i", 0, 0, 0xFFFFFF, false},
        {L"Tahoma", 12, L"Żółw Ab gjpq", 3, 2, 0xFFFFFF, false},
        {L"Minecraft", 8, longLine, -40, 3, 0xFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("case at x ") + std::to_string(c.x) + ", " + std::to_string(c.points) + " pt");
        // Done for each case, not once, because several cases share a face and size and would
        // otherwise start with what an earlier one left.
        tk::releaseCachedFonts(); // the first drawing below is GDI's own
        TBitmap drawn[3];
        RECT reported[3];
        for (int k = 0; k < 3; ++k) {
            // Each drawing gets a fresh bitmap, so pixels from the one before cannot hide
            // something the repeated drawing failed to set.
            drawn[k] = filled(100, 24, kBack);
            tk::TCanvas& C = drawn[k].canvas();
            C.Font = {c.face, c.points, c.color};
            C.Brush.Style = tk::BrushStyle::Clear;
            // The text starts at (5, 4), above and to the left of the clip, so it is cut on those
            // sides; only columns 20 to 59 and rows 6 to 13 may change.
            if (c.clipped) C.setClip(RECT{20, 6, 60, 14});
            reported[k] = C.textOut(c.x, c.y, c.text);
            if (c.clipped) C.clearClip();
        }
        for (int k = 1; k < 3; ++k) {
            EXPECT_TRUE(samePixels(drawn[0], drawn[k])) << "drawing " << k + 1 << "\n"
                                                        << picture(drawn[0], kBack) << "\n"
                                                        << picture(drawn[k], kBack);
        }
        // The first drawing's rectangle is checked as well. It may be larger than the ink, and the
        // text of spaces, if it sets no pixel, demands nothing of it.
        for (int k = 0; k < 3; ++k)
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 100; ++x)
                    if (drawn[k].pixel(x, y) != kBack) {
                        const RECT& r = reported[k];
                        ASSERT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                            << "drawing " << k + 1 << " set (" << x << ", " << y << ") outside what it returned";
                    }
    }
}
