// Placeholder until the pointer input of the main window lands; replaced wholesale.
#include "ui/MainWindow.h"

void TForm1::FormMouseDown(tk::MouseButton, int, int) {}
void TForm1::FormMouseMove(int, int) {}
void TForm1::FormMouseUp(tk::MouseButton, int, int) {}
void TForm1::FormDblClick() {}
void TForm1::ApplicationEvents1Activate() {}
