// Placeholder until the commands of the main buttons land; replaced wholesale.
#include "ui/MainWindow.h"

void TForm1::commandAdd() {}
void TForm1::commandCopy() {}
void TForm1::commandEdit() {}
void TForm1::commandDelete() {}
void TForm1::commandBrowse() {}
