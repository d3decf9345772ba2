// Repaints of the main window: whole-window paints per second at 801 x 464 with six tiles and at 1920 x 1080
// with a full page, each beside the bare copy of its back buffer to the window (the floor of any paint; goal:
// at most 15 times it); at full screen a hover moving from tile to tile, a selection moving from tile to tile
// and a page turned back and forth, each beside the same copy (goal: at most 3 times it); the repaint of a
// running task's counter and bar in the dialog beside the dialog's own copy (goal: at most 3 times it); and
// the repaints that 1,000 pointer moves inside one tile cause (goal 0). Then a copy whose name file holds a
// line of --huge-mb megabytes (the description as words, as one word, or the name): the slowest of the whole
// paints, of the repaints as the pointer goes from tile to tile, of the opening of the delete question that
// holds that name and of the dialog's repaints, each against the same with a short line (goal: every one
// under 20 ms).
//
//   paint_bench.exe [--paints 200] [--rounds 5] [--huge-mb 10] [--shot Z:\some\folder]
// With --shot the two pictures are also written there as paint-801x464.bmp and paint-1920x1080.bmp.
#include "BenchSupport.h"

#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainLayout.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/StoreLink.h"
#include "ui/toolkit/Window.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool saveBmp(const tk::TBitmap& bitmap, const std::wstring& path) {
    if (bitmap.empty()) return false;
    const int w = bitmap.width(), h = bitmap.height();
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = -h; // top-down, as the DIB holds it
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(w * h * 4);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    GdiFlush();
    DWORD written = 0;
    bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) && WriteFile(out, &info, sizeof info, &written, nullptr) &&
              WriteFile(out, bitmap.bits(), info.biSizeImage, &written, nullptr);
    CloseHandle(out);
    return ok;
}

struct Rate {
    double paintMs = 0;
    double blitMs = 0;
};

// Median over rounds of the time per whole paint, and per bare copy of the finished back buffer.
Rate measure(int paints, int rounds) {
    for (int i = 0; i < 10; ++i) Form1->FormPaint();
    std::vector<double> paint, blit;
    for (int round = 0; round < rounds; ++round) {
        double t0 = bench::nowMs();
        for (int i = 0; i < paints; ++i) Form1->FormPaint();
        GdiFlush();
        double t1 = bench::nowMs();
        for (int i = 0; i < paints; ++i)
            Form1->blit(*Form1->backBuffer);
        GdiFlush();
        double t2 = bench::nowMs();
        paint.push_back((t1 - t0) / paints);
        blit.push_back((t2 - t1) / paints);
    }
    return Rate{bench::median(paint), bench::median(blit)};
}

void row(const char* what, int cw, int ch, int tiles, const Rate& r) {
    std::printf("%-34s %5d x %-5d %5d %10.0f %9.3f %9.3f\n", what, cw, ch, tiles, 1000.0 / r.paintMs, r.paintMs,
                r.blitMs);
}

// Median over rounds of the time per step, and per bare copy of the window's finished picture; the step is
// given its number within the round, so steps can alternate between two states.
template <typename Step> Rate measureSteps(tk::TWindow& window, const tk::TBitmap& picture, int steps, int rounds,
                                           Step&& step) {
    for (int i = 0; i < 10; ++i) step(i);
    std::vector<double> paint, blit;
    for (int round = 0; round < rounds; ++round) {
        double t0 = bench::nowMs();
        for (int i = 0; i < steps; ++i) step(i);
        GdiFlush();
        double t1 = bench::nowMs();
        for (int i = 0; i < steps; ++i) window.blit(picture);
        GdiFlush();
        double t2 = bench::nowMs();
        paint.push_back((t1 - t0) / steps);
        blit.push_back((t2 - t1) / steps);
    }
    return Rate{bench::median(paint), bench::median(blit)};
}

void ratioRow(const char* benchmark, const char* measured, const char* baseline, const Rate& r, double limit) {
    bench::result(benchmark, measured, baseline, r.paintMs, r.blitMs, bench::ratioAtMost(limit));
}

struct Spread {
    double median = 0;
    double worst = 0;
};

// The median and the slowest of the repaints each kind of use makes, in ms.
struct Slowest {
    Spread paint;  // FormPaint of the main window
    Spread hover;  // the pointer moving from one tile to another
    Spread opening; // the delete question set and laid out by InitWindow
    Spread dialog;  // the dialog repainting as the pointer crosses its buttons
};

template <typename F> Spread slowest(int times, F&& step) {
    std::vector<double> t;
    for (int i = 0; i < times; ++i) {
        const double t0 = bench::nowMs();
        step(i);
        GdiFlush();
        t.push_back(bench::nowMs() - t0);
    }
    return Spread{bench::median(t), t.empty() ? 0 : *std::max_element(t.begin(), t.end())};
}

void spreadRow(const std::string& label, const Slowest& s) {
    std::printf("%-34s %7.2f %7.2f %8.2f %7.2f %8.2f %7.2f %8.2f %7.2f\n", label.c_str(), s.paint.median,
                s.paint.worst, s.hover.median, s.hover.worst, s.opening.median, s.opening.worst, s.dialog.median,
                s.dialog.worst);
    std::fflush(stdout);
}

// The store holds the 100 ordinary copies and "kopia000" with the given name file, listed first; six tiles.
Slowest measureWith(const std::string& nameFile, int paints) {
    bench::writeNameBytes(bench::join(storeFolder(), L"kopia000"), nameFile);
    refreshList(Form1->copyList, false);
    Form1->setClientSize(801, 464);
    Form1->copyList.Items.resize(6);
    Form1->copyList.ItemsCount = 6;
    Slowest s;
    s.paint = slowest(paints, [](int) { Form1->FormPaint(); });
    HWND hwnd = Form1->handle();
    s.hover = slowest(paints, [hwnd](int i) { SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(i % 2 ? 40 : 440, 40)); });

    int entry = -1;
    for (int i = 0; i < Form1->copyList.ItemsCount; ++i)
        if (Form1->copyList.Items[i].dirName == L"kopia000") entry = i;
    const std::wstring question =
        L"Czy na pewno chcesz usunąć \"" + (entry >= 0 ? Form1->copyList.Items[entry].Name : L"?") + L"\"?";
    // Opened as the commands open it: the text set, InitWindow's paint while the window is still hidden.
    s.opening = slowest(paints / 4 + 1, [&](int) {
        Form2->dialogText = question;
        Form2->InitWindow(wtQuestion, ptNone);
    });
    Form2->show();
    s.dialog = slowest(paints, [&](int i) { Form2->FormMouseMove(i % 2 ? 200 : 20, 128); }); // onto "Tak" and off
    Form2->hide();
    Form2->dialogText.clear();
    DeleteFileW(bench::join(bench::join(storeFolder(), L"kopia000"), L"name").c_str());
    RemoveDirectoryW(bench::join(storeFolder(), L"kopia000").c_str());
    return s;
}

int tilesShown(int entries) {
    const int perPage = Form1->lastPaint.columns * Form1->lastPaint.rows;
    if (perPage <= 0 || Form1->currentPage < 1) return 0;
    const int rest = entries - (Form1->currentPage - 1) * perPage;
    return rest < perPage ? rest : perPage;
}

} // namespace

int main() {
    const int paints = static_cast<int>(bench::argValue(L"--paints", 200));
    const int rounds = static_cast<int>(bench::argValue(L"--rounds", 5));
    const std::wstring shots = bench::argText(L"--shot", L"");

    const std::wstring root = bench::scratchRoot(L"paint-bench");
    const std::wstring prog = bench::join(root, L"prog");
    const std::wstring appdata = bench::join(root, L"appdata");
    CreateDirectoryW(prog.c_str(), nullptr);
    CreateDirectoryW(appdata.c_str(), nullptr);
    SetEnvironmentVariableW(L"APPDATA", appdata.c_str());
    setProgramFolderOverride(prog);
    CreateDirectoryW(storeFolder().c_str(), nullptr);
    // Enough copies for two full pages of the largest window (6 x 8), with descriptions that wrap.
    for (int c = 1; c <= 100; ++c)
        bench::writeNameBytes(bench::join(storeFolder(), L"kopia" + std::to_wstring(100 + c)),
                      "Kopia " + std::to_string(c) +
                          "\r\nSwiat przetrwania z paczka tekstur i kilkoma modami, zapis numer " + std::to_string(c) +
                          "\r\n");

    tk::Application.initialize();
    tk::Application.Title = L"Tarrowin - Alpha";
    tk::Application.silentErrorReports = true;
    bench::resources().installFont();
    bench::resources().loadBitmaps();
    createDialog(bench::resources());
    installWindowsHosts();
    SetCursorPos(0, 0);
    createMainWindow(bench::resources());
    Form1->show();
    tk::Application.processMessages();
    refreshList(Form1->copyList, false);
    const int allEntries = Form1->copyList.ItemsCount;

    std::printf("paint_bench: %d paints x %d rounds per size, %d entries on disk\n\n", paints, rounds, allEntries);
    std::printf("%-34s %13s %5s %10s %9s %9s\n", "whole-window paint", "client", "tiles", "paints/s", "ms/paint",
                "ms/blit");

    // Six tiles: the list cut to its first six entries, as a store of six would list them.
    Form1->setClientSize(801, 464);
    Form1->copyList.Items.resize(6);
    Form1->copyList.ItemsCount = 6;
    Form1->hasSelection = true;
    Form1->selectedIndex = 2;
    Form1->FormMouseMove(40, 140); // hover entry 3
    Rate small = measure(paints, rounds);
    row("six tiles", Form1->clientWidth(), Form1->clientHeight(), tilesShown(Form1->copyList.ItemsCount),
        small);
    if (!shots.empty()) saveBmp(*Form1->backBuffer, bench::join(shots, L"paint-801x464.bmp"));

    refreshList(Form1->copyList, false);
    Form1->setClientSize(1920, 1080);
    Rate large = measure(paints, rounds);
    row("full page", Form1->clientWidth(), Form1->clientHeight(), tilesShown(Form1->copyList.ItemsCount),
        large);
    if (!shots.empty()) saveBmp(*Form1->backBuffer, bench::join(shots, L"paint-1920x1080.bmp"));
    std::printf("\n");
    ratioRow("whole repaint, six tiles", "whole repaint, 801 x 464, 6 tiles", "its blit", small, 15);
    ratioRow("whole repaint, full page", "whole repaint, full screen, 48 tiles", "its blit", large, 15);

    // At full screen, as the input delivers them: the pointer between two tiles, a press on one tile and then
    // on another, the next page and back.
    HWND main = Form1->handle();
    const Grid& g = Form1->lastPaint;
    const POINT first{tileRect(g, 0, 0).left + 30, tileRect(g, 0, 0).top + 30};
    const POINT second{tileRect(g, 1, 1).left + 30, tileRect(g, 1, 1).top + 30};
    const tk::TBitmap& picture = *Form1->backBuffer;
    const Rate hoverRate = measureSteps(*Form1, picture, paints, rounds, [&](int i) {
        const POINT at = i % 2 ? second : first;
        SendMessageW(main, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    });
    // The press clicks; the click is the same for every press and no part of the picture.
    playSound = [](const wchar_t*, HMODULE, DWORD) -> BOOL { return TRUE; };
    // Each press comes with the move onto its tile, as a person's does; the press goes to the window's handler
    // without the system's pointer capture around it, which is input and not painting.
    const Rate selectRate = measureSteps(*Form1, picture, paints, rounds, [&](int i) {
        const POINT at = i % 2 ? second : first;
        SendMessageW(main, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        Form1->FormMouseDown(tk::MouseButton::Left, at.x, at.y);
        Form1->FormMouseUp(tk::MouseButton::Left, at.x, at.y);
    });
    const Rate pageRate = measureSteps(*Form1, picture, paints, rounds, [&](int i) {
        SendMessageW(main, WM_KEYDOWN, i % 2 ? VK_PRIOR : VK_NEXT, 0);
    });
    std::printf("%-34s %9s %9s %9s\n", "full-screen change (ms)", "repaint", "blit", "ratio");
    std::printf("%-34s %9.3f %9.3f %9.2f\n", "hover, tile to tile", hoverRate.paintMs, hoverRate.blitMs,
                hoverRate.paintMs / hoverRate.blitMs);
    std::printf("%-34s %9.3f %9.3f %9.2f\n", "selection, tile to tile (with hover)", selectRate.paintMs,
                selectRate.blitMs, selectRate.paintMs / selectRate.blitMs);
    std::printf("%-34s %9.3f %9.3f %9.2f\n", "page, forth and back", pageRate.paintMs, pageRate.blitMs,
                pageRate.paintMs / pageRate.blitMs);
    ratioRow("hover change, full page", "hover change, full screen", "its blit", hoverRate, 3);
    ratioRow("selection change, full page", "selection change with its hover, full screen", "its blit", selectRate,
             3);
    ratioRow("page change, full page", "page change, full screen", "its blit", pageRate, 3);

    // A running task's report: the counter and the bar repainted, as every report that is shown repaints them.
    Form2->dialogText = L"Trwa tworzenie kopii gry...";
    Form2->InitWindow(wtTask, ptCopy);
    for (MCButton& b : Form2->dialogButtons->Buttons) b.Visible = false;
    Form2->show();
    tk::Application.processMessages();
    Form2->FormPaint();
    constexpr std::int64_t kFiles = 100000;
    Form2->progressTotal = kFiles;
    const Rate progressRate = measureSteps(*Form2, *Form2->dialogBuffer, paints, rounds, [&](int i) {
        Form2->progressDone = 1 + (Form2->progressDone + 1 + i % 7) % (kFiles - 1);
        Form2->progressPercent = static_cast<std::int8_t>(Form2->progressDone * 100 / kFiles);
        Form2->repaintProgress();
    });
    Form2->hide();
    Form2->InitWindow(wtMessage, ptNone);
    Form2->dialogText.clear();
    std::printf("%-34s %9.3f %9.3f %9.2f\n\n", "dialog progress, 600 x 160", progressRate.paintMs,
                progressRate.blitMs, progressRate.paintMs / progressRate.blitMs);
    ratioRow("dialog progress repaint", "progress repaint, 600 x 160", "its blit", progressRate, 3);

    // Pointer moves inside the first tile, sent as the system sends them.
    Form1->setClientSize(801, 464);
    HWND hwnd = Form1->handle();
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    const int before = Form1->paintCount;
    for (int k = 0; k < 1000; ++k)
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(17 + (k * 7) % 375, 17 + (k * 3) % 85));
    const int insideTile = Form1->paintCount - before;
    // For scale: the same number of moves alternating between two tiles repaints every time.
    const int beforeAcross = Form1->paintCount;
    for (int k = 0; k < 1000; ++k) SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(k % 2 ? 40 : 440, 40));
    const int acrossTiles = Form1->paintCount - beforeAcross;
    std::printf("\n");
    bench::countResult("repaints inside one tile", "1,000 pointer moves inside one tile", insideTile, "repaints",
                       bench::countAtMost(0, "repaints"));
    std::printf("1,000 pointer moves alternating between two tiles: %d repaints\n", acrossTiles);

    const std::size_t huge = static_cast<std::size_t>(bench::argValue(L"--huge-mb", 10)) * 1000 * 1000;
    std::string words;
    while (words.size() < huge) words += "Swiat przetrwania z paczka tekstur i kilkoma modami ";
    words.resize(huge);
    struct Variant {
        const char* label;
        std::string nameFile;
    } variants[] = {
        {"description of words", "Kopia z opisem\r\n" + words + "\r\n"},
        {"description in one word", "Kopia z opisem\r\n" + std::string(huge, 'x') + "\r\n"},
        {"name", std::string(huge, 'N') + "\r\nKrotki opis\r\n"},
    };
    const int hugePaints = paints < 40 ? paints : 40;
    const Slowest usual = measureWith("Kopia z opisem\r\nKrotki opis\r\n", hugePaints);
    std::printf("\nrepaints with a long line, %d of each (ms): median and slowest\n", hugePaints);
    std::printf("%-34s %15s %16s %16s %16s\n", "name file", "whole paint", "tile to tile", "dialog opening",
                "dialog repaint");
    spreadRow("short", usual);
    // Every repaint is held to the goal, the ordinary ones too: a slow everyday repaint is the one seen most.
    const double usualWorst = std::max({usual.paint.worst, usual.hover.worst, usual.opening.worst, usual.dialog.worst});
    const double usualMedian =
        std::max({usual.paint.median, usual.hover.median, usual.opening.median, usual.dialog.median});
    bench::result("repaint, short name file", "short name file, slowest repaint", "its slowest median", usualWorst,
                  usualMedian, bench::measuredBelowMs(20));
    for (const Variant& v : variants) {
        const Slowest s = measureWith(v.nameFile, hugePaints);
        const std::string label = std::to_string(huge / 1000000) + " MB " + v.label;
        spreadRow(label, s);
        const double worst = std::max({s.paint.worst, s.hover.worst, s.opening.worst, s.dialog.worst});
        bench::result("repaint, huge name file", (label + ", slowest repaint").c_str(), "short name file", worst,
                      usualWorst, bench::measuredBelowMs(20));
    }
    // The slowest of a few dozen repaints on a shared machine is as much the machine's as the program's: a missed
    // goal here is read beside the short name file's own slowest (the baseline column).

    playSound = playSoundDefault;
    destroyDialog();
    destroyMainWindow();
    setProgramFolderOverride(L"");
    bench::bareDelete(root);
    return bench::exitStatus(false);
}
