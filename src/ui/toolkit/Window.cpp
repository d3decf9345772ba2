#include "ui/toolkit/Window.h"

#include "base/Handles.h"
#include "base/WineQuirks.h"

#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <vector>

// The top-level window: its class, its placement and the modal show, and the dispatch of its messages to the
// handlers. The text box is in TextBox.cpp, the application object in Application.cpp.

namespace tk {

namespace {

const wchar_t* const kWindowClass = L"TarrowinWindow";
// The repaints after a show (WineQuirks.h) go by this timer.
constexpr UINT_PTR kShowRepaintTimer = 0x7A11; // reserved for this in every TWindow
// The scale messages of Windows 8.1 and 10, beyond the headers of the oldest system the program runs on.
constexpr UINT kDpiChanged = 0x02E0;       // WM_DPICHANGED
constexpr UINT kGetDpiScaledSize = 0x02E4; // WM_GETDPISCALEDSIZE
// Sent to itself by a window that kept its least size against a smaller frame (WM_APP + 1 is the application's).
constexpr UINT kKeepLeastSize = WM_APP + 2;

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
    // Without its own small icon the class makes one from the large, which took longer than both loads.
    wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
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


} // namespace

TWindow::~TWindow() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void TWindow::create(FrameStyle style, int clientWidth, int clientHeight) {
    style_ = style;
    makeSystemWindow(clientWidth, clientHeight, L"");
    runOnCreate();
}

void TWindow::createWhenNeeded(FrameStyle style, int clientWidth, int clientHeight) {
    style_ = style;
    scale_ = TScale(dpiForWindow(nullptr));
    handleLater_ = true;
    laterClient_ = SIZE{clientWidth, clientHeight};
    runOnCreate();
}

bool TWindow::makeHandle() {
    if (hwnd_) return true;
    if (!handleLater_) return false;
    makeSystemWindow(laterClient_.cx, laterClient_.cy, laterCaption_);
    if (!hwnd_) return false;
    handleLater_ = false;
    laterCaption_.clear();
    return true;
}

void TWindow::makeSystemWindow(int clientWidth, int clientHeight, const std::wstring& caption) {
    registerWindowClass(windowProc);
    // Made at the system's scale; the monitor it lands on may have another, known once the window exists.
    scale_ = TScale(dpiForWindow(nullptr));
    const SIZE outer = outerSizeAt(clientWidth, clientHeight, scale_.dpi());
    // windowProc stores the handle at WM_NCCREATE, so messages sent during creation already find us. Made in
    // the middle of the screen, where a window is placed before it is shown, so that placing it moves nothing.
    const HWND made = CreateWindowExW(frameExStyle(style_), kWindowClass, caption.c_str(), frameStyle(style_),
                                      screenWidth() / 2 - outer.cx / 2, screenHeight() / 2 - outer.cy / 2, outer.cx,
                                      outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // A creation that failed after its first message has left a handle that is gone.
    if (!made) hwnd_ = nullptr;
    if (!hwnd_) return;
    scale_ = TScale(dpiForWindow(hwnd_));
    // The frame the system draws may differ from the one calculated; only then does the size need setting.
    const RECT client = clientRect(hwnd_);
    if (client.right != scale_.toDevice(clientWidth) || client.bottom != scale_.toDevice(clientHeight))
        setClientSize(clientWidth, clientHeight);
}

void TWindow::runOnCreate() {
    try {
        onCreate();
        created_ = true;
        // A window hears one size event as soon as it is made, so its layout never waits for a first resize.
        onResize();
    } catch (const std::exception& e) {
        created_ = true;
        Application.showException(e);
    }
}

// Where a window made when needed will be: in the middle of the screen at its size.
RECT TWindow::frameRect() const {
    if (hwnd_ || !handleLater_) return windowRect(hwnd_);
    const SIZE outer = outerSizeAt(laterClient_.cx, laterClient_.cy, scale_.dpi());
    const int x = screenWidth() / 2 - outer.cx / 2, y = screenHeight() / 2 - outer.cy / 2;
    return RECT{x, y, x + outer.cx, y + outer.cy};
}

void TWindow::destroy() {
    if (!hwnd_ && !handleLater_) return;
    try {
        onDestroy();
    } catch (const std::exception& e) {
        Application.showException(e);
    }
    handleLater_ = false;
    laterCaption_.clear();
    HWND hwnd = hwnd_;
    if (!hwnd) return;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
}

void TWindow::setCaption(const std::wstring& caption) {
    if (hwnd_)
        SetWindowTextW(hwnd_, caption.c_str());
    else if (handleLater_)
        laterCaption_ = caption;
}

std::wstring TWindow::caption() const {
    if (!hwnd_) return laterCaption_;
    int length = GetWindowTextLengthW(hwnd_);
    std::wstring text(length + 1, L'\0');
    text.resize(GetWindowTextW(hwnd_, text.data(), length + 1));
    return text;
}

// An activation during the main form's show waits for its first picture (TApplication::showingMainForm).
void TWindow::show() {
    const bool mainForm = Application.MainForm == this;
    if (!makeHandle()) return;
    if (mainForm) Application.showingMainForm(true);
    ShowWindow(hwnd_, SW_SHOW);
    if (mainForm) Application.showingMainForm(false);
}
void TWindow::hide() {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}
bool TWindow::visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

int TWindow::left() const { return frameRect().left; }
int TWindow::top() const { return frameRect().top; }
int TWindow::width() const {
    RECT r = frameRect();
    return r.right - r.left;
}
int TWindow::height() const {
    RECT r = frameRect();
    return r.bottom - r.top;
}

void TWindow::setPosition(int newLeft, int newTop) {
    if (!makeHandle()) return;
    // Where it already is, a move would still cost a round trip to the window system.
    const RECT now = windowRect(hwnd_);
    if (now.left == newLeft && now.top == newTop) return;
    SetWindowPos(hwnd_, nullptr, newLeft, newTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWindow::setBounds(int newLeft, int newTop, int newWidth, int newHeight) {
    if (!makeHandle()) return;
    SetWindowPos(hwnd_, nullptr, newLeft, newTop, newWidth, newHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

int TWindow::clientWidth() const {
    if (!hwnd_ && handleLater_) return laterClient_.cx;
    return scale_.designExtent(clientRect(hwnd_).right);
}
int TWindow::clientHeight() const {
    if (!hwnd_ && handleLater_) return laterClient_.cy;
    return scale_.designExtent(clientRect(hwnd_).bottom);
}

SIZE TWindow::outerSizeAt(int designWidth, int designHeight, int dpi) const {
    const TScale at(dpi);
    return outerSizeFor(SIZE{at.toDevice(designWidth), at.toDevice(designHeight)}, frameStyle(style_),
                        frameExStyle(style_), dpi);
}

void TWindow::setClientSize(int newWidth, int newHeight) {
    if (!hwnd_ && handleLater_) {
        laterClient_ = SIZE{newWidth, newHeight};
        if (created_) onResize();
        return;
    }
    SIZE outer = outerSizeAt(newWidth, newHeight, scale_.dpi());
    if (!IsIconic(hwnd_)) {
        // The frame as the system draws it now: a per-monitor window of the first kind keeps its frame at the
        // system's scale, which no calculation for the window's scale would give.
        const RECT frame = windowRect(hwnd_), client = clientRect(hwnd_);
        outer = SIZE{scale_.toDevice(newWidth) + (frame.right - frame.left) - client.right,
                     scale_.toDevice(newHeight) + (frame.bottom - frame.top) - client.bottom};
    }
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Windows suggests the new place and size; the size asked for (WM_GETDPISCALEDSIZE), the one the window had
// at that scale while its design size is the same, makes a window moved to another monitor and back return
// to the size it had.
void TWindow::takeScale(int dpi, const RECT& suggested) {
    noteSize();
    scale_ = TScale(dpi);
    enlarged_ = TBitmap();
    TTextBox::followScaleOf(*this);
    const RECT before = clientRect(hwnd_);
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A new size has repainted the window at the new scale already; the same device size may now stand for
    // another size in design units.
    const RECT after = clientRect(hwnd_);
    noteSize();
    if (created_ && after.right == before.right && after.bottom == before.bottom) onResize();
}

void TWindow::noteSize() {
    if (IsIconic(hwnd_)) return; // no client area to keep
    const RECT client = clientRect(hwnd_);
    sizes_.note(scale_, SIZE{client.right, client.bottom});
}

bool TWindow::focused() const { return hwnd_ && GetFocus() == hwnd_; }
bool TWindow::minimized() const { return hwnd_ && IsIconic(hwnd_); }
void TWindow::setFocus() {
    if (makeHandle()) SetFocus(hwnd_);
}

// Without a window the system would repaint every window.
void TWindow::invalidate() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TWindow::blit(const TBitmap& bitmap) {
    const bool copied = blit(bitmap, std::vector<RECT>{RECT{0, 0, bitmap.width(), bitmap.height()}});
    // The whole client area now shows the picture, so a paint the system asked for before is done: the first
    // show's resize paints the window, and the system's paint after it would only copy it again.
    const RECT client = clientRect(hwnd_);
    if (copied && scale_.toDevice(bitmap.width()) >= client.right && scale_.toDevice(bitmap.height()) >= client.bottom)
        ValidateRect(hwnd_, nullptr);
}

void TWindow::blit(const TBitmap& bitmap, const RECT& area) { blit(bitmap, std::vector<RECT>{area}); }

bool TWindow::blit(const TBitmap& bitmap, const std::vector<RECT>& areas) {
    if (!hwnd_ || bitmap.empty() || areas.empty()) return false;
    window_dc dc(hwnd_);
    if (!dc.get()) return false;
    bool copied = true;
    for (const RECT& area : areas) {
        if (area.right <= area.left || area.bottom <= area.top) continue;
        if (scale_.identity()) {
            copied &= BitBlt(dc.get(), area.left, area.top, area.right - area.left, area.bottom - area.top,
                             bitmap.canvas().handle(), area.left, area.top, SRCCOPY) != FALSE;
        } else {
            const RECT device = enlarge(bitmap, area, enlarged_, scale_);
            copied &= device.right > device.left &&
                      BitBlt(dc.get(), device.left, device.top, device.right - device.left,
                             device.bottom - device.top, enlarged_.canvas().handle(), device.left, device.top,
                             SRCCOPY) != FALSE;
        }
    }
    // The picture's pixels may be written directly next; GDI must have read them by then.
    GdiFlush();
    return copied;
}

int TWindow::showModal() {
    // A program that was told to quit takes no more answers: every show from then on ends at once, as Escape
    // would end it.
    if (Application.terminated()) return quitResult();
    // With no window to answer in, the show is reported and ends as Escape would end it instead of waiting for
    // ever.
    if (!makeHandle()) {
        const DWORD code = GetLastError();
        Application.showException(
            std::system_error(static_cast<int>(code ? code : ERROR_INVALID_WINDOW_HANDLE), std::system_category()));
        return quitResult();
    }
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
    repaintSoonAfterShow(wine::kFirstShowRepaintMs);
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
            modalResult_ = quitResult();
            Application.quitArrived(static_cast<int>(msg.wParam));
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
        followScaleInFrame(hwnd);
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

    if (Application.MainForm == this && Application.mainFormMessage(msg, wParam)) return 0;

    // The handlers hit-test the picture in design units: the design pixel drawn under the pointer.
    const int x = scale_.toDesign(GET_X_LPARAM(lParam));
    const int y = scale_.toDesign(GET_Y_LPARAM(lParam));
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
        info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, scale_.toDevice(minimum.cx));
        info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, scale_.toDevice(minimum.cy));
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (created_ && !(pos->flags & SWP_NOSIZE) && !IsIconic(hwnd_)) {
            // A window manager sets the frame's size without asking for the least one (Wine tells it none for
            // a sizeable window): the window keeps its least size, as on Windows, and sets the frame back to it
            // once the manager's change is through.
            const SIZE minimum = minTrackSize();
            int leastWidth = scale_.toDevice(minimum.cx), leastHeight = scale_.toDevice(minimum.cy);
            // The least device size whose design size still reaches the minimum: the way back floors.
            while (scale_.toDesign(leastWidth) < minimum.cx) ++leastWidth;
            while (scale_.toDesign(leastHeight) < minimum.cy) ++leastHeight;
            bool clamped = false;
            if (pos->cx < leastWidth || pos->cy < leastHeight) {
                const RECT now = windowRect(hwnd_);
                // A drag of the left or top edge keeps the opposite edge where it was.
                if (!(pos->flags & SWP_NOMOVE)) {
                    if (pos->cx < leastWidth && pos->x != now.left) pos->x = now.right - leastWidth;
                    if (pos->cy < leastHeight && pos->y != now.top) pos->y = now.bottom - leastHeight;
                }
                // Once for each size a manager asks for: one that insists on it would otherwise be answered
                // for ever.
                if (pos->cx != pushedBack_.cx || pos->cy != pushedBack_.cy) {
                    pushedBack_ = SIZE{pos->cx, pos->cy};
                    PostMessageW(hwnd_, kKeepLeastSize, 0, 0);
                }
                pos->cx = std::max(pos->cx, leastWidth);
                pos->cy = std::max(pos->cy, leastHeight);
                clamped = true;
            } else if (!settingBack_) {
                pushedBack_ = SIZE{0, 0};
            }
            bool resize = true;
            onCanResize(scale_.toDesign(pos->cx), scale_.toDesign(pos->cy), resize);
            if (!resize && !clamped) pos->flags |= SWP_NOSIZE;
        }
        return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
    case kGetDpiScaledSize: {
        if (IsIconic(hwnd_)) break; // a minimised window's restored size is the system's to scale
        const int dpi = LOWORD(wParam);
        noteSize();
        *reinterpret_cast<SIZE*>(lParam) =
            outerSizeFor(sizes_.deviceSizeAt(dpi), frameStyle(style_), frameExStyle(style_), dpi);
        return TRUE;
    }
    case kKeepLeastSize: {
        if (IsIconic(hwnd_) || IsZoomed(hwnd_)) return 0;
        const RECT frame = windowRect(hwnd_);
        settingBack_ = true;
        SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        settingBack_ = false;
        return 0;
    }
    case kDpiChanged:
        takeScale(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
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
        // The system drops the commands of a disabled window, but a window manager maximises and restores
        // the frame of one behind a modal show all the same, and Wine hands that on as this command: dropped,
        // the window would keep painting its old size in a corner of the larger frame.
        if (style_ == FrameStyle::Sizeable && !IsWindowEnabled(hwnd_)) {
            const WPARAM command = wParam & 0xFFF0;
            if (command == SC_MAXIMIZE || command == SC_RESTORE) {
                ShowWindow(hwnd_, command == SC_MAXIMIZE ? SW_MAXIMIZE : SW_RESTORE);
                return 0;
            }
        }
        break;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd_);
        onMouseDown(MouseButton::Left, x, y);
        return 0;
    case WM_LBUTTONDBLCLK:
        // A double click is the double-click event and then the second press: the press handlers see every
        // press.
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
        repaintSoonAfterShow(showRepaintDelay_ * 2 <= wine::kLastShowRepaintMs ? showRepaintDelay_ * 2 : 0);
        return 0;
    case WM_ACTIVATE: {
        // The system's own handling gives the window itself the focus; the handler decides after it.
        const LRESULT result = DefWindowProcW(hwnd_, msg, wParam, lParam);
        if (LOWORD(wParam) != WA_INACTIVE) {
            // The manager hands a window the focus once it has mapped it: one of the repaints after a show.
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
        return 0; // the main form's went to the application above
    case WM_CTLCOLOREDIT:
        if (HBRUSH brush = TTextBox::colorsFor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
            return reinterpret_cast<LRESULT>(brush);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

int screenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int screenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

} // namespace tk
