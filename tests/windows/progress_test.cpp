// The dialog's progress during a task, reported after every file but repainted at most once a frame: what the
// window shows on the screen, read back from its device context, once a task ends and at each report on a
// clock the test moves; input made during a task is delivered there and never lands on "OK".
#include "DialogDriver.h"
#include "DialogFixture.h"
#include "LookFixture.h"
#include "TempTree.h"

#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/Resources.h"
#include "ui/toolkit/FrameClock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const std::wstring kCopied = L"Kopia gry została utworzona.";
const std::wstring kDeleted = L"Kopia gry została usunęta.";

std::vector<std::uint32_t> windowPixels() { return windowPixels(*Form2); }

// What a whole repaint puts on the screen now.
std::vector<std::uint32_t> wholeRepaint() {
    Form2->FormPaint();
    return windowPixels();
}

// A clock the test moves by hand, in milliseconds, with microseconds on top where a cost is shorter.
std::int64_t testNow = 0;
std::int64_t testNowUs = 0;
std::int64_t testClock() { return testNow * 1000 + testNowUs; }

class ProgressTest : public DialogFixture {
  protected:
    void TearDown() override {
        tk::setFrameClock(nullptr);
        testNowUs = 0;
        DialogFixture::TearDown();
    }

    void openTask(std::int8_t task, const std::wstring& source, const std::wstring& target = L"") {
        DialogFixture::openTask(task, source, target, L"Czy na pewno?");
    }
};

struct EndCase {
    const char* name;
    std::int8_t task;
    int files;
    int emptyAtTheEnd; // files of 0 bytes last in the walk: the bar is full before the count is
    const std::wstring* closingText;
};

TEST_F(ProgressTest, AfterATaskOfManyReportsTheScreenShowsAWholeRepaint) {
    const EndCase cases[] = {
        {"copy of many files", ptCopy, 400, 0, &kCopied},
        {"copy whose last files are empty", ptCopy, 300, 100, &kCopied},
        {"delete of many files", ptDelete, 400, 0, &kDeleted},
    };
    int n = 0;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = L"minecrafts/zrodlo" + std::to_wstring(++n);
        // Names sort as the walk meets them, so the empty files come last.
        for (int i = 0; i < c.files; ++i)
            tree.makeFile(folder + L"/.minecraft/f" + std::to_wstring(1000 + i),
                          i >= c.files - c.emptyAtTheEnd ? 0 : 1 + (i * 37) % 3000);
        openTask(c.task, tree.path(folder), L"kopia" + std::to_wstring(n));
        ASSERT_EQ(Form2->progressTotal, c.files);

        std::vector<std::uint32_t> screen, repainted;
        std::int64_t doneAtEnd = -1;
        DialogScript script;
        // The task has ended once "OK" shows and every file is counted.
        script.next(pressKey(VK_RETURN))
            .later([] { return buttonShown(L"OK") && Form2->progressDone == Form2->progressTotal; },
                   [&] {
                       doneAtEnd = Form2->progressDone;
                       screen = windowPixels();
                       repainted = wholeRepaint();
                       queueKey(VK_RETURN);
                   });
        EXPECT_EQ(Form2->showModal(), resultOK);
        script.stop();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_EQ(Form2->dialogText, *c.closingText);
        EXPECT_EQ(doneAtEnd, c.files);
        ASSERT_FALSE(screen.empty());
        EXPECT_TRUE(screen == repainted) << "the screen differs from a whole repaint";
    }
}

struct Step {
    int advanceMs; // the clock moves this far before the report
    std::uint8_t percent;
    std::int64_t done;
    bool shown; // the report is on the screen right after it
};

// Reports inside one frame change the state but not the picture; the first report after a frame shows the
// latest state, and the full bar shows at once whatever the clock says.
TEST_F(ProgressTest, TheBarIsRepaintedOncePerFrameAndTheFullBarAtOnce) {
    tk::setFrameClock(testClock);
    testNow = 1000000;
    showRunningCopy();
    const Step steps[] = {
        {0, 0, 0, true}, // the task's first picture
        {5, 1, 1, false},   {5, 2, 2, false}, {5, 3, 3, false},
        {1, 4, 4, true},    // 16 ms after the last repaint
        {15, 50, 5, false}, {1, 60, 6, true}, {0, 61, 7, false},
        {0, 100, 8, true}, // the full bar with "OK", in the same millisecond
    };
    std::vector<std::uint32_t> lastShown;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("report " + std::to_string(i++));
        testNow += s.advanceMs;
        Form2->reportProgress(s.percent, 8, s.done);
        EXPECT_EQ(Form2->progressDone, s.done) << "the state follows every report";
        const std::vector<std::uint32_t> screen = windowPixels();
        if (s.shown) {
            EXPECT_FALSE(screen == lastShown) << "the report changed nothing on the screen";
            EXPECT_TRUE(screen == wholeRepaint()) << "the screen differs from a whole repaint";
            lastShown = screen;
        } else {
            EXPECT_TRUE(screen == lastShown) << "a report inside the frame changed the screen";
        }
    }
    EXPECT_EQ(Form2->dialogText, kCopied);
    EXPECT_TRUE(buttonShown(L"OK"));
}

struct PressCase {
    const char* name;
    int files;
    DialogAnswer input; // "Tak" and a second press right behind it
};

// With the clock standing still no timed emptying of the queue ever comes: the presses queued behind "Tak"
// must still be delivered while no button shows, also when the task's first report is already its last.
TEST_F(ProgressTest, ASecondPressBehindTakNeverLandsOnOk) {
    tk::setFrameClock(testClock);
    const DialogAnswer enterTwice = [] {
        queueKey(VK_RETURN);
        queueKey(VK_RETURN);
    };
    const DialogAnswer doubleClick = [] { queueDoubleClick(L"Tak"); };
    const PressCase cases[] = {
        {"Enter twice, one file", 1, enterTwice},
        {"Enter twice, many files", 200, enterTwice},
        {"double click on Tak, one file", 1, doubleClick},
    };
    int n = 0;
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = L"minecrafts/z" + std::to_wstring(++n);
        for (int i = 0; i < c.files; ++i) tree.makeFile(folder + L"/f" + std::to_wstring(i), 100);
        openTask(ptCopy, tree.path(folder), L"k" + std::to_wstring(n));
        bool inputLeft = true;
        DialogScript script;
        script.next(c.input).later(showsButton(L"OK"), [&] {
            MSG msg;
            inputLeft = PeekMessageW(&msg, Form2->handle(), WM_KEYFIRST, WM_MOUSELAST, PM_NOREMOVE);
            queueKey(VK_RETURN);
        });
        const int clicks = clicksAsked();
        EXPECT_EQ(Form2->showModal(), resultOK);
        script.stop();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_FALSE(inputLeft) << "input made during the task was still waiting when OK showed";
        EXPECT_EQ(clicksAsked(), clicks + 2)
            << "Tak and OK; the second press found no button";
        EXPECT_EQ(Form2->dialogText, kCopied);
        EXPECT_EQ(listTree(joinPath(store, L"k" + std::to_wstring(n))).size(), static_cast<std::size_t>(c.files));
    }
}

// The window system's cost, as the reports meet it: a window whose message takes `pumpCostUs` of the test's clock
// to handle, one such message waiting whenever the queue is emptied. It counts the emptyings.
struct CostlyQueue {
    static inline std::int64_t pumpCostUs = 0;
    static inline int emptyings = 0;
    static inline bool waiting = false;
    HWND window = nullptr;

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_APP) return DefWindowProcW(hwnd, msg, wParam, lParam);
        testNowUs += pumpCostUs;
        ++emptyings;
        waiting = false;
        return 0;
    }
    CostlyQueue() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TarrowinCostlyQueue";
        RegisterClassW(&wc);
        window = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    ~CostlyQueue() { DestroyWindow(window); }
    void keepOneWaiting() {
        if (waiting) return;
        waiting = true;
        PostMessageW(window, WM_APP, 0, 0);
    }
};

// The repaints and emptyings of a task take about a hundredth of its time: once a frame while they are cheap,
// less often as they cost more, and never less often than every 100 ms, however dear they are.
TEST_F(ProgressTest, TheReportsKeepTheirShareOfTheTaskWhateverTheWindowSystemCosts) {
    tk::setFrameClock(testClock);
    CostlyQueue queue;
    ASSERT_TRUE(queue.window);
    const struct {
        std::int64_t costUs;
        std::int64_t intervalUs; // of the task between two emptyings
    } cases[] = {{0, 16000}, {400, 40000}, {800, 80000}, {2000, 100000}, {5000, 100000}};
    constexpr int kFiles = 4000; // a millisecond each
    for (const auto& c : cases) {
        SCOPED_TRACE("an emptying costs " + std::to_string(c.costUs) + " us");
        testNow = 1000000;
        testNowUs = 0;
        // A dialog of its own for each case, so no case starts from the costs another one measured.
        destroyDialog();
        createDialog(lookResources());
        showRunningCopy();

        CostlyQueue::pumpCostUs = c.costUs;
        CostlyQueue::emptyings = 0;
        const std::int64_t start = testClock();
        for (int done = 1; done < kFiles; ++done) {
            testNow += 1;
            queue.keepOneWaiting();
            Form2->reportProgress(static_cast<std::uint8_t>(done * 100 / kFiles), kFiles, done);
        }
        const double taskUs = static_cast<double>(testClock() - start);
        const int expected = static_cast<int>(taskUs / static_cast<double>(c.intervalUs + c.costUs));
        EXPECT_NEAR(CostlyQueue::emptyings, expected, expected / 10 + 2) << "in a task of " << taskUs << " us";
        CostlyQueue::pumpCostUs = 0;
    }
}

// Counts the emptyings of the queue that come while the task's closing state shows and the task still runs:
// one message kept waiting in a window of its own, posted again at every entry the walk meets.
struct ClosingEmptyings {
    static inline int count = 0;
    static inline std::int64_t firstAt = -1; // the test's clock at the first of them
    static inline bool waiting = false;
    static inline HWND window = nullptr;

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_APP) return DefWindowProcW(hwnd, msg, wParam, lParam);
        waiting = false;
        if (Form2->windowType != wtTask || !buttonShown(L"OK")) return 0;
        if (count++ == 0) firstAt = testNow;
        return 0;
    }
    // Each entry of the walk takes a millisecond of the test's clock.
    static void seam(DirEntry&) {
        testNow += 1;
        if (waiting) return;
        waiting = true;
        PostMessageW(window, WM_APP, 0, 0);
    }
};

// Once the bar is full early (the last files are empty), the files still to come change only the counter,
// which is repainted and the queue emptied with it at most once a frame, like the bar's steps; the closing
// state the task ends with is on the screen.
TEST_F(ProgressTest, AfterAnEarlyFullBarTheRemainingFilesRepaintOncePerFrame) {
    tk::setFrameClock(testClock);
    testNow = 1000000;
    WNDCLASSW wc{};
    wc.lpfnWndProc = ClosingEmptyings::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TarrowinClosingEmptyings";
    RegisterClassW(&wc);
    ClosingEmptyings::window =
        CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(ClosingEmptyings::window);

    constexpr int kFull = 10, kEmpty = 1000;
    // Names sort as the walk meets them, so the empty files come last.
    for (int i = 0; i < kFull + kEmpty; ++i)
        tree.makeFile(L"minecrafts/zrodlo/f" + std::to_wstring(10000 + i), i < kFull ? 100 : 0);
    openTask(ptCopy, tree.path(L"minecrafts/zrodlo"), L"kopia");
    ASSERT_EQ(Form2->progressTotal, kFull + kEmpty);

    ClosingEmptyings::count = 0;
    ClosingEmptyings::firstAt = -1;
    ClosingEmptyings::waiting = false;
    std::vector<std::uint32_t> screen, repainted;
    std::int64_t doneAtEnd = -1;
    setEntrySeam(ClosingEmptyings::seam);
    DialogScript script;
    script.next(pressKey(VK_RETURN))
        .later([] { return buttonShown(L"OK") && Form2->progressDone == Form2->progressTotal; },
               [&] {
                   doneAtEnd = Form2->progressDone;
                   screen = windowPixels();
                   repainted = wholeRepaint();
                   queueKey(VK_RETURN);
               });
    EXPECT_EQ(Form2->showModal(), resultOK);
    setEntrySeam(nullptr);
    script.stop();
    DestroyWindow(ClosingEmptyings::window);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(Form2->dialogText, kCopied);
    EXPECT_EQ(doneAtEnd, kFull + kEmpty);
    EXPECT_TRUE(screen == repainted) << "the screen differs from a whole repaint";
    // The empty files took a millisecond each after the full bar; a frame is 16.
    ASSERT_GT(ClosingEmptyings::count, 0) << "the counter still moves";
    const std::int64_t afterFullBarMs = testNow - ClosingEmptyings::firstAt;
    EXPECT_GE(afterFullBarMs, kEmpty - 20);
    EXPECT_LE(ClosingEmptyings::count, afterFullBarMs / 16 + 2) << "in " << afterFullBarMs << " ms";
}

} // namespace
