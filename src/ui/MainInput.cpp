// Pointer input of the main window: hover, selection, thumb dragging, button presses, double click,
// and the refresh on activation. Everything works on the geometry of the most recent paint.
#include "launch/Launch.h"
#include "store/CopyList.h"
#include "ui/MainLayout.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"

// The list may have shrunk since the last move (a refresh on activation); a stale hover must not
// select or launch an entry that is gone.
bool TForm1::hoverIsOnEntry() const {
    return hover.isOverTile && hover.hoverIndex >= 1 && hover.hoverIndex <= entryCount();
}

void TForm1::FormMouseMove(int X, int Y) {
    const int CW = clientWidth(), CH = clientHeight();
    bool redraw = mainButtons && mainButtons->checkColision(X, Y);

    Hover& h = hover;
    const TileHit hit = hitTile(X, Y, CH, bottomBarHeight, lastPaint, currentPage, entryCount());
    h.isOverTile = hit.overTile;
    if (hit.inTileArea) h.hoverIndex = hit.hoverIndex;
    // Moving between two gutter points, or within the button band, changes nothing visible.
    if ((h.hoverIndex != h.lastHoverIndex && h.isOverTile) || h.isOverTile != h.lastIsOverTile) {
        redraw = true;
        h.lastHoverIndex = h.hoverIndex;
        h.lastIsOverTile = h.isOverTile;
    }

    if (drag.draggingThumb) {
        // Beyond either end of the track the page stays at the last one reached.
        const int p = dragPage(X, CW, lastPaint.pageCount);
        if (p != 0 && p != drag.lastDragPage) {
            currentPage = p;
            drag.lastDragPage = p;
            redraw = true;
        }
    }

    h.isOverThumb = inRect(thumbRect(CW, CH, lastPaint.pageCount, currentPage), X, Y);
    if (h.isOverThumb != h.lastIsOverThumb) {
        redraw = true;
        h.lastIsOverThumb = h.isOverThumb;
    }

    if (redraw) FormPaint();
}

void TForm1::FormMouseDown(tk::MouseButton, int, int) {
    const bool overTile = hoverIsOnEntry();
    const bool overButton = mainButtons && mainButtons->isMouseOn;
    if (hover.isOverThumb || overTile || overButton) resources_.playClick();

    if (hover.isOverThumb) {
        // The page moves only once the pointer reaches another page's place.
        drag.draggingThumb = true;
    } else if (overTile) {
        hasSelection = true;
        selectedIndex = hover.hoverIndex;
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

void TForm1::FormMouseUp(tk::MouseButton, int, int) {
    drag.draggingThumb = false;
}

void TForm1::FormDblClick() {
    if (hasSelection && hoverIsOnEntry() && selectedIndex >= 1 && selectedIndex <= entryCount())
        launchCopy(copyList, selectedIndex - 1);
}

void TForm1::ApplicationEvents1Activate() {
    refreshList(copyList, true);
}

void TForm1::listChanged(bool repaint) {
    if (repaint) FormPaint();
    if (copyList.ItemsCount < selectedIndex) selectedIndex = copyList.ItemsCount;
}
