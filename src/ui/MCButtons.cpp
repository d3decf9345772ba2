#include "ui/MCButtons.h"

#include <utility>

int TMCButtons::add(const std::wstring& buttonCaption, int bX, int bY) {
    MCButton b;
    b.Caption = buttonCaption;
    b.X = bX;
    b.Y = bY;
    {
        // Measured at 14 pt although drawn at 12: the wider margin is part of the look.
        tk::TBitmap scratch(1, 1);
        scratch.canvas().Font.Name = L"Minecraft";
        scratch.canvas().Font.Size = 14;
        b.Width = scratch.canvas().textWidth(buttonCaption) + 40;
    }
    b.Height = 32;
    b.Visible = true;
    Buttons.push_back(std::move(b));
    ButtonsCount = static_cast<int>(Buttons.size());
    return ButtonsCount - 1;
}

bool TMCButtons::checkColision(int mX, int mY) {
    for (int i = 0; i < ButtonsCount; ++i) {
        const MCButton& b = Buttons[i];
        // All four edges count: the hit area is one pixel wider and higher than the image.
        if (b.Visible && b.X <= mX && mX <= b.X + b.Width && b.Y <= mY && mY <= b.Y + b.Height) {
            isMouseOn = true;
            buttonIndex = i;
            break;
        }
        isMouseOn = false;
    }
    if (buttonIndex != lastButtonIndex || isMouseOn != lastButtonState) {
        lastButtonIndex = buttonIndex;
        lastButtonState = isMouseOn;
        return true;
    }
    return false;
}

void TMCButtons::drawButtons(tk::TCanvas& C) {
    C.Font.Name = L"Minecraft";
    C.Font.Size = 12;
    for (int i = 0; i < ButtonsCount; ++i) {
        const MCButton& b = Buttons[i];
        if (!b.Visible) continue;
        drawButton(C, b.X, b.Y, b.Width, isMouseOn && i == buttonIndex);
        int tw = C.textWidth(b.Caption);
        int tx = b.Width / 2 + b.X - tw / 2; // C++ division truncates toward zero, as div does
        C.Font.Color = 4144959;
        C.textOut(tx + 2, b.Y + 6, b.Caption);
        C.Font.Color = 0xFFFFFF;
        C.textOut(tx, b.Y + 4, b.Caption);
    }
}

void TMCButtons::drawButton(tk::TCanvas& C, int bX, int bY, int Width, bool Hover) {
    tk::TBitmap& left = *(Hover ? BTNHL : BTNL);
    tk::TBitmap& middle = *(Hover ? BTNHM : BTNM);
    tk::TBitmap& right = *(Hover ? BTNHR : BTNR);
    C.draw(bX, bY, left);
    // Copied, not stretched: the leftmost Width - 6 columns at their own size.
    if (Width > 6) C.copyRect(RECT{bX + 3, bY, bX + Width - 3, bY + 32}, middle.canvas(), RECT{0, 0, Width - 6, 32});
    C.draw(bX + Width - 3, bY, right);
}

std::vector<std::wstring> splitDescription(const std::wstring& Descr) {
    std::vector<std::wstring> words;
    std::wstring word;
    wchar_t quote = 0; // the quote character of the open quoted run, 0 outside one
    for (wchar_t ch : Descr) {
        if (quote) {
            word += ch;
            if (ch == quote) quote = 0;
        } else if (ch == L' ' || ch == L'\r' || ch == L'\n') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += ch;
            if (ch == L'\'' || ch == L'"') quote = ch;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

void drawDescription(const std::wstring& Descr, tk::TCanvas& C, int BeginX, int BeginY, int Width, int LineHeight) {
    int x = 0, y = 0;
    for (const std::wstring& word : splitDescription(Descr)) {
        std::wstring piece = L" " + word;
        int w = C.textWidth(piece);
        if (x + w > Width) {
            x = 0;
            y += LineHeight;
        }
        C.textOut(BeginX + x, BeginY + y, piece);
        x += w;
    }
}
