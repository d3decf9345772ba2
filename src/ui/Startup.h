#pragma once
#include <windows.h>

class TResources;

// Program start: prepares the font and bitmaps, creates the dialog and the main window, runs the
// event loop and releases everything on the way out. Returns the process exit code.
int runTarrowin();
// The same with the look the windows are lent made by the caller, which holds what it counted (the clicks)
// afterwards; its bitmaps and font are released by then.
int runTarrowin(TResources& resources);
