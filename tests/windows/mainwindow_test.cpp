// The real main window in this process: pixels of painted back buffers, and pointer input sent to the
// window as the messages the system sends.
#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "ProgramFixture.h"
#include "LookFixture.h"
#include "TempTree.h"

#include "launch/Launch.h"
#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainLayout.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/toolkit/Window.h"

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

int channel(tk::TColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// A channel of `over` blended at opacity 100 of 255 onto `under`, give or take the blender's rounding.
bool blendsTo(tk::TColor got, tk::TColor under, int over) {
    for (int shift : {0, 8, 16}) {
        const int expected = (over * 100 + channel(under, shift) * 155 + 127) / 255;
        if (std::abs(channel(got, shift) - expected) > 2) return false;
    }
    return true;
}

// Counts launches instead of starting anything.
int launchCalls = 0;
std::int32_t countingShellOpen(HWND, const std::wstring&) {
    ++launchCalls;
    return 42;
}

class MainWindow : public ::testing::Test {
protected:
    TempTree tree;
    std::wstring savedAppData;
    std::wstring store;

    void SetUp() override {
        savedAppData = envValue(L"APPDATA");
        SetEnvironmentVariableW(L"APPDATA", tree.makeDir(L"appdata").c_str());
        tree.makeFile(L"Minecraft.exe", std::string("stand-in"));
        store = tree.makeDir(L"minecrafts");

        // The selection, hover and drag state start afresh with every main window.
        startProgramWindows(tree.root());
        launchCalls = 0;
        shellOpen = countingShellOpen;
    }

    void TearDown() override {
        shellOpen = shellOpenDefault;
        stopProgramWindows();
        SetEnvironmentVariableW(L"APPDATA", savedAppData.c_str());
        EXPECT_EQ(tk::Application.lastErrorReport, L"");
    }

    void makeCopy(const std::wstring& dirName, const std::string& name, const std::string& descr = "Opis") {
        tree.makeFile(L"minecrafts/" + dirName + L"/name", name + "\r\n" + descr + "\r\n");
    }

    // The default entry and `copies` more, then the window, shown and activated as at start-up.
    void open(int copies) {
        for (int k = 1; k <= copies; ++k) makeCopy(L"kopia" + std::to_wstring(k), "Kopia " + std::to_string(k));
        // The real pointer stays off the window, so only the moves sent here move the hover.
        SetCursorPos(0, 0);
        createMainWindow(lookResources());
        ASSERT_TRUE(Form1);
        ASSERT_TRUE(IsWindow(hwnd()));
        Form1->show();
        tk::Application.processMessages();
        SendMessageW(hwnd(), WM_ACTIVATEAPP, TRUE, 0);
        ASSERT_EQ(Form1->copyList.ItemsCount, copies + 1);
        ASSERT_EQ(Form1->clientWidth(), 801);
        ASSERT_EQ(Form1->clientHeight(), 464);
    }

    HWND hwnd() const { return Form1->handle(); }
    void move(int x, int y) { SendMessageW(hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void send(UINT msg, int x, int y, WPARAM keys = 0) {
        SendMessageW(hwnd(), msg, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }

    // How the tile buffer column bx (or row, when vertical) of cell (c, r) came out: 'F' white frame,
    // '.' tile fill, '?' neither. Read through the middle of the tile's other axis.
    std::string edgeProfile(int c, int r, bool vertical, bool farEdge) const {
        const Grid& g = Form1->lastPaint;
        const RECT t = tileRect(g, c, r);
        const int w = t.right - t.left, h = t.bottom - t.top;
        std::string profile;
        for (int k = 0; k < 6; ++k) {
            const int along = farEdge ? (vertical ? h : w) - 6 + k : k;
            const int x = t.left + (vertical ? w / 2 : along);
            const int y = t.top + (vertical ? along : h / 2);
            const tk::TColor under = lookResources().bmpBG.pixel(x % lookResources().bmpBG.width(),
                                                                 y % lookResources().bmpBG.height());
            const tk::TColor got = Form1->backBuffer->pixel(x, y);
            profile += blendsTo(got, under, 255) ? 'F' : blendsTo(got, under, 0) ? '.' : '?';
        }
        return profile;
    }
    std::string frameOf(int c, int r) const {
        return edgeProfile(c, r, false, false) + "|" + edgeProfile(c, r, false, true) + "|" +
               edgeProfile(c, r, true, false) + "|" + edgeProfile(c, r, true, true);
    }

    // The middle of a cell's tile shows tile fill, or the bare background when no tile is drawn there.
    bool tileDrawnAt(int c, int r) const {
        const Grid& g = Form1->lastPaint;
        const RECT t = tileRect(g, c, r);
        const int x = t.right - 8, y = (t.top + t.bottom) / 2;
        const tk::TColor under = lookResources().bmpBG.pixel(x % lookResources().bmpBG.width(),
                                                             y % lookResources().bmpBG.height());
        const tk::TColor got = Form1->backBuffer->pixel(x, y);
        EXPECT_TRUE(got == under || blendsTo(got, under, 0)) << "cell " << c << ", " << r;
        return got != under;
    }

    // The rightmost column at or left of `right` holding a pixel of `color` within rows [top, bottom).
    int rightmostOf(tk::TColor color, int left, int right, int top, int bottom) const {
        for (int x = right; x >= left; --x)
            for (int y = top; y < bottom; ++y)
                if (Form1->backBuffer->pixel(x, y) == color) return x;
        return -1;
    }
};

TEST_F(MainWindow, SelectionFrameIsFourPixelsAndHoverFrameOnePixelNeverBothOnATile) {
    open(3);
    const int clicks = clicksAsked();
    move(392 + 40, 40); // over the second tile
    send(WM_RBUTTONDOWN, 392 + 40, 40, MK_RBUTTON);
    send(WM_RBUTTONUP, 392 + 40, 40);
    EXPECT_EQ(clicksAsked(), clicks + 1) << "a right press on a tile clicks like a left one";
    EXPECT_TRUE(Form1->hasSelection);
    EXPECT_EQ(Form1->selectedIndex, 2);

    move(40, 40); // hover the first tile; the second stays selected
    ASSERT_TRUE(Form1->hover.isOverTile);
    ASSERT_EQ(Form1->hover.hoverIndex, 1);
    const std::string selected = frameOf(1, 0);
    const std::string hovered = frameOf(0, 0);
    const std::string plain = frameOf(0, 1);
    // Left, right, top, bottom edges, from outside in (left/top) and inside out (right/bottom).
    EXPECT_EQ(hovered, ".F....|.....F|.F....|.....F");
    EXPECT_EQ(plain, "......|......|......|......");
    EXPECT_EQ(selected.substr(0, 6).find_first_not_of('F'), 3u) << selected;
    EXPECT_EQ(selected.find('?'), std::string::npos) << selected;
    EXPECT_NE(selected.substr(7, 6), "......") << selected;

    move(392 + 60, 60); // hover the selected tile itself: only the selection frame shows
    ASSERT_EQ(Form1->hover.hoverIndex, 2);
    EXPECT_EQ(frameOf(1, 0), selected);
    EXPECT_EQ(frameOf(0, 0), plain);
}

TEST_F(MainWindow, ThumbIsWhiteWithTheFocusAndLightGreyWithout) {
    open(0);
    SetForegroundWindow(hwnd());
    SetFocus(hwnd());
    ASSERT_TRUE(Form1->focused());
    Form1->FormPaint();
    const int left = thumbLeftFor(801), top = 464 - 78;
    EXPECT_EQ(Form1->backBuffer->pixel(left + 5, top + 5), 16777215u);
    EXPECT_EQ(Form1->backBuffer->pixel(left + 392, top + 13), 16777215u);
    // Grey edge along the bottom and the right; the single page's thumb is the whole track, 394 wide.
    EXPECT_EQ(Form1->backBuffer->pixel(left + 5, top + 14), 7829367u);
    EXPECT_EQ(Form1->backBuffer->pixel(left + 393, top + 5), 7829367u);
    EXPECT_NE(Form1->backBuffer->pixel(left + 394, top + 5), 7829367u);
    EXPECT_NE(Form1->backBuffer->pixel(left + 5, top + 15), 7829367u);

    SetFocus(nullptr);
    ASSERT_FALSE(Form1->focused());
    Form1->FormPaint();
    EXPECT_EQ(Form1->backBuffer->pixel(left + 5, top + 5), 14408667u);
    EXPECT_EQ(Form1->backBuffer->pixel(left + 5, top + 14), 7829367u);
}

TEST_F(MainWindow, SizeTextEndsThreePixelsInsideTheTile) {
    open(1);
    const int c = 1, r = 0; // the copy's tile: its right edge is the window's tile area edge at 784
    const int right = (c + 1) * Form1->lastPaint.tileWidth, bottom = (r + 1) * Form1->lastPaint.tileHeight;
    constexpr tk::TColor kSkyBlue = 16690956;
    for (std::int64_t size : {99LL, 1234567LL, 0LL}) {
        SCOPED_TRACE(testing::Message() << size << " MB");
        Form1->copyList.Items[1].Size = size;
        Form1->FormPaint();
        // The text box ends at right - 3; the last glyph's ink ends a pixel or two before its advance.
        const int edge =
            rightmostOf(kSkyBlue, c * Form1->lastPaint.tileWidth, right - 1, bottom - 16, bottom);
        EXPECT_LE(edge, right - 4);
        EXPECT_GE(edge, right - 6);
    }
    // And nothing sky blue in the 3 pixels between the text and the tile's edge.
    EXPECT_EQ(rightmostOf(kSkyBlue, right - 3, right - 1, bottom - 16, bottom), -1);
}

TEST_F(MainWindow, ALongDescriptionRunsPastItsTileButUnderTheFooter) {
    open(4); // entry 5 sits in the bottom-left cell, whose tile ends at y 306; the footer starts at 362
    std::wstring longText;
    for (int k = 0; k < 120; ++k) longText += L"opis ";
    Form1->copyList.Items[4].Descr = longText;
    Form1->FormPaint();
    constexpr tk::TColor kSilver = 12632256;
    int below = 0;
    for (int y = 306; y < 362; ++y)
        for (int x = 0; x < 400; ++x)
            below += Form1->backBuffer->pixel(x, y) == kSilver;
    EXPECT_GT(below, 0) << "nothing is clipped: the lines go on below the tile";
    // The footer is drawn after the tiles and covers them; left of the track it is the footer picture alone.
    int differing = 0;
    for (int y = 362; y < 362 + lookResources().bmpFooter.height() && y < 440; ++y)
        for (int x = 0; x < 190; ++x)
            differing += Form1->backBuffer->pixel(x, y) !=
                         lookResources().bmpFooter.pixel(x % lookResources().bmpFooter.width(), y - 362);
    EXPECT_EQ(differing, 0);
}

TEST_F(MainWindow, ButtonRowsAtTheirPlacesWideAndNarrow) {
    open(0);
    ASSERT_EQ(Form1->mainButtons->ButtonsCount, 5);
    // A cap column that changes from top to bottom, so a row off by one cannot match it.
    bool capVaries = false;
    for (int j = 1; j < 32; ++j)
        capVaries |= lookResources().bmpBtnL.pixel(1, j) != lookResources().bmpBtnL.pixel(1, 0);
    ASSERT_TRUE(capVaries);

    struct Case {
        int cw, ch;
        std::array<int, 5> y;
    };
    const Case cases[] = {{801, 464, {321, 321, 321, 321, 321}}, {799, 464, {281, 281, 281, 324, 324}},
                          {1000, 600, {457, 457, 457, 457, 457}}, {640, 480, {297, 297, 297, 340, 340}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.cw << " x " << k.ch);
        Form1->setClientSize(k.cw, k.ch);
        ASSERT_EQ(Form1->clientWidth(), k.cw);
        ASSERT_EQ(Form1->clientHeight(), k.ch);
        std::array<int, 5> widths{};
        for (int b = 0; b < 5; ++b)
            widths[b] = Form1->mainButtons->Buttons[b].Width;
        const ButtonLayout expected = mainButtonLayout(k.cw, k.ch, widths);
        EXPECT_EQ(Form1->bottomBarHeight, k.cw >= 800 ? 40 : 80);
        for (int b = 0; b < 5; ++b) {
            const MCButton& button = Form1->mainButtons->Buttons[b];
            EXPECT_EQ(button.X, expected.places[b].x) << "button " << b;
            EXPECT_EQ(button.Y, k.y[b]) << "button " << b;
            int matching = 0;
            for (int j = 0; j < 32; ++j)
                matching +=
                    Form1->backBuffer->pixel(button.X + 1, k.y[b] + j) == lookResources().bmpBtnL.pixel(1, j);
            EXPECT_EQ(matching, 32) << "left cap of button " << b;
            matching = 0;
            for (int j = 0; j < 32; ++j)
                matching += Form1->backBuffer->pixel(button.X + button.Width - 2, k.y[b] + j) ==
                            lookResources().bmpBtnR.pixel(1, j);
            EXPECT_EQ(matching, 32) << "right cap of button " << b;
        }
    }
}

TEST_F(MainWindow, PressesInTheGutterOnAnEmptyCellOrTheFooterAreSilentNoOps) {
    open(6); // seven entries: page 2 holds one tile
    DialogScript noDialog;
    const int clicks = clicksAsked();
    struct Where {
        int x, y;
    };
    // Left and top gutters, the gap between the columns, below the grid, the footer's empty parts.
    const Where page1[] = {{16, 20}, {20, 16}, {408, 60}, {40, 320}, {50, 440}, {700, 400}, {100, 380}};
    for (const Where& p : page1) {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        const int paints = Form1->paintCount;
        move(p.x, p.y);
        send(WM_RBUTTONDOWN, p.x, p.y, MK_RBUTTON);
        send(WM_RBUTTONUP, p.x, p.y);
        send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        send(WM_LBUTTONUP, p.x, p.y);
        EXPECT_FALSE(Form1->hasSelection);
        EXPECT_FALSE(Form1->drag.draggingThumb);
        EXPECT_EQ(clicksAsked(), clicks);
        // The first point may still clear the hover left by the window's opening; from then on nothing.
        if (&p != &page1[0]) {
            EXPECT_EQ(Form1->paintCount, paints);
        }
    }

    // To page 2 by dragging the thumb (197 wide from 203), then the empty cell next to its one tile.
    move(250, 390);
    send(WM_LBUTTONDOWN, 250, 390, MK_LBUTTON);
    move(450, 390);
    send(WM_LBUTTONUP, 450, 390);
    ASSERT_EQ(Form1->currentPage, 2);
    const int afterDrag = clicksAsked();
    move(409, 20);
    EXPECT_EQ(Form1->hover.hoverIndex, 8);
    EXPECT_FALSE(Form1->hover.isOverTile);
    send(WM_RBUTTONDOWN, 409, 20, MK_RBUTTON);
    send(WM_LBUTTONDOWN, 409, 20, MK_LBUTTON);
    send(WM_LBUTTONUP, 409, 20);
    EXPECT_FALSE(Form1->hasSelection);
    EXPECT_EQ(clicksAsked(), afterDrag);
    EXPECT_TRUE(tileDrawnAt(0, 0));
    EXPECT_FALSE(tileDrawnAt(1, 0));

    // And the one tile of page 2 is entry 7.
    move(20, 20);
    EXPECT_EQ(Form1->hover.hoverIndex, 7);
    send(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    send(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(Form1->selectedIndex, 7);
    EXPECT_EQ(clicksAsked(), afterDrag + 1);
}

TEST_F(MainWindow, MovesThatChangeNothingVisibleDoNotRepaint) {
    open(3);
    struct Stretch {
        int x0, y0, x1, y1;
        const char* what;
    };
    const Stretch stretches[] = {
        {20, 20, 380, 100, "inside one tile"},
        {2, 2, 15, 300, "inside the left gutter"},
        {400, 2, 408, 300, "inside the gap between the columns"},
        {20, 310, 780, 315, "inside the band above the buttons"},
        {10, 430, 190, 460, "inside the empty footer"},
    };
    for (const Stretch& s : stretches) {
        SCOPED_TRACE(s.what);
        move(s.x0, s.y0);
        const int paints = Form1->paintCount;
        for (int k = 0; k <= 20; ++k) move(s.x0 + (s.x1 - s.x0) * k / 20, s.y0 + (s.y1 - s.y0) * k / 20);
        EXPECT_EQ(Form1->paintCount, paints);
    }
    // Each visible change repaints once: onto a tile, over the thumb, onto a button.
    move(300, 300);
    int paints = Form1->paintCount;
    move(40, 40);
    EXPECT_EQ(Form1->paintCount, paints + 1);
    move(250, 390);
    EXPECT_EQ(Form1->paintCount, paints + 2);
    const MCButton& first = Form1->mainButtons->Buttons[0];
    move(first.X + 5, first.Y + 5);
    EXPECT_EQ(Form1->paintCount, paints + 3);
}

TEST_F(MainWindow, ThumbDragStartsOnAPressAndEndsOnAReleaseOutsideTheWindow) {
    open(12); // thirteen entries: three pages of six, thumbs 131 wide from 203
    const int clicks = clicksAsked();
    move(250, 390);
    ASSERT_TRUE(Form1->hover.isOverThumb);
    send(WM_LBUTTONDOWN, 250, 390, MK_LBUTTON);
    EXPECT_TRUE(Form1->drag.draggingThumb);
    EXPECT_EQ(Form1->currentPage, 1) << "the press itself does not move the page";
    EXPECT_EQ(clicksAsked(), clicks + 1);
    EXPECT_EQ(GetCapture(), hwnd()) << "the left press captures the pointer";

    struct Step {
        int x, page;
    };
    // Dragging along and beyond the track; off its ends the page stays the last one reached.
    const Step steps[] = {{334, 2}, {465, 3}, {596, 3}, {1500, 3}, {464, 2}, {333, 1}, {72, 1}, {-40, 1}, {595, 3}};
    for (const Step& s : steps) {
        move(s.x, 390);
        EXPECT_EQ(Form1->currentPage, s.page) << "x = " << s.x;
        EXPECT_EQ(Form1->drag.lastDragPage, s.page) << "x = " << s.x;
    }
    // The release comes outside the window (the capture delivers it here), far below and to the right.
    send(WM_LBUTTONUP, 1500, 2000);
    EXPECT_FALSE(Form1->drag.draggingThumb);
    EXPECT_NE(GetCapture(), hwnd());
    move(300, 390);
    EXPECT_EQ(Form1->currentPage, 3) << "moving after the release drags nothing";
    // The thumb is painted at page 3's place and nowhere else on the track.
    const auto isThumb = [](tk::TColor c) { return c == 16777215u || c == 14408667u; };
    EXPECT_TRUE(isThumb(Form1->backBuffer->pixel(203 + 2 * 131 + 5, 391)));
    EXPECT_TRUE(isThumb(Form1->backBuffer->pixel(203 + 3 * 131 - 2, 391)));
    EXPECT_FALSE(isThumb(Form1->backBuffer->pixel(203 + 5, 391)));
    EXPECT_FALSE(isThumb(Form1->backBuffer->pixel(203 + 131 + 5, 391)));

    // A right press on the thumb clicks and starts a drag too, but captures nothing.
    move(thumbLeftFor(801) + 2 * 131 + 5, 390);
    ASSERT_TRUE(Form1->hover.isOverThumb);
    send(WM_RBUTTONDOWN, thumbLeftFor(801) + 2 * 131 + 5, 390, MK_RBUTTON);
    EXPECT_TRUE(Form1->drag.draggingThumb);
    EXPECT_NE(GetCapture(), hwnd());
    send(WM_RBUTTONUP, 10, 10);
    EXPECT_FALSE(Form1->drag.draggingThumb);
}

TEST_F(MainWindow, LosingThePointerCaptureEndsTheThumbDragAsAReleaseWould) {
    open(12); // three pages
    move(250, 390);
    ASSERT_TRUE(Form1->hover.isOverThumb);
    send(WM_LBUTTONDOWN, 250, 390, MK_LBUTTON);
    ASSERT_TRUE(Form1->drag.draggingThumb);
    move(334, 390);
    ASSERT_EQ(Form1->currentPage, 2);
    // Another window takes the capture (a switch to another program does the same): no release comes.
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(other);
    SetCapture(other);
    EXPECT_FALSE(Form1->drag.draggingThumb);
    ReleaseCapture();
    DestroyWindow(other);
    move(465, 390);
    EXPECT_EQ(Form1->currentPage, 2) << "plain moves after the lost capture drag nothing";

    // A right press takes no capture; once the pointer has left the window its release cannot be seen.
    move(thumbLeftFor(801) + 131 + 5, 390);
    ASSERT_TRUE(Form1->hover.isOverThumb);
    send(WM_RBUTTONDOWN, thumbLeftFor(801) + 131 + 5, 390, MK_RBUTTON);
    ASSERT_TRUE(Form1->drag.draggingThumb);
    SendMessageW(hwnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(Form1->drag.draggingThumb);
    move(465, 390);
    EXPECT_EQ(Form1->currentPage, 2);
}

TEST_F(MainWindow, ADialogOverAMinimisedMainWindowIsCentredOnTheScreen) {
    open(0);
    ShowWindow(hwnd(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(hwnd()));
    Form2->InitWindow(wtMessage, ptNone);
    EXPECT_EQ(Form2->left(), tk::screenWidth() / 2 - Form2->width() / 2);
    EXPECT_EQ(Form2->top(), tk::screenHeight() / 2 - Form2->height() / 2);
    ShowWindow(hwnd(), SW_RESTORE);
    Form2->InitWindow(wtMessage, ptNone);
    EXPECT_EQ(Form2->left(), Form1->left() + Form1->width() / 2 - Form2->width() / 2);
}

// An activation's refresh can show a message; while the dialog is up it waits, so the open prompt is never
// replaced by a dialog inside the dialog, and it runs once the prompt has closed.
TEST_F(MainWindow, AnActivationWhileAPromptIsOpenRefreshesOnlyAfterItCloses) {
    open(1);
    // The store's 0default folder cannot be made any more: a refresh says so.
    const std::wstring defaultFolder = store + L"\\0default";
    ASSERT_TRUE(DeleteFileW((defaultFolder + L"\\name").c_str()));
    ASSERT_TRUE(RemoveDirectoryW(defaultFolder.c_str()));
    tree.makeFile(L"minecrafts/0default", std::string("a file where the folder should be"));
    const std::wstring cannotCreate = L"BŁĄD: Nie można utworzyć folderu na opis podstawowej wersji gry.";

    std::wstring boxAfterActivation;
    std::wstring textAfterActivation;
    // The display may hand the activation back and forth as the dialog hides; only the first refresh counts.
    const auto refresh = tk::Application.OnActivate;
    int refreshes = 0;
    bool refreshedInsideADialog = false;
    tk::Application.OnActivate = [&] {
        refreshedInsideADialog |= Form2->inModalLoop();
        if (refreshes++ == 0) refresh();
    };
    DialogScript script;
    script.next([&] {
        queueInput(L"kop", 0);
        tk::Application.processMessages();
        SendMessageW(hwnd(), WM_ACTIVATEAPP, TRUE, 0);
        tk::Application.processMessages();
        boxAfterActivation = Form2->Edit1.text();
        textAfterActivation = Form2->dialogText;
        queueKey(VK_ESCAPE);
    }).next(pressKey(VK_RETURN), textIs(cannotCreate));
    Form1->commandAdd();
    EXPECT_EQ(boxAfterActivation, L"kop");
    EXPECT_EQ(textAfterActivation, L"Podaj nazwę dla KATALOGU nowej kopii gry:");
    EXPECT_EQ(script.answered(), 1u) << "nothing opened inside the prompt";
    EXPECT_EQ(refreshes, 0);
    // The program's loop handles the activation that waited.
    tk::Application.processMessages();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_GE(refreshes, 1);
    EXPECT_FALSE(refreshedInsideADialog);
    tk::Application.OnActivate = refresh;
    // The refresh stopped on the missing name file, as any refresh there does.
    EXPECT_NE(tk::Application.lastErrorReport, L"");
    tk::Application.lastErrorReport.clear();
}

// Hiding the active dialog while its owner is still disabled would hand the activation to another window, so
// the owner is enabled first; afterwards it is the active window with the keyboard, also when the user went
// to another window and came back while the dialog was open.
TEST_F(MainWindow, TheMainWindowIsEnabledBeforeTheDialogHidesAndActiveAfterIt) {
    open(0);
    static bool ownerEnabledAtHide;
    static bool hideSeen;
    ownerEnabledAtHide = false;
    hideSeen = false;
    const SUBCLASSPROC watchHide = [](HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (msg == WM_WINDOWPOSCHANGING && (reinterpret_cast<WINDOWPOS*>(l)->flags & SWP_HIDEWINDOW)) {
            hideSeen = true;
            ownerEnabledAtHide = IsWindowEnabled(Form1->handle()) != 0;
        }
        return DefSubclassProc(h, msg, w, l);
    };
    ASSERT_TRUE(Form2->makeHandle());
    ASSERT_TRUE(SetWindowSubclass(Form2->handle(), watchHide, 7, 0));
    HWND other = CreateWindowExW(0, L"STATIC", L"inny program", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 200,
                                 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(other);
    for (WORD key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(key);
        hideSeen = false;
        DialogScript script;
        script.next([key, other] {
            SetForegroundWindow(other);
            tk::Application.processMessages();
            SetForegroundWindow(Form2->handle());
            tk::Application.processMessages();
            queueKey(key);
        });
        Form2->dialogText = L"Podaj nazwę";
        Form2->InitWindow(wtInput, ptNone);
        Form2->showModal();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_TRUE(hideSeen);
        EXPECT_TRUE(ownerEnabledAtHide);
        EXPECT_EQ(GetActiveWindow(), hwnd());
        EXPECT_EQ(GetFocus(), hwnd());
    }
    DestroyWindow(other);
    RemoveWindowSubclass(Form2->handle(), watchHide, 7);
}

// Under Wine the program loses and regains the activation within a millisecond whenever the focus moves
// between its own windows; that is no return of the user and rebuilds nothing. A real absence does.
TEST_F(MainWindow, OnlyAnAbsenceLongerThanAMomentRefreshesOnActivation) {
    open(0);
    makeCopy(L"nowa", "Nowa kopia");
    SendMessageW(hwnd(), WM_ACTIVATEAPP, FALSE, 0);
    SendMessageW(hwnd(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(Form1->copyList.ItemsCount, 1) << "a momentary deactivation is no return";
    SendMessageW(hwnd(), WM_ACTIVATEAPP, FALSE, 0);
    Sleep(400);
    SendMessageW(hwnd(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(Form1->copyList.ItemsCount, 2);
}

TEST_F(MainWindow, ActivationRebuildsTheListAndACopyMadeMeanwhileAppears) {
    open(1);
    EXPECT_TRUE(tileDrawnAt(1, 0));
    EXPECT_FALSE(tileDrawnAt(0, 1)) << "no third entry yet";
    makeCopy(L"nowa", "Nowa kopia", "Zrobiona poza programem");
    const int paints = Form1->paintCount;
    SendMessageW(hwnd(), WM_ACTIVATEAPP, TRUE, 0);
    ASSERT_EQ(Form1->copyList.ItemsCount, 3);
    const int index = Form1->copyList.find(store, L"nowa");
    ASSERT_GE(index, 1);
    EXPECT_EQ(Form1->copyList.Items[index].Name, L"Nowa kopia");
    EXPECT_GT(Form1->paintCount, paints);
    EXPECT_TRUE(tileDrawnAt(0, 1)) << "the third tile is painted";
}

TEST_F(MainWindow, DoubleClickLaunchesOnlyOverTheSelectedTile) {
    open(2);
    DialogScript noDialog;
    // In the gutter: nothing, although a tile was selected before.
    move(40, 40);
    send(WM_LBUTTONDOWN, 40, 40, MK_LBUTTON);
    send(WM_LBUTTONUP, 40, 40);
    ASSERT_EQ(Form1->selectedIndex, 1);
    move(10, 40);
    send(WM_LBUTTONDBLCLK, 10, 40, MK_LBUTTON);
    send(WM_LBUTTONUP, 10, 40);
    EXPECT_EQ(launchCalls, 0);
    EXPECT_FALSE(tk::Application.terminated());

    // On the third tile: its press selects it first, then the double click launches it.
    move(40, 140);
    send(WM_LBUTTONDOWN, 40, 140, MK_LBUTTON);
    send(WM_LBUTTONUP, 40, 140);
    send(WM_LBUTTONDBLCLK, 40, 140, MK_LBUTTON);
    send(WM_LBUTTONUP, 40, 140);
    EXPECT_EQ(Form1->selectedIndex, 3);
    EXPECT_EQ(launchCalls, 1);
}

TEST_F(MainWindow, EmptyListShowsPageZeroOfZeroAFullThumbAndNoTile) {
    open(2);
    Form1->copyList.clear();
    Form1->FormPaint();
    EXPECT_EQ(Form1->lastPaint.pageCount, 0);
    EXPECT_EQ(Form1->currentPage, 0);
    EXPECT_FALSE(tileDrawnAt(0, 0));
    const int left = thumbLeftFor(801), top = 464 - 78;
    EXPECT_EQ(Form1->backBuffer->pixel(left + 393, top + 5), 7829367u) << "the thumb spans the whole track";
    // Hovering and pressing where tiles would be, and dragging the thumb, change nothing.
    const int clicks = clicksAsked();
    move(40, 40);
    EXPECT_FALSE(Form1->hover.isOverTile);
    send(WM_LBUTTONDOWN, 40, 40, MK_LBUTTON);
    send(WM_LBUTTONUP, 40, 40);
    EXPECT_FALSE(Form1->hasSelection);
    move(300, 390);
    send(WM_LBUTTONDOWN, 300, 390, MK_LBUTTON);
    EXPECT_EQ(clicksAsked(), clicks + 1);
    move(550, 390);
    send(WM_LBUTTONUP, 550, 390);
    EXPECT_EQ(Form1->currentPage, 0);

    // Entries back: page 1 again.
    refreshList(Form1->copyList, true);
    EXPECT_EQ(Form1->lastPaint.pageCount, 1);
    EXPECT_EQ(Form1->currentPage, 1);
    EXPECT_TRUE(tileDrawnAt(0, 0));
}

TEST_F(MainWindow, MinimisedPaintsNothingAndRestoringKeepsThePage) {
    open(12);
    move(250, 390);
    send(WM_LBUTTONDOWN, 250, 390, MK_LBUTTON);
    move(400, 390);
    send(WM_LBUTTONUP, 400, 390);
    ASSERT_EQ(Form1->currentPage, 2);
    const int paints = Form1->paintCount;
    ShowWindow(hwnd(), SW_MINIMIZE);
    tk::Application.processMessages();
    ASSERT_EQ(Form1->clientWidth(), 0);
    Form1->FormPaint();
    move(20, 20);
    send(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    send(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(Form1->paintCount, paints);
    ShowWindow(hwnd(), SW_RESTORE);
    // A window manager restores in its own time; the wait only keeps a slow one from failing the test (on a
    // machine running several displays at once, openbox took more than 5 s, and once in a full test run the
    // window was still minimised after 15 s, so the request is repeated every 5 s).
    const ULONGLONG start = GetTickCount64();
    ULONGLONG asked = start;
    tk::Application.processMessages();
    while (Form1->clientWidth() != 801 && GetTickCount64() < start + 15000) {
        Sleep(10);
        tk::Application.processMessages();
        if (GetTickCount64() - asked >= 5000) {
            ShowWindow(hwnd(), SW_RESTORE);
            asked = GetTickCount64();
        }
    }
    EXPECT_EQ(Form1->clientWidth(), 801);
    EXPECT_GT(Form1->paintCount, paints);
    EXPECT_EQ(Form1->currentPage, 2);
    EXPECT_EQ(Form1->lastPaint.columns, 2);
    EXPECT_EQ(Form1->lastPaint.rows, 3);
}

TEST_F(MainWindow, GrowingTheWindowClampsThePageToTheNewCount) {
    open(6); // seven entries: two pages of six at 801 x 464
    move(250, 390);
    send(WM_LBUTTONDOWN, 250, 390, MK_LBUTTON);
    move(450, 390);
    send(WM_LBUTTONUP, 450, 390);
    ASSERT_EQ(Form1->currentPage, 2);
    ASSERT_EQ(Form1->lastPaint.pageCount, 2);
    Form1->setClientSize(801, 700); // five rows of two: everything fits on one page
    EXPECT_EQ(Form1->lastPaint.rows, 5);
    EXPECT_EQ(Form1->lastPaint.pageCount, 1);
    EXPECT_EQ(Form1->currentPage, 1);
    EXPECT_TRUE(tileDrawnAt(0, 3)) << "entry 7 is back on the first page";
    Form1->setClientSize(801, 464); // shrinking again does not move the page up by itself
    EXPECT_EQ(Form1->lastPaint.pageCount, 2);
    EXPECT_EQ(Form1->currentPage, 1);
}

TEST_F(MainWindow, OuterSizesBelow452By350EndAtThatLeastSize) {
    open(0);
    struct Case {
        int w, h;     // asked for
        int gw, gh;   // got
    };
    const Case cases[] = {{600, 500, 600, 500}, {451, 400, 452, 400}, {500, 349, 500, 350},
                          {300, 200, 452, 350}, {452, 350, 452, 350}};
    for (const Case& k : cases) {
        SetWindowPos(hwnd(), nullptr, 0, 0, k.w, k.h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(Form1->width(), k.gw) << k.w << " x " << k.h;
        EXPECT_EQ(Form1->height(), k.gh) << k.w << " x " << k.h;
    }
    // The smallest window still lays out and paints a grid of one cell.
    EXPECT_GE(Form1->lastPaint.columns, 1);
    EXPECT_GE(Form1->lastPaint.rows, 1);
    EXPECT_EQ(Form1->backBuffer->width(), Form1->clientWidth());
}

// The thumb's pixels, wherever it is: what differs in the thumb's rows between a paint on `page` and one on
// page 1, whose thumb starts the track. Columns, left to right.
std::vector<int> thumbColumnsMovedTo(int page) {
    const int top = Form1->clientHeight() - 78;
    auto rows = [&] {
        std::vector<tk::TColor> px;
        for (int y = top; y < top + kThumbHeight; ++y)
            for (int x = 0; x < Form1->clientWidth(); ++x) px.push_back(Form1->backBuffer->pixel(x, y));
        return px;
    };
    Form1->currentPage = 1;
    Form1->FormPaint();
    const std::vector<tk::TColor> first = rows();
    Form1->currentPage = page;
    Form1->FormPaint();
    const std::vector<tk::TColor> there = rows();
    std::vector<int> columns;
    for (int x = 0; x < Form1->clientWidth(); ++x) {
        bool differs = false;
        for (int r = 0; r < kThumbHeight; ++r)
            differs |= first[static_cast<std::size_t>(r * Form1->clientWidth() + x)] !=
                       there[static_cast<std::size_t>(r * Form1->clientWidth() + x)];
        if (differs) columns.push_back(x);
    }
    return columns;
}

// Wheel notches and the page keys, posted to the window as the system posts them, turn one page each within
// the pages, repainting as a drag does; while a dialog is open they change nothing.
TEST_F(MainWindow, WheelAndPageKeysTurnFromTheFirstPageToTheLastAndBack) {
    open(12); // thirteen entries: three pages of six
    SetCursorPos(0, 0);
    const auto post = [&](UINT msg, WPARAM wParam) {
        PostMessageW(hwnd(), msg, wParam, 0);
        tk::Application.processMessages();
    };
    const auto wheel = [&](int delta) { post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta)))); };
    const auto key = [&](WORD vk) { post(WM_KEYDOWN, vk); };
    struct Step {
        const char* what;
        std::function<void()> input;
        int page;
    };
    const Step steps[] = {
        {"wheel towards the user", [&] { wheel(-120); }, 2},
        {"again", [&] { wheel(-120); }, 3},
        {"past the last page", [&] { wheel(-120); }, 3},
        {"wheel away", [&] { wheel(120); }, 2},
        {"two notches at once", [&] { wheel(240); }, 1},
        {"before the first page", [&] { wheel(120); }, 1},
        {"half a notch", [&] { wheel(-60); }, 1},
        {"the other half", [&] { wheel(-60); }, 2},
        {"Home", [&] { key(VK_HOME); }, 1},
        {"End", [&] { key(VK_END); }, 3},
        {"Page Down on the last page", [&] { key(VK_NEXT); }, 3},
        {"Page Up", [&] { key(VK_PRIOR); }, 2},
        {"Page Up", [&] { key(VK_PRIOR); }, 1},
        {"Page Up on the first page", [&] { key(VK_PRIOR); }, 1},
        {"Page Down", [&] { key(VK_NEXT); }, 2},
        {"Page Down", [&] { key(VK_NEXT); }, 3},
    };
    const auto isThumb = [](tk::TColor c) { return c == 16777215u || c == 14408667u; };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = Form1->currentPage, paints = Form1->paintCount;
        s.input();
        EXPECT_EQ(Form1->currentPage, s.page);
        EXPECT_EQ(Form1->paintCount, paints + (s.page != before ? 1 : 0));
        EXPECT_TRUE(isThumb(Form1->backBuffer->pixel(203 + (s.page - 1) * 131 + 5, 391)));
        for (int other = 1; other <= 3; ++other) {
            if (other != s.page) {
                EXPECT_FALSE(isThumb(Form1->backBuffer->pixel(203 + (other - 1) * 131 + 5, 391)));
            }
        }
    }

    // A drag goes on from the page a key turned to: back onto the place it reached before turns the page.
    move(203 + 2 * 131 + 5, 390);
    ASSERT_TRUE(Form1->hover.isOverThumb);
    send(WM_LBUTTONDOWN, 203 + 2 * 131 + 5, 390, MK_LBUTTON);
    move(203 + 131 + 5, 390);
    ASSERT_EQ(Form1->currentPage, 2);
    key(VK_END);
    ASSERT_EQ(Form1->currentPage, 3);
    move(203 + 131 + 6, 390);
    send(WM_LBUTTONUP, 203 + 131 + 6, 390);
    EXPECT_EQ(Form1->currentPage, 2);

    // Under an open dialog neither reaches the page.
    int pageUnderDialog = 0;
    DialogScript script;
    script.next([&] {
        wheel(-120);
        key(VK_NEXT);
        key(VK_HOME);
        key(VK_END);
        pageUnderDialog = Form1->currentPage;
        queueKey(VK_RETURN);
    });
    showDialog(L"Wiadomość", wtMessage);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(pageUnderDialog, 2);
    EXPECT_EQ(Form1->currentPage, 2);
}

// A turned page shows other entries under a pointer that has not moved: a press right after the turn selects
// the tile now drawn there, not the one the page showed before.
TEST_F(MainWindow, APressRightAfterAPageTurnSelectsTheTileNowUnderThePointer) {
    open(12);
    move(40, 40);
    ASSERT_EQ(Form1->hover.hoverIndex, 1);
    PostMessageW(hwnd(), WM_KEYDOWN, VK_NEXT, 0);
    tk::Application.processMessages();
    ASSERT_EQ(Form1->currentPage, 2);
    send(WM_LBUTTONDOWN, 40, 40, MK_LBUTTON);
    send(WM_LBUTTONUP, 40, 40);
    EXPECT_EQ(Form1->selectedIndex, 7);
}

// With 4,801 entries (801 pages) the track's right end reaches the last page, wheel and keys walk to it and
// back, and the thumb is drawn inside the track on every page they pass.
TEST_F(MainWindow, EveryOneOf801PagesIsInReachAndItsThumbInsideTheTrack) {
    open(0);
    for (int k = 1; k <= 4800; ++k)
        Form1->copyList.add(L"Kopia " + std::to_wstring(k), L"", store, L"kopia" + std::to_wstring(k), 0);
    Form1->FormPaint();
    ASSERT_EQ(Form1->lastPaint.pageCount, 801);
    const int left = thumbLeftFor(801);

    // Grabbed at its left edge and dragged to the track's last pixel: the last page, its thumb the track's last
    // pixel.
    move(left, 390);
    ASSERT_TRUE(Form1->hover.isOverThumb);
    send(WM_LBUTTONDOWN, left, 390, MK_LBUTTON);
    move(left + 197, 390);
    EXPECT_EQ(Form1->currentPage, 402);
    move(left + 393, 390);
    EXPECT_EQ(Form1->currentPage, 801);
    move(left + 2000, 390);
    send(WM_LBUTTONUP, left + 2000, 390);
    EXPECT_EQ(Form1->currentPage, 801);

    for (const auto& [page, column] : {std::pair{1, left}, std::pair{402, left + 197}, std::pair{801, left + 393}}) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const std::vector<int> moved = thumbColumnsMovedTo(page);
        if (page == 1) {
            EXPECT_TRUE(moved.empty());
        } else {
            EXPECT_EQ(moved, (std::vector<int>{left, column})) << "the first page's thumb gone, this one's drawn";
        }
    }

    // From the last page to the first and back, one page a notch or key, never leaving the track.
    Form1->currentPage = 801;
    Form1->FormPaint();
    const auto post = [&](UINT msg, WPARAM wParam) {
        PostMessageW(hwnd(), msg, wParam, 0);
        tk::Application.processMessages();
    };
    for (int page = 800; page >= 1; --page) {
        post(page % 2 ? WM_MOUSEWHEEL : WM_KEYDOWN, page % 2 ? MAKEWPARAM(0, 120) : VK_PRIOR);
        ASSERT_EQ(Form1->currentPage, page);
        const RECT thumb = thumbRect(801, 464, 801, page);
        ASSERT_GE(thumb.left, left);
        ASSERT_LE(thumb.right, left + kTrackSpan);
    }
    post(WM_KEYDOWN, VK_END);
    EXPECT_EQ(Form1->currentPage, 801);
    post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(-120))));
    EXPECT_EQ(Form1->currentPage, 801);
    post(WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(Form1->currentPage, 1);
}

// After a refresh the selection stays on the copy it was on, found by its folder; a copy that is gone leaves
// nothing selected, and "Usuń" right after asks about the right copy or for a selection.
TEST_F(MainWindow, ARefreshKeepsTheSelectionOnItsCopyOrSelectsNothing) {
    open(0);
    enum class Change { RemoveBefore, RemoveAfter, RemoveSelected, RenameSelected, RemoveWithDefaultSelected };
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"a copy listed before the selected one is removed", Change::RemoveBefore},
        {"a copy listed after it is removed", Change::RemoveAfter},
        {"the selected copy itself is removed", Change::RemoveSelected},
        {"the selected copy is renamed in its name file", Change::RenameSelected},
        {"a copy is removed while the default entry is selected", Change::RemoveWithDefaultSelected},
    };
    // What an activation runs; called here, so a moment's deactivation under Wine cannot skip it.
    const auto activate = [&] { Form1->ApplicationEvents1Activate(); };
    const auto dirAt = [&](int index) { return Form1->copyList.Items[static_cast<std::size_t>(index)].dirName; };
    const auto removeCopy = [&](const std::wstring& dirName) {
        ASSERT_TRUE(removeTree(store + L"\\" + dirName));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const wchar_t* dir : {L"a", L"b", L"c", L"d", L"e"}) {
            removeTree(store + L"\\" + dir);
            makeCopy(dir, "Kopia " + toUtf8(dir));
        }
        activate();
        ASSERT_EQ(Form1->copyList.ItemsCount, 6);
        // The middle copy of the list, in the second row's right cell; or the default entry, top left.
        const int chosen = c.change == Change::RemoveWithDefaultSelected ? 0 : 3;
        const int x = (chosen % 2) * 392 + 40, y = (chosen / 2) * 102 + 40;
        move(x, y);
        send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        send(WM_LBUTTONUP, x, y);
        ASSERT_EQ(Form1->selectedIndex, chosen + 1);
        const std::wstring selected = dirAt(chosen), before = dirAt(2), after = dirAt(4);

        std::wstring expectedDir = selected, expectedName = L"Kopia " + selected;
        switch (c.change) {
        case Change::RemoveBefore: removeCopy(before); break;
        case Change::RemoveAfter: removeCopy(after); break;
        case Change::RemoveSelected:
            removeCopy(selected);
            expectedDir.clear();
            break;
        case Change::RenameSelected:
            makeCopy(selected, "Nowa nazwa", "Nowy opis");
            expectedName = L"Nowa nazwa";
            break;
        case Change::RemoveWithDefaultSelected: removeCopy(after); break;
        }
        activate();
        ASSERT_EQ(Form1->copyList.ItemsCount, c.change == Change::RenameSelected ? 6 : 5);
        const std::wstring nowSelected = Form1->selectedIndex >= 1 ? dirAt(Form1->selectedIndex - 1) : L"";
        EXPECT_EQ(toUtf8(nowSelected), toUtf8(expectedDir));
        // The thick frame stands on that copy's tile only (or on none).
        for (int i = 0; i < Form1->copyList.ItemsCount; ++i) {
            const bool framed = frameOf(i % 2, i / 2).substr(0, 3) == "FFF";
            EXPECT_EQ(framed, i == Form1->selectedIndex - 1) << "tile " << i;
        }

        // "Usuń" pressed at once, answered "Nie" where it asks.
        const MCButton& del = Form1->mainButtons->Buttons[3];
        const std::wstring question = expectedDir.empty()       ? L"Najpierw zaznacz kopię gry, którą chcesz usunąć."
                                      : expectedDir == L"."     ? L"Usunięcie głównej kopii gry jest nie dozwolone."
                                                                : L"Czy na pewno chcesz usunąć \"" + expectedName + L"\"?";
        // A wrong text shows at once; the wait is only for the dialog to open.
        DialogScript script(20000);
        script.next(pressKey(VK_ESCAPE), textIs(question));
        move(del.X + del.Width / 2, del.Y + 16);
        const int clicks = clicksAsked();
        send(WM_LBUTTONDOWN, del.X + del.Width / 2, del.Y + 16, MK_LBUTTON);
        send(WM_LBUTTONUP, del.X + del.Width / 2, del.Y + 16);
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_EQ(clicksAsked(), clicks + 2) << "one click for the main button, one for the key that answers";
        if (!expectedDir.empty()) {
            EXPECT_TRUE(pathExists(store + L"\\" + expectedDir + L"\\name") || expectedDir == L".");
        }
    }
}

// 19 pages: their thumbs of 21 pixels side by side would be 399 wide, past the drawn track, so the thumb
// travels over it. Wherever it is grabbed, a 1-pixel move keeps its page; dragged past either end it reaches
// the first and the last page.
TEST_F(MainWindow, AThumbGrabbedAnywhereKeepsItsPageUntilItMovesToAnother) {
    open(0);
    for (int k = 1; k <= 108; ++k)
        Form1->copyList.add(L"Kopia " + std::to_wstring(k), L"", store, L"kopia" + std::to_wstring(k), 0);
    Form1->FormPaint();
    ASSERT_EQ(Form1->lastPaint.pageCount, 19);
    ASSERT_FALSE(thumbsFitTrack(19));
    const int y = 464 - 78 + 5;
    const auto showPage = [&](int page) {
        Form1->currentPage = page;
        Form1->drag.lastDragPage = page;
        Form1->FormPaint();
    };
    for (int page : {1, 2, 10, 18, 19}) {
        showPage(page);
        const RECT thumb = thumbRect(801, 464, 19, page);
        for (int grab : {0, 10, 20}) {
            for (int step : {-1, 1}) {
                SCOPED_TRACE(testing::Message() << "page " << page << ", grabbed at " << grab << ", moved " << step);
                const int x = thumb.left + grab;
                move(x, y);
                ASSERT_TRUE(Form1->hover.isOverThumb);
                send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
                move(x + step, y);
                EXPECT_EQ(Form1->currentPage, page);
                send(WM_LBUTTONUP, x + step, y);
                showPage(page);
            }
        }
    }
    showPage(10);
    const RECT thumb = thumbRect(801, 464, 19, 10);
    const int x = thumb.left + 10;
    move(x, y);
    send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    move(800, y);
    EXPECT_EQ(Form1->currentPage, 19);
    move(0, y);
    EXPECT_EQ(Form1->currentPage, 1);
    send(WM_LBUTTONUP, 0, y);
    EXPECT_EQ(thumbRect(801, 464, 19, 1).left, thumbLeftFor(801));
}

// A refresh that stops at an unreadable name file still leaves the selection on its copy, or on none: a copy
// that appeared before it moves it one place on, and "Usuń" must ask about the copy the player chose.
TEST_F(MainWindow, ARefreshStoppedByAnUnreadableNameFileKeepsTheSelectionOnItsCopyOrNone) {
    open(0);
    for (const wchar_t* dir : {L"a", L"b", L"c", L"d", L"e", L"f"}) makeCopy(dir, "Kopia " + toUtf8(dir));
    Form1->ApplicationEvents1Activate();
    ASSERT_EQ(Form1->copyList.ItemsCount, 7);
    // The store's own order, whatever the file system gives.
    std::vector<std::wstring> order;
    for (const MCDir& entry : Form1->copyList.Items) order.push_back(entry.dirName);
    const std::wstring added = order[1], selected = order[3], locked = order[5];

    // The first copy hidden (its folder stays, and with it its place); the third of the rest selected.
    ASSERT_TRUE(DeleteFileW((store + L"\\" + added + L"\\name").c_str()));
    Form1->ApplicationEvents1Activate();
    ASSERT_EQ(Form1->copyList.ItemsCount, 6);
    const int x = 40, y = 102 + 40; // the second row's left cell: the list's third entry
    move(x, y);
    send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    send(WM_LBUTTONUP, x, y);
    ASSERT_EQ(Form1->selectedIndex, 3);
    ASSERT_EQ(Form1->copyList.Items[2].dirName, selected);

    // The hidden copy listed again before the selected one, and a name file after it held open.
    makeCopy(added, "Kopia " + toUtf8(added));
    {
        // Let go before the dialog below: the activation after it refreshes again.
        HeldFile held(store + L"\\" + locked + L"\\name");
        ASSERT_TRUE(held.held());
        tk::Application.silentErrorReports = true;
        try {
            Form1->ApplicationEvents1Activate();
            ADD_FAILURE() << "the refresh went past a held name file";
        } catch (const std::exception& e) {
            tk::Application.showException(e);
        }
        tk::Application.silentErrorReports = false;
    }
    EXPECT_FALSE(tk::Application.lastErrorReport.empty()) << "the error is reported";
    tk::Application.lastErrorReport.clear();
    ASSERT_EQ(Form1->copyList.find(store, locked), -1);

    const std::wstring nowSelected =
        Form1->selectedIndex >= 1 && Form1->selectedIndex <= Form1->copyList.ItemsCount
            ? Form1->copyList.Items[static_cast<std::size_t>(Form1->selectedIndex - 1)].dirName
            : L"";
    EXPECT_EQ(toUtf8(nowSelected), toUtf8(selected));

    // The paint after the report frames that copy's tile; "Usuń" asks about it.
    Form1->FormPaint();
    for (int i = 0; i < Form1->copyList.ItemsCount && i < 6; ++i) {
        const bool framed = frameOf(i % 2, i / 2).substr(0, 3) == "FFF";
        EXPECT_EQ(framed, i == Form1->selectedIndex - 1) << "tile " << i;
    }
    const MCButton& del = Form1->mainButtons->Buttons[3];
    DialogScript script(20000);
    script.next(pressKey(VK_ESCAPE), textIs(L"Czy na pewno chcesz usunąć \"Kopia " + selected + L"\"?"));
    move(del.X + del.Width / 2, del.Y + 16);
    send(WM_LBUTTONDOWN, del.X + del.Width / 2, del.Y + 16, MK_LBUTTON);
    send(WM_LBUTTONUP, del.X + del.Width / 2, del.Y + 16);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_TRUE(pathExists(store + L"\\" + selected + L"\\name"));
}

// A move to a monitor of twice the scale, as Windows reports it (Wine runs one scale for every monitor, so the
// message is posted): the window asks for the size that keeps its picture's design size, takes the suggested
// rectangle, shows the design picture with each pixel a 2 x 2 block, takes presses and size limits in design
// units; moved back it has its earlier size and picture again.
constexpr UINT kDpiChanged = 0x02E0;       // WM_DPICHANGED
constexpr UINT kGetDpiScaledSize = 0x02E4; // WM_GETDPISCALEDSIZE, which Windows asks before it suggests a size

struct DevicePicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

DevicePicture onScreen(HWND hwnd) {
    const tk::TBitmap copy = shownPixels(hwnd);
    return {copy.width(), copy.height(),
            std::vector<std::uint32_t>(copy.bits(), copy.bits() + copy.width() * copy.height())};
}

// Posts the scale change as Windows sends it, with the rectangle it suggests, and lets it through.
void moveToScale(HWND hwnd, int dpi, const RECT& suggested) {
    static RECT posted; // read by the handler when the message arrives
    posted = suggested;
    PostMessageW(hwnd, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&posted));
    tk::Application.processMessages();
    // The window manager answers each size asked for later, and under load an answer to the move before can
    // arrive after the next one is asked for and undo it: the next move waits until the size has stood still.
    RECT last{};
    GetWindowRect(hwnd, &last);
    for (int still = 0, polls = 0; still < 5 && polls < 100; ++polls) {
        Sleep(20);
        tk::Application.processMessages();
        RECT now{};
        GetWindowRect(hwnd, &now);
        still = EqualRect(&now, &last) ? still + 1 : 0;
        last = now;
    }
}

RECT outerRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// What Windows suggests for a client area of the given device size at (left, top). Its frame is the one the
// window has now: Wine draws every frame at its one scale, whatever the message says.
RECT suggestedFor(HWND hwnd, int left, int top, int clientWidth, int clientHeight) {
    RECT outer = outerRect(hwnd), client{};
    GetClientRect(hwnd, &client);
    return RECT{left, top, left + clientWidth + (outer.right - outer.left) - client.right,
                top + clientHeight + (outer.bottom - outer.top) - client.bottom};
}

// Every device pixel shows the back buffer's pixel at half its place.
int pixelsOffTheDoubledBuffer(const DevicePicture& screen, const tk::TBitmap& buffer) {
    int off = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.at(x, y) != (buffer.bits()[(y / 2) * buffer.width() + x / 2] & 0xFFFFFF)) ++off;
    return off;
}

TEST_F(MainWindow, AtTwiceTheScaleThePictureIsDoubledAndMovedBackTheWindowHasItsSizeAgain) {
    open(7);
    const RECT before = outerRect(hwnd());

    moveToScale(hwnd(), 192, suggestedFor(hwnd(), 20, 20, 1602, 928));
    RECT client{};
    GetClientRect(hwnd(), &client);
    EXPECT_EQ(client.right, 1602);
    EXPECT_EQ(client.bottom, 928);
    EXPECT_EQ(outerRect(hwnd()).left, 20);
    EXPECT_EQ(Form1->clientWidth(), 801);
    EXPECT_EQ(Form1->clientHeight(), 464);
    EXPECT_EQ(Form1->lastPaint.columns, 2) << "the layout is the one of 801 x 464";
    EXPECT_EQ(Form1->lastPaint.rows, 3);
    ASSERT_EQ(Form1->backBuffer->width(), 801);
    EXPECT_EQ(pixelsOffTheDoubledBuffer(onScreen(hwnd()), *Form1->backBuffer), 0);

    // The second tile's middle, in device pixels: the press lands on the tile drawn there.
    const int x = 2 * (392 + 200), y = 2 * 60;
    send(WM_MOUSEMOVE, x, y);
    send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    send(WM_LBUTTONUP, x, y);
    EXPECT_EQ(Form1->selectedIndex, 2);
    EXPECT_EQ(frameOf(1, 0), "FFF...|...FFF|FFF...|...FFF") << "the selection frame";
    EXPECT_EQ(pixelsOffTheDoubledBuffer(onScreen(hwnd()), *Form1->backBuffer), 0);

    // The least outer size is twice the design's 452 x 350, for a drag of the frame and for any other change.
    MINMAXINFO limits{};
    SendMessageW(hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 904);
    EXPECT_EQ(limits.ptMinTrackSize.y, 700);
    const RECT r = outerRect(hwnd());
    SetWindowPos(hwnd(), nullptr, 0, 0, 903, 800, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Form1->width(), 904) << "903 pixels is less than 452 design units: the least size it ends at";
    EXPECT_EQ(Form1->height(), 800);
    SetWindowPos(hwnd(), nullptr, 0, 0, 904, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Form1->width(), 904);
    EXPECT_EQ(Form1->height(), 700);
    SetWindowPos(hwnd(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Asked for its size back at 96 dpi, the window keeps its design size.
    SIZE asked{0, 0};
    ASSERT_TRUE(SendMessageW(hwnd(), kGetDpiScaledSize, 96, reinterpret_cast<LPARAM>(&asked)));
    EXPECT_EQ(asked.cx, before.right - before.left);
    EXPECT_EQ(asked.cy, before.bottom - before.top);
    moveToScale(hwnd(), 96, RECT{before.left, before.top, before.left + asked.cx, before.top + asked.cy});
    const RECT after = outerRect(hwnd());
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(Form1->clientWidth(), 801);
    EXPECT_EQ(Form1->clientHeight(), 464);
    const DevicePicture back = onScreen(hwnd());
    ASSERT_EQ(back.width, 801);
    int off = 0;
    for (int py = 0; py < back.height; ++py)
        for (int px = 0; px < back.width; ++px)
            if (back.at(px, py) != (Form1->backBuffer->bits()[py * 801 + px] & 0xFFFFFF)) ++off;
    EXPECT_EQ(off, 0);
}

// The dialog's text box at the scale of one and a half: the control covers the device pixels of its design
// rectangle, inside the painted frame, and its font is 18 points at 144 dpi, as large as the text around it.
TEST_F(MainWindow, TheDialogsTextBoxFollowsItsWindowsScale) {
    open(0);
    Form2->dialogText = L"Podaj nazwę";
    Form2->InitWindow(wtInput, ptNone);
    const RECT before = outerRect(Form2->handle());
    moveToScale(Form2->handle(), 144, suggestedFor(Form2->handle(), before.left, before.top, 900, 240));
    RECT client{};
    GetClientRect(Form2->handle(), &client);
    EXPECT_EQ(client.right, 900);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(Form2->clientWidth(), 600);

    RECT box{};
    GetWindowRect(Form2->Edit1.handle(), &box);
    MapWindowPoints(nullptr, Form2->handle(), reinterpret_cast<POINT*>(&box), 2);
    // The design rectangle (124, 65) to (477, 97) begins at 186 and 97.5 and ends at 715.5 and 145.5.
    EXPECT_EQ(box.left, 186);
    EXPECT_EQ(box.top, 98);
    EXPECT_EQ(box.right, 716);
    EXPECT_EQ(box.bottom, 146);
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form2->Edit1.handle(), WM_GETFONT, 0, 0)),
                           sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -36);

    moveToScale(Form2->handle(), 96, before);
    GetWindowRect(Form2->Edit1.handle(), &box);
    MapWindowPoints(nullptr, Form2->handle(), reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, 124);
    EXPECT_EQ(box.right, 477);
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form2->Edit1.handle(), WM_GETFONT, 0, 0)),
                           sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -24);
}


// The frame the system puts around a client area at a dpi, by which Windows turns the size a window asks for
// at WM_GETDPISCALEDSIZE into the rectangle it suggests (Wine knows the call, though it draws one frame).
SIZE frameAt(HWND hwnd, int dpi) {
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjust = reinterpret_cast<AdjustForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    RECT r{0, 0, 0, 0};
    const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    if (!adjust || !adjust(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Sizes at 120 and 144 dpi that the design size turned back to device pixels would miss by a pixel (1002 at 120
// dpi is 802 design units, which come back as 1003): moved to 96 dpi and back, the window asks for the client
// size it had and gets it again.
TEST_F(MainWindow, MovedToAnotherScaleAndBackTheWindowHasItsDeviceSizeAgain) {
    open(7);
    const RECT start = outerRect(hwnd());
    // Asks for its size at dpi as Windows does, and takes the rectangle Windows then suggests.
    auto moveAsked = [&](int dpi) {
        SIZE asked{0, 0};
        EXPECT_TRUE(SendMessageW(hwnd(), kGetDpiScaledSize, dpi, reinterpret_cast<LPARAM>(&asked)));
        const SIZE frame = frameAt(hwnd(), dpi);
        moveToScale(hwnd(), dpi, suggestedFor(hwnd(), 20, 20, asked.cx - frame.cx, asked.cy - frame.cy));
        RECT client{};
        GetClientRect(hwnd(), &client);
        return SIZE{client.right, client.bottom};
    };
    struct Row {
        int dpi, width, height;
    };
    for (const Row& row : {Row{120, 1002, 582}, Row{144, 1201, 697}}) {
        SCOPED_TRACE(row.dpi);
        moveToScale(hwnd(), row.dpi, suggestedFor(hwnd(), 20, 20, row.width, row.height));
        RECT client{};
        GetClientRect(hwnd(), &client);
        ASSERT_EQ(client.right, row.width);
        ASSERT_EQ(client.bottom, row.height);
        const int designWidth = Form1->clientWidth(), designHeight = Form1->clientHeight();

        const SIZE at96 = moveAsked(96);
        EXPECT_EQ(at96.cx, designWidth);
        EXPECT_EQ(at96.cy, designHeight);
        const SIZE back = moveAsked(row.dpi);
        EXPECT_EQ(back.cx, row.width);
        EXPECT_EQ(back.cy, row.height);

        moveToScale(hwnd(), 96, start);
    }
}

// What the window shows on the screen part-way through a listing of the store (the folder-entry seam runs it).
HWND lookedAtWindow = nullptr;
int entriesListed = 0;
constexpr int kLookAfterEntries = 1500;
std::unique_ptr<tk::TBitmap> seenPartWay;

void lookPartWay(DirEntry&) {
    if (++entriesListed != kLookAfterEntries) return;
    RECT client{};
    GetClientRect(lookedAtWindow, &client);
    seenPartWay = std::make_unique<tk::TBitmap>(client.right, client.bottom);
    // The screen's pixels, not the window's own surface: what the player sees.
    POINT origin{0, 0};
    ClientToScreen(lookedAtWindow, &origin);
    HDC screen = GetDC(nullptr);
    BitBlt(seenPartWay->canvas().handle(), 0, 0, client.right, client.bottom, screen, origin.x, origin.y,
           SRCCOPY);
    ReleaseDC(nullptr, screen);
    GdiFlush();
}

// A large store takes a while to list: the first activation's refresh must not leave the window black (never
// painted) all that time, but show the list its creation made.
TEST_F(MainWindow, TheFirstActivationOfALargeStoreShowsTheListWhileItRefreshes) {
    for (int k = 1; k <= 3000; ++k) {
        std::string name = "K";
        name += std::to_string(k);
        makeCopy(L"k" + std::to_wstring(k), name);
    }
    SetCursorPos(0, 0);
    createMainWindow(lookResources());
    ASSERT_TRUE(Form1);
    lookedAtWindow = hwnd();
    entriesListed = 0;
    seenPartWay.reset();
    // As at start-up; an activation that the show brought is handled once the queue is empty, after the first
    // paint. The one sent then comes before any other paint.
    Form1->show();
    tk::Application.processMessages();
    setEntrySeam(lookPartWay);
    SendMessageW(hwnd(), WM_ACTIVATEAPP, TRUE, 0);
    setEntrySeam(nullptr);
    ASSERT_TRUE(seenPartWay) << "the activation listed only " << entriesListed << " entries";
    ASSERT_EQ(seenPartWay->width(), Form1->backBuffer->width());
    ASSERT_EQ(seenPartWay->height(), Form1->backBuffer->height());
    // The refresh found the same copies, so its paint is the picture the window should have shown meanwhile
    // (the thumb's colour follows the focus, which may have changed in between).
    const int W = seenPartWay->width(), H = seenPartWay->height();
    int differing = 0, black = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const tk::TColor seen = seenPartWay->pixel(x, y);
            differing += seen != Form1->backBuffer->pixel(x, y);
            black += seen == 0;
        }
    if (differing > W * H / 50) {
        const std::wstring path = keptPicturePath(L"mainwindow_test-during-refresh.bmp");
        saveBitmapFile(*seenPartWay, path);
        ADD_FAILURE() << differing << " of " << W * H << " pixels (" << black
                      << " black) differ from the list's paint; the picture is in " << toUtf8(path);
    }
}

// The activation that comes while the window is being shown lists the store again and repaints; it waits
// until the window has painted its first picture, of the list its creation read, and the queue is empty, so
// that picture goes to the screen first.
TEST_F(MainWindow, AnActivationDuringTheShowWaitsForTheFirstPaint) {
    makeCopy(L"kopia1", "Kopia 1");
    SetCursorPos(0, 0);
    createMainWindow(lookResources());
    ASSERT_TRUE(Form1);
    static bool sentDuringShow;
    sentDuringShow = false;
    // Wine activates the program inside the show; sent here, it comes at that moment however the display
    // hands the activation around.
    const SUBCLASSPROC activateInShow = [](HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (msg == WM_SHOWWINDOW && w && !sentDuringShow) {
            sentDuringShow = true;
            SendMessageW(h, WM_ACTIVATEAPP, TRUE, 0);
        }
        return DefSubclassProc(h, msg, w, l);
    };
    ASSERT_TRUE(SetWindowSubclass(hwnd(), activateInShow, 8, 0));
    const auto refresh = tk::Application.OnActivate;
    int activations = 0;
    bool showing = false;
    bool leftToPaint = true;
    bool ranInsideTheShow = false;
    tk::Application.OnActivate = [&] {
        ++activations;
        ranInsideTheShow |= showing;
        leftToPaint = GetUpdateRect(hwnd(), nullptr, FALSE) != 0;
        refresh();
    };
    showing = true;
    Form1->show();
    showing = false;
    tk::Application.processMessages();
    tk::Application.OnActivate = refresh;
    RemoveWindowSubclass(hwnd(), activateInShow, 8);
    EXPECT_TRUE(sentDuringShow);
    EXPECT_FALSE(ranInsideTheShow);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(leftToPaint) << "the activation came before the window's first paint";
    EXPECT_EQ(Form1->copyList.ItemsCount, 2);
}

// A paint of the main window with the thumb left out: its colour follows the keyboard focus, which a window
// behind an open dialog does not have.
std::vector<tk::TColor> paintWithoutThumb() {
    const tk::TBitmap& b = *Form1->backBuffer;
    const RECT thumb = thumbRect(b.width(), b.height(), Form1->lastPaint.pageCount, Form1->currentPage);
    std::vector<tk::TColor> pixels;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const bool onThumb = x >= thumb.left && x < thumb.left + thumbWidthFor(Form1->lastPaint.pageCount) &&
                                 y >= thumb.top && y < thumb.top + kThumbHeight;
            pixels.push_back(onThumb ? 0 : b.pixel(x, y));
        }
    return pixels;
}

// Whatever size the window takes while a message is open (a window manager maximises or resizes the frame of
// a disabled window, and Wine passes a maximise on as the system command), the paint that follows is the one a
// window of that size gets, not the old size's in its corner.
TEST_F(MainWindow, ResizedWhileAMessageIsOpenTheNextPaintIsAFreshWindowsAtThatSize) {
    struct Case {
        const char* what;
        std::function<void()> resize;
    };
    const Case cases[] = {
        {"maximised", [this] { SendMessageW(hwnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0); }},
        {"maximised and restored",
         [this] {
             SendMessageW(hwnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
             SendMessageW(hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
         }},
        {"made larger", [this] { SetWindowPos(hwnd(), nullptr, 0, 0, 1000, 640, SWP_NOMOVE | SWP_NOZORDER); }},
        {"made smaller", [this] { SetWindowPos(hwnd(), nullptr, 0, 0, 600, 420, SWP_NOMOVE | SWP_NOZORDER); }},
        // As a window manager sets it, past the least size the window asks for.
        {"made smaller than the least size",
         [this] { SetWindowPos(hwnd(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        open(8);
        int shownWidth = 0, shownHeight = 0;
        std::vector<tk::TColor> seen;
        DialogScript script;
        script.next([&] {
            k.resize();
            tk::Application.processMessages();
            shownWidth = Form1->clientWidth();
            shownHeight = Form1->clientHeight();
            seen = paintWithoutThumb();
            queueKey(VK_RETURN);
        });
        showDialog(L"Komunikat", wtMessage);
        ASSERT_TRUE(script.done()) << toUtf8(script.failure());
        if (std::string(k.what) == "maximised") {
            EXPECT_TRUE(IsZoomed(hwnd()));
            EXPECT_GT(shownWidth, 801);
        }
        if (std::string(k.what) == "made smaller than the least size") {
            EXPECT_EQ(Form1->width(), 452);
            EXPECT_EQ(Form1->height(), 350);
        }
        if (std::string(k.what) == "maximised and restored") {
            EXPECT_EQ(shownWidth, 801);
            EXPECT_EQ(shownHeight, 464);
        }

        stopProgramWindows();
        startProgramWindows(tree.root());
        open(8);
        Form1->setClientSize(shownWidth, shownHeight);
        tk::Application.processMessages();
        ASSERT_EQ(Form1->clientWidth(), shownWidth);
        ASSERT_EQ(Form1->clientHeight(), shownHeight);
        EXPECT_TRUE(paintWithoutThumb() == seen) << "painted at " << shownWidth << " x " << shownHeight;
        stopProgramWindows();
        startProgramWindows(tree.root());
    }
}

// A thumb drag whose move turns the page and lands on a main button (or leaves one) in the same step: the page
// turn must show the button's new hover too, as a whole paint of that state does.
TEST_F(MainWindow, APageTurnedByADragOntoAButtonShowsThatButtonsHover) {
    open(20); // 21 entries, 6 a page: 4 pages, thumbs 98 wide from x 203
    ASSERT_EQ(Form1->lastPaint.pageCount, 4);
    // Every page's texts drawn before, as after some browsing: a turn then puts back only what they cover.
    for (int round = 0; round < 2; ++round)
        for (WPARAM key : {VK_END, VK_HOME}) SendMessageW(hwnd(), WM_KEYDOWN, key, 0);
    for (WPARAM key : {VK_NEXT, VK_NEXT, VK_NEXT, VK_HOME}) SendMessageW(hwnd(), WM_KEYDOWN, key, 0);
    ASSERT_EQ(Form1->currentPage, 1);
    const int CW = Form1->clientWidth(), CH = Form1->clientHeight();
    const RECT thumb = thumbRect(CW, CH, 4, 1);
    move(thumb.left + 10, thumb.top + 5);
    send(WM_LBUTTONDOWN, thumb.left + 10, thumb.top + 5, MK_LBUTTON);
    ASSERT_TRUE(Form1->drag.draggingThumb);

    // A point on a button whose x is another page's place.
    int targetX = -1, targetY = -1;
    for (int k = 0; k < Form1->mainButtons->ButtonsCount && targetX < 0; ++k) {
        const MCButton& b = Form1->mainButtons->Buttons[k];
        for (int x = b.X + 1; x < b.X + b.Width; ++x)
            if (dragPage(x, CW, 4) >= 2) {
                targetX = x;
                targetY = b.Y + 16;
                break;
            }
    }
    ASSERT_GE(targetX, 0);
    move(targetX, targetY);
    ASSERT_NE(Form1->currentPage, 1);
    ASSERT_TRUE(Form1->mainButtons->isMouseOn);

    const std::vector<tk::TColor> shown = paintWithoutThumb();
    tk::TBitmap kept(CW, CH);
    kept.canvas().copyRect(RECT{0, 0, CW, CH}, Form1->backBuffer->canvas(), RECT{0, 0, CW, CH});
    Form1->FormPaint();
    const std::vector<tk::TColor> fresh = paintWithoutThumb();
    int differing = 0;
    RECT where{CW, CH, 0, 0};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == fresh[i]) continue;
        ++differing;
        const int x = static_cast<int>(i) % CW, y = static_cast<int>(i) / CW;
        where = RECT{std::min<LONG>(where.left, x), std::min<LONG>(where.top, y), std::max<LONG>(where.right, x + 1),
                     std::max<LONG>(where.bottom, y + 1)};
    }
    if (differing != 0) {
        const std::wstring seenPath = keptPicturePath(L"mainwindow_test-drag-onto-button-seen.bmp");
        const std::wstring freshPath = keptPicturePath(L"mainwindow_test-drag-onto-button-fresh.bmp");
        saveBitmapFile(kept, seenPath);
        saveBitmapFile(*Form1->backBuffer, freshPath);
        ADD_FAILURE() << differing << " pixels within (" << where.left << ", " << where.top << ") - (" << where.right
                      << ", " << where.bottom << ") differ from a whole paint of the same state; the pictures are "
                      << toUtf8(seenPath) << " and " << toUtf8(freshPath);
    }
    send(WM_LBUTTONUP, targetX, targetY);
}

} // namespace
