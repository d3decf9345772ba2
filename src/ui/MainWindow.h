#pragma once
// The main window: copies as painted tiles, a page at a time, the five main buttons and the footer.
// Its work is split by concern: creation (MainWindow.cpp), painting and layout (MainPaint.cpp),
// pointer input (MainInput.cpp) and the commands (MainCommands.cpp).
#include "store/CopyList.h"
#include "ui/MCButtons.h"
#include "ui/MainLayout.h"
#include "ui/toolkit/Window.h"

#include <memory>
#include <string>
#include <vector>

class TResources;

// Where the pointer is, as the last movement left it. The "last" values are those of the last paint the hover
// caused, so a movement that changes nothing visible paints nothing.
struct Hover {
    int hoverIndex = 0; // 1-based list index of the cell under the pointer
    bool isOverTile = false;
    int lastHoverIndex = 0;
    bool lastIsOverTile = false;
    bool isOverThumb = false;
    bool lastIsOverThumb = false;
    // Where the last movement left the pointer, so a page turned without a movement finds what lies under it.
    bool pointerSeen = false;
    int pointerX = 0;
    int pointerY = 0;
};

struct ThumbDrag {
    bool draggingThumb = false;
    int lastDragPage = 0;
    int grabOffset = 0; // from the thumb's left edge to where the press took it
};

class TForm1 : public tk::TWindow {
  public:
    explicit TForm1(TResources& resources) : resources_(resources) {}

    // The one list of copies: made with the window, rebuilt by every refresh, released with it.
    TMCList copyList;
    std::unique_ptr<TMCButtons> mainButtons;

    int selectedIndex = 0; // 1-based; 0 at start
    bool hasSelection = false;
    Hover hover;
    ThumbDrag drag;
    // Set by the button layout of the last resize.
    int bottomBarHeight = 0;
    // The page shown; dragging the thumb changes it, every paint keeps it within the pages.
    int currentPage = 0;
    // What the last paint computed; the pointer input hit-tests against it.
    PaintGeometry lastPaint;
    std::unique_ptr<tk::TBitmap> backBuffer;
    std::unique_ptr<tk::TBitmap> tileBuffer;
    // Paints since the window was made; tests and the benchmark count repaints with it.
    int paintCount = 0;

    void FormCreate();
    void FormDestroy();
    void FormCloseQuery(bool& CanClose);
    void FormPaint();
    void FormResize();
    void FormCanResize(int NewWidth, int NewHeight, bool& Resize);
    void FormMouseDown(tk::MouseButton Button, int X, int Y);
    void FormMouseMove(int X, int Y);
    void FormMouseUp(tk::MouseButton Button, int X, int Y);
    void FormMouseWheel(int Delta);
    void FormKeyDown(WORD Key);
    void FormDblClick();
    void ApplicationEvents1Activate();
    // A refresh rebuilt copyList: the selection follows its copy into the new list (none when the copy is
    // gone), then with repaint the list is painted at once.
    void listChanged(bool repaint);
    // Frees the paint's own cached bitmaps (background, footer, page track); the next resize or paint builds
    // them again.
    void releasePaintCache();

    // The commands of the five main buttons, in button order.
    void commandAdd();
    void commandCopy();
    void commandEdit();
    void commandDelete();
    void commandBrowse();

  protected:
    void onCreate() override;
    void onDestroy() override;
    void onPaint() override;
    void onResize() override;
    void onCanResize(int newWidth, int newHeight, bool& resize) override;
    SIZE minTrackSize() const override;
    void onMouseDown(tk::MouseButton button, int x, int y) override;
    void onMouseMove(int x, int y) override;
    void onMouseUp(tk::MouseButton button, int x, int y) override;
    void onMouseWheel(int delta) override;
    void onKeyDown(WORD key) override;
    void onDblClick() override;
    void onCloseQuery(bool& canClose) override;
    void onCaptureLost() override;

  private:
    int entryCount() const { return copyList.ItemsCount; }
    bool hoverIsOnEntry() const;
    // Bring the tile hover and the thumb hover up to date for the pointer at (X, Y); true when that changed
    // what a paint shows.
    bool hoverTileAt(int X, int Y);
    bool hoverThumbAt(int X, int Y);
    // Shows the page, kept within the pages of the last paint, as a drag onto it would.
    void turnToPage(int page);
    void followSelection();
    const MCDir* selectedEntry() const;
    void paintTiles(tk::TCanvas& C, const Grid& g, int entries);
    void buildBackdrop(int CW, int CH);
    const tk::TBitmap& pageTrack();

    TResources& resources_;
    // The background above the footer and the footer strip depend on the client size alone, so they are
    // drawn once per size instead of some nine hundred bitmap copies per paint of a large window.
    tk::TBitmap backdrop_;
    // The page track never changes.
    tk::TBitmap track_;
    // The folders of copyList as the last refresh listed them, entry by entry: what the selection stood on.
    std::vector<std::wstring> listedDirs_;
    // Wheel turns short of a whole notch (high-resolution wheels send them), kept until they add up to one.
    int wheelRest_ = 0;
};

// The program's main window, made by createMainWindow and gone after destroyMainWindow.
extern std::unique_ptr<TForm1> Form1;

// Creates Form1 (hidden) with the look it is lent; its creation fills the list and builds the buttons.
void createMainWindow(TResources& resources);
void destroyMainWindow();
// What the main window's destruction releases of the shared look (bitmaps, the font), for a program whose
// main window could not be made.
void releaseShared(TResources& resources);
