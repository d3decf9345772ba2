#pragma once
// Geometry of the main window as plain functions of sizes: the paint draws what these compute and the
// pointer input hit-tests against the same numbers, so both always agree and tests need no window.
#include <windows.h>

#include <array>

inline constexpr int kFooterHeight = 102;
inline constexpr int kGutter = 16;
inline constexpr int kCellWidth = 316;  // the least cell width, gutter included
inline constexpr int kCellHeight = 101; // the least cell height, gutter included
inline constexpr int kTrackSpan = 394;  // the width the thumbs of all pages share
// From the first thumb's left edge to the drawn track's right end (the track is drawn 3 pixels left of the
// first thumb and 400 wide): what side-by-side thumbs may fill.
inline constexpr int kTrackRoom = 397;
inline constexpr int kThumbHeight = 15;
inline constexpr int kWideFrom = 800; // client widths from here on get the one-row button layout
inline constexpr int kMinOuterWidth = 452;
inline constexpr int kMinOuterHeight = 350;

// Quotients of exact integers: rounded down, rounded up, and to the nearest with halves to the even
// neighbour (394 / 4 gives 98). b must not be 0.
int floorDiv(int a, int b);
int ceilDiv(int a, int b);
int nearestDiv(int a, int b);

// Every edge included.
bool inRect(const RECT& R, int X, int Y);

int listHeightFor(int clientHeight, int bottomBarHeight);

struct Grid {
    int columns = 0;
    int rows = 0;
    int tileWidth = 0;  // cell width, gutter included
    int tileHeight = 0; // cell height, gutter included
    // A grid with no cell (a tiny or minimised window) draws no tile and hit-tests nothing.
    bool hasCells() const { return columns > 0 && rows > 0 && tileWidth > 0 && tileHeight > 0; }
    int perPage() const { return hasCells() ? columns * rows : 0; }
};
Grid gridFor(int listWidth, int listHeight);

// The geometry of one paint of the main window: the list area, its grid and the number of pages.
struct PaintGeometry : Grid {
    int listWidth = 0;
    int listHeight = 0;
    int pageCount = 0;
};
PaintGeometry paintGeometryFor(int clientWidth, int clientHeight, int bottomBarHeight, int entries);

// 0 when nothing can be shown: no entry, or no cell to show it in.
int pageCountFor(int entries, const Grid& grid);
// The page a paint shows: never beyond the last page, and back to 1 once there is a page again (an
// empty list or a cell-less grid leaves 0 behind).
int clampedPage(int currentPage, int pageCount);
// 0-based list index of the first tile of a page.
int firstIndexOnPage(const Grid& grid, int page);

// The tile drawn in cell (c, r): right and bottom edges exclusive; the gutter lies left of and above it.
RECT tileRect(const Grid& grid, int c, int r);
POINT nameOrigin(const Grid& grid, int c, int r);
POINT descriptionOrigin(const Grid& grid, int c, int r);
int descriptionWidth(const Grid& grid);
// Where the size text starts so that it ends 3 pixels inside the tile's right edge.
POINT sizeTextOrigin(const Grid& grid, int c, int r, int textWidth);

// At least 1, so dragging never divides by zero; the whole track width when there is no page.
int thumbWidthFor(int pageCount);
int thumbLeftFor(int clientWidth);
// The thumbs of all pages side by side fit the track: page p's thumb is the p-th of them, and dragging to x
// chooses the page whose thumb lies there. With more pages the last thumbs would lie past the track (and
// past the window), so the thumb then travels over the track instead: its pixels are spread over all pages,
// the first pixel choosing the first page and the last pixel the last.
bool thumbsFitTrack(int pageCount);
// The thumb's left edge from thumbLeftFor: from 0 on the first page to at most kTrackSpan - thumb width on
// the last, so the thumb never leaves the track.
int thumbOffsetFor(int pageCount, int currentPage);
// The thumb's hit rectangle (edges included, so one pixel wider and higher than the drawn thumb).
// With no page it sits where the first page's would.
RECT thumbRect(int clientWidth, int clientHeight, int pageCount, int currentPage);
// The page that dragging the thumb to x chooses, or 0 when x lies beyond either end of the track.
int dragPage(int x, int clientWidth, int pageCount);
// With the thumb travelling over the track: the page whose thumb's left edge lies nearest to thumbX (the
// pointer less where it grabbed the thumb), the first or the last beyond the ends. A grab anywhere on the
// thumb then keeps its page until the thumb itself has moved to another's place.
int spreadDragPage(int thumbX, int clientWidth, int pageCount);

struct TileHit {
    bool inTileArea = false; // false below the tile area: hoverIndex is then left as it was
    int hoverIndex = 0;      // 1-based list index of the cell under the point
    bool overTile = false;   // over a tile that shows an entry
};
TileHit hitTile(int x, int y, int clientHeight, int bottomBarHeight, const Grid& grid, int currentPage, int entries);

struct ButtonLayout {
    int bottomBarHeight = 0;
    std::array<POINT, 5> places{};
};
// One centred row from kWideFrom on, otherwise two rows; widths in button order.
ButtonLayout mainButtonLayout(int clientWidth, int clientHeight, const std::array<int, 5>& widths);

// The last index, inclusive, of the background tiles per row and column and of the footer pieces;
// negative means none is drawn.
int backgroundLastColumn(int clientWidth, int tileWidthPx);
int backgroundLastRow(int clientHeight, int tileHeightPx);
int footerLastIndex(int clientWidth, int pieceWidthPx);

bool canResizeTo(int outerWidth, int outerHeight);
