#pragma once
// The main window: copies as painted tiles, a page at a time, the five main buttons and the footer.
// Its work is split by concern: creation (MainWindow.cpp), painting and layout (MainPaint.cpp),
// pointer input (MainInput.cpp) and the commands (MainCommands.cpp).
#include "store/CopyList.h"
#include "ui/MCButtons.h"
#include "ui/MainLayout.h"
#include "ui/toolkit/Window.h"

#include <future>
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
    // Frees the paint's own cached bitmaps (background, footer, tiles, page track); the next resize or
    // paint builds them again.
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
    enum class TileLook { Plain, Hovered, Selected };
    struct PaintedTile {
        int index = 0; // 0-based list index
        int column = 0;
        int row = 0;
        RECT rect{0, 0, 0, 0};
        TileLook look = TileLook::Plain;
        RECT inked{0, 0, 0, 0}; // holds every pixel the tile's texts set, wherever they reach
        std::vector<RECT> lines; // the same, line by line
    };
    struct PaintedButton {
        RECT rect{0, 0, 0, 0};
        bool visible = false;
        bool hovered = false;
    };
    // What a paint showed. Two with the same layout differ only in frames: of tiles and of buttons.
    struct Picture {
        int clientWidth = 0;
        int clientHeight = 0;
        PaintGeometry geometry;
        int page = 0;
        bool focused = false;
        unsigned listVersion = 0;
        const MCDir* entries = nullptr;
        int entryCount = -1;
        std::vector<PaintedTile> tiles;
        std::vector<PaintedButton> buttons;
        // Everything but the page and its tiles is the same.
        bool sameFrame(const Picture& other) const;
        bool sameLayout(const Picture& other) const;
    };

    int entryCount() const { return copyList.ItemsCount; }
    // A change the input made: only what differs from the last paint is drawn and sent to the screen.
    void repaintChanges();
    // What a paint draws again: only what changed, everything, or everything unless the kept picture is already
    // this state's (the system's paints, which only need the picture on the screen again).
    enum class PaintScope { Changes, Whole, Resend };
    void paint(PaintScope scope);
    // The back buffer at the client size; at a new size it no longer shows what painted_ records.
    void fitBackBuffer(int CW, int CH);
    // The geometry a paint at this client size uses, and the page kept within its pages.
    void updateGeometry(int CW, int CH);
    Picture pictureNow(int CW, int CH) const;
    void compose(const RECT& area, Picture& picture, bool measure);
    void drawTileTexts(tk::TCanvas& C, const Grid& g, PaintedTile& tile, bool measure);
    // The tile of a look at the grid's tile size, drawn once per size: the plain one is tileBuffer.
    const tk::TBitmap& tilePicture(const Grid& g, TileLook look);
    // Within the frame's band the framed tile differs from the plain one: the band is blended again over the
    // background.
    void drawFrame(tk::TCanvas& C, const Grid& g, const PaintedTile& tile);
    RECT pageBarArea(const Picture& picture);
    bool turnPageInPlace(Picture& next);
    // The background with a plain tile blended into every cell of the grid.
    const tk::TBitmap& blankTiles(const Grid& g);
    bool blankTilesFit(const Grid& g, int CW, int CH) const;
    bool hoverIsOnEntry() const;
    // Bring the tile hover and the thumb hover up to date for the pointer at (X, Y); true when that changed
    // what a paint shows.
    bool hoverTileAt(int X, int Y);
    bool hoverThumbAt(int X, int Y);
    // Shows the page, kept within the pages of the last paint, as a drag onto it would.
    void turnToPage(int page);
    void followSelection();
    const MCDir* selectedEntry() const;
    void buildBackdrop(int CW, int CH);
    // The background, the plain tiles and the footer for a hidden window's size, made on a thread of their own
    // while the window is being shown; everything that draws with them or in the back buffer waits for that
    // thread first (waitForParts).
    void makePartsAhead(int CW, int CH);
    void waitForParts();
    const tk::TBitmap& pageTrack();
    // The footer strip of the background with the page track blended over it.
    const tk::TBitmap& footerWithTrack(const RECT& strip);
    // The part of the client area the footer picture covers, empty when none.
    RECT footerStrip(int CW, int CH) const;
    static bool stripHoldsTrack(const RECT& strip, int CH);

    TResources& resources_;
    // The background above the footer and the footer strip depend on the client size alone, so they are
    // drawn once per size instead of some nine hundred bitmap copies per paint of a large window.
    tk::TBitmap backdrop_;
    tk::TBitmap blankTiles_;
    Grid blankGrid_;
    tk::TBitmap footerWithTrack_;
    // The tiles with the hover's frame and with the selection's (tilePicture).
    tk::TBitmap framedTiles_[2];
    int footerTrackTop_ = 0;
    // The page track never changes.
    tk::TBitmap track_;
    std::future<bool> partsAhead_;
    Picture painted_;
    // Moved on by every refresh, so a repaint after one never takes the old tiles for the new.
    unsigned listVersion_ = 0;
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
