#pragma once
// What every window draws and sounds with: the eight shared bitmaps, the embedded font and the click. One
// object, made by start-up and lent to both windows; the main window's destruction releases what it holds.
#include "ui/toolkit/Canvas.h"

#include <string>
#include <vector>

class TResources {
  public:
    tk::TBitmap bmpBG, bmpFooter, bmpBtnL, bmpBtnM, bmpBtnR, bmpBtnHL, bmpBtnHM, bmpBtnHR;
    // Number of clicks started since the program began (read by tests).
    int playClickCount = 0;

    // Writes mcfont.ttf to the temporary folder when missing and registers it, so "Minecraft" is available.
    void installFont();
    // Withdraws the registration; mcfont.ttf stays for the next start.
    void removeFont();
    void loadBitmaps();
    void releaseBitmaps();
    // Starts the click in the background and returns at once.
    void playClick();

  private:
    // Every file installFont registered, so removeFont withdraws exactly those even if TEMP changed since.
    std::vector<std::wstring> registeredFonts_;
};

// The system's temporary folder, with the trailing backslash the system gives it.
std::wstring getTempDir();
