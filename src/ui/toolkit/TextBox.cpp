#include "ui/toolkit/Window.h"

// The single-line text box: a system EDIT control whose keys reach the program's handlers first, through a
// window procedure of its own in front of the control's.

namespace tk {

namespace {

// Finds the box object of an EDIT control, for the colours its parent is asked for and for its keys.
const wchar_t* const kTextBoxProp = L"TarrowinTextBox";

} // namespace

TTextBox::~TTextBox() {
    if (hwnd_) DestroyWindow(hwnd_); // its last message lets go of this object
}

void TTextBox::create(TWindow& parent, int newLeft, int newTop, int newWidth, int newHeight) {
    left_ = newLeft;
    top_ = newTop;
    width_ = newWidth;
    height_ = newHeight;
    parent_ = &parent;
    setBackground(backColor_);
}

// The control is made the first time the box is shown, focused or given text: a window that never asks for
// input never pays for one, and under the manifest's common controls the first EDIT loads that library. A
// parent made when needed is made with it.
bool TTextBox::made() {
    if (hwnd_) return true;
    if (!parent_ || !parent_->makeHandle()) return false;
    HWND hwnd = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 0, 0,
                                parent_->handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    hwnd_ = hwnd;
    SetPropW(hwnd_, kTextBoxProp, this);
    controlProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TTextBox::editProc)));
    place();
    applyFont();
    return true;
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

void TTextBox::show() {
    if (made()) ShowWindow(hwnd_, SW_SHOW);
}
void TTextBox::hide() {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}
bool TTextBox::visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
void TTextBox::setFocus() {
    if (made()) SetFocus(hwnd_);
}

std::wstring TTextBox::text() const {
    if (!hwnd_) return {};
    int length = GetWindowTextLengthW(hwnd_);
    std::wstring value(length + 1, L'\0');
    value.resize(GetWindowTextW(hwnd_, value.data(), length + 1));
    return value;
}

void TTextBox::setText(const std::wstring& value) {
    if (value.empty() && !hwnd_) return; // a box not made yet is empty
    if (made()) SetWindowTextW(hwnd_, value.c_str());
}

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

LRESULT CALLBACK TTextBox::editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<TTextBox*>(GetPropW(hwnd, kTextBoxProp));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    const WNDPROC control = self->controlProc_;
    if (msg == WM_NCDESTROY) {
        // The control goes with its parent or with the box; either way the box lets go of it.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control));
        RemovePropW(hwnd, kTextBoxProp);
        self->hwnd_ = nullptr;
        return CallWindowProcW(control, hwnd, msg, wParam, lParam);
    }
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
    return CallWindowProcW(control, hwnd, msg, wParam, lParam);
}

} // namespace tk
