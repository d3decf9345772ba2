#pragma once
// Answers the dialog Form2 from tests the way a user would: keys, characters and clicks are posted to the
// real windows and handled by the dialog's next modal loop, so the code under test runs its real show.
//
// Simple flows post their answer before the show:
//     dialogText = L"..."; Form2->InitWindow(wtQuestion, ptNone); queueKey(VK_RETURN);
//     EXPECT_EQ(Form2->showModal(), resultYes);
// Flows with several openings, or with a task whose progress reports pump (and so swallow) pre-posted
// keys, use a DialogScript, which answers each opening from a timer once the dialog shows what it waits for:
//     DialogScript script;
//     script.next(typeText(L"kopia"))
//         .next(pressKey(VK_RETURN))
//         .later(showsButton(L"OK"), pressKey(VK_RETURN));
//     Form1->commandCopy();
//     EXPECT_TRUE(script.done()) << toUtf8(script.failure());
#include "ui/toolkit/Window.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The result a show gets when a DialogScript gave up waiting, so a test fails instead of hanging.
inline constexpr int kDialogTimedOut = -1000;

// Posts a key press (down and up, as a keyboard gives it; the modal loop's TranslateMessage adds the
// character) to the window that takes the keys in the dialog's current configuration: Edit1 in an input
// window (after InitWindow), otherwise Form2 itself.
void queueKey(WORD vk);
// Posts text to Edit1 character by character, then presses vk there (0: no key).
void queueInput(const std::wstring& text, WORD vk = VK_RETURN);
// Puts text into Edit1 as a paste does (characters such as a tab, which typing never gets into the box, go
// in too), then presses vk there (0: no key).
void queuePaste(const std::wstring& text, WORD vk = VK_RETURN);
// Puts the pointer on (x, y) of the dialog's client area and posts the movement there. Call it after
// InitWindow, which places the dialog; the real pointer is moved too, so the window system's own movements
// agree.
void queueMouseMove(int x, int y);
// queueMouseMove(x, y), then a press and release of the given mouse button there.
void queueClick(int x, int y, tk::MouseButton button = tk::MouseButton::Left);
// queueMouseMove to the centre of the button with this caption, then a double click there as the system
// delivers it: press, release, double-click press, release.
void queueDoubleClick(const std::wstring& caption);
// The key with Alt held (as the system delivers it: WM_SYSKEYDOWN) to the window that takes the keys.
void queueAltKey(WORD vk);
// Alt+F4 to the window that takes the keys: the window system turns it into the close command.
void queueCloseCommand();
// Removes every key and mouse message still waiting for Form2 or Edit1, without handling it.
void discardDialogInput();

// The dialog button with this caption is visible.
bool buttonShown(const std::wstring& caption);
// Centre of the button with this caption in client coordinates of Form2; {-1, -1} when there is none.
POINT buttonCentre(const std::wstring& caption);

// Writes a bitmap as a 24-bit BMP file (to look at the dialog's picture); false when it cannot be written.
bool saveBitmapFile(const tk::TBitmap& bitmap, const std::wstring& path);
// Where a picture a failing test saw is kept: beside the test program, in the build folder.
std::wstring keptPicturePath(const std::wstring& name);

using DialogCondition = std::function<bool()>;
using DialogAnswer = std::function<void()>;

// Conditions on what the dialog shows.
DialogCondition textIs(const std::wstring& text);
DialogCondition textContains(const std::wstring& part);
DialogCondition showsButton(const std::wstring& caption);
// Answers.
DialogAnswer pressKey(WORD vk);
DialogAnswer typeText(const std::wstring& text, WORD vk = VK_RETURN);
DialogAnswer pasteText(const std::wstring& text, WORD vk = VK_RETURN);
DialogAnswer clickButton(const std::wstring& caption, tk::MouseButton button = tk::MouseButton::Left);
DialogAnswer closeCommand();

// Answers a sequence of openings of Form2 from a timer on the UI thread. Each step waits until the dialog is
// shown modally (for next(): in an opening after the one the previous step answered) and its condition holds,
// then runs its answer, which posts input. The timer runs whenever the thread pumps messages: in the modal
// loop and inside a task's progress reports.
//
// A step that waits longer than the timeout, or an opening that comes when every step is done, ends the show
// with kDialogTimedOut (and every later show too) and is recorded; the destructor fails the running test for
// it and for steps never reached.
class DialogScript {
  public:
    explicit DialogScript(unsigned timeoutMs = 60000);
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // Answers the next opening, once `when` (if given) holds in it.
    DialogScript& next(DialogAnswer answer, DialogCondition when = {});
    // Answers again within the opening the previous step answered, once `when` holds ("OK" after a task).
    DialogScript& later(DialogCondition when, DialogAnswer answer);

    bool done() const { return next_ == steps_.size() && failure_.empty(); }
    std::size_t answered() const { return next_; }
    // dialogText as each answered step found it, in order.
    const std::vector<std::wstring>& texts() const { return texts_; }
    // What went wrong; empty when nothing did.
    const std::wstring& failure() const { return failure_; }
    // Stops answering (and guarding) before the end of the scope; the destructor's checks still run.
    void stop();

  private:
    struct Step {
        bool newOpening;
        DialogCondition when;
        DialogAnswer answer;
    };
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
    void onTick();
    void fail(const std::wstring& why);

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::vector<std::wstring> texts_;
    std::wstring failure_;
    int openingAnswered_ = 0;
    unsigned long long waitingSince_ = 0;
    unsigned timeoutMs_;
    UINT_PTR timer_ = 0;
    DialogScript* previous_ = nullptr;
};
