// What the main window shows after each thing a person does equals the first paint of a fresh main window in
// the same state, on the screen and in the back buffer: whatever the window keeps from one paint to the next
// must never show a tile, name, size, page or frame of an earlier state.
#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "LookFixture.h"
#include "ProgramFixture.h"
#include "TempTree.h"

#include "store/CopyList.h"
#include "ui/MainLayout.h"
#include "ui/MainWindow.h"
#include "ui/toolkit/Canvas.h"
#include "ui/toolkit/Window.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCopies = 30;
constexpr std::int64_t kMegabyte = 1024 * 1024;

std::string ansi(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

// A file of that size with no data written: the store only measures the game's files.
void makeSizedFile(const std::wstring& path, std::int64_t bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << toUtf8(path);
    LARGE_INTEGER end{};
    end.QuadPart = bytes;
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    ASSERT_TRUE(sized) << toUtf8(path);
}

std::wstring words(const std::wstring& word, int count) {
    std::wstring text;
    for (int k = 0; k < count; ++k) text += (k ? L" " : L"") + word + std::to_wstring(k);
    return text;
}

// Names past a tile's right edge, short ones, Polish letters; descriptions of many lines that run into the
// tile below (and from the bottom row into the footer), a word longer than a line, one line, none.
std::wstring nameFor(int k) {
    switch (k % 5) {
    case 0: return L"Ogromny świat przetrwania numer " + std::to_wstring(k) + L" z nazwą dłuższą niż kafelek";
    case 1: return L"K" + std::to_wstring(k);
    case 2: return L"Kopia " + std::to_wstring(k);
    case 3: return L"Żółw i łódź " + std::to_wstring(k);
    default: return L"Serwer " + std::to_wstring(k * 7);
    }
}
std::wstring descriptionFor(int k) {
    switch (k % 4) {
    case 0: return words(L"opis", 45 + k);
    case 1: return L"Krótki opis " + std::to_wstring(k);
    case 2: return L"Bezspacjiwyrazktórysięniemieściwżadnejlinii" + std::to_wstring(k) + L" i dalej " + words(L"ą", 20);
    default: return L"";
    }
}
// Sizes of one to four digits.
std::int64_t megabytesFor(int k) {
    const std::int64_t sizes[] = {0, 1, 12, 345, 6789};
    return sizes[k % 5 == 0 ? (k / 5) % 5 : k % 4];
}

// Short names and descriptions with Polish letters and sizes of one to five digits: every text stays inside its
// tile.
std::wstring shortNameFor(int k) {
    switch (k % 3) {
    case 0: return L"Kopia " + std::to_wstring(k);
    case 1: return L"Żółw i łódź " + std::to_wstring(k);
    default: return L"Serwer " + std::to_wstring(k * 7);
    }
}
std::wstring shortDescriptionFor(int k) {
    switch (k % 3) {
    case 0: return L"Krótki opis " + std::to_wstring(k);
    case 1: return L"";
    default: return L"Świat z zamkiem " + std::to_wstring(k);
    }
}
std::int64_t shortMegabytesFor(int k) {
    const std::int64_t sizes[] = {1, 23, 456, 7890, 12345};
    return sizes[k % 5];
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

Picture pictureOf(const tk::TBitmap& bitmap) {
    Picture p{bitmap.width(), bitmap.height(), {}};
    if (bitmap.bits())
        for (int k = 0; k < p.width * p.height; ++k) p.pixels.push_back(bitmap.bits()[k] & 0xFFFFFF);
    return p;
}

Picture shownBy(HWND hwnd) { return pictureOf(shownPixels(hwnd)); }

void save(const Picture& p, const std::wstring& path) {
    tk::TBitmap b(p.width, p.height);
    if (!p.pixels.empty()) std::memcpy(b.bits(), p.pixels.data(), p.pixels.size() * sizeof(std::uint32_t));
    saveBitmapFile(b, path);
}

struct Difference {
    int pixels = 0;
    RECT bounds{0, 0, 0, 0};
};

Difference differenceOf(const Picture& got, const Picture& fresh) {
    Difference d;
    if (got.width != fresh.width || got.height != fresh.height) {
        d.pixels = -1;
        return d;
    }
    d.bounds = RECT{got.width, got.height, -1, -1};
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * got.width + x;
            if (got.pixels[k] == fresh.pixels[k]) continue;
            ++d.pixels;
            d.bounds = RECT{std::min<LONG>(d.bounds.left, x), std::min<LONG>(d.bounds.top, y),
                            std::max<LONG>(d.bounds.right, x + 1), std::max<LONG>(d.bounds.bottom, y + 1)};
        }
    return d;
}

// The fresh picture dimmed, with every pixel the window got otherwise in red.
Picture marked(const Picture& got, const Picture& fresh) {
    Picture m = fresh;
    for (std::size_t k = 0; k < m.pixels.size(); ++k)
        m.pixels[k] = got.pixels[k] != fresh.pixels[k] ? 0xFF0000u : (fresh.pixels[k] >> 2) & 0x3F3F3Fu;
    return m;
}

class PaintCache : public ::testing::Test {
  protected:
    TempTree tree;
    std::wstring savedAppData;
    std::wstring store;
    RECT firstFrame{};
    int failedSteps = 0;
    // Emptying the toolkit's text cache before each fresh paint makes GDI draw every text of the reference; it
    // also makes the next text Form1 draws a first one, whose measure is too wide for a page to turn in place.
    bool freshTextsByGdi = true;

    void SetUp() override {
        savedAppData = envValue(L"APPDATA");
        SetEnvironmentVariableW(L"APPDATA", tree.makeDir(L"appdata").c_str());
        store = tree.makeDir(L"minecrafts");
        for (int k = 1; k <= kCopies; ++k) writeCopy(k, nameFor(k), descriptionFor(k), megabytesFor(k));
        // One name file with nothing in it: the tile says so.
        tree.makeFile(L"minecrafts/" + dirOf(17) + L"/name", std::string());
        startProgramWindows(tree.root());
    }

    void TearDown() override {
        stopProgramWindows();
        SetEnvironmentVariableW(L"APPDATA", savedAppData.c_str());
        EXPECT_EQ(tk::Application.lastErrorReport, L"");
    }

    static std::wstring dirOf(int k) { return L"c" + std::to_wstring(k); }

    void writeCopy(int k, const std::wstring& name, const std::wstring& descr, std::int64_t megabytes) {
        tree.makeFile(L"minecrafts/" + dirOf(k) + L"/name", ansi(name) + "\r\n" + ansi(descr) + "\r\n");
        tree.makeDir(L"minecrafts/" + dirOf(k) + L"/.minecraft");
        makeSizedFile(store + L"\\" + dirOf(k) + L"\\.minecraft\\world.dat", megabytes * kMegabyte);
    }

    HWND hwnd() const { return Form1->handle(); }
    void move(int x, int y) { SendMessageW(hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void click(int x, int y) {
        move(x, y);
        SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void post(UINT msg, WPARAM wParam) {
        PostMessageW(hwnd(), msg, wParam, 0);
        tk::Application.processMessages();
    }
    void key(WORD vk) { post(WM_KEYDOWN, vk); }
    void wheel(int delta) { post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta)))); }
    // The frame's outer size, as a person or a window manager sets it.
    void resizeFrame(int width, int height) {
        SetWindowPos(hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        tk::Application.processMessages();
    }
    // Away long enough to count as a return, so the activation lists the store again.
    void comeBack() {
        SendMessageW(hwnd(), WM_ACTIVATEAPP, FALSE, 0);
        Sleep(300);
        SendMessageW(hwnd(), WM_ACTIVATEAPP, TRUE, 0);
    }

    // The middle of the cell in column c, row r of the page shown.
    POINT cell(int c, int r) const {
        const Grid& g = Form1->lastPaint;
        return POINT{c * g.tileWidth + g.tileWidth / 2 + 8, r * g.tileHeight + g.tileHeight / 2 + 8};
    }
    void hoverCell(int c, int r) {
        const POINT p = cell(c, r);
        move(p.x, p.y);
    }
    void selectCell(int c, int r) {
        const POINT p = cell(c, r);
        click(p.x, p.y);
    }
    POINT thumbMiddle() const {
        const RECT t = thumbRect(Form1->clientWidth(), Form1->clientHeight(), Form1->lastPaint.pageCount,
                                 Form1->currentPage);
        return POINT{(t.left + t.right) / 2, (t.top + t.bottom) / 2};
    }
    // The folder of the entry at a 1-based list index.
    std::wstring folderAt(int index) const {
        return store + L"\\" + Form1->copyList.Items[static_cast<std::size_t>(index - 1)].dirName;
    }
    void rewriteNameFile(int index, const std::wstring& name, const std::wstring& descr) {
        tree.makeFile(L"minecrafts/" + Form1->copyList.Items[static_cast<std::size_t>(index - 1)].dirName + L"/name",
                      ansi(name) + "\r\n" + ansi(descr) + "\r\n");
    }

    void openMainWindow() {
        // The real pointer stays off the window, so only the moves sent here move the hover.
        SetCursorPos(0, 0);
        createMainWindow(lookResources());
        ASSERT_TRUE(Form1);
        Form1->show();
        tk::Application.processMessages();
        SetForegroundWindow(hwnd());
        Form1->setFocus();
        SendMessageW(hwnd(), WM_ACTIVATEAPP, TRUE, 0);
        tk::Application.processMessages();
        ASSERT_EQ(Form1->copyList.ItemsCount, kCopies + 1);
        ASSERT_EQ(Form1->clientWidth(), 801);
        ASSERT_TRUE(Form1->scale().identity()) << "the screen is read in design pixels";
        ASSERT_EQ(Form1->lastPaint.pageCount, 6);
        ASSERT_TRUE(Form1->focused());
        GetWindowRect(hwnd(), &firstFrame);
    }

    // The client's bottom-right pixel, which neither a page turned in place nor a changed frame sends: set
    // apart on the screen before act, it is the window's own again only when act sent the whole picture.
    bool sendsWhole(const std::function<void()>& act) {
        const int x = Form1->clientWidth() - 1, y = Form1->clientHeight() - 1;
        HDC dc = GetDC(hwnd());
        const COLORREF own = GetPixel(dc, x, y);
        const COLORREF apart = own ^ 0xFFFFFF;
        SetPixel(dc, x, y, apart);
        ReleaseDC(hwnd(), dc);
        GdiFlush();
        act();
        tk::Application.processMessages();
        dc = GetDC(hwnd());
        const bool whole = GetPixel(dc, x, y) != apart;
        SetPixel(dc, x, y, own);
        ReleaseDC(hwnd(), dc);
        GdiFlush();
        return whole;
    }

    // A main window made now in the state Form1 is in, painted from nothing. It is dropped without its
    // destruction handler, which would release the look Form1 still paints with.
    Picture freshPaint(const std::string& step) {
        TForm1 fresh(lookResources());
        fresh.hasSelection = Form1->hasSelection;
        fresh.selectedIndex = Form1->selectedIndex;
        fresh.hover = Form1->hover;
        fresh.create(tk::FrameStyle::Sizeable, Form1->clientWidth(), Form1->clientHeight());
        EXPECT_EQ(fresh.clientWidth(), Form1->clientWidth()) << step;
        EXPECT_EQ(fresh.clientHeight(), Form1->clientHeight()) << step;
        // Its creation listed the store itself: the same entries, in the same order.
        EXPECT_EQ(fresh.copyList.ItemsCount, Form1->copyList.ItemsCount) << step;
        for (int i = 0; i < fresh.copyList.ItemsCount && i < Form1->copyList.ItemsCount; ++i) {
            const MCDir& a = fresh.copyList.Items[static_cast<std::size_t>(i)];
            const MCDir& b = Form1->copyList.Items[static_cast<std::size_t>(i)];
            EXPECT_TRUE(a.Name == b.Name && a.Descr == b.Descr && a.dirName == b.dirName && a.Size == b.Size)
                << step << ": entry " << i << " is " << toUtf8(b.Name) << " in the window, " << toUtf8(a.Name)
                << " on disk";
        }
        fresh.currentPage = Form1->currentPage;
        fresh.drag = Form1->drag;
        fresh.mainButtons->isMouseOn = Form1->mainButtons->isMouseOn;
        fresh.mainButtons->buttonIndex = Form1->mainButtons->buttonIndex;
        const bool focus = Form1->focused();
        if (focus) fresh.setFocus();
        EXPECT_EQ(fresh.focused(), focus) << step;
        // The creation painted the first page before the page could be set; nothing of that paint may stay,
        // nor, unless the texts are to stay cached, any text Form1's paints left in the toolkit.
        fresh.releasePaintCache();
        fresh.backBuffer.reset();
        fresh.tileBuffer.reset();
        if (freshTextsByGdi) tk::releaseCachedFonts();
        fresh.FormPaint();
        Picture p = pictureOf(*fresh.backBuffer);
        if (focus) Form1->setFocus();
        return p;
    }

    // Form1's picture on the screen and in its back buffer against a fresh paint; a difference keeps all three
    // and the marked difference under the build folder.
    void compareWithFresh(int number, const char* what) {
        tk::Application.processMessages();
        const std::string step = "step " + std::to_string(number) + " (" + what + ")";
        SCOPED_TRACE(step);
        ASSERT_TRUE(Form1->backBuffer);
        const Picture screen = shownBy(hwnd());
        const Picture buffer = pictureOf(*Form1->backBuffer);
        const Picture fresh = freshPaint(step);
        const Difference onScreen = differenceOf(screen, fresh);
        const Difference inBuffer = differenceOf(buffer, fresh);
        if (onScreen.pixels == 0 && inBuffer.pixels == 0) return;

        std::string kept;
        if (++failedSteps <= 3) {
            const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            const std::wstring stem = L"paintcache_test-" + fromUtf8(test) + L"-step" + std::to_wstring(number);
            const auto keep = [&](const Picture& p, const wchar_t* suffix) {
                const std::wstring path = keptPicturePath(stem + suffix);
                save(p, path);
                kept += "\n  " + toUtf8(path);
            };
            keep(fresh, L"-fresh.bmp");
            keep(screen, L"-screen.bmp");
            keep(buffer, L"-backbuffer.bmp");
            if (onScreen.pixels > 0) keep(marked(screen, fresh), L"-screen-diff.bmp");
            if (inBuffer.pixels > 0) keep(marked(buffer, fresh), L"-backbuffer-diff.bmp");
        }
        const auto describe = [](const Difference& d) {
            if (d.pixels < 0) return std::string("another size");
            if (d.pixels == 0) return std::string("the same");
            return std::to_string(d.pixels) + " pixels differ, within (" + std::to_string(d.bounds.left) + ", " +
                   std::to_string(d.bounds.top) + ") to (" + std::to_string(d.bounds.right) + ", " +
                   std::to_string(d.bounds.bottom) + ")";
        };
        ADD_FAILURE() << "against a fresh window's paint at " << fresh.width << " x " << fresh.height
                      << ": the screen " << describe(onScreen) << "; the back buffer " << describe(inBuffer)
                      << (kept.empty() ? "" : "; kept:") << kept;
    }
};

TEST_F(PaintCache, EveryStepShowsWhatAFreshWindowPaints) {
    openMainWindow();
    if (HasFatalFailure()) return;

    int added = 0;
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"as opened", [] {}},
        {"hover the first tile", [&] { hoverCell(0, 0); }},
        {"hover the tile diagonally below", [&] { hoverCell(1, 1); }},
        {"select the bottom-left tile", [&] { selectCell(0, 2); }},
        {"hover onto the selected tile", [&] { move(cell(0, 2).x + 30, cell(0, 2).y - 10); }},
        {"hover the top-right tile", [&] { hoverCell(1, 0); }},
        {"into the gutter", [&] { move(8, 8); }},
        {"hover a main button", [&] {
             const MCButton& b = Form1->mainButtons->Buttons[2];
             move(b.X + b.Width / 2, b.Y + 16);
         }},
        {"hover a tile, then Page Down under the pointer", [&] {
             hoverCell(1, 2);
             key(VK_NEXT);
         }},
        {"wheel towards the user", [&] { wheel(-120); }},
        {"End: the last page, one tile", [&] { key(VK_END); }},
        {"hover the empty cell of the last page", [&] { hoverCell(1, 0); }},
        {"hover the last page's tile", [&] { hoverCell(0, 0); }},
        {"Home", [&] { key(VK_HOME); }},
        {"grab the thumb", [&] {
             const POINT t = thumbMiddle();
             move(t.x, t.y);
             SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(t.x, t.y));
         }},
        {"drag it to page 4", [&] {
             const POINT t = thumbMiddle();
             move(t.x + 3 * thumbWidthFor(Form1->lastPaint.pageCount), t.y);
         }},
        {"release it", [&] {
             const POINT t = thumbMiddle();
             SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(t.x, t.y));
         }},
        {"select a tile on page 4", [&] { selectCell(1, 1); }},
        {"wheel back two notches at once", [&] { wheel(240); }},
        {"Page Up to page 1 with the pointer on the footer", [&] {
             move(20, Form1->clientHeight() - 10);
             key(VK_PRIOR);
         }},
        {"select the last tile of page 1", [&] { selectCell(1, 2); }},
        {"hovering, the page's names, descriptions and a size change on disk; back to the window", [&] {
             hoverCell(1, 1);
             for (int index = 2; index <= 5; ++index)
                 rewriteNameFile(index, L"Nowa nazwa " + std::to_wstring(index) + L" po zmianie na dysku",
                                 index % 2 ? L"Jedna linia" : words(L"zmieniony", 40));
             makeSizedFile(folderAt(3) + L"\\.minecraft\\world.dat", 98765 * kMegabyte);
             makeSizedFile(folderAt(4) + L"\\.minecraft\\world.dat", 0);
             comeBack();
         }},
        {"a copy listed before the selected one deleted; back to the window", [&] {
             ASSERT_GE(Form1->selectedIndex, 4);
             ASSERT_TRUE(removeTree(folderAt(Form1->selectedIndex - 2)));
             comeBack();
         }},
        {"the hovered copy's name file emptied; back to the window", [&] {
             ASSERT_TRUE(Form1->hover.isOverTile);
             ASSERT_GE(Form1->hover.hoverIndex, 2);
             tree.makeFile(L"minecrafts/" +
                               Form1->copyList.Items[static_cast<std::size_t>(Form1->hover.hoverIndex - 1)].dirName +
                               L"/name",
                           std::string());
             comeBack();
         }},
        // Listed by name, they come before the others and move every tile of the page on; listed in any other
        // order, the list still has a page more.
        {"copies added; back to the window", [&] {
             for (int count = Form1->copyList.ItemsCount; count <= 6 * 6; ++count) {
                 const std::wstring k = std::to_wstring(++added);
                 tree.makeFile(L"minecrafts/b" + k + L"/name",
                               ansi(L"Dodana kopia " + k + L"\r\nDodana poza programem\r\n"));
             }
             comeBack();
             EXPECT_EQ(Form1->lastPaint.pageCount, 7);
         }},
        {"larger, with more columns, a tile selected", [&] { resizeFrame(1320, 760); }},
        {"hover a tile of the last column", [&] { hoverCell(Form1->lastPaint.columns - 1, 1); }},
        {"Page Down at that size", [&] { key(VK_NEXT); }},
        {"narrow: two rows of buttons", [&] { resizeFrame(700, 520); }},
        {"select the first tile there", [&] { selectCell(0, 0); }},
        {"the least size", [&] { resizeFrame(300, 200); }},
        {"hover and select at the least size", [&] {
             hoverCell(0, 0);
             selectCell(0, 0);
         }},
        {"End at the least size", [&] { key(VK_END); }},
        {"back to the first size", [&] {
             resizeFrame(firstFrame.right - firstFrame.left, firstFrame.bottom - firstFrame.top);
         }},
        {"hidden, made smaller and back to this size, shown again", [&] {
             RECT frame;
             GetWindowRect(hwnd(), &frame);
             Form1->hide();
             resizeFrame(500, 380);
             resizeFrame(frame.right - frame.left, frame.bottom - frame.top);
             Form1->show();
             tk::Application.processMessages();
         }},
        {"the focus goes away, then a tile is hovered", [&] {
             SetFocus(nullptr);
             hoverCell(0, 1);
         }},
        {"the focus comes back, then Page Up", [&] {
             Form1->setFocus();
             key(VK_PRIOR);
         }},
        {"End, then the copies of the last page deleted; back to the window", [&] {
             key(VK_END);
             const int first = firstIndexOnPage(Form1->lastPaint, Form1->currentPage) + 1;
             for (int index = Form1->copyList.ItemsCount; index >= first && index >= 2; --index)
                 ASSERT_TRUE(removeTree(folderAt(index)));
             comeBack();
         }},
        {"a copy added while on the last page; back to the window", [&] {
             tree.makeFile(L"minecrafts/nowa" + std::to_wstring(++added) + L"/name",
                           ansi(L"Jeszcze jedna\r\n" + words(L"nowy", 30) + L"\r\n"));
             comeBack();
         }},
    };
    int number = 0;
    for (const Step& s : steps) {
        s.act();
        if (HasFatalFailure()) return;
        compareWithFresh(number++, s.what);
        if (HasFatalFailure()) return;
    }
}

// A page turned with nothing else changed is drawn over the page shown, not painted again, while every text stays
// inside its tile: by keys, wheel and thumb, from and onto hovered and selected tiles, onto the last page and
// back, and next to a page whose texts reach out of their tiles, which is painted whole.
TEST_F(PaintCache, PagesTurnedInPlaceShowWhatAFreshWindowPaints) {
    for (int k = 1; k <= kCopies; ++k) writeCopy(k, shortNameFor(k), shortDescriptionFor(k), shortMegabytesFor(k));
    openMainWindow();
    if (HasFatalFailure()) return;
    // On page 4, a description runs into the tile below and a name past the bottom-left tile's right edge.
    const int perPage = Form1->lastPaint.perPage();
    ASSERT_EQ(perPage, 6);
    rewriteNameFile(3 * perPage + 2, L"Kopia z opisem dłuższym niż kafelek", words(L"opis", 40));
    rewriteNameFile(3 * perPage + 5, L"Ogromny świat przetrwania z nazwą dłuższą niż kafelek", L"Krótki opis");
    comeBack();
    ASSERT_EQ(Form1->lastPaint.pageCount, 6);
    // A text is measured exactly from its second drawing on, so the cache Form1's paints filled must stay: the
    // fresh window draws the same cached texts, and that they are GDI's pixels is the canvas tests' part.
    freshTextsByGdi = false;

    enum class Sent { Any, Changes, Whole };
    struct Step {
        const char* what;
        Sent sent;
        std::function<void()> act;
    };
    const auto dragThumbBy = [&](int pages) {
        const POINT t = thumbMiddle();
        move(t.x + pages * thumbWidthFor(Form1->lastPaint.pageCount), t.y);
    };
    const Step steps[] = {
        {"as opened", Sent::Any, [] {}},
        {"every page shown twice", Sent::Any, [&] {
             for (int k = 0; k < 5; ++k) key(VK_NEXT);
             for (int k = 0; k < 5; ++k) key(VK_PRIOR);
             key(VK_END);
             key(VK_HOME);
         }},
        {"hover a tile", Sent::Changes, [&] { hoverCell(0, 1); }},
        {"Page Down under the pointer: the hover moves on with it", Sent::Changes, [&] { key(VK_NEXT); }},
        {"select a tile of page 2", Sent::Changes, [&] { selectCell(1, 1); }},
        {"wheel towards the user from the selected tile", Sent::Changes, [&] { wheel(-120); }},
        {"wheel onto page 4, whose texts reach out of their tiles", Sent::Whole, [&] { wheel(-120); }},
        {"Page Down from page 4", Sent::Whole, [&] { key(VK_NEXT); }},
        {"Page Down onto the last page, its one tile under no pointer", Sent::Changes, [&] { key(VK_NEXT); }},
        {"hover the last page's tile", Sent::Changes, [&] { hoverCell(0, 0); }},
        {"Page Up from the hovered tile", Sent::Changes, [&] { key(VK_PRIOR); }},
        {"grab the thumb", Sent::Any, [&] {
             const POINT t = thumbMiddle();
             move(t.x, t.y);
             SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(t.x, t.y));
         }},
        {"drag it back to page 2, the selection's", Sent::Changes, [&] { dragThumbBy(-3); }},
        {"drag it on to page 1", Sent::Changes, [&] { dragThumbBy(-1); }},
        {"release it", Sent::Any, [&] {
             const POINT t = thumbMiddle();
             SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(t.x, t.y));
         }},
        {"hover the top-right tile, then Page Down onto the selection", Sent::Changes, [&] {
             hoverCell(1, 0);
             key(VK_NEXT);
         }},
        {"End from the selected tile", Sent::Changes, [&] { key(VK_END); }},
        {"Home", Sent::Changes, [&] { key(VK_HOME); }},
        {"wheel two notches towards the user at once", Sent::Changes, [&] { wheel(-240); }},
        {"Page Down onto page 4 again", Sent::Whole, [&] { key(VK_NEXT); }},
        {"wheel back from page 4", Sent::Whole, [&] { wheel(120); }},
        {"Page Up onto the selection", Sent::Changes, [&] { key(VK_PRIOR); }},
    };
    int number = 0;
    for (const Step& s : steps) {
        const bool whole = sendsWhole(s.act);
        if (HasFatalFailure()) return;
        if (s.sent != Sent::Any) {
            EXPECT_EQ(whole, s.sent == Sent::Whole)
                << "step " << number << " (" << s.what << ") sent "
                << (whole ? "the whole picture" : "only its changes") << " to the screen, on page "
                << Form1->currentPage;
        }
        compareWithFresh(number++, s.what);
        if (HasFatalFailure()) return;
    }
}

} // namespace
