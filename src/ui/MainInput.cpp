// Pointer input of the main window: hover, selection, thumb dragging, button presses, double click,
// and the refresh on activation. Everything works on the geometry of the most recent paint.
#include "launch/Launch.h"
#include "store/CopyList.h"
#include "ui/MainLayout.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"

namespace {

int entryCount() { return copyList ? copyList->ItemsCount : 0; }

// The list may have shrunk since the last move (a refresh on activation); a stale hover must not
// select or launch an entry that is gone.
bool hoverIsOnEntry() { return isOverTile && hoverIndex >= 1 && hoverIndex <= entryCount(); }

} // namespace

void TForm1::FormMouseMove(int X, int Y) {
    const int CW = clientWidth(), CH = clientHeight();
    bool redraw = mainButtons && mainButtons->checkColision(X, Y);

    const Grid g{columns, rows, tileWidth, tileHeight};
    const TileHit hit = hitTile(X, Y, CH, bottomBarHeight, g, currentPage, entryCount());
    isOverTile = hit.overTile;
    if (hit.inTileArea) hoverIndex = hit.hoverIndex;
    // Moving between two gutter points, or within the button band, changes nothing visible.
    if ((hoverIndex != lastHoverIndex && isOverTile) || isOverTile != lastIsOverTile) {
        redraw = true;
        lastHoverIndex = hoverIndex;
        lastIsOverTile = isOverTile;
    }

    if (draggingThumb) {
        // Beyond either end of the track the page stays at the last one reached.
        const int p = dragPage(X, CW, pageCount);
        if (p != 0 && p != lastDragPage) {
            currentPage = p;
            lastDragPage = p;
            redraw = true;
        }
    }

    isOverThumb = inRect(thumbRect(CW, CH, pageCount, currentPage), X, Y);
    if (isOverThumb != lastIsOverThumb) {
        redraw = true;
        lastIsOverThumb = isOverThumb;
    }

    if (redraw) FormPaint();
}

void TForm1::FormMouseDown(tk::MouseButton, int, int) {
    const bool overTile = hoverIsOnEntry();
    const bool overButton = mainButtons && mainButtons->isMouseOn;
    if (isOverThumb || overTile || overButton) playClick();

    if (isOverThumb) {
        // The page moves only once the pointer reaches another page's place.
        draggingThumb = true;
    } else if (overTile) {
        hasSelection = true;
        selectedIndex = hoverIndex;
        FormPaint();
    } else if (overButton) {
        switch (mainButtons->buttonIndex) {
        case 0: commandAdd(); break;
        case 1: commandCopy(); break;
        case 2: commandEdit(); break;
        case 3: commandDelete(); break;
        case 4: commandBrowse(); break;
        default: break;
        }
    }
}

void TForm1::FormMouseUp(tk::MouseButton, int, int) { draggingThumb = false; }

void TForm1::FormDblClick() {
    if (hasSelection && hoverIsOnEntry() && selectedIndex >= 1 && selectedIndex <= entryCount())
        launchCopy(selectedIndex - 1);
}

void TForm1::ApplicationEvents1Activate() { refreshList(true); }
