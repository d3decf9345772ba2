#pragma once
// What every window draws and sounds with: the eight shared bitmaps, the embedded font and the click.
#include "ui/toolkit/Canvas.h"

#include <string>

extern tk::TBitmap bmpBG, bmpFooter, bmpBtnL, bmpBtnM, bmpBtnR, bmpBtnHL, bmpBtnHM, bmpBtnHR;

// The system's temporary folder, with the trailing backslash the system gives it.
std::wstring getTempDir();
// Writes mcfont.ttf to the temporary folder when missing and registers it, so "Minecraft" is available.
void installFont();
// Withdraws the registration; mcfont.ttf stays for the next start.
void removeFont();
void loadBitmaps();
void releaseBitmaps();
// Starts the click in the background and returns at once.
void playClick();
// Number of clicks started since the program began (read by tests).
extern int playClickCount;
