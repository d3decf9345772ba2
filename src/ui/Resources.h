#pragma once
// What every window draws and sounds with: the eight shared bitmaps, the embedded font and the click. One
// object, made by start-up and lent to both windows; the main window's destruction releases what it holds.
#include "ui/toolkit/Canvas.h"

#include <string>
#include <vector>

class TResources {
  public:
    tk::TBitmap bmpBG, bmpFooter, bmpBtnL, bmpBtnM, bmpBtnR, bmpBtnHL, bmpBtnHM, bmpBtnHR;

    // Writes mcfont.ttf to the temporary folder unless it holds the embedded font already, and registers it,
    // so "Minecraft" is available.
    void installFont();
    // Withdraws the registration; mcfont.ttf stays for the next start.
    void removeFont();
    void loadBitmaps();
    void releaseBitmaps();
    // Starts the click in the background and returns at once; a click still sounding is cut short.
    void playClick();

  private:
    // Every file installFont registered, so removeFont withdraws exactly those even if TEMP changed since.
    std::vector<std::wstring> registeredFonts_;
};

// The sound call as the click makes it: the sound resource "CLICK" of the running exe, SND_RESOURCE |
// SND_ASYNC (without SND_NOSTOP, so a new click cuts the last one short instead of being dropped). Tests
// replace it to see what is asked; nullptr is not allowed.
extern BOOL (*playSound)(const wchar_t* sound, HMODULE module, DWORD flags);
BOOL playSoundDefault(const wchar_t* sound, HMODULE module, DWORD flags);

// The system's temporary folder, with the trailing backslash the system gives it.
std::wstring getTempDir();
