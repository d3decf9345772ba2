// The main window's geometry without a window: grid, pages, thumb, hit tests and button places.
#include "ui/MainLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

// Button widths as the layout receives them; any five numbers show the arithmetic.
const std::array<int, 5> kWidths{100, 110, 105, 90, 250};

Grid gridOfClient(int clientWidth, int clientHeight) {
    int bar = mainButtonLayout(clientWidth, clientHeight, kWidths).bottomBarHeight;
    return gridFor(clientWidth, listHeightFor(clientHeight, bar));
}

TEST(MainLayout, QuotientsRoundAsTheArithmeticRulesSay) {
    struct Case {
        int a, b, floor, ceil, nearest;
    };
    const Case cases[] = {
        {394, 4, 98, 99, 98},   // 98.5: the half goes to the even neighbour
        {35, 2, 17, 18, 18},    // 17.5 up to the even 18
        {197, 2, 98, 99, 98},   // 98.5
        {10, 4, 2, 3, 2},       // 2.5
        {11, 4, 2, 3, 3},       // 2.75
        {394, 3, 131, 132, 131},
        {394, 5, 78, 79, 79},   // 78.8
        {801, 48, 16, 17, 17},
        {362, 48, 7, 8, 8},     // 7.54
        {801, 64, 12, 13, 13},  // 12.52
        {-16, 316, -1, 0, 0},
        {-102, 48, -3, -2, -2}, // -2.125
        {-5, 2, -3, -2, -2},    // -2.5 to the even -2
        {-7, 2, -4, -3, -4},    // -3.5 to the even -4
        {-1, 48, -1, 0, 0},
        {7, 6, 1, 2, 1},
        {12, 6, 2, 2, 2},
        {5, -2, -3, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(floorDiv(c.a, c.b), c.floor);
        EXPECT_EQ(ceilDiv(c.a, c.b), c.ceil);
        EXPECT_EQ(nearestDiv(c.a, c.b), c.nearest);
    }
}

TEST(MainLayout, GridOfClientSizes) {
    struct Case {
        int cw, ch, bar, columns, rows, tileWidth, tileHeight;
    };
    const Case cases[] = {
        {801, 464, 40, 2, 3, 392, 102},  // wide: tile area 801 x 322
        {799, 464, 80, 2, 2, 391, 133},  // narrow: tile area 799 x 282
        {800, 464, 40, 2, 3, 392, 102},  // 800 is already wide
        {1283, 464, 40, 4, 3, 316, 102}, // four cells of exactly 316
        {1279, 464, 40, 3, 3, 421, 102}, // one pixel short of a fourth column
        {1920, 1080, 40, 6, 9, 317, 102},
        {436, 311, 80, 1, 1, 420, 113}, // about the smallest client the frame allows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cw << " x " << c.ch);
        EXPECT_EQ(mainButtonLayout(c.cw, c.ch, kWidths).bottomBarHeight, c.bar);
        Grid g = gridOfClient(c.cw, c.ch);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.tileWidth, c.tileWidth);
        EXPECT_EQ(g.tileHeight, c.tileHeight);
        // Each cell is at least the size the count was derived from.
        EXPECT_GE(g.tileWidth, kCellWidth);
        EXPECT_GE(g.tileHeight, kCellHeight);
    }
}

TEST(MainLayout, GridWithoutCellsHasNoSizesToDivideBy) {
    struct Case {
        int listWidth, listHeight;
    };
    // Minimised (0 x 0 gives a negative tile area), and tile areas just too small for one cell.
    const Case cases[] = {{0, 0 - kFooterHeight - 80}, {331, 200}, {500, 116}, {-50, -50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listWidth << " x " << c.listHeight);
        Grid g = gridFor(c.listWidth, c.listHeight);
        EXPECT_FALSE(g.hasCells());
        EXPECT_EQ(g.perPage(), 0);
        EXPECT_TRUE(g.tileWidth == 0 || g.tileHeight == 0);
        EXPECT_EQ(pageCountFor(7, g), 0);
        TileHit hit = hitTile(20, 20, 1000, 80, g, 1, 7);
        EXPECT_FALSE(hit.overTile);
        EXPECT_FALSE(hit.inTileArea);
    }
}

TEST(MainLayout, PageCounts) {
    const Grid sixPerPage = gridOfClient(801, 464);
    const Grid fourPerPage = gridOfClient(799, 464);
    struct Case {
        const Grid* grid;
        int entries, pages;
    };
    const Case cases[] = {
        {&sixPerPage, 7, 2},  {&sixPerPage, 6, 1},  {&sixPerPage, 1, 1},  {&sixPerPage, 13, 3},
        {&sixPerPage, 0, 0},  {&fourPerPage, 7, 2}, {&fourPerPage, 9, 3}, {&fourPerPage, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, " << c.grid->perPage() << " per page");
        EXPECT_EQ(pageCountFor(c.entries, *c.grid), c.pages);
    }
}

TEST(MainLayout, GrowingTheWindowClampsThePage) {
    const int entries = 7;
    int page = 2;
    int pages = pageCountFor(entries, gridOfClient(801, 464));
    ASSERT_EQ(pages, 2);
    page = clampedPage(page, pages);
    EXPECT_EQ(page, 2);

    // Taller: nine rows of two hold all seven, so page 2 no longer exists.
    pages = pageCountFor(entries, gridOfClient(801, 1080));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(clampedPage(page, pages), 1);

    // An empty list shows page 0 of 0, and the first entry back brings page 1 again.
    EXPECT_EQ(clampedPage(1, pageCountFor(0, gridOfClient(801, 464))), 0);
    EXPECT_EQ(clampedPage(0, pageCountFor(1, gridOfClient(801, 464))), 1);
    // Within range nothing moves.
    EXPECT_EQ(clampedPage(3, 5), 3);
}

TEST(MainLayout, ThumbWidths) {
    struct Case {
        int pages, width;
    };
    const Case cases[] = {
        {1, 394}, {2, 197}, {3, 131}, {4, 98}, {5, 79},
        {0, 394},                         // empty list: the whole track
        {787, 1}, {788, 1}, {5000, 1},    // 0.5 would round to 0; dragging divides by it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages");
        EXPECT_EQ(thumbWidthFor(c.pages), c.width);
    }
    EXPECT_EQ(thumbLeftFor(801), 203);
    EXPECT_EQ(thumbLeftFor(1920), 763);
}

TEST(MainLayout, HitTestsOn801x464) {
    struct Case {
        int x, y, page, entries;
        bool inArea, over;
        int hoverIndex; // checked when inArea
    };
    const Case cases[] = {
        {17, 17, 1, 20, true, true, 1},
        {16, 20, 1, 20, true, false, 1},   // gutter left of the first tile
        {20, 16, 1, 20, true, false, 1},   // gutter above it
        {409, 20, 1, 20, true, true, 2},
        {408, 20, 1, 20, true, false, 2},  // drawn from 408 on, but still the second column's gutter
        {391, 119, 1, 20, true, true, 3},  // last column of the first cell, second row
        {20, 20, 2, 20, true, true, 7},    // page 2 begins at entry 7
        {20, 20, 2, 7, true, true, 7},     // the one tile of page 2
        {409, 20, 2, 7, true, false, 8},   // the empty cell next to it
        {20, 306, 1, 20, true, false, 7},  // below the third row: past the grid
        {20, 307, 1, 20, false, false, 0}, // the last 16 pixels of the tile area and below
        {500, 400, 1, 20, false, false, 0},
        {-5, 20, 1, 20, true, false, 1},   // left of the window, as moves under capture report it
        {20, 20, 0, 0, true, false, 0},    // empty list, page 0: no tile, whatever the index says
    };
    const Grid g = gridOfClient(801, 464);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") page " << c.page << ", " << c.entries
                                        << " entries");
        TileHit hit = hitTile(c.x, c.y, 464, 40, g, c.page, c.entries);
        EXPECT_EQ(hit.inTileArea, c.inArea);
        EXPECT_EQ(hit.overTile, c.over);
        if (c.inArea && c.entries > 0) {
            EXPECT_EQ(hit.hoverIndex, c.hoverIndex);
        }
    }
}

TEST(MainLayout, PointsPastTheLastColumnAt1283AreOverNoTile) {
    const Grid g = gridOfClient(1283, 464);
    ASSERT_EQ(g.columns, 4);
    for (int y : {17, 50, 117, 119, 200, 300, 306}) {
        for (int x : {1264, 1281, 1282}) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            EXPECT_FALSE(hitTile(x, y, 464, 40, g, 1, 100).overTile);
        }
        EXPECT_EQ(hitTile(1263, y, 464, 40, g, 1, 100).overTile, y % 102 > 16);
    }
}

// Three pages of 131 pixels, and five of 79, which fill the drawn track to 2 pixels before its end.
TEST(MainLayout, DraggingTheThumbOn801WithThreeOrFivePages) {
    struct Case {
        int pages, x, page; // 0: beyond the track, the page stays
    };
    const Case cases[] = {{3, 72, 0},  {3, 73, 1},  {3, 202, 1},  {3, 333, 1},  {3, 334, 2},  {3, 464, 2},
                          {3, 465, 3}, {3, 595, 3}, {3, 596, 0},  {3, -300, 0}, {5, 124, 0},  {5, 125, 1},
                          {5, 281, 1}, {5, 282, 2}, {5, 360, 2},  {5, 361, 3},  {5, 439, 3},  {5, 440, 4},
                          {5, 518, 4}, {5, 519, 5}, {5, 597, 5},  {5, 598, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, x = " << c.x);
        ASSERT_TRUE(thumbsFitTrack(c.pages));
        EXPECT_EQ(dragPage(c.x, 801, c.pages), c.page);
    }
    EXPECT_EQ(thumbRect(801, 464, 5, 5).left, 203 + 4 * 79);
    EXPECT_EQ(thumbRect(801, 464, 5, 5).right, 801 / 2 + 198);
    // No page at all: dragging never chooses one.
    for (int x : {0, 203, 400, 596}) EXPECT_EQ(dragPage(x, 801, 0), 0);
}

// Every page is in reach of the thumb, however many there are: the track's first pixel chooses the first
// page and its last pixel the last, its middle the middle one, and the thumb of every page lies within the
// track (never past it or past the window) and, while pages are not more than pixels, holds a pixel that
// chooses its own page. While they fit the drawn track side by side the thumbs keep their widths and places.
TEST(MainLayout, EveryPageInReachOfTheTrackAndEveryThumbInsideIt) {
    struct Case {
        int pages;
        int lastOffset; // the track's last pixel, from thumbLeft, that chooses a page
        int middlePage; // chosen at thumbLeft + 197
    };
    const Case cases[] = {{1, 393, 1},     {3, 392, 2},     {5, 394, 3},     {100, 393, 51},  {101, 393, 51},
                          {394, 393, 198}, {395, 394, 198}, {398, 393, 200}, {801, 393, 402}, {5000, 393, 2507}};
    const int left = thumbLeftFor(801);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages");
        EXPECT_EQ(dragPage(left, 801, c.pages), 1);
        EXPECT_EQ(dragPage(left + c.lastOffset, 801, c.pages), c.pages);
        EXPECT_EQ(dragPage(left + c.lastOffset + 1, 801, c.pages), 0) << "past the end the page stays";
        EXPECT_EQ(dragPage(left + 197, 801, c.pages), c.middlePage);
        EXPECT_LE(std::abs(2 * c.middlePage - (c.pages + 1)), 2 + c.pages / 197) << "near the middle";

        int previousLeft = left - 1;
        for (int page = 1; page <= c.pages; ++page) {
            const RECT r = thumbRect(801, 464, c.pages, page);
            ASSERT_GE(r.left, left) << "page " << page;
            ASSERT_LE(r.right, left + kTrackRoom) << "page " << page;
            ASSERT_EQ(r.right - r.left, thumbWidthFor(c.pages));
            ASSERT_GE(r.left, previousLeft) << "page " << page;
            previousLeft = r.left;
            if (c.pages <= kTrackSpan) {
                bool chooses = false;
                for (int x = r.left; x < r.right; ++x) chooses |= dragPage(x, 801, c.pages) == page;
                ASSERT_TRUE(chooses) << "page " << page;
            }
            // A thumb travelling over the track gives its page back from its own left edge.
            if (!thumbsFitTrack(c.pages) && c.pages <= kTrackSpan - thumbWidthFor(c.pages) + 1) {
                ASSERT_EQ(spreadDragPage(r.left, 801, c.pages), page);
            }
        }
        if (!thumbsFitTrack(c.pages)) {
            EXPECT_EQ(spreadDragPage(left - 50, 801, c.pages), 1);
            EXPECT_EQ(spreadDragPage(left + kTrackSpan, 801, c.pages), c.pages);
        }
        EXPECT_EQ(thumbRect(801, 464, c.pages, 1).left, left);
        if (c.pages > 1 && !thumbsFitTrack(c.pages)) {
            EXPECT_EQ(thumbRect(801, 464, c.pages, c.pages).right, left + kTrackSpan) << "the last at the end";
        }
    }
    // Where the thumbs fit side by side, nothing changes: three pages keep 131 pixels each.
    EXPECT_TRUE(thumbsFitTrack(5));
    EXPECT_TRUE(thumbsFitTrack(397));
    EXPECT_FALSE(thumbsFitTrack(398));
    EXPECT_FALSE(thumbsFitTrack(19)) << "19 thumbs of 21 pixels are 399 wide";
    EXPECT_EQ(thumbRect(801, 464, 3, 3).left, left + 2 * 131);
    EXPECT_EQ(thumbRect(801, 464, 394, 394).left, left + 393);
}

TEST(MainLayout, ThumbRectangleHasEveryEdgeIncluded) {
    RECT r = thumbRect(801, 464, 3, 2);
    EXPECT_EQ(r.left, 334);
    EXPECT_EQ(r.right, 465);
    EXPECT_EQ(r.top, 386);
    EXPECT_EQ(r.bottom, 401);
    struct Case {
        int x, y;
        bool in;
    };
    const Case cases[] = {{334, 386, true},  {465, 401, true},  {400, 393, true}, {333, 390, false},
                          {466, 390, false}, {400, 385, false}, {400, 402, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(inRect(r, c.x, c.y), c.in);
    }
    // With no page the full-width thumb sits at the track's start.
    RECT none = thumbRect(801, 464, 0, 0);
    EXPECT_EQ(none.left, 203);
    EXPECT_EQ(none.right, 203 + 394);
}

TEST(MainLayout, TilePlacesAndTextOrigins) {
    const Grid g = gridOfClient(801, 464);
    RECT t = tileRect(g, 1, 2);
    EXPECT_EQ(t.left, 408);
    EXPECT_EQ(t.top, 220);
    EXPECT_EQ(t.right, 784);
    EXPECT_EQ(t.bottom, 306);
    POINT name = nameOrigin(g, 1, 2);
    EXPECT_EQ(name.x, 418);
    EXPECT_EQ(name.y, 230);
    POINT descr = descriptionOrigin(g, 1, 2);
    EXPECT_EQ(descr.x, 415);
    EXPECT_EQ(descr.y, 250);
    EXPECT_EQ(descriptionWidth(g), 360);
    POINT size = sizeTextOrigin(g, 1, 2, 40);
    EXPECT_EQ(size.x + 40, t.right - 3);
    EXPECT_EQ(size.y, 290);
    EXPECT_EQ(firstIndexOnPage(g, 1), 0);
    EXPECT_EQ(firstIndexOnPage(g, 3), 12);
}

TEST(MainLayout, ButtonPlacesWideAndNarrow) {
    struct Case {
        int cw, ch, bar;
        std::array<POINT, 5> places;
    };
    const Case cases[] = {
        // One row: (655 + 64) div 2 = 359 left of the centre 400, gaps of 16, at CH - 143.
        {801, 464, 40, {{{41, 321}, {157, 321}, {283, 321}, {404, 321}, {510, 321}}}},
        {800, 464, 40, {{{41, 321}, {157, 321}, {283, 321}, {404, 321}, {510, 321}}}},
        // Two rows: (315 + 32) div 2 + 5 = 178 left of the centre 399; rows at CH - 183 and CH - 140.
        {799, 464, 80, {{{221, 281}, {342, 281}, {473, 281}, {221, 324}, {337, 324}}}},
        {500, 600, 80, {{{72, 417}, {193, 417}, {324, 417}, {72, 460}, {188, 460}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cw << " x " << c.ch);
        ButtonLayout layout = mainButtonLayout(c.cw, c.ch, kWidths);
        EXPECT_EQ(layout.bottomBarHeight, c.bar);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(layout.places[k].x, c.places[k].x) << "button " << k;
            EXPECT_EQ(layout.places[k].y, c.places[k].y) << "button " << k;
        }
    }
}

TEST(MainLayout, BackgroundAndFooterBounds) {
    EXPECT_EQ(backgroundLastColumn(801, 48), 17);
    EXPECT_EQ(backgroundLastRow(464, 48), 8);
    EXPECT_EQ(footerLastIndex(801, 64), 13);
    EXPECT_EQ(backgroundLastRow(100, 48), 0); // -2 / 48 rounds to 0: one row is still drawn
    EXPECT_LT(backgroundLastRow(0, 48), 0);
    EXPECT_LT(backgroundLastColumn(801, 0), 0); // a bitmap that failed to load draws nothing
}

TEST(MainLayout, OuterSizeLimits) {
    struct Case {
        int w, h;
        bool ok;
    };
    const Case cases[] = {{452, 350, true}, {451, 350, false}, {452, 349, false}, {1000, 800, true}, {0, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(canResizeTo(c.w, c.h), c.ok) << c.w << " x " << c.h;
}

} // namespace
