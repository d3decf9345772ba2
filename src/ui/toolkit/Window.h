#pragma once
// Top-level windows, the modal show, the single-line text box and the application object:
// the window half of the toolkit (Window.cpp, TextBox.cpp, Application.cpp). Only this layer knows window
// classes and message loops.
#include <windows.h>

#include "base/Handles.h"
#include "ui/toolkit/Canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace tk {

enum class MouseButton { Left, Right, Middle, X1, X2 };

enum class FrameStyle {
    Sizeable, // caption, system menu, minimise and maximise buttons, sizing border
    Dialog    // fixed dialog frame with a caption and no title-bar buttons
};

// A top-level window whose events reach the virtual handlers below. Handlers never let an exception
// out: the dispatch catches it and shows the application's error report.
// The client area, the pointer positions the handlers get and the sizes they set are in design units (the
// design's 96-dpi pixels); the window's place and outer size on the screen are in device pixels.
class TWindow {
public:
    TWindow() = default;
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Creates the (hidden) window with the given client size, at the scale of the monitor it is on; runs
    // onCreate, then onResize.
    void create(FrameStyle style, int clientWidth, int clientHeight);
    // The same, but the system window is made only when first needed: by makeHandle, or by a show, a modal show,
    // setPosition, setBounds, setFocus or a text box on it. Until then the window is hidden in the middle of the
    // screen and keeps its caption and client size.
    void createWhenNeeded(FrameStyle style, int clientWidth, int clientHeight);
    // Makes the system window of one created with createWhenNeeded; false when there is none and none can be
    // made.
    bool makeHandle();
    void destroy(); // runs onDestroy, then destroys the window
    HWND handle() const { return hwnd_; }

    void setCaption(const std::wstring& caption);
    std::wstring caption() const;
    void show();
    void hide();
    bool visible() const;

    // Outer rectangle, frame included, in screen coordinates.
    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void setPosition(int left, int top);
    void setBounds(int left, int top, int width, int height);
    int clientWidth() const;
    int clientHeight() const;
    void setClientSize(int width, int height);
    // The window's scale: the system's at its creation, then the one each WM_DPICHANGED gives.
    const TScale& scale() const { return scale_; }

    bool focused() const; // this window holds the keyboard focus
    void setFocus();
    bool minimized() const;
    void invalidate();
    // Copies a whole off-screen bitmap of design units onto the client area at (0, 0) in one step, enlarged to
    // the window's scale.
    void blit(const TBitmap& bitmap);
    // Copies only one rectangle of such a bitmap to the same place in the client area.
    void blit(const TBitmap& bitmap, const RECT& area);
    // The same for several rectangles, with one device context; false when any of them could not be copied.
    bool blit(const TBitmap& bitmap, const std::vector<RECT>& areas);

    // Shows the window modally: other windows of the program take no input until a handler sets a
    // result other than 0 with setModalResult; the window is then hidden and the result returned.
    int showModal();
    void setModalResult(int result) { modalResult_ = result; }
    int modalResult() const { return modalResult_; }
    bool inModalLoop() const { return inModal_; }

protected:
    virtual void onCreate() {}
    virtual void onShow() {} // the modal show made the window visible
    // The window became the active one again (after a switch to another program, too).
    virtual void onActivate() {}
    // The result a modal show ends with when the program is told to quit while it is up.
    virtual int quitResult() const { return IDCANCEL; }
    virtual void onDestroy() {}
    virtual void onPaint() {}
    virtual void onResize() {}
    // Asked before the window takes a new outer size (in design units); set resize to false to refuse it.
    virtual void onCanResize(int /*newWidth*/, int /*newHeight*/, bool& /*resize*/) {}
    // The smallest outer size a drag of the frame may reach, in design units (the limit onCanResize keeps); a
    // smaller size set by anyone else (a window manager) ends at it.
    virtual SIZE minTrackSize() const { return SIZE{0, 0}; }
    virtual void onKeyDown(WORD /*key*/) {}
    virtual void onMouseDown(MouseButton, int /*x*/, int /*y*/) {}
    virtual void onMouseMove(int /*x*/, int /*y*/) {}
    virtual void onMouseUp(MouseButton, int /*x*/, int /*y*/) {}
    // The wheel turned: delta in WHEEL_DELTA (120) a notch, positive away from the user.
    virtual void onMouseWheel(int /*delta*/) {}
    // No release will come for the press being held: the pointer capture went elsewhere (another window took
    // it, a switch of programs), or the pointer left the window during a press that takes no capture.
    virtual void onCaptureLost() {}
    virtual void onDblClick() {}
    virtual void onCloseQuery(bool& /*canClose*/) {}
    // A close command of the window system (Alt+F4, the close button); the default asks onCloseQuery
    // and destroys the window when allowed.
    virtual void onCloseCommand();
    // Messages the class does not handle itself; return true when handled.
    virtual bool onMessage(UINT /*msg*/, WPARAM, LPARAM, LRESULT& /*result*/) { return false; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    void watchLeave();
    void repaintSoonAfterShow(UINT delayMs);
    void repaintWithChildren();
    SIZE outerSizeAt(int clientWidth, int clientHeight, int dpi) const;
    void takeScale(int dpi, const RECT& suggested);
    void noteSize();
    void makeSystemWindow(int clientWidth, int clientHeight, const std::wstring& caption);
    void runOnCreate();
    RECT frameRect() const;

    HWND hwnd_ = nullptr;
    // Made with createWhenNeeded and no system window yet: what the window will be made with.
    bool handleLater_ = false;
    SIZE laterClient_{0, 0};
    std::wstring laterCaption_;
    FrameStyle style_ = FrameStyle::Sizeable;
    int modalResult_ = 0;
    bool inModal_ = false;
    bool created_ = false;
    // The last size below the least one that the window set back; see WM_WINDOWPOSCHANGING.
    SIZE pushedBack_{0, 0};
    bool settingBack_ = false; // inside that set-back, which is no new size of the manager's
    UINT showRepaintDelay_ = 0; // the next wait before the picture is sent again after a modal show; 0: none
    TScale scale_;
    TScaleSizes sizes_; // the client sizes it had at other scales, for a move back
    TBitmap enlarged_; // the picture at the window's scale, on its way to the screen; unused at 96 dpi
};

// A borderless single-line EDIT control on a window.
class TTextBox {
public:
    TTextBox() = default;
    ~TTextBox();
    TTextBox(const TTextBox&) = delete;
    TTextBox& operator=(const TTextBox&) = delete;

    // Place and size in the parent's design units; the control itself sits at the parent's scale.
    void create(TWindow& parent, int left, int top, int width, int height);
    HWND handle() const { return hwnd_; }
    void show();
    void hide();
    bool visible() const;
    void setFocus();
    std::wstring text() const;
    void setText(const std::wstring& text);
    // The font is made at the parent's scale, so typed text is as large as the painted text around it.
    void setFont(const std::wstring& face, int points, COLORREF color);
    void setBackground(COLORREF color);
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int left);

    // Key handlers: onKeyDown sees every key; onKeyPress may set the character to 0 to drop it.
    std::function<void(WORD key)> onKeyDown;
    std::function<void(wchar_t& ch)> onKeyPress;

    // What the parent window answers when the EDIT control child asks for its colours: the box's text and
    // background colours set on dc, and its background brush; nullptr when child is no text box.
    static HBRUSH colorsFor(HWND child, HDC dc);
    // The text boxes on parent take its new scale: place, size and font.
    static void followScaleOf(const TWindow& parent);

private:
    static LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM);
    // Makes the control if it is not there yet; false when it cannot be made (no parent window).
    bool made();
    void place();
    void applyFont();
    HWND hwnd_ = nullptr;
    WNDPROC controlProc_ = nullptr; // the control's own procedure, behind editProc
    TWindow* parent_ = nullptr;
    std::wstring face_;
    int points_ = 0;
    gdi_object<HBRUSH> background_;
    COLORREF textColor_ = 0xFFFFFF;
    COLORREF backColor_ = 0;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// The application object: title, event loop, message pumping and the top-level error report.
class TApplication {
public:
    std::wstring Title;
    TWindow* MainForm = nullptr;
    // Runs whenever the application becomes the active one; while a modal show is up it waits until the
    // outermost one has ended, then runs once.
    std::function<void()> OnActivate;

    // Also has COM initialised for this thread (apartment-threaded), which the shell's calls require: when the
    // queue is first found empty (after the first picture of the main window) or before the first input is
    // handled, whichever comes first.
    void initialize();
    // Undoes initialize(); the last step of every way out of the program.
    void finish();
    // Runs the event loop until the main window has closed or terminate() was called.
    void run();
    // Asks the program to end once the current handler has returned.
    void terminate();
    bool terminated() const { return terminated_; }
    // A modal show is up (a task running inside one included).
    bool inModal() const { return modalDepth_ > 0; }
    // Delivers every pending message of the program's windows and returns when none is left.
    void processMessages();
    // The report of an error no handler caught: a standard message box with the system's description.
    void showException(const std::exception& e);
    // Text of the last error report, for tests; empty when none was shown.
    std::wstring lastErrorReport;
    // When set, the report is recorded but no message box is shown (tests).
    bool silentErrorReports = false;

    // What the toolkit's windows tell the application. Every modal loop of the program, the system's error box
    // included, is counted in and out.
    void enterModal() { ++modalDepth_; }
    void leaveModal();
    // A loop other than run() took the quit message: the program ends, and the quit is posted again for the
    // loop that owns the program.
    void quitArrived(int exitCode);
    // While the main window is being shown, an activation (whose refresh repaints) waits until the queue is
    // empty, so the window's first picture is on the screen before it.
    void showingMainForm(bool showing) { showingMainForm_ = showing; }
    // The main form hands on every message; true when it was one about the application's activation, which
    // the application has then handled.
    bool mainFormMessage(UINT msg, WPARAM wParam);

private:
    void returned();
    void activated();
    // Every message has been handled and the queue is empty.
    void idle();
    void initializeCom();
    bool terminated_ = false;
    bool showingMainForm_ = false;
    bool activationAfterIdle_ = false; // an activation came while the main form was being shown
    bool comPending_ = false; // initialize() asked for COM, not yet tried
    bool comInitialized_ = false;
    int modalDepth_ = 0;
    bool activationPending_ = false;
    unsigned long long deactivatedAt_ = 0; // when the program last stopped being the active one; 0: not since
};

extern TApplication Application;


// Screen size of the primary monitor in pixels.
int screenWidth();
int screenHeight();

} // namespace tk
