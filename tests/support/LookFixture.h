#pragma once
// The look every painting test needs: the font "Minecraft" registered and the eight shared bitmaps loaded,
// once per test process; plus readers of the embedded resources and of drawn pixels.
#include "ui/Resources.h"
#include "ui/toolkit/Canvas.h"

#include <string>
#include <string_view>
#include <vector>

// The look the test process lends its windows, as start-up lends its own.
TResources& lookResources();

// What the program asked the system to sound, call by call: every test program has recordingPlaySound in place
// of playSound from its start, so clicks are seen and none is heard.
struct SoundCall {
    std::wstring sound;
    HMODULE module = nullptr;
    DWORD flags = 0;
};
std::vector<SoundCall>& soundCalls();
BOOL recordingPlaySound(const wchar_t* sound, HMODULE module, DWORD flags);
// The clicks asked for so far.
int clicksAsked();

// installFont + loadBitmaps, the first time only; the font is withdrawn when the test program ends.
// A mcfont.ttf left in the temporary folder by an older build is replaced first, so the tests always see
// the font this build embeds.
void ensureLookLoaded();

// The bytes of a resource of the running executable; empty when there is none.
std::string_view embeddedResource(const wchar_t* name, const wchar_t* type);

// Glyph advances read straight from the embedded MCFONT's tables (cmap, hmtx), independent of GDI.
struct EmbeddedFontMetrics {
    int unitsPerEm = 0;
    bool mapped(wchar_t ch) const; // the character map has a glyph for ch
    int advance(wchar_t ch) const; // in font units; the .notdef glyph's for unmapped characters
    // The width GDI gives ch at a pixel em height: advances are rounded to whole pixels one by one.
    int pixelAdvance(wchar_t ch, int pixelsPerEm) const;
    int pixelWidth(std::wstring_view text, int pixelsPerEm) const;
};
const EmbeddedFontMetrics& embeddedFontMetrics();

// The smallest rectangle holding every pixel that differs from background; empty (all 0) when none does.
RECT inkBounds(const tk::TBitmap& bitmap, tk::TColor background);
int countPixels(const tk::TBitmap& bitmap, tk::TColor color);
bool samePixels(const tk::TBitmap& a, const tk::TBitmap& b);
// What a window's own device context holds of its client area: what the screen shows of it, in device pixels.
tk::TBitmap shownPixels(HWND hwnd);
