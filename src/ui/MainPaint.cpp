// Placeholder until the painting and layout of the main window land; replaced wholesale.
#include "ui/MainWindow.h"

void TForm1::FormPaint() {}
void TForm1::FormResize() {}
void TForm1::FormCanResize(int NewWidth, int NewHeight, bool& Resize) { Resize = NewWidth >= 452 && NewHeight >= 350; }
