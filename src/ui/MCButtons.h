#pragma once
// Styled push buttons painted from three-slice bitmaps, and word-wrapped text; shared by both windows.
#include "ui/toolkit/Canvas.h"

#include <string>
#include <vector>

struct MCButton {
    std::wstring Caption;
    int Width = 0;
    int Height = 0;
    int X = 0;
    int Y = 0;
    bool Visible = false;
};

class TResources;

class TMCButtons {
public:
    std::vector<MCButton> Buttons;
    int ButtonsCount = 0;
    bool isMouseOn = false;
    int buttonIndex = 0;
    int lastButtonIndex = 0;
    bool lastButtonState = false;
    // References to the bitmap variables, read only when drawing.
    tk::TBitmap* BTNHL = nullptr;
    tk::TBitmap* BTNHM = nullptr;
    tk::TBitmap* BTNHR = nullptr;
    tk::TBitmap* BTNL = nullptr;
    tk::TBitmap* BTNM = nullptr;
    tk::TBitmap* BTNR = nullptr;

    // Points the six bitmap references at the look's button pieces.
    void useBitmapsOf(TResources& look);
    int add(const std::wstring& buttonCaption, int bX, int bY);
    void drawButtons(tk::TCanvas& C);
    bool checkColision(int mX, int mY);
    void drawButton(tk::TCanvas& C, int bX, int bY, int Width, bool Hover);
};

// The words drawDescription draws, by its splitting rules (separators, quoted runs).
std::vector<std::wstring> splitDescription(const std::wstring& Descr);
// Grows into to hold r too; an empty r adds nothing, and an empty into becomes r.
void includeRect(RECT& into, const RECT& r);

// Draws Descr word-wrapped in the canvas's current font; each piece is a space and a word.
// With lines, also gives a rectangle per line drawn that holds every pixel it set there.
void drawDescription(const std::wstring& Descr, tk::TCanvas& C, int BeginX, int BeginY, int Width, int LineHeight,
                     std::vector<RECT>* lines = nullptr);
// A dialog's text: drawn as drawDescription draws it, except for a quoted run (the name a question is about)
// wider than the line. That one does not run off the picture: it is wrapped inside itself, and where the text
// then needs more than maxLines lines, the middle of the run gives way to "…" until the text fits them, so
// its beginning and its end still show. A text without such a run is drawn exactly as drawDescription draws it.
void drawDialogText(const std::wstring& text, tk::TCanvas& C, int BeginX, int BeginY, int Width, int LineHeight,
                    int maxLines);
