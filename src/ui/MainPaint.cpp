// Painting and layout of the main window: the picture is composed in backBuffer, which is kept between paints,
// and what changed is sent to the screen.
#include "store/CopyList.h"
#include "ui/MainLayout.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr tk::TColor kTileFill = 1; // red 1: black to the eye, but deliberately not 0
constexpr tk::TColor kWhite = 16777215;
constexpr tk::TColor kSilver = 12632256;
constexpr tk::TColor kSkyBlue = 16690956;
constexpr tk::TColor kThumbUnfocused = 14408667;
constexpr tk::TColor kThumbEdge = 7829367;
constexpr tk::TColor kShadow = 4144959;
// Holds every pixel of the widest frame, the selection's pen of 4 around the tile's edge.
constexpr int kFrameBand = 6;

void shadowedText(tk::TCanvas& C, int x, int y, int offset, const std::wstring& text) {
    C.Font.Color = kShadow;
    C.textOut(x + offset, y + offset, text);
    C.Font.Color = kWhite;
    C.textOut(x, y, text);
}

} // namespace

void TForm1::buildBackdrop(int CW, int CH) {
    if (CW <= 0 || CH <= 0) {
        backdrop_ = tk::TBitmap();
        return;
    }
    const tk::TBitmap& bmpBG = resources_.bmpBG;
    const tk::TBitmap& bmpFooter = resources_.bmpFooter;
    backdrop_.setSize(CW, CH);
    tk::TCanvas& C = backdrop_.canvas();
    // What no picture covers (a bitmap that failed to load) stays black, not a leftover of another size.
    C.Brush = tk::TBrush{0, tk::BrushStyle::Solid};
    C.fillRect(RECT{0, 0, CW, CH});
    const int lastRow = backgroundLastRow(CH, bmpBG.height());
    const int lastColumn = backgroundLastColumn(CW, bmpBG.width());
    for (int r = 0; r <= lastRow; ++r)
        for (int c = 0; c <= lastColumn; ++c) C.draw(c * bmpBG.width(), r * bmpBG.height(), bmpBG);
    const int lastPiece = footerLastIndex(CW, bmpFooter.width());
    for (int i = 0; i <= lastPiece; ++i) C.draw(i * bmpFooter.width(), CH - kFooterHeight, bmpFooter);
}

void TForm1::makePartsAhead(int CW, int CH) {
    waitForParts();
    const Grid g = lastPaint;
    if (CW <= 0 || CH <= 0 || blankTilesFit(g, CW, CH)) return;
    painted_ = Picture{}; // the back buffer will hold the plain tiles
    try {
        // Bitmaps, blends, fills and thin lines only: no wide pen or text, whose caches the window's own thread
        // keeps. The back buffer starts as the plain tiles, as every whole paint does, so that its memory is
        // ready when the first one comes.
        partsAhead_ = std::async(std::launch::async, [this, CW, CH, g] {
            try {
                if (backdrop_.width() != CW || backdrop_.height() != CH) buildBackdrop(CW, CH);
                const RECT whole{0, 0, CW, CH};
                if (backBuffer && backBuffer->width() == CW && backBuffer->height() == CH)
                    backBuffer->canvas().copyRect(whole, blankTiles(g).canvas(), whole);
                else
                    blankTiles(g);
                const RECT strip = footerStrip(CW, CH);
                if (stripHoldsTrack(strip, CH)) footerWithTrack(strip);
                GdiFlush(); // a thread's drawing may wait in its own batch
                return true;
            } catch (...) {
                return false;
            }
        });
    } catch (...) {
        // No thread to be had: the first paint makes them.
    }
}

void TForm1::waitForParts() {
    if (!partsAhead_.valid() || partsAhead_.get()) return;
    releasePaintCache(); // half made: the paints make them again
}

RECT TForm1::footerStrip(int CW, int CH) const {
    const int footerTop = CH - kFooterHeight;
    const int footerBottom = footerTop + resources_.bmpFooter.height();
    if (footerBottom <= 0 || footerTop >= CH) return RECT{0, 0, 0, 0};
    return RECT{0, footerTop < 0 ? 0 : footerTop, CW, footerBottom > CH ? CH : footerBottom};
}

// The page track is blended over the strip alone, so the strip with the track is kept as one picture.
bool TForm1::stripHoldsTrack(const RECT& strip, int CH) {
    return strip.bottom > strip.top && strip.top <= CH - 81 && strip.bottom >= CH - 60;
}

const tk::TBitmap& TForm1::footerWithTrack(const RECT& strip) {
    const int CW = strip.right - strip.left, h = strip.bottom - strip.top;
    if (footerWithTrack_.width() == CW && footerWithTrack_.height() == h && footerTrackTop_ == strip.top)
        return footerWithTrack_;
    footerWithTrack_.setSize(CW, h);
    footerTrackTop_ = strip.top;
    tk::TCanvas& C = footerWithTrack_.canvas();
    C.copyRect(RECT{0, 0, CW, h}, backdrop_.canvas(), strip);
    const int CH = backdrop_.height();
    C.drawBlended(CW / 2 - 200, CH - 81 - strip.top, pageTrack(), 120);
    return footerWithTrack_;
}

const tk::TBitmap& TForm1::pageTrack() {
    if (track_.empty()) {
        track_.setSize(400, 21);
        tk::TCanvas& C = track_.canvas();
        C.Brush = tk::TBrush{kTileFill, tk::BrushStyle::Solid};
        C.fillRect(RECT{0, 0, 400, 21});
        C.Pen = tk::TPen{kWhite, 1};
        // A light edge along the bottom and the right.
        C.moveTo(0, 20);
        C.lineTo(399, 20);
        C.lineTo(399, 0);
    }
    return track_;
}

bool TForm1::blankTilesFit(const Grid& g, int CW, int CH) const {
    return blankGrid_.columns == g.columns && blankGrid_.rows == g.rows && blankGrid_.tileWidth == g.tileWidth &&
           blankGrid_.tileHeight == g.tileHeight && blankTiles_.width() == CW && blankTiles_.height() == CH;
}

const tk::TBitmap& TForm1::blankTiles(const Grid& g) {
    if (blankTilesFit(g, backdrop_.width(), backdrop_.height())) return blankTiles_;
    blankGrid_ = g;
    blankTiles_.setSize(backdrop_.width(), backdrop_.height());
    if (blankTiles_.empty()) return blankTiles_;
    tk::TCanvas& C = blankTiles_.canvas();
    C.draw(0, 0, backdrop_);
    if (!g.hasCells()) return blankTiles_;
    const tk::TBitmap& plain = tilePicture(g, TileLook::Plain);
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            const RECT tile = tileRect(g, c, r);
            C.drawBlended(tile.left, tile.top, plain, 100);
        }
    return blankTiles_;
}

namespace {

bool meets(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The four strips along a tile's edges that hold every pixel of its frame.
std::array<RECT, 4> frameBands(const RECT& t) {
    const int band = kFrameBand;
    return {RECT{t.left, t.top, t.right, t.top + band}, RECT{t.left, t.bottom - band, t.right, t.bottom},
            RECT{t.left, t.top + band, t.left + band, t.bottom - band},
            RECT{t.right - band, t.top + band, t.right, t.bottom - band}};
}

// Bands of whole rows, as wide as all the rectangles together, that hold them.
std::vector<RECT> rowsHolding(std::vector<RECT> rects) {
    std::vector<RECT> bands;
    if (rects.empty()) return bands;
    std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    LONG left = rects[0].left, right = rects[0].right;
    for (const RECT& r : rects) {
        left = std::min(left, r.left);
        right = std::max(right, r.right);
    }
    for (const RECT& r : rects) {
        if (!bands.empty() && r.top <= bands.back().bottom)
            bands.back().bottom = std::max(bands.back().bottom, r.bottom);
        else
            bands.push_back(RECT{left, r.top, right, r.bottom});
    }
    return bands;
}

} // namespace

TForm1::Picture TForm1::pictureNow(int CW, int CH) const {
    Picture p;
    p.clientWidth = CW;
    p.clientHeight = CH;
    p.geometry = lastPaint;
    p.page = currentPage;
    p.focused = focused();
    p.listVersion = listVersion_;
    p.entries = copyList.Items.data();
    p.entryCount = copyList.ItemsCount;
    const Grid& g = lastPaint;
    if (g.hasCells() && copyList.ItemsCount > 0 && currentPage >= 1) {
        int i = firstIndexOnPage(g, currentPage);
        for (int r = 0; r < g.rows; ++r)
            for (int c = 0; c < g.columns && i < copyList.ItemsCount; ++c, ++i) {
                PaintedTile t;
                t.index = i;
                t.column = c;
                t.row = r;
                t.rect = tileRect(g, c, r);
                // The selection wins: a selected tile never shows the thin hover frame.
                if (hasSelection && i == selectedIndex - 1)
                    t.look = TileLook::Selected;
                else if (hover.isOverTile && i == hover.hoverIndex - 1)
                    t.look = TileLook::Hovered;
                p.tiles.push_back(t);
            }
    }
    if (mainButtons)
        for (int k = 0; k < mainButtons->ButtonsCount; ++k) {
            const MCButton& b = mainButtons->Buttons[k];
            p.buttons.push_back(PaintedButton{RECT{b.X, b.Y, b.X + b.Width, b.Y + 32}, b.Visible,
                                              mainButtons->isMouseOn && k == mainButtons->buttonIndex});
        }
    return p;
}

bool TForm1::Picture::sameFrame(const Picture& o) const {
    if (clientWidth != o.clientWidth || clientHeight != o.clientHeight || focused != o.focused ||
        listVersion != o.listVersion || entries != o.entries || entryCount != o.entryCount ||
        buttons.size() != o.buttons.size())
        return false;
    const PaintGeometry& a = geometry;
    const PaintGeometry& b = o.geometry;
    if (a.columns != b.columns || a.rows != b.rows || a.tileWidth != b.tileWidth || a.tileHeight != b.tileHeight ||
        a.listWidth != b.listWidth || a.listHeight != b.listHeight || a.pageCount != b.pageCount)
        return false;
    for (std::size_t k = 0; k < buttons.size(); ++k)
        if (!EqualRect(&buttons[k].rect, &o.buttons[k].rect) || buttons[k].visible != o.buttons[k].visible)
            return false;
    return true;
}

bool TForm1::Picture::sameLayout(const Picture& o) const {
    if (!sameFrame(o) || page != o.page || tiles.size() != o.tiles.size()) return false;
    for (std::size_t k = 0; k < tiles.size(); ++k)
        if (tiles[k].index != o.tiles[k].index) return false;
    return true;
}

void TForm1::drawTileTexts(tk::TCanvas& C, const Grid& g, PaintedTile& t, bool measure) {
    const MCDir& entry = copyList.Items[static_cast<std::size_t>(t.index)];
    std::vector<RECT> lines;
    const POINT name = nameOrigin(g, t.column, t.row);
    C.Font.Size = 12;
    C.Font.Color = kWhite;
    lines.push_back(C.textOut(name.x, name.y, entry.Name));

    const POINT descr = descriptionOrigin(g, t.column, t.row);
    C.Font.Size = 8;
    C.Font.Color = kSilver;
    drawDescription(entry.Descr, C, descr.x, descr.y, descriptionWidth(g), 16, &lines);

    const std::wstring size = std::to_wstring(entry.Size) + L" MB";
    C.Font.Color = kSkyBlue;
    const POINT at = sizeTextOrigin(g, t.column, t.row, C.textWidth(size));
    lines.push_back(C.textOut(at.x, at.y, size));
    if (!measure) return;
    t.inked = RECT{0, 0, 0, 0};
    for (const RECT& r : lines) includeRect(t.inked, r);
    t.lines = std::move(lines);
}

const tk::TBitmap& TForm1::tilePicture(const Grid& g, TileLook look) {
    if (!tileBuffer) tileBuffer = std::make_unique<tk::TBitmap>();
    tk::TBitmap& picture = look == TileLook::Plain      ? *tileBuffer
                           : look == TileLook::Selected ? framedTiles_[1]
                                                        : framedTiles_[0];
    const int w = g.tileWidth - kGutter, h = g.tileHeight - kGutter;
    if (picture.width() == w && picture.height() == h) return picture;
    picture.setSize(w, h);
    tk::TCanvas& T = picture.canvas();
    T.Brush = tk::TBrush{kTileFill, tk::BrushStyle::Solid};
    T.fillRect(RECT{0, 0, w, h});
    T.Pen = tk::TPen{kWhite, look == TileLook::Selected ? 4 : 1};
    if (look != TileLook::Plain) T.rectangle(1, 1, w, h);
    return picture;
}

void TForm1::drawFrame(tk::TCanvas& C, const Grid& g, const PaintedTile& t) {
    const tk::TBitmap& framed = tilePicture(g, t.look);
    for (const RECT& at : frameBands(t.rect)) {
        C.copyRect(at, backdrop_.canvas(), at);
        C.drawBlended(t.rect.left, t.rect.top, framed,
                      RECT{at.left - t.rect.left, at.top - t.rect.top, at.right - t.rect.left, at.bottom - t.rect.top},
                      100);
    }
}

// Everything the picture holds inside area, drawn again in the design's order. Nothing outside area changes,
// so a tile whose frame changed is redrawn alone and the result is the pixels a whole paint gives there.
void TForm1::compose(const RECT& area, Picture& p, bool measure) {
    const int CW = p.clientWidth, CH = p.clientHeight;
    tk::TCanvas& C = backBuffer->canvas();
    tk::clip_scope clip(C, area);
    const PaintGeometry& g = p.geometry;
    // The tiles showing no entry and those a frame or another tile's text covers are drawn on the
    // background; the others are the plain blended tile, kept once per size.
    C.copyRect(area, blankTiles(g).canvas(), area);
    if (g.hasCells()) {
        const int shown = static_cast<int>(p.tiles.size());
        for (int cell = shown; cell < g.perPage(); ++cell) {
            const RECT r = tileRect(g, cell % g.columns, cell / g.columns);
            if (meets(r, area)) C.copyRect(r, backdrop_.canvas(), r);
        }
    }

    C.Font.Name = L"Minecraft";
    C.Brush.Style = tk::BrushStyle::Clear;
    for (std::size_t k = 0; k < p.tiles.size(); ++k) {
        PaintedTile& t = p.tiles[k];
        if (meets(t.rect, area)) {
            bool covered = false;
            for (std::size_t j = 0; j < k && !covered; ++j) covered = meets(p.tiles[j].inked, t.rect);
            if (covered) {
                // The tile is blended over the background and over what earlier tiles' texts left on it.
                C.setClip(intersection(t.rect, area));
                C.copyRect(t.rect, backdrop_.canvas(), t.rect);
                for (std::size_t j = 0; j < k; ++j)
                    if (meets(p.tiles[j].inked, t.rect)) drawTileTexts(C, g, p.tiles[j], false);
                C.drawBlended(t.rect.left, t.rect.top, tilePicture(g, t.look), 100);
                C.setClip(area);
            } else if (t.look != TileLook::Plain) {
                drawFrame(C, g, t);
            }
        }
        if (measure || meets(t.inked, area)) drawTileTexts(C, g, t, measure);
    }

    // The footer goes over the tiles: a long description may run down into it. Its pixels are the
    // backdrop's own, so copying that strip back equals drawing the footer pieces again.
    const RECT strip = footerStrip(CW, CH);
    const bool trackDrawn = stripHoldsTrack(strip, CH);
    if (trackDrawn)
        C.copyRect(strip, footerWithTrack(strip).canvas(), RECT{0, 0, CW, strip.bottom - strip.top});
    else if (strip.bottom > strip.top)
        C.copyRect(strip, backdrop_.canvas(), strip);

    // Everything below drawn over the footer lies within its height of the bottom edge, the buttons aside.
    if (area.bottom > CH - kFooterHeight) {
        if (!trackDrawn) C.drawBlended(CW / 2 - 200, CH - 81, pageTrack(), 120);

        // The thumb is opaque, so it is drawn straight onto the back buffer.
        const RECT thumb = thumbRect(CW, CH, g.pageCount, p.page);
        const int thumbW = thumbWidthFor(g.pageCount);
        C.Brush = tk::TBrush{p.focused ? kWhite : kThumbUnfocused, tk::BrushStyle::Solid};
        C.fillRect(RECT{thumb.left, thumb.top, thumb.left + thumbW, thumb.top + kThumbHeight});
        C.Brush.Style = tk::BrushStyle::Clear;
        C.Pen = tk::TPen{kThumbEdge, 1};
        C.moveTo(thumb.left, thumb.top + 14);
        C.lineTo(thumb.left + thumbW - 1, thumb.top + 14);
        C.lineTo(thumb.left + thumbW - 1, thumb.top);

        C.Font.Size = 12;
        shadowedText(C, CW / 2 - 200, CH - 60, 2,
                     L"Strona: " + std::to_wstring(p.page) + L" z " + std::to_wstring(g.pageCount));
    }

    bool buttonsMet = false;
    for (const PaintedButton& b : p.buttons) buttonsMet |= b.visible && meets(b.rect, area);
    if (mainButtons && buttonsMet) mainButtons->drawButtons(C);

    if (area.bottom > CH - kFooterHeight) {
        C.Font.Name = L"Minecraft";
        C.Font.Size = 18;
        shadowedText(C, CW - 180, CH - 45, 3, L"By Haldewyn");
        C.Font.Size = 12;
        shadowedText(C, 3, CH - 22, 2, L"Tarrowin 0.9 Beta 2");
    }
}

// The rectangle the page bar's drawing can reach: the track, the thumb on it and the page text with its shadow.
RECT TForm1::pageBarArea(const Picture& p) {
    tk::TCanvas& C = backBuffer->canvas();
    C.Font.Name = L"Minecraft";
    C.Font.Size = 12;
    const int CW = p.clientWidth, CH = p.clientHeight;
    const std::wstring text =
        L"Strona: " + std::to_wstring(p.page) + L" z " + std::to_wstring(p.geometry.pageCount);
    const SIZE extent = C.textExtent(text);
    // A glyph may reach as far as the text cache looks for its pixels (a cell height and 2), the shadow 2 more.
    const int reach = extent.cy + 2;
    const RECT words{CW / 2 - 200 - reach, CH - 60 - reach, CW / 2 - 200 + extent.cx + 2 + reach,
                     CH - 60 + extent.cy + 2 + reach};
    RECT area{CW / 2 - 200, CH - 81, CW / 2 + 200, CH - 60};
    includeRect(area, words);
    return area;
}

// A page turned with nothing else changed: the old page's texts and frames are put back to the plain tile and the
// new page's drawn over it, and only that goes to the screen. It holds only while every text stays inside its
// tile and every tile above the footer and the buttons, as it almost always does; false leaves the rest to a
// whole paint.
bool TForm1::turnPageInPlace(Picture& next) {
    const Picture& old = painted_;
    const PaintGeometry& g = next.geometry;
    const int footerTop = next.clientHeight - kFooterHeight;
    auto inside = [](const RECT& inner, const RECT& outer) {
        return inner.right <= inner.left || inner.bottom <= inner.top ||
               (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                inner.bottom <= outer.bottom);
    };
    auto clear = [&](const RECT& tile) {
        if (tile.bottom > footerTop) return false;
        for (const PaintedButton& b : next.buttons)
            if (b.visible && meets(b.rect, tile)) return false;
        return true;
    };
    for (const PaintedTile& t : old.tiles)
        if (!inside(t.inked, t.rect) || !clear(t.rect)) return false;
    for (const PaintedTile& t : next.tiles)
        if (!clear(t.rect)) return false;

    tk::TCanvas& C = backBuffer->canvas();
    const tk::TBitmap& blank = blankTiles(g);
    // What changed, as rows of the picture: copying each change to the screen on its own costs more than the
    // unchanged pixels beside it in the same rows.
    std::vector<RECT> changedRows, cellsSent;
    auto changed = [&changedRows](const RECT& r) {
        if (r.right > r.left && r.bottom > r.top) changedRows.push_back(r);
    };
    const std::size_t cells = std::max(old.tiles.size(), next.tiles.size());
    C.Font.Name = L"Minecraft";
    C.Brush.Style = tk::BrushStyle::Clear;
    for (std::size_t k = 0; k < cells; ++k) {
        const PaintedTile* was = k < old.tiles.size() ? &old.tiles[k] : nullptr;
        PaintedTile* now = k < next.tiles.size() ? &next.tiles[k] : nullptr;
        const RECT cell = now ? now->rect : was->rect;
        if (!now) {
            C.copyRect(cell, backdrop_.canvas(), cell);
            cellsSent.push_back(cell);
            continue;
        }
        if (!was) {
            C.copyRect(cell, blank.canvas(), cell);
            cellsSent.push_back(cell);
        } else {
            for (const RECT& line : was->lines) {
                C.copyRect(line, blank.canvas(), line);
                changed(line);
            }
            if (was->look != TileLook::Plain)
                for (const RECT& band : frameBands(cell)) C.copyRect(band, blank.canvas(), band);
        }
        if (now->look != TileLook::Plain) drawFrame(C, g, *now);
        if ((was && was->look != TileLook::Plain) || now->look != TileLook::Plain) cellsSent.push_back(cell);
        drawTileTexts(C, g, *now, true);
        if (!inside(now->inked, now->rect)) return false;
        for (const RECT& line : now->lines) changed(line);
    }
    RECT bar = pageBarArea(old);
    includeRect(bar, pageBarArea(next));
    compose(bar, next, false);
    std::vector<RECT> sent = rowsHolding(changedRows);
    sent.insert(sent.end(), cellsSent.begin(), cellsSent.end());
    sent.push_back(bar);
    // The move that turned the page may also have gone onto a button or off one.
    for (std::size_t k = 0; k < next.buttons.size(); ++k)
        if (next.buttons[k].hovered != old.buttons[k].hovered) {
            compose(next.buttons[k].rect, next, false);
            sent.push_back(next.buttons[k].rect);
        }
    painted_ = std::move(next);
    blit(*backBuffer, sent);
    return true;
}

void TForm1::releasePaintCache() {
    waitForParts();
    backdrop_ = tk::TBitmap();
    blankTiles_ = tk::TBitmap();
    footerWithTrack_ = tk::TBitmap();
    for (tk::TBitmap& framed : framedTiles_) framed = tk::TBitmap();
    if (tileBuffer) *tileBuffer = tk::TBitmap();
    track_ = tk::TBitmap();
    painted_ = Picture{};
}

void TForm1::updateGeometry(int CW, int CH) {
    lastPaint = paintGeometryFor(CW, CH, bottomBarHeight, copyList.ItemsCount);
    const int shownPage = clampedPage(currentPage, lastPaint.pageCount);
    // A drag that follows starts from the page shown, as after any other change of page (an empty list shows
    // no page a drag could start from).
    if (shownPage != currentPage && shownPage >= 1) drag.lastDragPage = shownPage;
    currentPage = shownPage;
}

void TForm1::fitBackBuffer(int CW, int CH) {
    if (!backBuffer) backBuffer = std::make_unique<tk::TBitmap>();
    if (backBuffer->width() == CW && backBuffer->height() == CH) return;
    backBuffer->setSize(CW, CH);
    painted_ = Picture{}; // its pixels are gone
}

void TForm1::FormPaint() { paint(PaintScope::Whole); }

void TForm1::repaintChanges() { paint(PaintScope::Changes); }

void TForm1::paint(PaintScope scope) {
    const int CW = clientWidth(), CH = clientHeight();
    // Minimised: there is no client area to paint, and the geometry of the last real paint stays.
    if (CW <= 0 || CH <= 0) return;
    waitForParts();
    fitBackBuffer(CW, CH);
    if (backdrop_.width() != CW || backdrop_.height() != CH) buildBackdrop(CW, CH);
    ++paintCount;

    updateGeometry(CW, CH);

    Picture next = pictureNow(CW, CH);
    if (scope == PaintScope::Changes && painted_.sameFrame(next) && !painted_.sameLayout(next) &&
        turnPageInPlace(next))
        return;
    if (scope != PaintScope::Whole && painted_.sameLayout(next)) {
        // Only frames changed: those tiles and buttons are drawn again and sent to the screen alone.
        std::vector<RECT> changed;
        for (std::size_t k = 0; k < next.tiles.size(); ++k)
            if (next.tiles[k].look != painted_.tiles[k].look) changed.push_back(next.tiles[k].rect);
        for (std::size_t k = 0; k < next.buttons.size(); ++k)
            if (next.buttons[k].hovered != painted_.buttons[k].hovered) changed.push_back(next.buttons[k].rect);
        if (scope == PaintScope::Changes) {
            for (std::size_t k = 0; k < next.tiles.size(); ++k) {
                next.tiles[k].inked = painted_.tiles[k].inked;
                next.tiles[k].lines = std::move(painted_.tiles[k].lines);
            }
            for (const RECT& r : changed) compose(r, next, false);
            painted_ = std::move(next);
            blit(*backBuffer, changed);
            return;
        }
        // Such as the system's paint after the show's resize painted the window.
        if (changed.empty()) {
            blit(*backBuffer);
            return;
        }
    }
    compose(RECT{0, 0, CW, CH}, next, true);
    painted_ = std::move(next);
    blit(*backBuffer);
}

void TForm1::FormResize() {
    const int CW = clientWidth(), CH = clientHeight();
    waitForParts(); // it may be filling the back buffer
    fitBackBuffer(CW, CH);

    std::array<int, 5> widths{};
    const int count = mainButtons ? mainButtons->ButtonsCount : 0;
    for (int k = 0; k < 5 && k < count; ++k) widths[k] = mainButtons->Buttons[k].Width;
    const ButtonLayout layout = mainButtonLayout(CW, CH, widths);
    bottomBarHeight = layout.bottomBarHeight;
    for (int k = 0; k < 5 && k < count; ++k) {
        mainButtons->Buttons[k].X = layout.places[k].x;
        mainButtons->Buttons[k].Y = layout.places[k].y;
    }

    // A hidden window's picture never reaches the screen: its first show paints it whole.
    if (visible()) {
        FormPaint();
    } else {
        updateGeometry(CW, CH);
        makePartsAhead(CW, CH);
    }
}

void TForm1::FormCanResize(int NewWidth, int NewHeight, bool& Resize) { Resize = canResizeTo(NewWidth, NewHeight); }
