#include "ui/toolkit/Window.h"

#include <commctrl.h>

// The single-line text box: a system EDIT control whose keys reach the program's handlers first, through a
// subclass procedure.

namespace tk {

namespace {

// Finds the box object of an EDIT control, for the colours its parent is asked for.
const wchar_t* const kTextBoxProp = L"TarrowinTextBox";

} // namespace

TTextBox::~TTextBox() {
    if (hwnd_) {
        RemoveWindowSubclass(hwnd_, editProc, 1);
        RemovePropW(hwnd_, kTextBoxProp);
        DestroyWindow(hwnd_);
    }
}

void TTextBox::create(TWindow& parent, int newLeft, int newTop, int newWidth, int newHeight) {
    left_ = newLeft;
    top_ = newTop;
    width_ = newWidth;
    height_ = newHeight;
    parent_ = &parent;
    hwnd_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 0, 0,
                            parent.handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SetPropW(hwnd_, kTextBoxProp, this);
    SetWindowSubclass(hwnd_, editProc, 1, reinterpret_cast<DWORD_PTR>(this));
    place();
    setBackground(backColor_);
}

// The control covers exactly the device pixels that show the design rectangle, so the frame the parent
// paints around the design rectangle sits around the control at every scale.
void TTextBox::place() {
    if (!hwnd_ || !parent_) return;
    const TScale& s = parent_->scale();
    const int x = s.deviceEdge(left_), y = s.deviceEdge(top_);
    SetWindowPos(hwnd_, nullptr, x, y, s.deviceEdge(left_ + width_) - x, s.deviceEdge(top_ + height_) - y,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTextBox::applyFont() {
    if (!hwnd_ || !parent_ || face_.empty()) return;
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(cachedFont(face_, points_, parent_->scale().dpi())),
                 TRUE);
}

void TTextBox::followScaleOf(const TWindow& parent) {
    EnumChildWindows(
        parent.handle(),
        [](HWND child, LPARAM) -> BOOL {
            if (auto* box = static_cast<TTextBox*>(GetPropW(child, kTextBoxProp))) {
                box->place();
                box->applyFont();
            }
            return TRUE;
        },
        0);
}

void TTextBox::show() { ShowWindow(hwnd_, SW_SHOW); }
void TTextBox::hide() { ShowWindow(hwnd_, SW_HIDE); }
bool TTextBox::visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
void TTextBox::setFocus() { SetFocus(hwnd_); }

std::wstring TTextBox::text() const {
    int length = GetWindowTextLengthW(hwnd_);
    std::wstring value(length + 1, L'\0');
    value.resize(GetWindowTextW(hwnd_, value.data(), length + 1));
    return value;
}

void TTextBox::setText(const std::wstring& value) { SetWindowTextW(hwnd_, value.c_str()); }

void TTextBox::setFont(const std::wstring& face, int points, COLORREF color) {
    textColor_ = color;
    face_ = face;
    points_ = points;
    applyFont();
}

void TTextBox::setBackground(COLORREF color) {
    backColor_ = color;
    background_.reset(CreateSolidBrush(color));
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void TTextBox::setLeft(int newLeft) {
    left_ = newLeft;
    place();
}

HBRUSH TTextBox::colorsFor(HWND child, HDC dc) {
    auto* box = static_cast<TTextBox*>(GetPropW(child, kTextBoxProp));
    if (!box) return nullptr;
    SetTextColor(dc, box->textColor_);
    SetBkColor(dc, box->backColor_);
    return box->background_.get();
}

LRESULT CALLBACK TTextBox::editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref) {
    auto* self = reinterpret_cast<TTextBox*>(ref);
    try {
        if (msg == WM_KEYDOWN && self->onKeyDown) {
            self->onKeyDown(static_cast<WORD>(wParam));
        } else if (msg == WM_SYSKEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE) && self->onKeyDown) {
            self->onKeyDown(static_cast<WORD>(wParam));
            return 0;
        } else if (msg == WM_SYSCHAR && (wParam == 13 || wParam == 27)) {
            return 0;
        } else if (msg == WM_CHAR && self->onKeyPress) {
            auto ch = static_cast<wchar_t>(wParam);
            self->onKeyPress(ch);
            if (ch == 0) return 0; // dropped: neither entered nor answered with a beep
            wParam = ch;
        }
    } catch (const std::exception& e) {
        Application.showException(e);
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

} // namespace tk
