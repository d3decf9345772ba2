#pragma once
#include <windows.h>

// Program start: prepares the font and bitmaps, creates the dialog and the main window, runs the
// event loop and releases everything on the way out. Returns the process exit code.
int runTarrowin();

class TResources;
// The same with the look the windows are lent made by the caller, who can look at it afterwards.
int runTarrowin(TResources& resources);
