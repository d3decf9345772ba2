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

bool TForm1::hoverTileAt(int X, int Y) {
    Hover& h = hover;
    const TileHit hit = hitTile(X, Y, clientHeight(), bottomBarHeight, lastPaint, currentPage, entryCount());
    h.isOverTile = hit.overTile;
    if (hit.inTileArea) h.hoverIndex = hit.hoverIndex;
    // Moving between two gutter points, or within the button band, changes nothing visible.
    if ((h.hoverIndex != h.lastHoverIndex && h.isOverTile) || h.isOverTile != h.lastIsOverTile) {
        h.lastHoverIndex = h.hoverIndex;
        h.lastIsOverTile = h.isOverTile;
        return true;
    }
    return false;
}

bool TForm1::hoverThumbAt(int X, int Y) {
    Hover& h = hover;
    h.isOverThumb = inRect(thumbRect(clientWidth(), clientHeight(), lastPaint.pageCount, currentPage), X, Y);
    if (h.isOverThumb == h.lastIsOverThumb) return false;
    h.lastIsOverThumb = h.isOverThumb;
    return true;
}

void TForm1::FormMouseMove(int X, int Y) {
    hover.pointerSeen = true;
    hover.pointerX = X;
    hover.pointerY = Y;
    bool redraw = mainButtons && mainButtons->checkColision(X, Y);
    redraw |= hoverTileAt(X, Y);

    if (drag.draggingThumb) {
        // Beyond either end of the track the page stays at the last one reached. A thumb travelling over the
        // track goes with the pointer from where it was grabbed, so a small move never jumps a page.
        const int pages = lastPaint.pageCount;
        const int p = thumbsFitTrack(pages) ? dragPage(X, clientWidth(), pages)
                                            : spreadDragPage(X - drag.grabOffset, clientWidth(), pages);
        if (p != 0 && p != drag.lastDragPage) {
            currentPage = p;
            drag.lastDragPage = p;
            redraw = true;
        }
    }

    redraw |= hoverThumbAt(X, Y);
    if (redraw) repaintChanges();
}

void TForm1::turnToPage(int page) {
    const int pages = lastPaint.pageCount;
    if (pages < 1) return;
    if (page < 1) page = 1;
    if (page > pages) page = pages;
    if (page == currentPage) return;
    currentPage = page;
    // A drag that follows starts from the page shown, not from the one it reached last.
    drag.lastDragPage = page;
    // The cell under the pointer now holds another entry and the thumb has moved: a press without a
    // movement first must act on what the new page shows there.
    if (hover.pointerSeen) {
        hoverTileAt(hover.pointerX, hover.pointerY);
        hoverThumbAt(hover.pointerX, hover.pointerY);
    }
    repaintChanges();
}

// While a dialog is open the main window takes no input; a turn of the wheel or a key that still reaches it
// (sent to it, or delivered by a running task's message pumping) must not move the page under the dialog.
void TForm1::FormMouseWheel(int Delta) {
    if (tk::Application.inModal()) return;
    constexpr int kNotch = 120;
    wheelRest_ += Delta;
    const int notches = wheelRest_ / kNotch;
    wheelRest_ -= notches * kNotch;
    // Turned away from the user: back towards the first page.
    if (notches != 0) turnToPage(currentPage - notches);
}

void TForm1::FormKeyDown(WORD Key) {
    if (tk::Application.inModal()) return;
    switch (Key) {
    case VK_PRIOR: turnToPage(currentPage - 1); break;
    case VK_NEXT: turnToPage(currentPage + 1); break;
    case VK_HOME: turnToPage(1); break;
    case VK_END: turnToPage(lastPaint.pageCount); break;
    default: break;
    }
}

void TForm1::FormMouseDown(tk::MouseButton, int X, int) {
    const bool overTile = hoverIsOnEntry();
    const bool overButton = mainButtons && mainButtons->isMouseOn;
    if (hover.isOverThumb || overTile || overButton) resources_.playClick();

    if (hover.isOverThumb) {
        // The page moves only once the pointer reaches another page's place.
        drag.draggingThumb = true;
        drag.grabOffset = X - thumbRect(clientWidth(), clientHeight(), lastPaint.pageCount, currentPage).left;
    } else if (overTile) {
        hasSelection = true;
        selectedIndex = hover.hoverIndex;
        repaintChanges();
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
    // The list a large store gives takes a while; the window shows the list it has meanwhile. The first
    // activation comes before the first paint, and the picture made while the window was hidden never reached
    // the screen, so without this it would stay black all that time.
    if (visible() && !minimized()) FormPaint();
    refreshList(copyList, true);
}

void TForm1::listChanged(bool repaint) {
    ++listVersion_;
    followSelection();
    if (repaint) FormPaint();
}

// The selection stands on a copy, not on a place in the list: when a copy listed before it goes (deleted by
// another Tarrowin, or by hand), a selection kept by its place would move to the next copy, and "Usuń"
// would then ask about a copy the player never chose. A copy is known by its folder; one whose folder is
// gone leaves nothing selected. The default entry is always the first.
void TForm1::followSelection() {
    const int was = selectedIndex;
    std::wstring selectedDir;
    const bool onCopy = was >= 2 && was <= static_cast<int>(listedDirs_.size());
    if (onCopy) selectedDir = listedDirs_[static_cast<std::size_t>(was - 1)];

    listedDirs_.clear();
    listedDirs_.reserve(copyList.Items.size());
    for (const MCDir& entry : copyList.Items) listedDirs_.push_back(entry.dirName);

    if (was == 0 || (was == 1 && copyList.ItemsCount >= 1)) return;
    selectedIndex = 0;
    if (onCopy) {
        for (int i = 1; i < copyList.ItemsCount; ++i) {
            if (copyList.Items[static_cast<std::size_t>(i)].dirName == selectedDir) {
                selectedIndex = i + 1;
                return;
            }
        }
    }
    hasSelection = false;
}
