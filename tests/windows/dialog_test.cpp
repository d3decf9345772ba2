// The dialog Form2 driven as a user drives it: keys, characters, clicks and the close command are posted to
// the real windows, the dialog is shown modally, and the results, the files on disk and the pixels of its
// picture are checked.
#include "DialogDriver.h"
#include "DialogFixture.h"
#include "LookFixture.h"
#include "TempTree.h"

#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/toolkit/FrameClock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr tk::TColor kTrackGrey = 0x808080;
constexpr tk::TColor kBarGreen = 0x80FF80;
constexpr tk::TColor kCounterGrey = 0xDBDBDB;
constexpr tk::TColor kFrameGrey = 0xA0A0A0;
constexpr int kBarRow = 89; // a row through the middle of the bar (85 to 92)

const std::wstring kCopied = L"Kopia gry została utworzona.";
const std::wstring kDeleted = L"Kopia gry została usunęta.";
const std::wstring kCopyFailed =
    L"BŁĄD: Nie udało się skopiować wszystkich plików. Ta kopia gry może nie działać poprawnie.";
const std::wstring kDeleteFailed = L"BŁĄD: Z jakiegoś powodu nie udało się usunąć wszystkich plików.";

std::vector<std::wstring> visibleCaptions() {
    std::vector<std::wstring> shown;
    for (const MCButton& b : Form2->dialogButtons->Buttons)
        if (b.Visible) shown.push_back(b.Caption);
    return shown;
}

int buttonX(const std::wstring& caption) {
    return buttonCentre(caption).x - 75;
}

// What the bar row holds, told apart by colour: how many green pixels from x 100 on, then how many track
// pixels.
struct BarRow {
    int green = 0;
    int track = 0;
};

BarRow readBarRow(const tk::TBitmap& picture) {
    BarRow row;
    int x = 100;
    while (x < picture.width() && picture.pixel(x, kBarRow) == kBarGreen)
        ++row.green, ++x;
    while (x < picture.width() && picture.pixel(x, kBarRow) == kTrackGrey)
        ++row.track, ++x;
    return row;
}

// The area from (left, top) to (right, bottom) shows the bare background: bmpBG tiled from (0, 0).
bool showsBackground(const tk::TBitmap& picture, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (picture.pixel(x, y) != lookResources().bmpBG.pixel(x % lookResources().bmpBG.width(),
                                                                   y % lookResources().bmpBG.height()))
                return false;
    return true;
}

// Keeps the dialog's picture as a BMP in the folder named by TARROWIN_PICTURES (a Unix path), to look at.
void keepPicture(const char* name) {
    const char* folder = std::getenv("TARROWIN_PICTURES");
    if (!folder || !*folder || !Form2->dialogBuffer) return;
    EXPECT_TRUE(saveBitmapFile(*Form2->dialogBuffer, unixToWine(std::string(folder) + "/" + name + ".bmp")));
}

int countInArea(const tk::TBitmap& picture, tk::TColor colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += picture.pixel(x, y) == colour;
    return n;
}

std::vector<std::uint32_t> bufferPixels() {
    return std::vector<std::uint32_t>(Form2->dialogBuffer->bits(),
                                      Form2->dialogBuffer->bits() +
                                          Form2->dialogBuffer->width() * Form2->dialogBuffer->height());
}

class DialogTest : public DialogFixture {
  protected:
    // A task window over source, as the commands open it.
    void openTask(std::int8_t task, const std::wstring& source, const std::wstring& target = L"",
                  bool fromDefault = false) {
        DialogFixture::openTask(task, source, target,
                                task == ptCopy ? L"Czy na pewno chcesz skopiować?" : L"Czy na pewno chcesz usunąć?",
                                fromDefault);
    }
};

// The system window waits for the first opening, yet the dialog answers as the window it will be, and the
// opening makes it so.
TEST_F(DialogTest, CreatedHiddenWithTheTitleItsButtonsAndTheTextBox) {
    EXPECT_FALSE(Form2->handle());
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "after the first opening" : "before it");
        if (opened) {
            Form2->dialogText = L"Pytanie";
            Form2->InitWindow(wtMessage, ptNone);
            ASSERT_TRUE(Form2->handle());
            wchar_t title[64] = {};
            GetWindowTextW(Form2->handle(), title, 64);
            EXPECT_STREQ(title, L"Tarrowin - Alpha");
            RECT client{};
            GetClientRect(Form2->handle(), &client);
            EXPECT_EQ(client.right, 600);
            EXPECT_EQ(client.bottom, 160);
        }
        EXPECT_FALSE(Form2->visible());
        EXPECT_EQ(Form2->caption(), L"Tarrowin - Alpha");
        EXPECT_EQ(Form2->clientWidth(), 600);
        EXPECT_EQ(Form2->clientHeight(), 160);
        ASSERT_EQ(Form2->dialogButtons->ButtonsCount, 4);
        if (!opened) {
            const wchar_t* captions[] = {L"OK", L"Tak", L"Nie", L"Anuluj"};
            const int xs[] = {0, 125, 325, 325};
            for (int i = 0; i < 4; ++i) {
                const MCButton& b = Form2->dialogButtons->Buttons[i];
                EXPECT_EQ(b.Caption, captions[i]);
                EXPECT_EQ(b.X, xs[i]) << b.Caption;
                EXPECT_EQ(b.Y, 112);
                EXPECT_EQ(b.Width, 150);
                EXPECT_TRUE(b.Visible);
            }
        }
        EXPECT_EQ(Form2->Edit1.left(), 124);
        EXPECT_EQ(Form2->Edit1.top(), 65);
        EXPECT_EQ(Form2->Edit1.width(), 353);
        EXPECT_EQ(Form2->Edit1.height(), 32);
        EXPECT_FALSE(GetWindowLongPtrW(Form2->Edit1.handle(), GWL_STYLE) & (WS_VISIBLE | WS_BORDER));
        ASSERT_TRUE(Form2->dialogBuffer);
        EXPECT_EQ(Form2->dialogBuffer->width(), 600);
        EXPECT_EQ(Form2->dialogBuffer->height(), 160);
    }
}

TEST_F(DialogTest, PaintBeforeCreationDrawsNothing) {
    destroyDialog();
    ASSERT_FALSE(Form2);
    TForm2 early(lookResources());
    early.FormPaint();
    EXPECT_FALSE(early.dialogBuffer);
    EXPECT_FALSE(early.dialogButtons);
    createDialog(lookResources());
}

struct KeyCase {
    std::int8_t windowType;
    WORD key;
    int result;
    std::vector<std::wstring> shown;
};

TEST_F(DialogTest, EnterAndEscapeAnswerByWindowType) {
    const KeyCase cases[] = {
        {wtMessage, VK_RETURN, resultOK, {L"OK"}},
        {wtMessage, VK_ESCAPE, resultOK, {L"OK"}},
        {wtQuestion, VK_RETURN, resultYes, {L"Tak", L"Nie"}},
        {wtQuestion, VK_ESCAPE, resultNo, {L"Tak", L"Nie"}},
        {wtInput, VK_RETURN, resultOK, {L"OK", L"Anuluj"}},
        {wtInput, VK_ESCAPE, resultNo, {L"OK", L"Anuluj"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "window type " << int(c.windowType) << ", key " << c.key);
        Form2->dialogText = L"Pytanie";
        Form2->InitWindow(c.windowType, ptNone);
        EXPECT_EQ(visibleCaptions(), c.shown);
        const int clicks = clicksAsked();
        queueKey(c.key);
        EXPECT_EQ(Form2->showModal(), c.result);
        EXPECT_EQ(clicksAsked(), clicks + 1);
        EXPECT_FALSE(Form2->visible());
    }
}

TEST_F(DialogTest, ButtonPlacesByWindowType) {
    Form2->InitWindow(wtMessage, ptNone);
    EXPECT_EQ(buttonX(L"OK"), 225);
    Form2->InitWindow(wtInput, ptNone);
    EXPECT_EQ(buttonX(L"OK"), 125);
    EXPECT_EQ(buttonX(L"Anuluj"), 325);
    Form2->InitWindow(wtQuestion, ptNone);
    EXPECT_EQ(buttonX(L"Tak"), 125);
    EXPECT_EQ(buttonX(L"Nie"), 325);
    openTask(ptDelete, tree.makeDir(L"empty"));
    EXPECT_EQ(visibleCaptions(), (std::vector<std::wstring>{L"Tak", L"Nie"}));
    EXPECT_EQ(buttonX(L"OK"), 225);
}

TEST_F(DialogTest, WithoutMainWindowTheDialogIsCentredOnTheScreen) {
    ASSERT_FALSE(Form1);
    Form2->InitWindow(wtMessage, ptNone);
    EXPECT_EQ(Form2->left(), tk::screenWidth() / 2 - Form2->width() / 2);
    EXPECT_EQ(Form2->top(), tk::screenHeight() / 2 - Form2->height() / 2);
}

TEST_F(DialogTest, PlacedOverTheCentreOfTheMainWindow) {
    DialogScript noDialogs; // the main window's creation has nothing to say here; any opening fails the test
    createMainWindow(lookResources());
    ASSERT_TRUE(Form1 && Form1->handle());
    Form1->setBounds(40, 30, 900, 600);
    Form2->InitWindow(wtMessage, ptNone);
    EXPECT_EQ(Form2->left(), 40 + 900 / 2 - Form2->width() / 2);
    EXPECT_EQ(Form2->top(), 30 + 600 / 2 - Form2->height() / 2);
    destroyMainWindow();
    // The main window's destruction releases the shared bitmaps and the font, as at program end; the
    // tests after this one still paint.
    lookResources().loadBitmaps();
    lookResources().installFont();
}

TEST_F(DialogTest, InputReturnsTheTypedTextWithoutEnterOrEscape) {
    Form2->dialogText = L"Podaj nazwę";
    Form2->InitWindow(wtInput, ptNone);
    // CR and ESC typed in the middle reach the box as characters, as a keyboard gives them.
    queueInput(L"Zażółć\r gęślą\x1b jaźń", VK_RETURN);
    EXPECT_EQ(Form2->showModal(), resultOK);
    EXPECT_EQ(Form2->Edit1.text(), L"Zażółć gęślą jaźń");

    Form2->InitWindow(wtInput, ptNone);
    EXPECT_EQ(Form2->Edit1.text(), L"");
    queueKey(VK_RETURN);
    EXPECT_EQ(Form2->showModal(), resultOK);
    EXPECT_EQ(Form2->Edit1.text(), L"") << "the box is empty at every opening";

    Form2->InitWindow(wtInput, ptNone);
    queueInput(L"porzucone", VK_ESCAPE);
    EXPECT_EQ(Form2->showModal(), resultNo);
    EXPECT_EQ(Form2->Edit1.text(), L"porzucone");
}

TEST_F(DialogTest, KeyboardFocusAtOpening) {
    // The box as it is once the opening has been configured: it is made for the first input window.
    struct {
        std::int8_t windowType;
        bool box;
    } cases[] = {{wtInput, true}, {wtMessage, false}, {wtQuestion, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.windowType));
        HWND focus = nullptr;
        Form2->InitWindow(c.windowType, ptNone);
        const HWND expected = c.box ? Form2->Edit1.handle() : Form2->handle();
        ASSERT_NE(expected, nullptr);
        // Under Wine and a window manager an opening can pass through a moment with no active window (the
        // last dialog's hide hands the X focus away before the new one is mapped); keys typed then reach no
        // window of the program whatever it focused, so the focus is read once the dialog is active.
        DialogScript script;
        script.next(
            [&] {
                focus = GetFocus();
                queueKey(VK_ESCAPE);
            },
            [] { return GetActiveWindow() == Form2->handle(); });
        Form2->showModal();
        EXPECT_EQ(focus, expected);
    }
}

struct NonPress {
    const char* name;
    std::function<void()> input;
};

TEST_F(DialogTest, PressesOffEveryVisibleButtonDoNothing) {
    const NonPress cases[] = {
        // Where the hidden "OK" sits (its last place, 225), between "Tak" and "Nie".
        {"click on a hidden button", [] { queueClick(300, 128); }},
        {"click on the background", [] { queueClick(20, 150, tk::MouseButton::Right); }},
        {"click on the text", [] { queueClick(60, 30); }},
        {"space key", [] { queueKey(VK_SPACE); }},
        {"letter key", [] { queueKey('A'); }},
    };
    for (const NonPress& c : cases) {
        SCOPED_TRACE(c.name);
        Form2->dialogText = L"Czy chcesz?";
        Form2->InitWindow(wtMessage, ptNone);
        Form2->InitWindow(wtQuestion, ptNone);
        // The pointer comes from "Tak", so a stale hover state would press it.
        POINT yes = buttonCentre(L"Tak");
        queueMouseMove(yes.x, yes.y);
        c.input();
        queueKey(VK_ESCAPE); // the way out, and the only press that may sound
        const int clicks = clicksAsked();
        EXPECT_EQ(Form2->showModal(), resultNo);
        EXPECT_EQ(clicksAsked(), clicks + 1);
    }
}

struct ClickCase {
    tk::MouseButton button;
    const wchar_t* caption;
    int result;
};

TEST_F(DialogTest, AnyMouseButtonPressesTheButtonUnderThePointer) {
    const ClickCase cases[] = {
        {tk::MouseButton::Left, L"Tak", resultYes},
        {tk::MouseButton::Right, L"Tak", resultYes},
        {tk::MouseButton::Middle, L"Tak", resultYes},
        {tk::MouseButton::Right, L"Nie", resultNo},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.button) << " on " << toUtf8(c.caption));
        Form2->dialogText = L"Czy chcesz?";
        Form2->InitWindow(wtQuestion, ptNone);
        POINT centre = buttonCentre(c.caption);
        queueClick(centre.x, centre.y, c.button);
        const int clicks = clicksAsked();
        EXPECT_EQ(Form2->showModal(), c.result);
        EXPECT_EQ(clicksAsked(), clicks + 1);
    }
    // The edges count: the last pixel column of "Tak" (125 + 150) still presses it.
    Form2->InitWindow(wtQuestion, ptNone);
    queueClick(275, 144);
    EXPECT_EQ(Form2->showModal(), resultYes);
}

TEST_F(DialogTest, HoverRepaintsTheButtonInItsHighlight) {
    Form2->dialogText = L"Czy chcesz?";
    Form2->InitWindow(wtQuestion, ptNone);
    POINT away{20, 150};
    Form2->FormMouseMove(away.x, away.y);
    const std::vector<std::uint32_t> before(Form2->dialogBuffer->bits(),
                                            Form2->dialogBuffer->bits() + 600 * 160);
    POINT yes = buttonCentre(L"Tak");
    Form2->FormMouseMove(yes.x, yes.y);
    int changedInYes = 0, changedElsewhere = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 600; ++x) {
            bool changed = Form2->dialogBuffer->bits()[y * 600 + x] != before[y * 600 + x];
            bool inYes = x >= 125 && x < 275 && y >= 112 && y < 144;
            (inYes ? changedInYes : changedElsewhere) += changed;
        }
    EXPECT_GT(changedInYes, 0);
    EXPECT_EQ(changedElsewhere, 0);
}

TEST_F(DialogTest, SideMouseButtonsPressTheButtonUnderThePointer) {
    for (tk::MouseButton button : {tk::MouseButton::X1, tk::MouseButton::X2}) {
        SCOPED_TRACE(int(button));
        Form2->dialogText = L"Czy chcesz?";
        Form2->InitWindow(wtQuestion, ptNone);
        const POINT no = buttonCentre(L"Nie");
        queueClick(no.x, no.y, button);
        const int clicks = clicksAsked();
        EXPECT_EQ(Form2->showModal(), resultNo);
        EXPECT_EQ(clicksAsked(), clicks + 1);
    }
}

struct AltKeyCase {
    std::int8_t windowType;
    WORD key;
    int result;
};

// With Alt held the keys arrive as system keys, to the box in an input window and to the dialog otherwise.
TEST_F(DialogTest, AltEnterAndAltEscapeAnswerAsEnterAndEscape) {
    const AltKeyCase cases[] = {
        {wtQuestion, VK_RETURN, resultYes}, {wtQuestion, VK_ESCAPE, resultNo}, {wtMessage, VK_RETURN, resultOK},
        {wtInput, VK_RETURN, resultOK},     {wtInput, VK_ESCAPE, resultNo},
    };
    for (const AltKeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "window type " << int(c.windowType) << ", key " << c.key);
        Form2->dialogText = L"Pytanie";
        Form2->InitWindow(c.windowType, ptNone);
        if (c.windowType == wtInput) queueInput(L"abc", 0);
        queueAltKey(c.key);
        EXPECT_EQ(Form2->showModal(), c.result);
        if (c.windowType == wtInput) {
            EXPECT_EQ(Form2->Edit1.text(), L"abc");
        }
    }
}

// A window manager offers minimise and maximise on any frame; the dialog takes neither.
TEST_F(DialogTest, TheDialogIsNeverMinimisedOrMaximised) {
    Form2->dialogText = L"Pytanie";
    Form2->InitWindow(wtQuestion, ptNone);
    bool iconic = true, zoomed = true;
    DialogScript script;
    script.next([&] {
        SendMessageW(Form2->handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        iconic = IsIconic(Form2->handle());
        SendMessageW(Form2->handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        zoomed = IsZoomed(Form2->handle());
        queueKey(VK_ESCAPE);
    });
    EXPECT_EQ(Form2->showModal(), resultNo);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_FALSE(iconic);
    EXPECT_FALSE(zoomed);
    EXPECT_EQ(Form2->clientWidth(), 600);
}

struct QuitCase {
    std::int8_t windowType;
    std::int8_t task;
    int result;
};

// A request to end the program reaching the dialog's own loop is no answer: the show ends as Escape would,
// and the request is left for the program's loop.
TEST_F(DialogTest, AQuitRequestEndsTheShowAsEscapeWouldAndGoesOn) {
    const QuitCase cases[] = {
        {wtMessage, ptNone, resultOK},
        {wtQuestion, ptNone, resultNo},
        {wtInput, ptNone, resultNo},
        {wtTask, ptDelete, resultNo},
    };
    const std::wstring victim = tree.makeDir(L"minecrafts/ofiara");
    tree.makeFile(L"minecrafts/ofiara/name", std::string("Ofiara\r\n\r\n"));
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(int(c.windowType));
        Form2->dialogText = L"Pytanie";
        DialogTask task;
        task.taskSource = victim;
        Form2->InitWindow(c.windowType, c.task, &task);
        if (c.windowType == wtInput) queueInput(L"pół", 0);
        PostQuitMessage(0);
        const int clicks = clicksAsked();
        EXPECT_EQ(Form2->showModal(), c.result);
        EXPECT_EQ(clicksAsked(), clicks) << "no button was pressed";
        EXPECT_FALSE(Form2->visible());
        EXPECT_TRUE(tk::Application.terminated());
        MSG msg;
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit goes on";
        // Every later show in a program that is ending gives the same answer without waiting for input.
        Form2->InitWindow(c.windowType, c.task, &task);
        EXPECT_EQ(Form2->showModal(), c.result);
        tk::Application.initialize();
    }
    EXPECT_TRUE(pathExists(victim + L"\\name")) << "the delete task never ran";
}

// Out of window handles the dialog's window cannot be made: the opening must not wait for an answer nobody can
// give. The failure is reported, the show answers as Escape would, and a later opening makes the window.
TEST_F(DialogTest, AnOpeningWhoseWindowCannotBeMadeIsReportedAndAnswersAsEscape) {
    const QuitCase cases[] = {
        {wtMessage, ptNone, resultOK},
        {wtQuestion, ptNone, resultNo},
        {wtInput, ptNone, resultNo},
    };
    const HOOKPROC refuse = [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        wchar_t name[32] = {};
        if (code == HCBT_CREATEWND && GetClassNameW(reinterpret_cast<HWND>(wParam), name, 32) &&
            std::wstring(name) == L"TarrowinWindow")
            return 1;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    };
    HHOOK hook = SetWindowsHookExW(WH_CBT, refuse, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(int(c.windowType));
        Form2->dialogText = L"Pytanie";
        Form2->InitWindow(c.windowType, c.task);
        EXPECT_EQ(Form2->showModal(), c.result);
        EXPECT_FALSE(Form2->handle());
        EXPECT_NE(tk::Application.lastErrorReport, L"");
        tk::Application.lastErrorReport.clear();
    }
    UnhookWindowsHookEx(hook);
    Form2->InitWindow(wtMessage, ptNone);
    ASSERT_TRUE(Form2->handle());
    queueKey(VK_RETURN);
    EXPECT_EQ(Form2->showModal(), resultOK);
}

TEST_F(DialogTest, ReactivationGivesTheKeyboardBackToTheBox) {
    Form2->dialogText = L"Podaj nazwę";
    Form2->InitWindow(wtInput, ptNone);
    DialogScript script;
    script.next([] {
        // Away to another program and back, as far as this window can tell: the focus went elsewhere and the
        // window is activated again.
        SetFocus(Form2->handle());
        SendMessageW(Form2->handle(), WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(GetFocus(), Form2->Edit1.handle());
        queueInput(L"dalej", VK_RETURN);
    });
    EXPECT_EQ(Form2->showModal(), resultOK);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(Form2->Edit1.text(), L"dalej");
}

// A picture lost on the way to the screen right after the show (a window manager that maps the window late
// under Wine) does not stay lost: the window is whole again within moments, with nothing moved or pressed.
TEST_F(DialogTest, APictureLostRightAfterTheShowIsSentAgain) {
    Form2->dialogText = L"Czy na pewno chcesz usunąć \"Kopia\"?";
    Form2->InitWindow(wtQuestion, ptNone);
    bool spoilt = false;
    DialogScript script(10000);
    script.next([&] {
        UpdateWindow(Form2->handle()); // the show's own paint first, so the loss comes after it
        HDC dc = GetDC(Form2->handle());
        PatBlt(dc, 0, 0, Form2->clientWidth(), Form2->clientHeight(), BLACKNESS);
        ReleaseDC(Form2->handle(), dc);
        const std::vector<std::uint32_t> screen = windowPixels(*Form2);
        spoilt = std::all_of(screen.begin(), screen.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) == 0; });
    });
    script.later([] { return windowPixels(*Form2) == bufferPixels(); }, pressKey(VK_ESCAPE));
    EXPECT_EQ(Form2->showModal(), resultNo);
    EXPECT_TRUE(spoilt) << "the window's picture could not be spoilt";
    EXPECT_TRUE(script.done()) << "the window stayed black: " << toUtf8(script.failure());
}

// The text box is a window of its own over the painted picture: no repaint of the dialog may cover it.
TEST_F(DialogTest, RepaintsLeaveTheTypedTextInTheBoxOnTheScreen) {
    Form2->dialogText = L"Podaj nazwę";
    Form2->InitWindow(wtInput, ptNone);
    const RECT box{Form2->Edit1.left(), Form2->Edit1.top(), Form2->Edit1.left() + Form2->Edit1.width(),
                   Form2->Edit1.top() + Form2->Edit1.height()};
    const auto whiteInBox = [&] {
        const std::vector<std::uint32_t> screen = windowPixels(*Form2);
        int white = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                white += (screen[y * Form2->clientWidth() + x] & 0xFFFFFF) == 0xFFFFFF;
        return white;
    };
    int typed = 0;
    std::vector<int> afterRepaints;
    DialogScript script;
    script.next([&] {
        queueInput(L"kopia", 0);
        tk::Application.processMessages();
        UpdateWindow(Form2->Edit1.handle());
        typed = whiteInBox();
        for (const wchar_t* caption : {L"OK", L"Anuluj"}) {
            const POINT p = buttonCentre(caption);
            Form2->FormMouseMove(p.x, p.y); // the hover repaint
            afterRepaints.push_back(whiteInBox());
        }
        Form2->FormMouseMove(20, 150);
        afterRepaints.push_back(whiteInBox());
        Form2->FormPaint();
        afterRepaints.push_back(whiteInBox());
        queueKey(VK_RETURN);
    });
    EXPECT_EQ(Form2->showModal(), resultOK);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_GT(typed, 20) << "the typed text shows in the box";
    EXPECT_EQ(afterRepaints, std::vector<int>(4, typed));
}

struct CloseCase {
    std::int8_t windowType;
    int result;
};

TEST_F(DialogTest, CloseCommandAnswersAsEscape) {
    const CloseCase cases[] = {{wtMessage, resultOK}, {wtQuestion, resultNo}, {wtInput, resultNo}};
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(int(c.windowType));
        Form2->dialogText = L"Zamknąć?";
        Form2->InitWindow(c.windowType, ptNone);
        queueCloseCommand();
        const int clicks = clicksAsked();
        EXPECT_EQ(Form2->showModal(), c.result);
        EXPECT_EQ(clicksAsked(), clicks + 1);
    }
    // WM_CLOSE itself, as other close commands deliver it.
    Form2->InitWindow(wtQuestion, ptNone);
    PostMessageW(Form2->handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Form2->showModal(), resultNo);
}

TEST_F(DialogTest, ConfirmationShowsTheFileCountAndAnEmptyBar) {
    const std::wstring source = tree.makeDir(L"minecrafts/stara");
    tree.makeFile(L"minecrafts/stara/name", std::string("Stara\r\nOpis\r\n"));
    tree.makeFile(L"minecrafts/stara/.minecraft/options.txt", 300);
    tree.makeFile(L"minecrafts/stara/.minecraft/saves/w1/level.dat", 5000);
    tree.makeFile(L"minecrafts/stara/.minecraft/saves/w1/region/r.0.0.mca", 70000);
    tree.makeDir(L"minecrafts/stara/.minecraft/resourcepacks"); // folders are not counted
    openTask(ptCopy, source, L"nowa");

    EXPECT_EQ(Form2->progressTotal, 4);
    EXPECT_EQ(Form2->progressDone, 0);
    EXPECT_EQ(Form2->progressPercent, 0);
    BarRow bar = readBarRow(*Form2->dialogBuffer);
    EXPECT_EQ(bar.green, 0);
    EXPECT_EQ(bar.track, 400);
    EXPECT_EQ(countInArea(*Form2->dialogBuffer, kBarGreen, 0, 85, 600, 93), 0);
    EXPECT_NE(Form2->dialogBuffer->pixel(99, kBarRow), kTrackGrey);
    EXPECT_GT(countInArea(*Form2->dialogBuffer, kCounterGrey, 100, 69, 200, 85), 0) << "the counter 0 / 4";
    EXPECT_EQ(visibleCaptions(), (std::vector<std::wstring>{L"Tak", L"Nie"}));
    keepPicture("dialog_confirm");

    queueKey(VK_ESCAPE);
    EXPECT_EQ(Form2->showModal(), resultNo);
    EXPECT_FALSE(tree.exists(L"minecrafts/nowa")) << "Nie does nothing";
}

struct SecondPress {
    const char* name;
    std::function<void()> input; // "Tak" and a second press right behind it
};

TEST_F(DialogTest, CopyTaskRunsOnceAndEndsWithItsClosingText) {
    const SecondPress cases[] = {
        {"Enter twice",
         [] {
             queueKey(VK_RETURN);
             queueKey(VK_RETURN);
         }},
        {"double click on Tak", [] { queueDoubleClick(L"Tak"); }},
        {"Tak, then the close command while it runs",
         [] {
             queueKey(VK_RETURN);
             queueCloseCommand();
         }},
    };
    const std::wstring source = tree.makeDir(L"minecrafts/stara");
    tree.makeFile(L"minecrafts/stara/name", std::string("Stara\r\nOpis\r\n"));
    for (int i = 0; i < 6; ++i)
        tree.makeFile(L"minecrafts/stara/.minecraft/f" + std::to_wstring(i), 1000 * i);
    const std::vector<std::wstring> sourceTree = listTree(source);

    int n = 0;
    for (const SecondPress& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring target = L"kopia" + std::to_wstring(++n);
        openTask(ptCopy, source, target);
        ASSERT_EQ(Form2->progressTotal, 7);

        std::wstring textAtEnd;
        std::vector<std::wstring> buttonsAtEnd;
        BarRow barAtEnd;
        std::int64_t doneAtEnd = -1;
        DialogScript script;
        script.next(c.input).later(showsButton(L"OK"), [&] {
            textAtEnd = Form2->dialogText;
            buttonsAtEnd = visibleCaptions();
            barAtEnd = readBarRow(*Form2->dialogBuffer);
            doneAtEnd = Form2->progressDone;
            queueKey(VK_RETURN);
        });
        const int clicks = clicksAsked();
        EXPECT_EQ(Form2->showModal(), resultOK);
        script.stop();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        ASSERT_EQ(script.texts().size(), 2u);
        EXPECT_EQ(script.texts()[0], L"Czy na pewno chcesz skopiować?");
        EXPECT_EQ(textAtEnd, kCopied);
        EXPECT_EQ(buttonsAtEnd, std::vector<std::wstring>{L"OK"});
        EXPECT_EQ(barAtEnd.green, 400);
        EXPECT_EQ(doneAtEnd, 7);
        EXPECT_EQ(Form2->pendingTask, ptNone);
        EXPECT_EQ(clicksAsked(), clicks + 2)
            << "Tak and OK; the second press found no button";
        EXPECT_EQ(listTree(joinPath(store, target)), sourceTree);
        EXPECT_EQ(readFile(joinPath(store, target + L"\\.minecraft\\f5")), patternContent(5000));
        EXPECT_EQ(readFile(joinPath(store, target + L"\\name")), "Stara\r\nOpis\r\n");
    }
}

struct EmptyTreeCase {
    std::int8_t task;
    const wchar_t* closingText;
};

TEST_F(DialogTest, TaskOverATreeWithoutFilesEndsWithTheFullBar) {
    const EmptyTreeCase cases[] = {{ptCopy, kCopied.c_str()}, {ptDelete, kDeleted.c_str()}};
    for (const EmptyTreeCase& c : cases) {
        SCOPED_TRACE(int(c.task));
        const std::wstring source = tree.makeDir(L"minecrafts/pusta/.minecraft/saves");
        openTask(c.task, tree.path(L"minecrafts/pusta"), L"pusta2");
        ASSERT_EQ(Form2->progressTotal, 0);

        BarRow barAtEnd;
        std::wstring textAtEnd;
        DialogScript script;
        script.next(pressKey(VK_RETURN)).later(showsButton(L"OK"), [&] {
            barAtEnd = readBarRow(*Form2->dialogBuffer);
            textAtEnd = Form2->dialogText;
            queueKey(VK_ESCAPE); // Escape takes "OK" when it is the only button
        });
        EXPECT_EQ(Form2->showModal(), resultOK);
        script.stop();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_EQ(barAtEnd.green, 400);
        EXPECT_EQ(textAtEnd, c.closingText);
        EXPECT_EQ(Form2->progressPercent, 100);
        EXPECT_EQ(Form2->progressDone, 0);
        EXPECT_EQ(Form2->progressTotal, 0);
        EXPECT_GT(countInArea(*Form2->dialogBuffer, kCounterGrey, 100, 69, 200, 85), 0)
            << "the counter 0 / 0";
        if (c.task == ptCopy) {
            EXPECT_TRUE(tree.exists(L"minecrafts/pusta2/.minecraft/saves"));
        } else {
            EXPECT_FALSE(tree.exists(L"minecrafts/pusta"));
        }
        removeTree(tree.path(L"minecrafts/pusta"));
    }
}

struct FailureCase {
    const char* name;
    std::int8_t task;
    const wchar_t* errorText;
};

TEST_F(DialogTest, FailedTaskShowsItsErrorWithOkAndNoBar) {
    const FailureCase cases[] = {
        {"copy onto an existing folder", ptCopy, kCopyFailed.c_str()},
        {"delete of a folder that is gone", ptDelete, kDeleteFailed.c_str()},
    };
    const std::wstring source = tree.makeDir(L"minecrafts/stara");
    tree.makeFile(L"minecrafts/stara/.minecraft/options.txt", 300);
    tree.makeFile(L"minecrafts/zajeta/moje.txt", std::string("nie ruszać"));
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.task == ptCopy)
            openTask(ptCopy, source, L"zajeta");
        else
            openTask(ptDelete, tree.path(L"minecrafts/nie_ma"));

        std::wstring textAtEnd;
        std::vector<std::wstring> buttonsAtEnd;
        int okX = -1;
        bool barless = false;
        DialogScript script;
        script.next(pressKey(VK_RETURN)).later(showsButton(L"OK"), [&] {
            textAtEnd = Form2->dialogText;
            buttonsAtEnd = visibleCaptions();
            okX = buttonX(L"OK");
            // Neither counter nor bar: the band they use shows the bare background.
            barless = showsBackground(*Form2->dialogBuffer, 100, 69, 500, 93);
            keepPicture(c.task == ptCopy ? "dialog_copy_failed" : "dialog_delete_failed");
            queueKey(VK_RETURN);
        });
        EXPECT_EQ(Form2->showModal(), resultOK);
        script.stop();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_EQ(textAtEnd, c.errorText);
        EXPECT_EQ(buttonsAtEnd, std::vector<std::wstring>{L"OK"});
        EXPECT_EQ(okX, 225);
        EXPECT_TRUE(barless);
        EXPECT_EQ(Form2->windowType, wtMessage);
        EXPECT_EQ(Form2->pendingTask, ptNone);
    }
    EXPECT_EQ(readFile(tree.path(L"minecrafts/zajeta/moje.txt")), "nie ruszać");
}

// All the bytes lie in the first file, so the bar is full and "OK" shows while hundreds of empty files are
// still to come; one of them fails after "OK" was pressed. The error must wait for its own answer.
TEST_F(DialogTest, AnOkPressedBeforeALateFailureDoesNotCloseTheError) {
    const std::wstring source = tree.makeDir(L"minecrafts/stara");
    for (int k = 0; k < 1500; ++k)
        tree.makeFile(L"minecrafts/stara/pusty" + std::to_wstring(k) + L".txt", 0);
    // The walk takes the files in the order the folder lists them.
    std::vector<std::wstring> order;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((source + L"\\*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) order.push_back(source + L"\\" + data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    ASSERT_EQ(order.size(), 1500u);
    // Written in place: a file made anew may take another place in the listing.
    HANDLE first = CreateFileW(order.front().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    const std::string bytes(4000, 'x');
    DWORD written = 0;
    WriteFile(first, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(first);
    ASSERT_EQ(written, 4000u);
    openTask(ptCopy, source, L"nowa");

    bool okPressedEarly = false;
    bool errorAnswered = false;
    HANDLE held = INVALID_HANDLE_VALUE;
    int errorSightings = 0;
    DialogScript script;
    script.next(pressKey(VK_RETURN))
        .later([] { return buttonShown(L"OK") && Form2->dialogText == kCopied; },
               [&] {
                   // Held without sharing, as a running game holds its files: it cannot be copied.
                   held =
                       CreateFileW(order.back().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                   ASSERT_NE(held, INVALID_HANDLE_VALUE);
                   okPressedEarly = true;
                   queueKey(VK_RETURN);
               })
        // Seen on several ticks of the script's timer: the window waits for its answer, not only for the one
        // pump of the task's closing report.
        .later([&] { return Form2->dialogText == kCopyFailed && ++errorSightings >= 3; },
               [&] {
                   errorAnswered = true;
                   queueKey(VK_RETURN);
               });
    EXPECT_EQ(Form2->showModal(), resultOK);
    script.stop();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_TRUE(okPressedEarly) << "the walk ended before the full bar was seen; the test saw nothing";
    EXPECT_TRUE(errorAnswered) << "the error closed with the early OK";
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
}

TEST_F(DialogTest, CopyFromTheDefaultEntryMakesDotMinecraftWithoutNameFile) {
    const std::wstring appData = tree.makeDir(L"appdata");
    tree.makeFile(L"appdata/.minecraft/options.txt", 120);
    tree.makeFile(L"appdata/.minecraft/saves/Swiat/level.dat", 4096);
    tree.makeFile(L"appdata/.minecraft/versions/1.8/1.8.jar", 100000);
    const std::wstring source = joinPath(appData, L".minecraft");
    openTask(ptCopy, source, L"zdomyslnej", true);
    EXPECT_EQ(Form2->progressTotal, 3);

    DialogScript script;
    script.next(pressKey(VK_RETURN)).later(textIs(kCopied), pressKey(VK_RETURN));
    EXPECT_EQ(Form2->showModal(), resultOK);
    script.stop();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());

    const std::wstring copy = joinPath(store, L"zdomyslnej");
    std::vector<std::wstring> expected{L".minecraft\\"};
    for (const std::wstring& entry : listTree(source))
        expected.push_back(L".minecraft\\" + entry);
    EXPECT_EQ(listTree(copy), expected);
    EXPECT_FALSE(pathExists(joinPath(copy, L"name")));
    EXPECT_EQ(readFile(joinPath(copy, L".minecraft\\saves\\Swiat\\level.dat")), patternContent(4096));
}

struct BarCase {
    std::uint8_t percent;
    int green;
};

TEST_F(DialogTest, BarFillsFourPixelsPerPercent) {
    const std::wstring source = tree.makeDir(L"src");
    for (int i = 0; i < 10; ++i)
        tree.makeFile(L"src/f" + std::to_wstring(i), 10);
    const BarCase cases[] = {{1, 4}, {50, 200}, {99, 396}};
    for (const BarCase& c : cases) {
        SCOPED_TRACE(int(c.percent));
        openTask(ptCopy, source, L"cel");
        Form2->reportProgress(c.percent, 10, 3);
        BarRow bar = readBarRow(*Form2->dialogBuffer);
        EXPECT_EQ(bar.green, c.green);
        EXPECT_EQ(bar.track, 400 - c.green);
        EXPECT_EQ(countInArea(*Form2->dialogBuffer, kBarGreen, 100, 85, 100 + c.green, 93), 8 * c.green);
        EXPECT_EQ(Form2->progressDone, 3);
        EXPECT_EQ(Form2->progressTotal, 10);
        // Below 100 the window stays as it is: no closing text, no "OK".
        EXPECT_EQ(Form2->dialogText, L"Czy na pewno chcesz skopiować?");
        EXPECT_FALSE(buttonShown(L"OK"));
        EXPECT_EQ(Form2->pendingTask, ptCopy);
    }
    keepPicture("dialog_progress");
}

struct Report {
    std::uint8_t percent;
    std::int64_t total;
    std::int64_t done;
};

// Reports in the middle of a task redraw only what they change; buffer and screen must still end up as a
// whole repaint leaves them, also when the counter grows narrower or the count runs backwards.
TEST_F(DialogTest, ReportsDuringATaskShowWhatAWholeRepaintShows) {
    showRunningCopy();
    // Each report a frame of its own, as when every file takes longer than a frame.
    tk::setFrameClock([] {
        static std::int64_t now = 0;
        return now += 1000000;
    });
    const Report reports[] = {{0, 123456789, 0},
                              {37, 123456789, 45678901},
                              {38, 123456789, 45678902},
                              {38, 123456789, 7},
                              {99, 9, 8},
                              {12, 9, 1},
                              {100, 9, 9}};
    for (const Report& r : reports) {
        SCOPED_TRACE(std::to_string(r.done) + " / " + std::to_string(r.total));
        Form2->reportProgress(r.percent, r.total, r.done);
        const std::vector<std::uint32_t> buffer = bufferPixels();
        const std::vector<std::uint32_t> screen = windowPixels(*Form2);
        EXPECT_TRUE(screen == buffer) << "the window differs from the buffer";
        Form2->FormPaint();
        EXPECT_TRUE(bufferPixels() == buffer) << "the buffer differs from a whole repaint";
        EXPECT_TRUE(windowPixels(*Form2) == screen) << "the window differs from a whole repaint";
    }
    tk::setFrameClock(nullptr);
    EXPECT_EQ(Form2->dialogText, kCopied);
}

TEST_F(DialogTest, PictureKeepsTheBackgroundAndFramesTheTextBox) {
    Form2->dialogText = L"Podaj nazwę folderu";
    Form2->InitWindow(wtInput, ptNone);
    keepPicture("dialog_input");
    // Below the buttons, and the left margin beside the text box, nothing but the tiles.
    EXPECT_TRUE(showsBackground(*Form2->dialogBuffer, 0, 146, 600, 160));
    EXPECT_TRUE(showsBackground(*Form2->dialogBuffer, 0, 50, 120, 110));
    // The grey frame around the box, (123, 64) to (479, 99), pen width 2.
    EXPECT_EQ(Form2->dialogBuffer->pixel(123, 80), kFrameGrey);
    EXPECT_EQ(Form2->dialogBuffer->pixel(300, 64), kFrameGrey);
    EXPECT_EQ(Form2->dialogBuffer->pixel(478, 80), kFrameGrey);
    EXPECT_EQ(Form2->dialogBuffer->pixel(300, 98), kFrameGrey);

    // The text in white from (25, 25), one space in; a message leaves the box area bare.
    Form2->dialogText = L"Wiadomość";
    Form2->InitWindow(wtMessage, ptNone);
    EXPECT_GT(countInArea(*Form2->dialogBuffer, 0xFFFFFF, 25, 25, 200, 45), 0);
    EXPECT_TRUE(showsBackground(*Form2->dialogBuffer, 0, 0, 25, 160));
    EXPECT_TRUE(showsBackground(*Form2->dialogBuffer, 100, 60, 500, 110));
}

// Reads the dialog's text back from its picture as a reader sees it, line by line: each line must be the
// drawing of the next part of `text` (after the one space every line starts with), wholly inside the picture,
// and one stretch of the text may stand replaced by "…". Lines are compared by their white pixels above the
// buttons with lines drawn in the same font; nothing else may be white there. Empty when the picture holds
// anything else.
class DialogTextReader {
  public:
    DialogTextReader(const tk::TBitmap& picture, std::wstring text)
        : picture_(picture), text_(std::move(text)), reference_(picture.width(), picture.height()) {}

    std::optional<std::vector<std::wstring>> read() {
        std::vector<std::wstring> lines;
        if (readLines(0, 0, false, false, lines)) return lines;
        return std::nullopt;
    }

  private:
    static constexpr int kTextTop = 25, kLineHeight = 20, kButtonsTop = 112, kMostLines = 5;

    // Every space of a line starts a piece, as the dialog draws its words; each piece stands where the width of
    // the ones before it ends. Gives where the line's last piece ends.
    int drawLine(int k, const std::wstring& line) {
        tk::TCanvas& C = reference_.canvas();
        int x = 25;
        for (std::size_t from = 0;;) {
            std::size_t to = line.find(L' ', from);
            if (to == std::wstring::npos) to = line.size();
            const std::wstring piece = L" " + line.substr(from, to - from);
            C.textOut(x, kTextTop + kLineHeight * k, piece);
            x += C.textWidth(piece);
            if (to == line.size()) return x;
            from = to + 1;
        }
    }

    int render(const std::vector<std::wstring>& lines, const std::wstring& last) {
        tk::TCanvas& C = reference_.canvas();
        C.Brush = tk::TBrush{0, tk::BrushStyle::Solid};
        C.fillRect(RECT{0, 0, reference_.width(), reference_.height()});
        C.Brush.Style = tk::BrushStyle::Clear;
        C.Font.Name = L"Minecraft";
        C.Font.Size = 14;
        C.Font.Color = 0xFFFFFF;
        int k = 0;
        for (const std::wstring& line : lines) drawLine(k++, line);
        if (last.empty()) return 0;
        std::wstring ink = last;
        while (!ink.empty() && ink.back() == L' ') ink.pop_back();
        drawLine(k, last);
        return ink.empty() ? 25 : drawLine(k, ink);
    }

    bool sameWhite(int top, int bottom, int right) const {
        for (int y = top; y < bottom && y < kButtonsTop; ++y)
            for (int x = 0; x < right && x < picture_.width(); ++x)
                if ((picture_.pixel(x, y) == 0xFFFFFF) != (reference_.pixel(x, y) == 0xFFFFFF)) return false;
        return true;
    }

    // Line k is `line`: the whole band, or with `partial` only as far as the line's own ink reaches (the
    // width of a text can reach a pixel or two into the glyph that follows it in a longer one).
    bool lineIs(const std::vector<std::wstring>& lines, const std::wstring& line, bool partial) {
        const int end = render(lines, line);
        if (!partial && end > picture_.width()) return false; // part of it would lie past the picture
        const int top = kTextTop + kLineHeight * static_cast<int>(lines.size());
        int right = picture_.width();
        if (partial) {
            right = 0;
            for (int y = top; y < top + kLineHeight && y < kButtonsTop; ++y)
                for (int x = right; x < end && x < picture_.width(); ++x)
                    if (reference_.pixel(x, y) == 0xFFFFFF) right = x + 1;
        }
        return sameWhite(top, top + kLineHeight, right);
    }

    bool readLines(int k, std::size_t p, bool cut, bool jumped, std::vector<std::wstring>& lines) {
        if (!jumped && p == text_.size()) {
            render(lines, L"");
            return sameWhite(0, kButtonsTop, picture_.width());
        }
        if (k >= kMostLines) return false;
        // After a line that ended with "…", the next one starts anywhere later in the text.
        std::vector<std::size_t> starts;
        if (!jumped) starts.push_back(p);
        for (std::size_t j = p; jumped && j < text_.size(); ++j)
            if (lineIs(lines, text_.substr(j, 1), true)) starts.push_back(j);
        for (const std::size_t start : starts) {
            const std::size_t most = std::min<std::size_t>(text_.size() - start, 160);
            for (std::size_t m = most; m >= 1; --m) {
                if (lineIs(lines, text_.substr(start, m), false) && next(k, start + m, cut, false, lines, text_.substr(start, m)))
                    return true;
            }
            if (cut) continue;
            for (std::size_t m = most;; --m) {
                const std::wstring head = text_.substr(start, m) + L"…";
                if (lineIs(lines, head, true)) {
                    if (lineIs(lines, head, false) && next(k, start + m + 1, true, true, lines, head)) return true;
                    for (std::size_t j = start + m + 1; j < text_.size(); ++j) {
                        if (!lineIs(lines, head + text_[j], true)) continue;
                        for (std::size_t r = std::min<std::size_t>(text_.size() - j, 160); r >= 1; --r) {
                            const std::wstring line = head + text_.substr(j, r);
                            if (lineIs(lines, line, false) && next(k, j + r, true, false, lines, line)) return true;
                        }
                    }
                }
                if (m == 0) break;
            }
        }
        return false;
    }

    bool next(int k, std::size_t p, bool cut, bool jumped, std::vector<std::wstring>& lines, const std::wstring& line) {
        lines.push_back(line);
        if (readLines(k + 1, p, cut, jumped, lines)) return true;
        lines.pop_back();
        return false;
    }

    const tk::TBitmap& picture_;
    const std::wstring text_;
    tk::TBitmap reference_;
};

std::wstring joined(const std::vector<std::wstring>& lines) {
    std::wstring all;
    for (const std::wstring& line : lines) all += line;
    return all;
}

// A question about a copy names it whole, whatever its length: a name wider than a line is wrapped inside its
// quotes, and one too long for the dialog's lines keeps its beginning and its end with "…" between. The
// question around it stays whole, and the text keeps to the lines above the window's counter or buttons.
TEST_F(DialogTest, AQuestionNamesTheCopyWholeOrByItsBeginningAndEnd) {
    std::wstring longName; // 250 characters told apart by their numbers
    for (int i = 0; longName.size() < 250; ++i) longName += L"k" + std::to_wstring(100 + i) + L"_";
    longName.resize(250);
    const std::wstring katalogAfter = L"\" już istnieje lub jest ona nie prawidłowa. Czy chcesz wybrać inną nazwę?";
    struct Case {
        const char* what;
        std::int8_t type;
        std::wstring before, name, after;
        bool whole;
        int lines; // the most the window has room for
    };
    const Case cases[] = {
        {"one long word", wtTask, L"Czy na pewno chcesz usunąć \"",
         L"Najdluzszanazwakopiigrybezjednejspacjiwcalejnazwieswiatagry", L"\"?", true, 2},
        {"many words", wtTask, L"Czy na pewno chcesz skopiować \"",
         L"Moja wielka kopia gry z modami, mapami, teksturami i shaderami", L"\"?", true, 2},
        {"250 characters in a question", wtQuestion, L"Katalog o nazwie \"", longName, katalogAfter, false, 4},
        {"250 characters in a task's question", wtTask, L"Czy na pewno chcesz usunąć \"", longName, L"\"?", false, 2},
        // A name may hold the quote itself, in a word of its own or inside one.
        {"quotes inside the name", wtTask, L"Czy na pewno chcesz usunąć \"", L"Mój \"nowy\" " + std::wstring(200, L'x'),
         L"\"?", false, 2},
        {"a quote in the name's first word", wtQuestion, L"Katalog o nazwie \"",
         L"A\"" + std::wstring(200, L'y') + L" koniec", katalogAfter, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring text = c.before + c.name + c.after;
        {
            tk::TBitmap measure(1, 1);
            measure.canvas().Font.Name = L"Minecraft";
            measure.canvas().Font.Size = 14;
            ASSERT_GT(measure.canvas().textWidth(L" \"" + c.name + L"\""), 550) << "wider than a line";
        }
        Form2->dialogText = text;
        DialogTask task;
        task.taskSource = store;
        Form2->InitWindow(c.type, c.type == wtTask ? ptDelete : ptNone, &task);
        keepPicture("dialog_long_name");
        const std::optional<std::vector<std::wstring>> lines = DialogTextReader(*Form2->dialogBuffer, text).read();
        ASSERT_TRUE(lines.has_value()) << "the picture does not read as the text";
        EXPECT_LE(static_cast<int>(lines->size()), c.lines);
        const std::wstring shown = joined(*lines);
        if (c.whole) {
            EXPECT_EQ(toUtf8(shown), toUtf8(text));
            continue;
        }
        // The question whole around the name; of the name its beginning, "…", its end.
        ASSERT_EQ(shown.find(L"…"), shown.rfind(L"…"));
        ASSERT_EQ(shown.substr(0, c.before.size()), c.before);
        ASSERT_EQ(shown.substr(shown.size() - c.after.size()), c.after);
        const std::wstring name = shown.substr(c.before.size(), shown.size() - c.before.size() - c.after.size());
        const std::size_t dots = name.find(L"…");
        ASSERT_NE(dots, std::wstring::npos) << toUtf8(shown);
        const std::wstring head = name.substr(0, dots), tail = name.substr(dots + 1);
        EXPECT_EQ(head, c.name.substr(0, head.size()));
        EXPECT_EQ(tail, c.name.substr(c.name.size() - tail.size()));
        EXPECT_GE(head.size(), 20u) << toUtf8(shown);
        EXPECT_GE(tail.size(), 20u) << toUtf8(shown);
    }
}

// The text box is made for the first input window, and made then it is the box the dialog was designed with:
// a borderless child over its design rectangle, in "Minecraft" of 18 points, empty, and it takes the typing.
TEST_F(DialogTest, TheFirstInputWindowHasTheBoxInPlaceInTheFontAndTakingKeys) {
    Form2->dialogText = L"Podaj nazwę";
    Form2->InitWindow(wtInput, ptNone);
    const HWND box = Form2->Edit1.handle();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetParent(box), Form2->handle());
    const LONG_PTR style = GetWindowLongPtrW(box, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_FALSE(style & WS_BORDER);
    EXPECT_FALSE(GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    RECT r{};
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, Form2->handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 124);
    EXPECT_EQ(r.top, 65);
    EXPECT_EQ(r.right, 477);
    EXPECT_EQ(r.bottom, 97);
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)), sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -24);
    EXPECT_STREQ(lf.lfFaceName, L"Minecraft");
    EXPECT_EQ(Form2->Edit1.text(), L"");
    queueInput(L"pierwsza", VK_RETURN);
    EXPECT_EQ(Form2->showModal(), resultOK);
    EXPECT_EQ(Form2->Edit1.text(), L"pierwsza");
}

} // namespace
