#include "ui/toolkit/Window.h"

#include "store/IoError.h"

#include <commctrl.h>
#include <objbase.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace tk {

TApplication Application;

namespace {

const wchar_t* const kWindowClass = L"TarrowinWindow";
const wchar_t* const kTextBoxProp = L"TarrowinTextBox";
// Posted to the main window when the outermost modal show ends with an activation still to handle.
constexpr UINT kDeferredActivate = WM_APP + 1;
// Under Wine with a window manager, the first paint after a show can go out before a busy manager has mapped
// the window (seen on a loaded machine, a few times in a hundred runs of the end-to-end cases); that picture is
// lost, and the window shows what lay beneath it until something repaints it. So the window repaints itself,
// its child windows too, after growing waits, 50 ms doubling to 3.2 s (the last about 6 s after the show), and
// once more whenever it is activated during the show.
constexpr UINT_PTR kShowRepaintTimer = 0x7A11; // reserved for this in every TWindow
constexpr UINT kFirstShowRepaintMs = 50;
constexpr UINT kLastShowRepaintMs = 3200;

void registerWindowClass(WNDPROC windowProc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Double clicks arrive as their own messages only with CS_DBLCLKS.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    registered = true;
}

DWORD frameStyle(FrameStyle style) {
    // No WS_SYSMENU on the dialog frame: no close, minimise or maximise button in its caption. Children are
    // clipped out of every copy of the off-screen picture, so a text box keeps showing its text through the
    // window's repaints.
    return WS_CLIPCHILDREN | (style == FrameStyle::Sizeable ? WS_OVERLAPPEDWINDOW : (WS_POPUP | WS_CAPTION));
}

DWORD frameExStyle(FrameStyle style) { return style == FrameStyle::Dialog ? WS_EX_DLGMODALFRAME : 0; }

RECT windowRect(HWND hwnd) {
    RECT r{};
    if (hwnd) GetWindowRect(hwnd, &r);
    return r;
}

RECT clientRect(HWND hwnd) {
    RECT r{};
    if (hwnd) GetClientRect(hwnd, &r);
    return r;
}

std::wstring systemMessage(unsigned long code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) text = L"Błąd wejścia/wyjścia " + std::to_wstring(code) + L".";
    return text;
}

std::wstring widen(const char* text) {
    std::wstring out;
    for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

} // namespace

TWindow::~TWindow() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void TWindow::create(FrameStyle style, int clientWidth, int clientHeight) {
    registerWindowClass(windowProc);
    style_ = style;
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&r, frameStyle(style), FALSE, frameExStyle(style));
    // windowProc stores the handle at WM_NCCREATE, so messages sent during creation already find us.
    CreateWindowExW(frameExStyle(style), kWindowClass, L"", frameStyle(style), CW_USEDEFAULT, CW_USEDEFAULT,
                    r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    try {
        onCreate();
        created_ = true;
        // The first size event, as a freshly made window of the classic toolkit gets it.
        onResize();
    } catch (const std::exception& e) {
        created_ = true;
        Application.showException(e);
    }
}

void TWindow::destroy() {
    if (!hwnd_) return;
    try {
        onDestroy();
    } catch (const std::exception& e) {
        Application.showException(e);
    }
    HWND hwnd = hwnd_;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
}

void TWindow::setCaption(const std::wstring& caption) { SetWindowTextW(hwnd_, caption.c_str()); }

std::wstring TWindow::caption() const {
    int length = GetWindowTextLengthW(hwnd_);
    std::wstring text(length + 1, L'\0');
    text.resize(GetWindowTextW(hwnd_, text.data(), length + 1));
    return text;
}

void TWindow::show() { ShowWindow(hwnd_, SW_SHOW); }
void TWindow::hide() { ShowWindow(hwnd_, SW_HIDE); }
bool TWindow::visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

int TWindow::left() const { return windowRect(hwnd_).left; }
int TWindow::top() const { return windowRect(hwnd_).top; }
int TWindow::width() const {
    RECT r = windowRect(hwnd_);
    return r.right - r.left;
}
int TWindow::height() const {
    RECT r = windowRect(hwnd_);
    return r.bottom - r.top;
}

void TWindow::setPosition(int newLeft, int newTop) {
    SetWindowPos(hwnd_, nullptr, newLeft, newTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWindow::setBounds(int newLeft, int newTop, int newWidth, int newHeight) {
    SetWindowPos(hwnd_, nullptr, newLeft, newTop, newWidth, newHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

int TWindow::clientWidth() const { return clientRect(hwnd_).right; }
int TWindow::clientHeight() const { return clientRect(hwnd_).bottom; }

void TWindow::setClientSize(int newWidth, int newHeight) {
    RECT r{0, 0, newWidth, newHeight};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TWindow::focused() const { return hwnd_ && GetFocus() == hwnd_; }
bool TWindow::minimized() const { return hwnd_ && IsIconic(hwnd_); }
void TWindow::setFocus() { SetFocus(hwnd_); }

void TWindow::invalidate() { InvalidateRect(hwnd_, nullptr, FALSE); }

void TWindow::blit(const TBitmap& bitmap) { blit(bitmap, RECT{0, 0, bitmap.width(), bitmap.height()}); }

void TWindow::blit(const TBitmap& bitmap, const RECT& area) {
    if (!hwnd_ || bitmap.empty() || area.right <= area.left || area.bottom <= area.top) return;
    HDC dc = GetDC(hwnd_);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, bitmap.canvas().handle(),
           area.left, area.top, SRCCOPY);
    ReleaseDC(hwnd_, dc);
}

int TWindow::showModal() {
    // A program that was told to quit takes no more answers: every show from then on ends at once, as Escape
    // would end it.
    if (Application.terminated()) return quitResult();
    modalResult_ = 0;
    inModal_ = true;
    Application.enterModal();
    HWND owner = (Application.MainForm && Application.MainForm != this) ? Application.MainForm->handle() : nullptr;
    SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));

    // The other windows of the program take no input while this one is up; they still repaint.
    std::vector<HWND> disabled;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto* list = reinterpret_cast<std::vector<HWND>*>(param);
            if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) list->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
    for (HWND hwnd : disabled)
        if (hwnd != hwnd_) EnableWindow(hwnd, FALSE);

    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
    SetFocus(hwnd_);
    repaintSoonAfterShow(kFirstShowRepaintMs);
    try {
        onShow();
    } catch (const std::exception& e) {
        Application.showException(e);
    }

    MSG msg;
    while (modalResult_ == 0) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: the show ends as Escape would end it, never with a "yes", and the outer
            // loop sees the quit too.
            Application.terminated_ = true;
            modalResult_ = quitResult();
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    // The owner is enabled and active before this window hides: hiding the active window while its owner is
    // still disabled hands the activation to another program's window.
    for (HWND hwnd : disabled)
        if (hwnd != hwnd_) EnableWindow(hwnd, TRUE);
    if (owner && (GetActiveWindow() == hwnd_ || GetForegroundWindow() == hwnd_)) {
        SetForegroundWindow(owner);
        SetActiveWindow(owner);
    }
    KillTimer(hwnd_, kShowRepaintTimer);
    showRepaintDelay_ = 0;
    ShowWindow(hwnd_, SW_HIDE);
    inModal_ = false;
    Application.leaveModal();
    return modalResult_;
}

void TWindow::repaintWithChildren() { RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN); }

void TWindow::repaintSoonAfterShow(UINT delayMs) {
    showRepaintDelay_ = delayMs;
    if (delayMs == 0 || !SetTimer(hwnd_, kShowRepaintTimer, delayMs, nullptr)) showRepaintDelay_ = 0;
}

// The other buttons take no capture, so a release outside the window never arrives; leaving the window with
// such a press held then stands for its release.
void TWindow::watchLeave() {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
    TrackMouseEvent(&track);
}

void TWindow::onCloseCommand() {
    bool canClose = true;
    onCloseQuery(canClose);
    if (!canClose) return;
    if (inModal_) {
        modalResult_ = IDCANCEL;
    } else if (Application.MainForm == this) {
        hide();
        Application.terminate();
    } else {
        hide();
    }
}

LRESULT CALLBACK TWindow::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWindow* self;
    if (msg == WM_NCCREATE) {
        self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // No exception may cross the window procedure into the system.
    try {
        return self->dispatch(msg, wParam, lParam);
    } catch (const std::exception& e) {
        Application.showException(e);
    } catch (...) {
        Application.showException(std::runtime_error("unknown error"));
    }
    return 0;
}

LRESULT TWindow::dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT handled = 0;
    if (onMessage(msg, wParam, lParam, handled)) return handled;

    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_ERASEBKGND:
        return 1; // every paint covers the whole client area from the off-screen bitmap
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd_, &ps);
        if (created_) onPaint();
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_SIZE:
        if (created_) onResize();
        return 0;
    case WM_GETMINMAXINFO: {
        SIZE minimum = minTrackSize();
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, minimum.cx);
        info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, minimum.cy);
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (created_ && !(pos->flags & SWP_NOSIZE) && !IsIconic(hwnd_)) {
            bool resize = true;
            onCanResize(pos->cx, pos->cy, resize);
            if (!resize) pos->flags |= SWP_NOSIZE;
        }
        return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
    case WM_KEYDOWN:
        onKeyDown(static_cast<WORD>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        // A dialog does not look at Alt: Alt+Enter and Alt+Escape are Enter and Escape there. Alt+F4 and the
        // rest go on to the system, which turns Alt+F4 into the close command; other windows keep the system's
        // own Alt keys.
        if (style_ == FrameStyle::Dialog && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            onKeyDown(static_cast<WORD>(wParam));
            return 0;
        }
        break;
    case WM_SYSCHAR:
        // Their characters would only make the system look for a menu and beep.
        if (style_ == FrameStyle::Dialog && (wParam == 13 || wParam == 27)) return 0;
        break;
    case WM_SYSCOMMAND:
        // A window manager may offer to minimise or maximise any window; a minimised dialog would leave the
        // program with no window to answer, and a maximised one has no picture for the extra room.
        if (style_ == FrameStyle::Dialog) {
            const WPARAM command = wParam & 0xFFF0;
            if (command == SC_MINIMIZE || command == SC_MAXIMIZE) return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd_);
        onMouseDown(MouseButton::Left, x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
        // As the classic toolkit did: the double-click event, then the second press.
        SetCapture(hwnd_);
        onDblClick();
        onMouseDown(MouseButton::Left, x, y);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        watchLeave();
        onMouseDown(MouseButton::Right, x, y);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        watchLeave();
        onMouseDown(MouseButton::Middle, x, y);
        return 0;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
        watchLeave();
        onMouseDown(GET_XBUTTON_WPARAM(wParam) == XBUTTON2 ? MouseButton::X2 : MouseButton::X1, x, y);
        return TRUE;
    case WM_MOUSELEAVE:
        // A press without the capture sees no release made outside the window.
        if (GetCapture() != hwnd_) onCaptureLost();
        return 0;
    case WM_XBUTTONUP:
        onMouseUp(GET_XBUTTON_WPARAM(wParam) == XBUTTON2 ? MouseButton::X2 : MouseButton::X1, x, y);
        return TRUE;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd_) onCaptureLost();
        return 0;
    case WM_TIMER:
        if (wParam != kShowRepaintTimer) break;
        KillTimer(hwnd_, kShowRepaintTimer);
        if (showRepaintDelay_ == 0 || !IsWindowVisible(hwnd_)) {
            showRepaintDelay_ = 0;
            return 0;
        }
        repaintWithChildren();
        repaintSoonAfterShow(showRepaintDelay_ * 2 <= kLastShowRepaintMs ? showRepaintDelay_ * 2 : 0);
        return 0;
    case WM_ACTIVATE: {
        // The system's own handling gives the window itself the focus; the handler decides after it.
        const LRESULT result = DefWindowProcW(hwnd_, msg, wParam, lParam);
        if (LOWORD(wParam) != WA_INACTIVE) {
            // The manager hands a window the focus once it has mapped it.
            if (inModal_) repaintWithChildren();
            onActivate();
        }
        return result;
    }
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd_) ReleaseCapture();
        onMouseUp(MouseButton::Left, x, y);
        return 0;
    case WM_RBUTTONUP:
        onMouseUp(MouseButton::Right, x, y);
        return 0;
    case WM_MBUTTONUP:
        onMouseUp(MouseButton::Middle, x, y);
        return 0;
    case WM_MOUSEMOVE:
        onMouseMove(x, y);
        return 0;
    case WM_MOUSEWHEEL:
        onMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_CLOSE:
        onCloseCommand();
        return 0;
    case WM_ACTIVATEAPP:
        if (Application.MainForm == this) {
            if (wParam)
                Application.returned();
            else
                Application.deactivatedAt_ = GetTickCount64();
        }
        return 0;
    case kDeferredActivate:
        if (Application.MainForm == this) Application.activated();
        return 0;
    case WM_CTLCOLOREDIT: {
        auto* box = static_cast<TTextBox*>(GetPropW(reinterpret_cast<HWND>(lParam), kTextBoxProp));
        if (!box) break;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, box->textColor_);
        SetBkColor(dc, box->backColor_);
        return reinterpret_cast<LRESULT>(box->background_);
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

TTextBox::~TTextBox() {
    if (hwnd_) {
        RemoveWindowSubclass(hwnd_, editProc, 1);
        RemovePropW(hwnd_, kTextBoxProp);
        DestroyWindow(hwnd_);
    }
    if (background_) DeleteObject(background_);
}

void TTextBox::create(TWindow& parent, int newLeft, int newTop, int newWidth, int newHeight) {
    left_ = newLeft;
    top_ = newTop;
    width_ = newWidth;
    height_ = newHeight;
    hwnd_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, left_, top_, width_,
                            height_, parent.handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SetPropW(hwnd_, kTextBoxProp, this);
    SetWindowSubclass(hwnd_, editProc, 1, reinterpret_cast<DWORD_PTR>(this));
    setBackground(backColor_);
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
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(cachedFont(face, points)), TRUE);
}

void TTextBox::setBackground(COLORREF color) {
    backColor_ = color;
    if (background_) DeleteObject(background_);
    background_ = CreateSolidBrush(color);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void TTextBox::setLeft(int newLeft) {
    left_ = newLeft;
    SetWindowPos(hwnd_, nullptr, left_, top_, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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

void TApplication::initialize() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    // Shell calls may use COM, which needs the calling thread initialised as a single-threaded apartment.
    if (!comInitialized_) comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    terminated_ = false;
    activationPending_ = false;
    deactivatedAt_ = 0;
}

void TApplication::finish() {
    if (comInitialized_) CoUninitialize();
    comInitialized_ = false;
}

void TApplication::leaveModal() {
    --modalDepth_;
    if (modalDepth_ == 0 && activationPending_ && MainForm && MainForm->handle())
        PostMessageW(MainForm->handle(), kDeferredActivate, 0, 0);
}

void TApplication::returned() {
    // Under Wine the program is deactivated and activated again within a millisecond or two whenever the focus
    // moves between its own windows, as a dialog shows or hides; on Windows that is no activation at all. No
    // person switches away and back that fast, so only a longer absence counts.
    constexpr ULONGLONG kShortestAbsenceMs = 250;
    const ULONGLONG since = deactivatedAt_;
    deactivatedAt_ = 0;
    if (since != 0 && GetTickCount64() - since < kShortestAbsenceMs) return;
    activated();
}

void TApplication::activated() {
    // A refresh from an activation can show a message; inside an open dialog that would open the dialog
    // within itself, wiping the prompt or ending a task window, so it waits for the outermost show to end.
    if (modalDepth_ > 0) {
        activationPending_ = true;
        return;
    }
    activationPending_ = false;
    if (OnActivate) OnActivate();
}

void TApplication::run() {
    MSG msg;
    while (!terminated_) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    terminated_ = true;
}

void TApplication::terminate() {
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::processMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            PostQuitMessage(static_cast<int>(msg.wParam)); // leave it for the loop that owns the program
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TApplication::showException(const std::exception& e) {
    const auto* io = dynamic_cast<const IoError*>(&e);
    lastErrorReport = io ? systemMessage(io->code) : widen(e.what());
    if (silentErrorReports) return;
    HWND owner = GetActiveWindow();
    // The box runs a modal loop of its own: an activation meanwhile waits for it like for any dialog.
    enterModal();
    MessageBoxW(owner, lastErrorReport.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
    leaveModal();
}

int screenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int screenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

} // namespace tk
