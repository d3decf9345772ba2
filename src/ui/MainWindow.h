#pragma once
// The main window: copies as painted tiles, a page at a time, the five main buttons and the footer.
// Its work is split by concern: creation (MainWindow.cpp), painting and layout (MainPaint.cpp),
// pointer input (MainInput.cpp) and the commands (MainCommands.cpp).
#include "ui/MCButtons.h"
#include "ui/toolkit/Window.h"

#include <memory>

class TForm1 : public tk::TWindow {
public:
    void FormCreate();
    void FormDestroy();
    void FormCloseQuery(bool& CanClose);
    void FormPaint();
    void FormResize();
    void FormCanResize(int NewWidth, int NewHeight, bool& Resize);
    void FormMouseDown(tk::MouseButton Button, int X, int Y);
    void FormMouseMove(int X, int Y);
    void FormMouseUp(tk::MouseButton Button, int X, int Y);
    void FormDblClick();
    void ApplicationEvents1Activate();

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
    void onDblClick() override;
    void onCloseQuery(bool& canClose) override;
    void onCaptureLost() override;
};

extern std::unique_ptr<TForm1> Form1;
extern std::unique_ptr<TMCButtons> mainButtons;

// Selection and hover (pointer input).
extern int selectedIndex; // 1-based; 0 at start
extern bool hasSelection;
extern int hoverIndex;
extern bool isOverTile;
extern int lastHoverIndex;
extern bool lastIsOverTile;
extern bool isOverThumb;
extern bool lastIsOverThumb;
extern bool draggingThumb;
extern int lastDragPage;

// Geometry of the most recent paint.
extern int bottomBarHeight;
extern int listWidth;
extern int listHeight;
extern int columns;
extern int rows;
extern int tileWidth;
extern int tileHeight;
extern int pageCount;
extern int currentPage;
extern std::unique_ptr<tk::TBitmap> backBuffer;
extern std::unique_ptr<tk::TBitmap> tileBuffer;

// Creates Form1 (hidden); its creation fills the list and builds the buttons.
void createMainWindow();
void destroyMainWindow();
// What the main window's destruction releases of the shared look (paint caches, bitmaps, the font), for a
// program whose main window could not be made.
void releaseShared();
