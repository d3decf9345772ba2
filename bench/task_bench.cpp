// The dialog's copy and delete tasks as the user meets them: the task window shown, "Tak" pressed, the window
// repainted and the message queue emptied after every file, against the bare CopyFileW and DeleteFileW loops
// over the same tree. The folder walk without the dialog (copyDir and deleteDir with a callback that does
// nothing) is timed as well, so the cost of the per-file repaint stands apart from the cost of the walk.
//
//   task_bench.exe [--files 20000] [--rounds 3]
#include "BenchSupport.h"

#include "store/CopyList.h"
#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/toolkit/Window.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void ignoreProgress(std::uint8_t, std::int64_t, std::int64_t) {}

bool failed = false;

void expect(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "task_bench: %s\n", what);
    failed = true;
}

// Opens the task window as the "Kopiuj" and "Usuń" commands do, then presses "Tak" the way Enter does; the
// time runs from the press to the closing text with "OK".
double runTask(std::int8_t task, const std::wstring& source, const std::wstring& target) {
    taskSource = source;
    taskTarget = target;
    taskFromDefault = false;
    dialogText = L"Czy na pewno?";
    Form2->InitWindow(wtTask, task);
    Form2->show();
    tk::Application.processMessages();
    const double start = bench::nowMs();
    pressDialogButton(true, VK_RETURN);
    const double elapsed = bench::nowMs() - start;
    Form2->hide();
    tk::Application.processMessages();
    return elapsed;
}

} // namespace

int main() {
    const long long files = bench::argValue(L"--files", 20000);
    const int rounds = static_cast<int>(bench::argValue(L"--rounds", 3));

    const std::wstring root = bench::scratchRoot(L"task-bench");
    const std::wstring prog = bench::join(root, L"prog");
    const std::wstring appdata = bench::join(root, L"appdata");
    const std::wstring source = bench::join(root, L"source");
    const std::wstring bare = bench::join(root, L"bare");
    CreateDirectoryW(prog.c_str(), nullptr);
    CreateDirectoryW(appdata.c_str(), nullptr);
    CreateDirectoryW(bare.c_str(), nullptr);
    SetEnvironmentVariableW(L"APPDATA", appdata.c_str());
    setProgramFolderOverride(prog);

    std::printf("task_bench: building %lld files of 1-64 KiB under %s\n", files, bench::narrow(root).c_str());
    std::fflush(stdout);
    const bench::TreeShape shape = bench::makeTree(source, files, 1024, 64 * 1024, 200, 20000);
    std::printf("task_bench: %lld files, %.1f MiB\n", static_cast<long long>(shape.files),
                static_cast<double>(shape.bytes) / (1024.0 * 1024.0));

    tk::Application.initialize();
    tk::Application.Title = L"Tarrowin - Alpha";
    installFont();
    loadBitmaps();
    createDialog();
    createMainWindow();
    Form1->show();
    tk::Application.processMessages();
    const std::wstring store = storeFolder();

    std::vector<double> copyTask, copyBare, copyWalk, deleteTask, deleteBare, deleteWalk, confirm;
    // Round 0 warms the file cache and the font and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        const std::wstring name = L"copy" + std::to_wstring(round);
        const std::wstring taskCopyPath = bench::join(store, name);
        const std::wstring bareCopyPath = bench::join(bare, name);
        const std::wstring walkName = L"walk" + std::to_wstring(round);
        const std::wstring walkCopyPath = bench::join(bare, walkName);
        double tTask = 0, tBare = 0, tWalk = 0;

        auto doTask = [&] {
            tTask = runTask(ptCopy, source, name);
            expect(dialogText == L"Kopia gry została utworzona.", "the copy task did not finish with its closing text");
            expect(progressDone == shape.files, "the copy task did not count every file");
        };
        auto doBare = [&] {
            const double t0 = bench::nowMs();
            const std::int64_t n = bench::bareCopy(source, bareCopyPath);
            tBare = bench::nowMs() - t0;
            expect(n == shape.files, "the bare copy missed files");
        };
        auto doWalk = [&] {
            const double t0 = bench::nowMs();
            const bool ok = copyDir(source, bare, walkName, ignoreProgress);
            tWalk = bench::nowMs() - t0;
            expect(ok, "copyDir failed");
        };
        // Alternating order, so neither side always runs on the warmer cache.
        if (round % 2 == 0) {
            doTask();
            doBare();
            doWalk();
        } else {
            doWalk();
            doBare();
            doTask();
        }

        const double c0 = bench::nowMs();
        taskSource = taskCopyPath;
        Form2->InitWindow(wtTask, ptDelete);
        const double tConfirm = bench::nowMs() - c0;

        double dTask = 0, dBare = 0, dWalk = 0;
        auto delTask = [&] {
            dTask = runTask(ptDelete, taskCopyPath, L"");
            expect(dialogText == L"Kopia gry została usunęta.", "the delete task did not finish with its closing text");
            expect(GetFileAttributesW(taskCopyPath.c_str()) == INVALID_FILE_ATTRIBUTES, "the delete task left files");
        };
        auto delBare = [&] {
            const double t0 = bench::nowMs();
            const std::int64_t n = bench::bareDelete(bareCopyPath);
            dBare = bench::nowMs() - t0;
            expect(n == shape.files, "the bare delete missed files");
        };
        auto delWalk = [&] {
            const double t0 = bench::nowMs();
            const bool ok = deleteDir(walkCopyPath, ignoreProgress);
            dWalk = bench::nowMs() - t0;
            expect(ok, "deleteDir failed");
        };
        if (round % 2 == 0) {
            delTask();
            delBare();
            delWalk();
        } else {
            delWalk();
            delBare();
            delTask();
        }

        std::printf("round %d%s: copy task %.0f, walk %.0f, bare %.0f ms; delete task %.0f, walk %.0f, bare %.0f ms; "
                    "confirmation (measuring) %.0f ms\n",
                    round, round == 0 ? " (warm-up)" : "", tTask, tWalk, tBare, dTask, dWalk, dBare, tConfirm);
        std::fflush(stdout);
        if (round == 0) continue;
        copyTask.push_back(tTask);
        copyBare.push_back(tBare);
        copyWalk.push_back(tWalk);
        deleteTask.push_back(dTask);
        deleteBare.push_back(dBare);
        deleteWalk.push_back(dWalk);
        confirm.push_back(tConfirm);
    }

    // Where the per-file time of the task goes: one repaint of the task window, and one emptying of an
    // already empty message queue, each repeated on their own.
    taskSource = source;
    Form2->InitWindow(wtTask, ptCopy);
    Form2->show();
    const int repeats = 2000;
    double t0 = bench::nowMs();
    for (int i = 0; i < repeats; ++i) reportProgress(static_cast<std::uint8_t>(i % 100), shape.files, i);
    const double perReport = (bench::nowMs() - t0) * 1000 / repeats;
    t0 = bench::nowMs();
    for (int i = 0; i < repeats; ++i) Form2->FormPaint();
    const double perPaint = (bench::nowMs() - t0) * 1000 / repeats;
    t0 = bench::nowMs();
    for (int i = 0; i < repeats; ++i) tk::Application.processMessages();
    const double perPump = (bench::nowMs() - t0) * 1000 / repeats;
    t0 = bench::nowMs();
    for (int i = 0; i < repeats; ++i) Form2->blit(*dialogBuffer);
    const double perBlit = (bench::nowMs() - t0) * 1000 / repeats;
    // And the drawing steps of that repaint, each on its own into a scratch picture of the dialog's size.
    tk::TBitmap scratch(600, 160);
    tk::TBitmap tiles(13 * 48, 4 * 48);
    tk::TCanvas& c = scratch.canvas();
    auto timeEach = [&](auto&& step) {
        const double start = bench::nowMs();
        for (int i = 0; i < repeats; ++i) step();
        return (bench::nowMs() - start) * 1000 / repeats;
    };
    const double perBackground = timeEach([&] { c.draw(0, 0, tiles); });
    c.Font.Name = L"Minecraft";
    c.Font.Size = 14;
    c.Font.Color = 0xFFFFFF;
    c.Brush.Style = tk::BrushStyle::Clear;
    const double perText =
        timeEach([&] { drawDescription(L"Trwa tworzenie kopii gry...", c, 25, 25, 550, 20); });
    const double perBar = timeEach([&] {
        c.Brush.Style = tk::BrushStyle::Solid;
        c.Brush.Color = 0x808080;
        c.fillRect(RECT{100, 85, 500, 93});
        c.Brush.Color = 8454016;
        c.fillRect(RECT{100, 85, 300, 93});
    });
    c.Brush.Style = tk::BrushStyle::Clear;
    c.Font.Size = 8;
    const double perCounter = timeEach([&] { c.textOut(100, 69, L"12345 / 20000"); });
    const double perButtons = timeEach([&] { dialogButtons->drawButtons(c); });
    std::printf("drawing steps: background %.1f us, message text %.1f us, bar %.1f us, counter %.1f us, "
                "buttons %.1f us\n",
                perBackground, perText, perBar, perCounter, perButtons);
    Form2->hide();
    std::printf("one progress report %.1f us = repaint of the task window %.1f us (of which the copy of the finished "
                "picture to the window %.1f us) + message pumping %.1f us\n",
                perReport, perPaint, perBlit, perPump);

    destroyDialog();
    destroyMainWindow();
    setProgramFolderOverride(L"");
    bench::bareDelete(root);

    const double n = static_cast<double>(shape.files);
    const double mCopyTask = bench::median(copyTask), mCopyBare = bench::median(copyBare);
    const double mCopyWalk = bench::median(copyWalk);
    const double mDelTask = bench::median(deleteTask), mDelBare = bench::median(deleteBare);
    const double mDelWalk = bench::median(deleteWalk);
    std::printf("per file: copy task %.1f us (walk %.1f, repaint and message pumping %.1f), bare %.1f us\n",
                mCopyTask * 1000 / n, mCopyWalk * 1000 / n, (mCopyTask - mCopyWalk) * 1000 / n, mCopyBare * 1000 / n);
    std::printf("per file: delete task %.1f us (walk %.1f, repaint and message pumping %.1f), bare %.1f us\n",
                mDelTask * 1000 / n, mDelWalk * 1000 / n, (mDelTask - mDelWalk) * 1000 / n, mDelBare * 1000 / n);
    std::printf("confirmation window (measuring the tree before \"Tak\"): median %.1f ms\n", bench::median(confirm));
    bench::result("copy task", "dialog copy task", "bare CopyFileW loop", mCopyTask,
                  mCopyBare, "<= 1.25");
    bench::result("copy walk alone", "copyDir, no-op callback", "bare CopyFileW loop", mCopyWalk, mCopyBare, "-");
    bench::result("delete task", "dialog delete task", "bare DeleteFileW loop", mDelTask, mDelBare,
                  "<= 1.25");
    bench::result("delete walk alone", "deleteDir, no-op callback", "bare DeleteFileW loop", mDelWalk, mDelBare, "-");
    return failed ? 1 : 0;
}
