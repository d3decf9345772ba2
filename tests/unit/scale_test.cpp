// Design units and device pixels: the sizes a window takes at each scale, the design pixel a pointer is over,
// and the enlarged picture, checked without a window.
#include "ui/toolkit/Canvas.h"
#include "ui/toolkit/Scale.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

using tk::TBitmap;
using tk::TScale;

namespace {

constexpr int kDpis[] = {96, 120, 144, 168, 192, 240, 288};

TEST(Scale, DesignSizesBecomeDeviceSizesToTheNearest) {
    struct Case {
        int dpi, design, device;
    };
    const Case cases[] = {
        {96, 801, 801},  {96, 464, 464},   {120, 801, 1001}, {120, 464, 580}, {144, 801, 1202},
        {144, 464, 696}, {192, 801, 1602}, {192, 464, 928},  {120, 600, 750}, {144, 160, 240},
        {120, 452, 565}, {144, 350, 525},  {192, 0, 0},
    };
    for (const Case& k : cases) {
        const TScale s(k.dpi);
        EXPECT_EQ(s.toDevice(k.design), k.device) << k.design << " at " << k.dpi;
        EXPECT_EQ(s.designExtent(k.device), k.design) << k.device << " at " << k.dpi;
    }
}

// A window sized in design units and read back has the size it was given, at every scale.
TEST(Scale, ASizeTurnedToDevicePixelsAndBackIsTheSizeAgain) {
    for (int dpi : kDpis) {
        const TScale s(dpi);
        for (int d = 1; d <= 2000; ++d)
            ASSERT_EQ(s.designExtent(s.toDevice(d)), d) << d << " at " << dpi;
    }
}

// The pointer over device pixel x is over the design pixel the enlargement draws there: the blocks of the
// design pixels tile the device pixels without gap or overlap, also left of and above the window.
TEST(Scale, EveryDevicePixelLiesInTheBlockOfTheDesignPixelItShows) {
    for (int dpi : kDpis) {
        const TScale s(dpi);
        for (int x = -300; x <= 3000; ++x) {
            const int p = s.toDesign(x);
            ASSERT_LE(s.deviceEdge(p), x) << x << " at " << dpi;
            ASSERT_LT(x, s.deviceEdge(p + 1)) << x << " at " << dpi;
        }
        // Every design pixel gets a block, at least one device pixel and at most one more than the scale.
        for (int p = 0; p < 1000; ++p) {
            const int block = s.deviceEdge(p + 1) - s.deviceEdge(p);
            ASSERT_GE(block, dpi / 96) << p << " at " << dpi;
            ASSERT_LE(block, (dpi + 95) / 96) << p << " at " << dpi;
        }
    }
}

TEST(Scale, PointerPositionsTurnBackToTheDesignPixelUnderThem) {
    struct Case {
        int dpi, device, design;
    };
    const Case cases[] = {{96, 17, 17},  {96, -1, -1},  {120, 0, 0},   {120, 1, 0},   {120, 2, 1},
                          {120, 5, 4},   {120, -1, -1}, {144, 25, 16}, {144, 26, 17}, {192, 33, 16},
                          {192, 34, 17}, {192, -1, -1}, {192, -2, -1}, {192, -3, -2}, {144, 1201, 800}};
    for (const Case& k : cases)
        EXPECT_EQ(TScale(k.dpi).toDesign(k.device), k.design) << k.device << " at " << k.dpi;
}

// Each pixel names its own place, so a shifted copy cannot pass for the right one.
TBitmap coded(int w, int h) {
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.bits()[y * w + x] = static_cast<std::uint32_t>(0x010000 * (x + 1) + y + 1);
    return b;
}

TEST(Scale, TheEnlargedPictureShowsAtEachDevicePixelTheDesignPixelThere) {
    const TBitmap picture = coded(7, 5);
    for (int dpi : kDpis) {
        const TScale s(dpi);
        TBitmap target;
        const RECT device = tk::enlarge(picture, RECT{0, 0, 7, 5}, target, s);
        EXPECT_EQ(device.right, s.deviceEdge(7)) << dpi;
        EXPECT_EQ(device.bottom, s.deviceEdge(5)) << dpi;
        for (int y = 0; y < device.bottom; ++y)
            for (int x = 0; x < device.right; ++x)
                ASSERT_EQ(target.bits()[y * target.width() + x],
                          picture.bits()[s.toDesign(y) * 7 + s.toDesign(x)])
                    << x << ", " << y << " at " << dpi;
    }
}

// At twice the scale every design pixel is exactly a 2 x 2 block.
TEST(Scale, AtTwiceTheScaleEachDesignPixelIsATwoByTwoBlock) {
    const TBitmap picture = coded(9, 4);
    TBitmap target;
    tk::enlarge(picture, RECT{0, 0, 9, 4}, target, TScale(192));
    ASSERT_EQ(target.width(), 18);
    ASSERT_EQ(target.height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 18; ++x)
            ASSERT_EQ(target.bits()[y * 18 + x], picture.bits()[(y / 2) * 9 + x / 2]);
}

// A part of the picture (a progress strip) enlarges into its own device rectangle and touches nothing else.
TEST(Scale, APartOfThePictureEnlargesIntoItsBlockAlone) {
    const TBitmap picture = coded(10, 6);
    const TScale s(144);
    TBitmap target(s.deviceEdge(10), s.deviceEdge(6));
    constexpr std::uint32_t kUntouched = 0xABCDEF;
    for (int i = 0; i < target.width() * target.height(); ++i)
        target.bits()[i] = kUntouched;
    const RECT device = tk::enlarge(picture, RECT{3, 1, 7, 4}, target, s);
    EXPECT_EQ(device.left, s.deviceEdge(3));
    EXPECT_EQ(device.top, s.deviceEdge(1));
    EXPECT_EQ(device.right, s.deviceEdge(7));
    EXPECT_EQ(device.bottom, s.deviceEdge(4));
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const bool inside = x >= device.left && x < device.right && y >= device.top && y < device.bottom;
            const std::uint32_t got = target.bits()[y * target.width() + x];
            if (inside)
                ASSERT_EQ(got, picture.bits()[s.toDesign(y) * 10 + s.toDesign(x)]) << x << ", " << y;
            else
                ASSERT_EQ(got, kUntouched) << x << ", " << y;
        }
}

// The canvases draw text at the design's pixel sizes whatever the display's scale; the text box's font is
// made at its window's scale.
TEST(Scale, FontsAreMadeAtDesignSizesUnlessAScaleIsGiven) {
    struct Case {
        int points, dpi, pixels;
    };
    const Case cases[] = {{8, 96, 11},   {12, 96, 16},  {14, 96, 19}, {18, 96, 24},
                          {18, 120, 30}, {18, 144, 36}, {18, 192, 48}};
    for (const Case& k : cases) {
        LOGFONTW lf{};
        ASSERT_TRUE(GetObjectW(tk::cachedFont(L"Minecraft", k.points, k.dpi), sizeof lf, &lf));
        EXPECT_EQ(lf.lfHeight, -k.pixels) << k.points << " pt at " << k.dpi;
    }
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(tk::cachedFont(L"Minecraft", 12), sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -16);
}

} // namespace
