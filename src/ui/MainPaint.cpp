// Painting and layout of the main window: everything is drawn into backBuffer, then copied once.
#include "store/CopyList.h"
#include "ui/MainLayout.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"

#include <array>
#include <string>

namespace {

constexpr tk::TColor kTileFill = 1; // red 1: black to the eye, but deliberately not 0
constexpr tk::TColor kWhite = 16777215;
constexpr tk::TColor kSilver = 12632256;
constexpr tk::TColor kSkyBlue = 16690956;
constexpr tk::TColor kThumbUnfocused = 14408667;
constexpr tk::TColor kThumbEdge = 7829367;
constexpr tk::TColor kShadow = 4144959;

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

void TForm1::paintTiles(tk::TCanvas& C, const Grid& g, int entries) {
    if (!g.hasCells() || entries <= 0 || currentPage < 1) return;
    const int w = g.tileWidth - kGutter, h = g.tileHeight - kGutter;
    if (!tileBuffer) tileBuffer = std::make_unique<tk::TBitmap>();
    tileBuffer->setSize(w, h);
    tk::TCanvas& T = tileBuffer->canvas();
    T.Brush = tk::TBrush{kTileFill, tk::BrushStyle::Solid};
    T.Pen = tk::TPen{kWhite, 4};

    int i = firstIndexOnPage(g, currentPage);
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            if (i >= entries) return;
            const MCDir& entry = copyList.Items[i];
            T.fillRect(RECT{0, 0, w, h});
            // The selection wins: a selected tile never shows the thin hover frame.
            if (hasSelection && i == selectedIndex - 1) {
                T.Pen.Width = 4;
                T.rectangle(1, 1, w, h);
            } else if (hover.isOverTile && i == hover.hoverIndex - 1) {
                T.Pen.Width = 1;
                T.rectangle(1, 1, w, h);
            }
            const RECT tile = tileRect(g, c, r);
            C.drawBlended(tile.left, tile.top, *tileBuffer, 100);

            const POINT name = nameOrigin(g, c, r);
            C.Font.Size = 12;
            C.Font.Color = kWhite;
            C.textOut(name.x, name.y, entry.Name);

            const POINT descr = descriptionOrigin(g, c, r);
            C.Font.Size = 8;
            C.Font.Color = kSilver;
            drawDescription(entry.Descr, C, descr.x, descr.y, descriptionWidth(g), 16);

            const std::wstring size = std::to_wstring(entry.Size) + L" MB";
            C.Font.Color = kSkyBlue;
            const POINT at = sizeTextOrigin(g, c, r, C.textWidth(size));
            C.textOut(at.x, at.y, size);
            ++i;
        }
    }
}

void TForm1::releasePaintCache() {
    backdrop_ = tk::TBitmap();
    track_ = tk::TBitmap();
}

void TForm1::FormPaint() {
    const int CW = clientWidth(), CH = clientHeight();
    // Minimised: there is no client area to paint, and the geometry of the last real paint stays.
    if (CW <= 0 || CH <= 0) return;
    if (!backBuffer) backBuffer = std::make_unique<tk::TBitmap>();
    backBuffer->setSize(CW, CH);
    if (backdrop_.width() != CW || backdrop_.height() != CH) buildBackdrop(CW, CH);
    ++paintCount;

    tk::TCanvas& C = backBuffer->canvas();
    C.draw(0, 0, backdrop_);

    const int entries = copyList.ItemsCount;
    lastPaint = paintGeometryFor(CW, CH, bottomBarHeight, entries);
    const int pageCount = lastPaint.pageCount;
    const int shownPage = clampedPage(currentPage, pageCount);
    // A drag that follows starts from the page shown, as after any other change of page (an empty list shows
    // no page a drag could start from).
    if (shownPage != currentPage && shownPage >= 1) drag.lastDragPage = shownPage;
    currentPage = shownPage;

    C.Font.Name = L"Minecraft";
    C.Brush.Style = tk::BrushStyle::Clear;
    paintTiles(C, lastPaint, entries);

    // The footer goes over the tiles: a long description may run down into it. Its pixels are the
    // backdrop's own, so copying that strip back equals drawing the footer pieces again.
    const int footerTop = CH - kFooterHeight;
    const int footerBottom = footerTop + resources_.bmpFooter.height();
    if (footerBottom > 0 && footerTop < CH) {
        const RECT strip{0, footerTop < 0 ? 0 : footerTop, CW, footerBottom > CH ? CH : footerBottom};
        C.copyRect(strip, backdrop_.canvas(), strip);
    }

    C.drawBlended(CW / 2 - 200, CH - 81, pageTrack(), 120);

    // The thumb is opaque, so it is drawn straight onto the back buffer.
    const RECT thumb = thumbRect(CW, CH, pageCount, currentPage);
    const int thumbW = thumbWidthFor(pageCount);
    C.Brush = tk::TBrush{focused() ? kWhite : kThumbUnfocused, tk::BrushStyle::Solid};
    C.fillRect(RECT{thumb.left, thumb.top, thumb.left + thumbW, thumb.top + kThumbHeight});
    C.Brush.Style = tk::BrushStyle::Clear;
    C.Pen = tk::TPen{kThumbEdge, 1};
    C.moveTo(thumb.left, thumb.top + 14);
    C.lineTo(thumb.left + thumbW - 1, thumb.top + 14);
    C.lineTo(thumb.left + thumbW - 1, thumb.top);

    C.Font.Size = 12;
    shadowedText(C, CW / 2 - 200, CH - 60, 2,
                 L"Strona: " + std::to_wstring(currentPage) + L" z " + std::to_wstring(pageCount));

    if (mainButtons) mainButtons->drawButtons(C);

    C.Font.Name = L"Minecraft";
    C.Font.Size = 18;
    shadowedText(C, CW - 180, CH - 45, 3, L"By Haldewyn");
    C.Font.Size = 12;
    shadowedText(C, 3, CH - 22, 2, L"Tarrowin 0.9 Beta 2");

    blit(*backBuffer);
}

void TForm1::FormResize() {
    const int CW = clientWidth(), CH = clientHeight();
    if (!backBuffer) backBuffer = std::make_unique<tk::TBitmap>();
    backBuffer->setSize(CW, CH);

    std::array<int, 5> widths{};
    const int count = mainButtons ? mainButtons->ButtonsCount : 0;
    for (int k = 0; k < 5 && k < count; ++k) widths[k] = mainButtons->Buttons[k].Width;
    const ButtonLayout layout = mainButtonLayout(CW, CH, widths);
    bottomBarHeight = layout.bottomBarHeight;
    for (int k = 0; k < 5 && k < count; ++k) {
        mainButtons->Buttons[k].X = layout.places[k].x;
        mainButtons->Buttons[k].Y = layout.places[k].y;
    }

    buildBackdrop(CW, CH);
    FormPaint();
}

void TForm1::FormCanResize(int NewWidth, int NewHeight, bool& Resize) { Resize = canResizeTo(NewWidth, NewHeight); }
