// The dialog's copy and delete tasks as the user meets them: the task window shown, "Tak" pressed, a report
// after every file (the bar repainted and the message queue emptied together, at most once a frame), against
// the bare CopyFileW and DeleteFileW loops over the same tree (goals 1.05 and 1.10), and against copyDir and
// deleteDir with a callback that does nothing, which tells the dialog's share from the folder walk's. At the
// end, one progress report and the steps of one repaint are timed on their own; --diagnose also times the
// folder walks with each half of the report, with the whole report and the time inside it added up, and with
// the bare Win32 calls those halves come down to, so the costs stand apart. Each timed walk starts on a tree
// just counted, untimed, as the task window counts the task's when it opens.
//
//   task_bench.exe [--files 20000] [--rounds 4] [--diagnose 1] [--trials 16] [--root Z:\dev\shm]
// --root puts the trees elsewhere than the temporary folder: on a RAM disk the disk's own noise drops out.
// --trials runs only the delete trials below instead of the rounds (and prints no RESULT lines): where a delete
// task's time goes beyond the bare loop's, each part against the one before it. Take a multiple of 4.
#include "BenchSupport.h"

#include "store/CopyList.h"
#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/StoreLink.h"
#include "ui/toolkit/Window.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void ignoreProgress(std::uint8_t, std::int64_t, std::int64_t) {}

// The task window counts its tree when it opens, before "Tak". Under Wine a tree counted just before deleted
// 4-7 % slower (paired trials, 5,000 files); a copy of a counted source only about 1 % slower, so the copies
// are counted mostly to keep the sides alike.
void countLikeTheTaskWindow(const std::wstring& tree) {
    std::int64_t bytes = 0, files = 0;
    measureDir(tree, bytes, files);
}

// What the task window opened last works on; it outlives every opening.
DialogTask openedTask;

// The task window as it looks while a task runs: "Tak" and "Nie" (buttons 1 and 2) hidden, the running text.
void showRunningTask(const std::wstring& source) {
    openedTask = DialogTask{source, L""};
    Form2->InitWindow(wtTask, ptNone, &openedTask);
    Form2->dialogButtons->Buttons[1].Visible = false;
    Form2->dialogButtons->Buttons[2].Visible = false;
    Form2->dialogText = L"Trwa tworzenie kopii gry...";
    Form2->show();
    Form2->FormPaint();
    tk::Application.processMessages();
}

// The two halves of reportProgress, each on its own, for --diagnose.
void paintOnly(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    Form2->progressPercent = static_cast<std::int8_t>(percent);
    Form2->progressTotal = filesTotal;
    Form2->progressDone = filesDone;
    Form2->repaintProgress();
}
void pumpOnly(std::uint8_t, std::int64_t, std::int64_t) { tk::Application.processMessages(); }
void dialogReport(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    Form2->reportProgress(percent, filesTotal, filesDone);
}

// reportProgress's two halves, each timed where it runs: between file operations, not in a loop of its own.
double repaintTime = 0, pumpTime = 0;
void timedReport(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    const double t0 = bench::nowMs();
    paintOnly(percent, filesTotal, filesDone);
    const double t1 = bench::nowMs();
    tk::Application.processMessages();
    repaintTime += t1 - t0;
    pumpTime += bench::nowMs() - t1;
}

// The whole report as the task makes it, with the time spent inside it added up: a share of the task that the
// machine's noise between rounds does not blur, and that counts the calls at their cost between file operations.
double insideReports = 0;
void accountedReport(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    const double t0 = bench::nowMs();
    Form2->reportProgress(percent, filesTotal, filesDone);
    insideReports += bench::nowMs() - t0;
}

// The same window-system calls without any of the program's code: the queue emptied, and a strip of the
// window's size copied in before it, so what Wine and the X server cost per file shows apart from ours.
void barePump(std::uint8_t, std::int64_t, std::int64_t) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
HDC stripPicture = nullptr;
void bareBlitAndPump(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    PatBlt(stripPicture, 0, 0, 400, 24, filesDone % 2 ? BLACKNESS : WHITENESS);
    HDC window = GetDC(Form2->handle());
    BitBlt(window, 100, 69, 400, 24, stripPicture, 0, 0, SRCCOPY);
    ReleaseDC(Form2->handle(), window);
    barePump(percent, filesTotal, filesDone);
}

// The copy and delete walks with each kind of callback, in the task window as it looks while a task runs.
void diagnose(const std::wstring& source, const std::wstring& bare, std::int64_t files) {
    struct Variant {
        const char* label;
        TProgressProc proc;
    } variants[] = {{"no-op callback", ignoreProgress},
                    {"repaint only", paintOnly},
                    {"message pumping only", pumpOnly},
                    {"reportProgress (both)", dialogReport},
                    {"both, each timed", timedReport},
                    {"reportProgress, added up", accountedReport},
                    {"bare Win32 pump", barePump},
                    {"bare Win32 blit + pump", bareBlitAndPump}};
    stripPicture = CreateCompatibleDC(nullptr);
    HBITMAP strip = CreateBitmap(400, 24, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(stripPicture, strip);
    for (int pass = 0; pass < 3; ++pass) {
        for (const Variant& v : variants) {
            showRunningTask(source);
            const std::wstring name = L"diag" + std::to_wstring(pass);
            const double t0 = bench::nowMs();
            copyDir(source, bare, name, v.proc);
            const double tCopy = bench::nowMs() - t0;
            const double copyInside = insideReports;
            insideReports = 0;
            // The copy's last report showed "OK"; the delete starts from the running window again, which
            // counts the tree it shows.
            showRunningTask(bench::join(bare, name));
            const double t1 = bench::nowMs();
            deleteDir(bench::join(bare, name), v.proc);
            const double tDelete = bench::nowMs() - t1;
            Form2->hide();
            std::printf("diagnose pass %d, %-22s copyDir %7.1f us, deleteDir %7.1f us per file\n", pass, v.label,
                        tCopy * 1000 / static_cast<double>(files), tDelete * 1000 / static_cast<double>(files));
            if (v.proc == timedReport)
                std::printf("diagnose pass %d, of which per file: repaint %.1f us, message pumping %.1f us\n", pass,
                            repaintTime * 1000 / static_cast<double>(2 * files),
                            pumpTime * 1000 / static_cast<double>(2 * files));
            if (v.proc == accountedReport)
                std::printf("diagnose pass %d, inside the reports: %.1f %% of copyDir, %.1f %% of deleteDir\n", pass,
                            100 * copyInside / tCopy, 100 * insideReports / tDelete);
            repaintTime = pumpTime = insideReports = 0;
            std::fflush(stdout);
        }
    }
    SelectObject(stripPicture, old);
    DeleteObject(strip);
    DeleteDC(stripPicture);
}

bool failed = false;

void expect(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "task_bench: %s\n", what);
    failed = true;
}

// Opens the task window as the "Kopiuj" and "Usuń" commands do, then presses "Tak" the way Enter does; the
// time runs from the press to the closing text with "OK". opening, when given, gets the time the window took
// to open, which is where it counts the tree.
double runTask(std::int8_t task, const std::wstring& source, const std::wstring& target, double* opening = nullptr) {
    openedTask = DialogTask{source, target, false};
    Form2->dialogText = L"Czy na pewno?";
    const double opened = bench::nowMs();
    Form2->InitWindow(wtTask, task, &openedTask);
    if (opening) *opening = bench::nowMs() - opened;
    Form2->show();
    tk::Application.processMessages();
    const double start = bench::nowMs();
    Form2->pressDialogButton(true, VK_RETURN);
    const double elapsed = bench::nowMs() - start;
    Form2->hide();
    tk::Application.processMessages();
    return elapsed;
}

// Each measurement ran right beside its baseline, so the ratio of each pair escapes most of the machine's
// drift, which the ratio of the medians does not. Prints every pair's ratio and their median.
void pairedRatios(const char* what, const std::vector<double>& measured, const std::vector<double>& baseline) {
    std::vector<double> ratios;
    std::printf("%s:", what);
    for (std::size_t i = 0; i < measured.size() && i < baseline.size(); ++i) {
        if (baseline[i] <= 0) continue;
        ratios.push_back(measured[i] / baseline[i]);
        std::printf(" %.3f", ratios.back());
    }
    std::printf(" (median %.3f)\n", ratios.empty() ? 0.0 : bench::median(ratios));
}

// Trials of four deletes back to back, each of a fresh copy of the tree: the bare loop, deleteDir with a no-op
// callback, deleteDir with the dialog's report in the running task window, and the whole delete task. Every
// four trials each goes first once, follows each of the others once, and deletes each copy (by the order they
// were made) once, so neither place nor neighbour nor copy sides with one of them; each copy is counted once
// before its delete starts, as the task window counts it. Ratios are taken within a trial, where the
// machine's slow drift cancels out; its swings within seconds do not, and want many trials.
void deleteTrials(const std::wstring& source, const std::wstring& bare, std::int64_t files, int trials) {
    enum { bareLoop, walk, walkWithReport, task };
    static const int orders[4][4] = {{0, 1, 3, 2}, {1, 2, 0, 3}, {2, 3, 1, 0}, {3, 0, 2, 1}};
    const char* names[] = {"bare DeleteFileW loop", "deleteDir, no-op callback", "deleteDir, dialog's report",
                           "dialog delete task"};
    std::vector<double> times[4];
    for (int trial = 0; trial < trials; ++trial) {
        std::wstring trees[4];
        for (int c = 0; c < 4; ++c) {
            trees[c] = bench::join(bare, L"trial" + std::to_wstring(trial) + L"-" + std::to_wstring(c));
            bench::bareCopy(source, trees[c]);
        }
        double ms[4];
        for (int v : orders[trial % 4]) {
            const std::wstring& tree = trees[(v + trial) % 4];
            if (v == task) {
                ms[v] = runTask(ptDelete, tree, L"");
                expect(Form2->dialogText == L"Kopia gry została usunęta.",
                       "the delete task did not finish with its closing text");
            } else {
                if (v == walkWithReport)
                    showRunningTask(tree);
                else
                    countLikeTheTaskWindow(tree);
                const double t0 = bench::nowMs();
                if (v == bareLoop)
                    expect(bench::bareDelete(tree) == files, "the bare delete missed files");
                else
                    expect(deleteDir(tree, v == walk ? ignoreProgress : dialogReport), "deleteDir failed");
                ms[v] = bench::nowMs() - t0;
                if (v == walkWithReport) {
                    Form2->hide();
                    tk::Application.processMessages();
                }
            }
            expect(GetFileAttributesW(tree.c_str()) == INVALID_FILE_ATTRIBUTES, "a delete of a trial left files");
        }
        std::printf("trial %d:", trial + 1);
        for (int v = 0; v < 4; ++v) {
            times[v].push_back(ms[v]);
            std::printf(" %s %.0f ms%s", names[v], ms[v], v < 3 ? ";" : "\n");
        }
        std::fflush(stdout);
    }
    for (int v = 0; v < 4; ++v)
        std::printf("trials: %s, median %.1f ms\n", names[v], bench::median(times[v]));
    pairedRatios("trials: deleteDir against the bare loop", times[walk], times[bareLoop]);
    pairedRatios("trials: deleteDir with the report against deleteDir with the no-op", times[walkWithReport],
                 times[walk]);
    pairedRatios("trials: the whole task against deleteDir with the report", times[task], times[walkWithReport]);
    pairedRatios("trials: the whole task against the bare loop", times[task], times[bareLoop]);
}

} // namespace

int main() {
    const long long files = bench::argValue(L"--files", 20000);
    // A multiple of 4, so each side runs first as often as second (the second of a pair was often the slower
    // one here) and each delete takes each tree as often.
    const int rounds = static_cast<int>(bench::argValue(L"--rounds", 4));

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
    bench::resources().installFont();
    bench::resources().loadBitmaps();
    createDialog(bench::resources());
    installWindowsHosts();
    createMainWindow(bench::resources());
    Form1->show();
    tk::Application.processMessages();
    const std::wstring store = storeFolder();
    auto tearDown = [&] {
        destroyDialog();
        destroyMainWindow();
        setProgramFolderOverride(L"");
        bench::bareDelete(root);
    };
    if (bench::argValue(L"--diagnose", 0)) diagnose(source, bare, shape.files);
    if (const long long trials = bench::argValue(L"--trials", 0); trials > 0) {
        deleteTrials(source, bare, shape.files, static_cast<int>(trials));
        tearDown();
        return failed ? 1 : 0;
    }

    std::vector<double> copyTask, copyBare, deleteTask, deleteBare, confirm, copyWalk, deleteWalk;
    for (int round = 1; round <= rounds; ++round) {
        const std::wstring name = L"copy" + std::to_wstring(round);
        const std::wstring taskCopyPath = bench::join(store, name);
        const std::wstring bareCopyPath = bench::join(bare, name);
        // Alternating order, so neither side always runs on the warmer cache.
        const bool taskFirst = round % 2 == 1;
        double tTask = 0, tBare = 0, dTask = 0, dBare = 0;

        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == taskFirst) {
                tTask = runTask(ptCopy, source, name);
                expect(Form2->dialogText == L"Kopia gry została utworzona.",
                       "the copy task did not finish with its closing text");
                expect(Form2->progressDone == shape.files, "the copy task did not count every file");
            } else {
                countLikeTheTaskWindow(source);
                const double t0 = bench::nowMs();
                const std::int64_t n = bench::bareCopy(source, bareCopyPath);
                tBare = bench::nowMs() - t0;
                expect(n == shape.files, "the bare copy missed files");
            }
        }

        // The folder walk alone, into a third tree that the walk alone deletes again.
        const std::wstring walkName = L"walk" + std::to_wstring(round);
        countLikeTheTaskWindow(source);
        const double w0 = bench::nowMs();
        expect(copyDir(source, bare, walkName, ignoreProgress), "copyDir with a no-op callback failed");
        const double tWalk = bench::nowMs() - w0;
        countLikeTheTaskWindow(bench::join(bare, walkName));
        const double w1 = bench::nowMs();
        expect(deleteDir(bench::join(bare, walkName), ignoreProgress), "deleteDir with a no-op callback failed");
        const double dWalk = bench::nowMs() - w1;
        copyWalk.push_back(tWalk);
        deleteWalk.push_back(dWalk);

        // Every other pair of rounds the two deletes swap trees, so neither the folder a tree lies in nor the
        // code that made it sides with one of them.
        const bool swapTrees = (round - 1) / 2 % 2 == 1;
        const std::wstring taskTree = swapTrees ? bareCopyPath : taskCopyPath;
        const std::wstring bareTree = swapTrees ? taskCopyPath : bareCopyPath;
        double tConfirm = 0;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == taskFirst) {
                dTask = runTask(ptDelete, taskTree, L"", &tConfirm);
                expect(Form2->dialogText == L"Kopia gry została usunęta.",
                       "the delete task did not finish with its closing text");
                expect(GetFileAttributesW(taskTree.c_str()) == INVALID_FILE_ATTRIBUTES,
                       "the delete task left files");
            } else {
                countLikeTheTaskWindow(bareTree);
                const double t0 = bench::nowMs();
                const std::int64_t n = bench::bareDelete(bareTree);
                dBare = bench::nowMs() - t0;
                expect(n == shape.files, "the bare delete missed files");
            }
        }

        std::printf("round %d: copy task %.0f ms, bare %.0f ms; delete task %.0f ms, bare %.0f ms; "
                    "confirmation (measuring) %.0f ms\n",
                    round, tTask, tBare, dTask, dBare, tConfirm);
        std::fflush(stdout);
        copyTask.push_back(tTask);
        copyBare.push_back(tBare);
        deleteTask.push_back(dTask);
        deleteBare.push_back(dBare);
        confirm.push_back(tConfirm);
    }

    // Where the per-file time of the task goes: one repaint of the task window, and one emptying of an
    // already empty message queue, each repeated on their own.
    showRunningTask(source);
    const int repeats = 2000;
    double t0 = bench::nowMs();
    for (int i = 0; i < repeats; ++i)
        Form2->reportProgress(static_cast<std::uint8_t>(i % 100), shape.files, i);
    const double perReport = (bench::nowMs() - t0) * 1000 / repeats;
    t0 = bench::nowMs();
    for (int i = 0; i < repeats; ++i)
        Form2->repaintProgress();
    const double perRepaint = (bench::nowMs() - t0) * 1000 / repeats;
    t0 = bench::nowMs();
    for (int i = 0; i < repeats; ++i) Form2->FormPaint();
    const double perPaint = (bench::nowMs() - t0) * 1000 / repeats;
    t0 = bench::nowMs();
    for (int i = 0; i < repeats; ++i) tk::Application.processMessages();
    const double perPump = (bench::nowMs() - t0) * 1000 / repeats;
    t0 = bench::nowMs();
    for (int i = 0; i < repeats; ++i)
        Form2->blit(*Form2->dialogBuffer);
    const double perBlit = (bench::nowMs() - t0) * 1000 / repeats;
    // The press that starts a task plays the click first; that is part of the task's time too.
    std::vector<double> clicks;
    for (int i = 0; i < 5; ++i) {
        const double c0 = bench::nowMs();
        bench::resources().playClick();
        clicks.push_back(bench::nowMs() - c0);
        Sleep(300);
    }
    std::printf("the click of a press: first %.1f ms, median %.1f ms\n", clicks.front(), bench::median(clicks));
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
    const double perButtons = timeEach([&] { Form2->dialogButtons->drawButtons(c); });
    std::printf("drawing steps: background %.1f us, message text %.1f us, bar %.1f us, counter %.1f us, "
                "buttons %.1f us\n",
                perBackground, perText, perBar, perCounter, perButtons);
    Form2->hide();
    std::printf("one progress report %.1f us, most of them neither repainting nor pumping; when they do: the bar's "
                "repaint %.1f us, an emptying of the queue %.1f us (it sends the repainted part to the X server); a "
                "whole repaint of the task window %.1f us, of which the copy of the finished picture to the window "
                "%.1f us\n",
                perReport, perRepaint, perPump, perPaint, perBlit);
    tearDown();

    const double n = static_cast<double>(shape.files);
    const double mCopyTask = bench::median(copyTask), mCopyBare = bench::median(copyBare);
    const double mDelTask = bench::median(deleteTask), mDelBare = bench::median(deleteBare);
    std::printf("per file: copy task %.1f us, bare %.1f us; delete task %.1f us, bare %.1f us\n", mCopyTask * 1000 / n,
                mCopyBare * 1000 / n, mDelTask * 1000 / n, mDelBare * 1000 / n);
    std::printf("confirmation window (measuring the tree before \"Tak\"): median %.1f ms\n", bench::median(confirm));
    pairedRatios("copy task against the bare loop, round by round", copyTask, copyBare);
    pairedRatios("delete task against the bare loop, round by round", deleteTask, deleteBare);
    bench::result("copy task", "dialog copy task", "bare CopyFileW loop", mCopyTask, mCopyBare,
                  bench::ratioAtMost(1.05));
    bench::result("delete task", "dialog delete task", "bare DeleteFileW loop", mDelTask, mDelBare,
                  bench::ratioAtMost(1.10));
    bench::result("copy task, dialog's share", "dialog copy task", "copyDir, no-op callback", mCopyTask,
                  bench::median(copyWalk), bench::reportedOnly());
    bench::result("delete task, dialog's share", "dialog delete task", "deleteDir, no-op callback", mDelTask,
                  bench::median(deleteWalk), bench::reportedOnly());
    return bench::exitStatus(failed);
}
