#include "ui/MainWindow.h"

std::unique_ptr<TForm1> Form1;
std::unique_ptr<TMCButtons> mainButtons;

int selectedIndex = 0;
bool hasSelection = false;
int hoverIndex = 0;
bool isOverTile = false;
int lastHoverIndex = 0;
bool lastIsOverTile = false;
bool isOverThumb = false;
bool lastIsOverThumb = false;
bool draggingThumb = false;
int lastDragPage = 0;

int bottomBarHeight = 0;
int listWidth = 0;
int listHeight = 0;
int columns = 0;
int rows = 0;
int tileWidth = 0;
int tileHeight = 0;
int pageCount = 0;
int currentPage = 0;
std::unique_ptr<tk::TBitmap> backBuffer;
std::unique_ptr<tk::TBitmap> tileBuffer;

void TForm1::FormCreate() {}
void TForm1::FormDestroy() {}
void TForm1::FormCloseQuery(bool&) {}

void TForm1::onCreate() { FormCreate(); }
void TForm1::onDestroy() { FormDestroy(); }
void TForm1::onPaint() { FormPaint(); }
void TForm1::onResize() { FormResize(); }
void TForm1::onCanResize(int newWidth, int newHeight, bool& resize) { FormCanResize(newWidth, newHeight, resize); }
SIZE TForm1::minTrackSize() const { return SIZE{452, 350}; }
void TForm1::onMouseDown(tk::MouseButton button, int x, int y) { FormMouseDown(button, x, y); }
void TForm1::onMouseMove(int x, int y) { FormMouseMove(x, y); }
void TForm1::onMouseUp(tk::MouseButton button, int x, int y) { FormMouseUp(button, x, y); }
void TForm1::onDblClick() { FormDblClick(); }
void TForm1::onCloseQuery(bool& canClose) { FormCloseQuery(canClose); }

void createMainWindow() {}
void destroyMainWindow() {}
