#include "ui/MainLayout.h"

int floorDiv(int a, int b) {
    int q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

namespace {

long long nearestQuotient(long long num, long long den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    long long q = num / den;
    if (num % den != 0 && num < 0) --q;
    long long twiceRest = 2 * (num - q * den); // 0 <= rest < den
    if (twiceRest > den || (twiceRest == den && (q & 1))) ++q;
    return q;
}

} // namespace

int nearestDiv(int a, int b) { return static_cast<int>(nearestQuotient(a, b)); }

bool inRect(const RECT& R, int X, int Y) { return R.left <= X && X <= R.right && R.top <= Y && Y <= R.bottom; }

int listHeightFor(int clientHeight, int bottomBarHeight) { return clientHeight - kFooterHeight - bottomBarHeight; }

Grid gridFor(int listWidth, int listHeight) {
    Grid g;
    g.columns = floorDiv(listWidth - kGutter, kCellWidth);
    g.rows = floorDiv(listHeight - kGutter, kCellHeight);
    // Without a cell the sizes stay 0: nothing may divide by a count that is not positive.
    if (g.columns > 0 && g.rows > 0) {
        g.tileWidth = floorDiv(listWidth - kGutter, g.columns);
        g.tileHeight = floorDiv(listHeight - kGutter, g.rows);
    }
    return g;
}

PaintGeometry paintGeometryFor(int clientWidth, int clientHeight, int bottomBarHeight, int entries) {
    const int listHeight = listHeightFor(clientHeight, bottomBarHeight);
    const Grid grid = gridFor(clientWidth, listHeight);
    return PaintGeometry{grid, clientWidth, listHeight, pageCountFor(entries, grid)};
}

int pageCountFor(int entries, const Grid& grid) {
    if (entries <= 0 || !grid.hasCells()) return 0;
    return ceilDiv(entries, grid.perPage());
}

int clampedPage(int currentPage, int pageCount) {
    if (currentPage > pageCount) return pageCount;
    if (pageCount >= 1 && currentPage < 1) return 1;
    return currentPage;
}

int firstIndexOnPage(const Grid& grid, int page) { return (page - 1) * grid.perPage(); }

RECT tileRect(const Grid& grid, int c, int r) {
    return RECT{c * grid.tileWidth + kGutter, r * grid.tileHeight + kGutter, (c + 1) * grid.tileWidth,
                (r + 1) * grid.tileHeight};
}

POINT nameOrigin(const Grid& grid, int c, int r) { return POINT{c * grid.tileWidth + 26, r * grid.tileHeight + 26}; }

POINT descriptionOrigin(const Grid& grid, int c, int r) {
    return POINT{c * grid.tileWidth + 23, r * grid.tileHeight + 46};
}

int descriptionWidth(const Grid& grid) { return grid.tileWidth - 32; }

POINT sizeTextOrigin(const Grid& grid, int c, int r, int textWidth) {
    return POINT{(c + 1) * grid.tileWidth - textWidth - 3, (r + 1) * grid.tileHeight - 16};
}

int thumbWidthFor(int pageCount) {
    if (pageCount <= 0) return kTrackSpan;
    int w = nearestDiv(kTrackSpan, pageCount);
    // From 788 pages on the quotient rounds to 0, and dragging divides by this width.
    return w < 1 ? 1 : w;
}

int thumbLeftFor(int clientWidth) { return clientWidth / 2 - 197; }

bool thumbsFitTrack(int pageCount) {
    return pageCount <= 0 || static_cast<long long>(pageCount) * thumbWidthFor(pageCount) <= kTrackRoom;
}

int thumbOffsetFor(int pageCount, int currentPage) {
    if (pageCount <= 0) return 0;
    const int page = currentPage < 1 ? 1 : currentPage > pageCount ? pageCount : currentPage;
    const int w = thumbWidthFor(pageCount);
    if (thumbsFitTrack(pageCount)) return w * (page - 1);
    // More than one page here: one page's thumbs would all fit.
    return static_cast<int>(nearestQuotient(static_cast<long long>(page - 1) * (kTrackSpan - w), pageCount - 1));
}

RECT thumbRect(int clientWidth, int clientHeight, int pageCount, int currentPage) {
    const int w = thumbWidthFor(pageCount);
    const int left = thumbLeftFor(clientWidth) + thumbOffsetFor(pageCount, currentPage);
    return RECT{left, clientHeight - 78, left + w, clientHeight - 78 + kThumbHeight};
}

int dragPage(int x, int clientWidth, int pageCount) {
    if (pageCount <= 0) return 0;
    const int offset = x - thumbLeftFor(clientWidth);
    int p = 0;
    if (thumbsFitTrack(pageCount)) {
        // div truncates toward zero, so the pixels just left of the track still choose page 1.
        p = offset / thumbWidthFor(pageCount) + 1;
    } else if (offset >= 0 && offset < kTrackSpan) {
        // x's place from the track's first pixel to its last, taken to the nearest page: the thumb drawn for a
        // page then always holds a pixel that chooses it, as long as pages are not more than pixels.
        p = 1 + static_cast<int>(nearestQuotient(static_cast<long long>(offset) * (pageCount - 1), kTrackSpan - 1));
    }
    return (p >= 1 && p <= pageCount) ? p : 0;
}

int spreadDragPage(int thumbX, int clientWidth, int pageCount) {
    if (pageCount <= 1) return pageCount < 1 ? 0 : 1;
    const int travel = kTrackSpan - thumbWidthFor(pageCount);
    int offset = thumbX - thumbLeftFor(clientWidth);
    if (offset < 0) offset = 0;
    if (offset > travel) offset = travel;
    // The inverse of thumbOffsetFor: each page's own left edge gives that page back.
    return 1 + static_cast<int>(nearestQuotient(static_cast<long long>(offset) * (pageCount - 1), travel));
}

TileHit hitTile(int x, int y, int clientHeight, int bottomBarHeight, const Grid& grid, int currentPage, int entries) {
    TileHit hit;
    if (y > clientHeight - kFooterHeight - kGutter - bottomBarHeight || !grid.hasCells()) return hit;
    hit.inTileArea = true;
    const int tw = grid.tileWidth, th = grid.tileHeight;
    // % and / truncate as mod and div do, so points left of or above the window are in no tile either.
    hit.overTile = x % tw > kGutter && y % th > kGutter && x / tw < grid.columns && y / th < grid.rows;
    hit.hoverIndex = firstIndexOnPage(grid, currentPage) + (y / th) * grid.columns + x / tw + 1;
    // Empty cells of the last page, and any cell while the page is 0 (empty list), hover nothing.
    if (hit.hoverIndex > entries || hit.hoverIndex < 1) hit.overTile = false;
    return hit;
}

ButtonLayout mainButtonLayout(int clientWidth, int clientHeight, const std::array<int, 5>& w) {
    ButtonLayout out;
    const int centre = clientWidth / 2;
    if (clientWidth >= kWideFrom) {
        out.bottomBarHeight = 40;
        const int y = clientHeight - kFooterHeight - out.bottomBarHeight - 1;
        int x = centre - (w[0] + w[1] + w[2] + w[3] + w[4] + 64) / 2;
        for (int k = 0; k < 5; ++k) {
            out.places[k] = POINT{x, y};
            x += w[k] + 16;
        }
    } else {
        out.bottomBarHeight = 80;
        const int y1 = clientHeight - kFooterHeight - out.bottomBarHeight - 1;
        const int y2 = clientHeight - kFooterHeight - out.bottomBarHeight + 42;
        const int x0 = centre - (w[0] + w[1] + w[2] + 32) / 2 - 5;
        out.places[0] = POINT{x0, y1};
        out.places[1] = POINT{x0 + w[0] + 21, y1};
        out.places[2] = POINT{x0 + w[0] + w[1] + 42, y1};
        out.places[3] = POINT{x0, y2};
        out.places[4] = POINT{x0 + w[3] + 26, y2};
    }
    return out;
}

int backgroundLastColumn(int clientWidth, int tileWidthPx) {
    return tileWidthPx > 0 ? nearestDiv(clientWidth, tileWidthPx) : -1;
}

int backgroundLastRow(int clientHeight, int tileHeightPx) {
    return tileHeightPx > 0 ? nearestDiv(clientHeight - kFooterHeight, tileHeightPx) : -1;
}

int footerLastIndex(int clientWidth, int pieceWidthPx) {
    return pieceWidthPx > 0 ? nearestDiv(clientWidth, pieceWidthPx) : -1;
}

bool canResizeTo(int outerWidth, int outerHeight) {
    return outerWidth >= kMinOuterWidth && outerHeight >= kMinOuterHeight;
}
