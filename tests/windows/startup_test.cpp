// Start-up and shutdown: the real Tarrowin.exe run from a program folder of its own, watched and answered
// from outside through its windows, and the program start run in this process to look at its state.
#include "LookFixture.h"
#include "DialogDriver.h"
#include "ProgramFixture.h"
#include "TempTree.h"

#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/Startup.h"
#include "ui/StoreLink.h"
#include "ui/toolkit/Window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace {

const wchar_t* const kTitle = L"Tarrowin - Alpha";
const wchar_t* const kClass = L"TarrowinWindow";
// Guards against a hang only; no result depends on how long anything takes.
constexpr ULONGLONG kPatienceMs = 60000;
constexpr ULONGLONG kHideWaitMs = 5000;

std::wstring className(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring windowText(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

SIZE clientSize(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
}

bool fontRegistered(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    HDC dc = GetDC(nullptr);
    bool found = false;
    EnumFontFamiliesExW(
        dc, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM param) -> int {
            *reinterpret_cast<bool*>(param) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// The copy of the program in a folder of its own, started with its own APPDATA and temporary folder.
class ProgramRun {
public:
    explicit ProgramRun(TempTree& tree) : tree_(tree) {
        const std::wstring exe = tree.path(L"Tarrowin.exe");
        if (!CopyFileW(unixToWine(TARROWIN_EXE).c_str(), exe.c_str(), FALSE)) {
            ADD_FAILURE() << "cannot copy the program (error " << GetLastError() << ")";
            return;
        }
        tree.makeDir(L"appdata");
        tree.makeDir(L"temp");
        std::vector<wchar_t> environment = environmentBlock();

        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE output = CreateFileW(tree.path(L"output.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output;
        startup.hStdError = output;
        std::wstring commandLine = L"\"" + exe + L"\"";
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                            CREATE_UNICODE_ENVIRONMENT, environment.data(), tree.root().c_str(), &startup,
                            &info)) {
            ADD_FAILURE() << "cannot start the program (error " << GetLastError() << ")";
        } else {
            CloseHandle(info.hThread);
            process_ = info.hProcess;
            pid_ = info.dwProcessId;
        }
        if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    }

    ~ProgramRun() {
        if (!process_) return;
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            ADD_FAILURE() << "the program was still running at the end of the test";
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 10000);
        }
        CloseHandle(process_);
    }

    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return process_ != nullptr; }
    bool running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

    std::vector<HWND> windows() const {
        struct Search {
            DWORD pid;
            std::vector<HWND> found;
        } search{pid_, {}};
        EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD owner = 0;
                GetWindowThreadProcessId(hwnd, &owner);
                if (owner == s->pid) s->found.push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // The sizeable window of our class with the program's caption, once it is visible.
    HWND mainWindow() const {
        for (HWND hwnd : windows())
            if (IsWindowVisible(hwnd) && className(hwnd) == kClass && windowText(hwnd) == kTitle &&
                (GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME))
                return hwnd;
        return nullptr;
    }

    // The program's own dialog, known from outside by its class, caption and 600 x 160 client area.
    HWND shownDialog() const {
        for (HWND hwnd : windows()) {
            const SIZE size = clientSize(hwnd);
            if (IsWindowVisible(hwnd) && className(hwnd) == kClass && windowText(hwnd) == kTitle &&
                size.cx == 600 && size.cy == 160)
                return hwnd;
        }
        return nullptr;
    }

    // The system's message box of the error report.
    HWND shownErrorBox() const {
        for (HWND hwnd : windows())
            if (IsWindowVisible(hwnd) && className(hwnd) == L"#32770") return hwnd;
        return nullptr;
    }

    // Returns once the program has handled everything sent before; false when it does not answer.
    bool settled(HWND hwnd) const {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(kPatienceMs),
                                   &result) != 0;
    }

    // Waits for the end; the exit code, or -1 when it does not end.
    long exitCode() const {
        if (!process_ || WaitForSingleObject(process_, static_cast<DWORD>(kPatienceMs)) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return static_cast<long>(code);
    }

private:
    std::vector<wchar_t> environmentBlock() const {
        const std::wstring overrides[] = {L"APPDATA=" + tree_.path(L"appdata"),
                                          L"TEMP=" + tree_.path(L"temp"), L"TMP=" + tree_.path(L"temp")};
        std::vector<std::wstring> entries;
        wchar_t* own = GetEnvironmentStringsW();
        for (const wchar_t* p = own; *p; p += wcslen(p) + 1) {
            std::wstring entry = p;
            std::wstring upper = entry.substr(0, entry.find(L'='));
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](wchar_t c) { return std::towupper(c); });
            if (upper != L"APPDATA" && upper != L"TEMP" && upper != L"TMP") entries.push_back(entry);
        }
        FreeEnvironmentStringsW(own);
        for (const std::wstring& o : overrides) entries.push_back(o);
        std::vector<wchar_t> block;
        for (const std::wstring& e : entries) {
            block.insert(block.end(), e.begin(), e.end());
            block.push_back(L'\0');
        }
        block.push_back(L'\0');
        return block;
    }

    TempTree& tree_;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// What the program showed, in order, whether its main window was up at that moment, and what it said: the error
// report's text as its box holds it, the dialog's as one of the texts it was expected to paint (see dialogSays).
struct Shown {
    enum Kind { Dialog, ErrorBox } kind;
    bool mainVisible;
    std::wstring text;
};

// Rows of the dialog's client area above its buttons, where its text is painted.
constexpr int kDialogTextRows = 112;

std::vector<tk::TColor> pixelsOf(const tk::TBitmap& bitmap) {
    std::vector<tk::TColor> pixels;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) pixels.push_back(bitmap.pixel(x, y));
    return pixels;
}

// Where a picture the test could not place is kept.
std::wstring keptPicturePath(int n) {
    return ::keptPicturePath(L"startup_test-dialog-" + std::to_wstring(n) + L".bmp");
}

// The text part of the dialog as this process paints each message: the same code, and the font this build
// embeds (written afresh into a temporary folder of the tree), so equal pixels mean the program shows that text.
std::vector<std::pair<std::wstring, std::vector<tk::TColor>>> messagePictures(TempTree& tree,
                                                                              const std::vector<std::wstring>& texts) {
    const std::wstring savedTmp = envValue(L"TMP"), savedTemp = envValue(L"TEMP");
    const std::wstring temp = tree.makeDir(L"reference-temp");
    SetEnvironmentVariableW(L"TMP", temp.c_str());
    SetEnvironmentVariableW(L"TEMP", temp.c_str());
    TResources look;
    look.installFont();
    look.loadBitmaps();
    createDialog(look);
    std::vector<std::pair<std::wstring, std::vector<tk::TColor>>> pictures;
    for (const std::wstring& text : texts) {
        Form2->dialogText = text;
        Form2->InitWindow(wtMessage, ptNone);
        tk::TBitmap textPart(Form2->dialogBuffer->width(), kDialogTextRows);
        textPart.canvas().draw(0, 0, *Form2->dialogBuffer);
        pictures.emplace_back(text, pixelsOf(textPart));
    }
    destroyDialog();
    look.releaseBitmaps();
    look.removeFont();
    SetEnvironmentVariableW(L"TMP", savedTmp.empty() ? nullptr : savedTmp.c_str());
    SetEnvironmentVariableW(L"TEMP", savedTemp.empty() ? nullptr : savedTemp.c_str());
    return pictures;
}

// The same part of a dialog of the program as the screen shows it.
tk::TBitmap screenPicture(HWND dialog) {
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    tk::TBitmap copy(clientSize(dialog).cx, kDialogTextRows);
    HDC screen = GetDC(nullptr);
    BitBlt(copy.canvas().handle(), 0, 0, copy.width(), copy.height(), screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    return copy;
}

// The texts a dialog of the run may show, each with its picture.
std::vector<std::pair<std::wstring, std::vector<tk::TColor>>> expectedDialogs;
int unknownDialogs = 0;

// Which of the expected texts the dialog shows (its first paint may go out before the window is mapped, and it
// repaints itself meanwhile); when none does within the wait, where its picture was saved.
std::wstring dialogSays(HWND dialog) {
    const ULONGLONG since = GetTickCount64();
    for (;;) {
        const tk::TBitmap seen = screenPicture(dialog);
        const std::vector<tk::TColor> pixels = pixelsOf(seen);
        for (const auto& [text, picture] : expectedDialogs)
            if (pixels == picture) return text;
        if (GetTickCount64() - since >= kHideWaitMs) {
            const std::wstring path = keptPicturePath(++unknownDialogs);
            saveBitmapFile(seen, path);
            return L"none of the expected texts; the dialog's picture is in " + path;
        }
        Sleep(20);
    }
}

// The system's message for an error, without its line end.
std::wstring systemText(DWORD code) {
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = buffer ? buffer : L"";
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return text;
}

// The text of the system's message box.
std::wstring errorBoxText(HWND box) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    return text;
}

// Hides of the program's windows seen so far. The dialog that answers one message may show the next within
// a few milliseconds (a window manager hides at once), faster than any polling of its visibility.
int hidesSeen = 0;
HWND hideWatched = nullptr;

void CALLBACK onHide(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG, DWORD, DWORD) {
    if (object == OBJID_WINDOW && hwnd == hideWatched) ++hidesSeen;
}

// Sleeps about ms, letting the hide events through.
void pumpFor(DWORD ms) {
    const ULONGLONG until = GetTickCount64() + ms;
    MSG msg;
    for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
}

// Answers one shown dialog (Enter) or error report (OK) and waits until it has gone; false when none is
// shown.
bool answerOne(const ProgramRun& run, std::vector<Shown>& shown) {
    HWND dialog = run.shownDialog();
    HWND box = dialog ? nullptr : run.shownErrorBox();
    if (!dialog && !box) return false;
    shown.push_back({dialog ? Shown::Dialog : Shown::ErrorBox, run.mainWindow() != nullptr,
                     dialog ? (expectedDialogs.empty() ? L"" : dialogSays(dialog)) : errorBoxText(box)});
    HWND answered = dialog ? dialog : box;
    DWORD pid = 0;
    GetWindowThreadProcessId(answered, &pid);
    hideWatched = answered;
    const int hidesBefore = hidesSeen;
    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_HIDE, EVENT_OBJECT_HIDE, nullptr, onHide, pid, 0, WINEVENT_OUTOFCONTEXT);
    if (dialog)
        PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);
    else
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Under Wine the program's first dialog, shown before its main window, sometimes hides only once this hook
    // is removed (measured: it went at the end of whatever wait was set, 5 s or 60 s), so the wait for the hide
    // is short; the answer is handled all the same, and the caller looks again.
    const ULONGLONG since = GetTickCount64();
    while (IsWindow(answered) && IsWindowVisible(answered) && hidesSeen == hidesBefore &&
           GetTickCount64() - since < kHideWaitMs)
        pumpFor(20);
    if (hook) UnhookWinEvent(hook);
    hideWatched = nullptr;
    return true;
}

std::string describe(const std::vector<Shown>& shown) {
    std::string kinds;
    for (const Shown& s : shown)
        kinds += s.kind == Shown::Dialog ? (s.mainVisible ? 'D' : 'd') : (s.mainVisible ? 'E' : 'e');
    return kinds;
}

// Answers everything the program shows until its main window is up and it is idle with nothing shown, or
// until it has shown `moreWithMain` windows with the main window up. Every activation refreshes the list, and
// other programs on the display take the activation and give it back, so a store that fails at every refresh
// may never let the program rest; the patience starts again after every answer.
std::vector<Shown> answerUntilIdle(const ProgramRun& run, HWND& main, std::size_t moreWithMain = 40) {
    std::vector<Shown> shown;
    ULONGLONG since = GetTickCount64();
    main = nullptr;
    while (GetTickCount64() - since < kPatienceMs && run.running()) {
        if (answerOne(run, shown)) {
            since = GetTickCount64();
            const auto withMain =
                std::count_if(shown.begin(), shown.end(), [](const Shown& s) { return s.mainVisible; });
            if (static_cast<std::size_t>(withMain) >= moreWithMain) {
                main = run.mainWindow();
                return shown;
            }
            continue;
        }
        main = run.mainWindow();
        // Idle: whatever it was going to show after a message it has handled would be up by now.
        if (main && run.settled(main) && !run.shownDialog() && !run.shownErrorBox()) return shown;
        Sleep(20);
    }
    ADD_FAILURE() << "the program did not come to rest with its main window open; shown: " << describe(shown);
    return shown;
}

void expectOpenCentredAndClosing(const ProgramRun& run, HWND main, TempTree& tree) {
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(windowText(main), kTitle);
    const SIZE client = clientSize(main);
    EXPECT_EQ(client.cx, 801);
    EXPECT_EQ(client.cy, 464);
    RECT outer{};
    GetWindowRect(main, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    EXPECT_EQ(outer.left, GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2);
    EXPECT_EQ(outer.top, GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2);

    // A message already on its way when the close comes is still answered, so the program can end.
    PostMessageW(main, WM_CLOSE, 0, 0);
    std::vector<Shown> late;
    ULONGLONG since = GetTickCount64();
    while (run.running() && GetTickCount64() - since < kPatienceMs) {
        if (answerOne(run, late))
            since = GetTickCount64();
        else
            Sleep(20);
    }
    const long code = run.exitCode();
    EXPECT_EQ(code, 0) << "answered after the close: " << describe(late);
    if (code == -1) {
        std::string left;
        for (HWND hwnd : run.windows())
            if (IsWindowVisible(hwnd))
                left += " [" + toUtf8(className(hwnd)) + " \"" + toUtf8(windowText(hwnd)) + "\"]";
        ADD_FAILURE() << "still shown after the close:" << left;
    }
    // The font's withdrawal cannot be seen from here: under Wine a font the program registers is its own. The
    // program start run in this process checks it.
    EXPECT_TRUE(tree.exists(L"temp\\mcfont.ttf"));
}

TEST(StartupTest, AMissingStoreIsCreatedSilently) {
    TempTree tree;
    ProgramRun run(tree);
    ASSERT_TRUE(run.started());
    HWND main = nullptr;
    const std::vector<Shown> shown = answerUntilIdle(run, main);
    EXPECT_TRUE(shown.empty()) << shown.size() << " windows shown";
    EXPECT_EQ(tree.attributes(L"minecrafts") & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(tree.exists(L"minecrafts\\0default\\name"));
    expectOpenCentredAndClosing(run, main, tree);
}

TEST(StartupTest, AnExistingStoreIsLeftAsItIs) {
    TempTree tree;
    tree.makeFile(L"minecrafts\\0default\\name", "Domy\x9Clny\r\nopis\r\n");
    tree.makeFile(L"minecrafts\\Kopia\\name", "Kopia\r\nopis kopii\r\n");
    tree.makeFile(L"minecrafts\\Kopia\\.minecraft\\options.txt", 1000);
    tree.makeFile(L"appdata\\.minecraft\\options.txt", 10);
    tree.makeFile(L"temp\\keep.txt", 1); // the temporary folder exists before the run
    const std::vector<std::wstring> storeBefore = listTree(tree.path(L"minecrafts"));
    const std::string nameBefore = readFile(tree.path(L"minecrafts\\0default\\name"));

    ProgramRun run(tree);
    ASSERT_TRUE(run.started());
    HWND main = nullptr;
    const std::vector<Shown> shown = answerUntilIdle(run, main);
    EXPECT_TRUE(shown.empty()) << shown.size() << " windows shown";
    EXPECT_EQ(listTree(tree.path(L"minecrafts")), storeBefore);
    EXPECT_EQ(readFile(tree.path(L"minecrafts\\0default\\name")), nameBefore);
    expectOpenCentredAndClosing(run, main, tree);
}

TEST(StartupTest, AStoreThatCannotBeCreatedIsReportedOnceAndTheWindowStillOpens) {
    TempTree tree;
    // A plain file in its place: the store folder cannot be made, and nothing can be put inside it.
    tree.makeFile(L"minecrafts", "nie folder");
    const std::wstring storeMessage = L"BŁĄD: Nie można utworzyć folderu na kopie gry.";
    const std::wstring defaultMessage = L"BŁĄD: Nie można utworzyć folderu na opis podstawowej wersji gry.";
    expectedDialogs = messagePictures(tree, {storeMessage, defaultMessage});
    ProgramRun run(tree);
    ASSERT_TRUE(run.started());
    HWND main = nullptr;
    const std::vector<Shown> shown = answerUntilIdle(run, main, 4);
    expectedDialogs.clear();

    // During creation: the store-folder message, the message of the default entry's folder, and the report
    // of the name file that could then not be read (the system's words for a path not found).
    const std::wstring notFound = systemText(ERROR_PATH_NOT_FOUND);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, Shown::Dialog);
    EXPECT_EQ(shown[0].text, storeMessage);
    EXPECT_EQ(shown[1].kind, Shown::Dialog);
    EXPECT_EQ(shown[1].text, defaultMessage);
    EXPECT_EQ(shown[2].kind, Shown::ErrorBox);
    EXPECT_EQ(shown[2].text, notFound);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(shown[i].mainVisible) << "opening " << i;
    // Later ones come from the refresh of each activation (other programs on the display may take the
    // activation and give it back, and one refresh may start inside another's message), all with the window
    // up; the store folder is not asked for again.
    for (std::size_t i = 3; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i].mainVisible) << "opening " << i;
        EXPECT_EQ(shown[i].text, shown[i].kind == Shown::Dialog ? defaultMessage : notFound) << "opening " << i;
    }
    EXPECT_EQ(readFile(tree.path(L"minecrafts")), "nie folder");
    expectOpenCentredAndClosing(run, main, tree);
}

// The program start run here, looked at from a timer inside its event loop and then closed the way the
// close button does it.
struct Observed {
    bool ran = false;
    bool mainVisible = false;
    std::wstring caption;
    SIZE client{};
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::wstring> buttons;
    int buttonsCount = 0;
    int page = 0, dragPage = 0, selected = -1;
    bool haveBuffers = false;
    int listed = 0;
    bool dialogHidden = false;
    bool dialogWindowMade = false;
    bool fontDuringRun = false;
    std::wstring title;
    bool mainIsApplicationMain = false;
} observed;

void CALLBACK lookAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    observed.ran = true;
    if (!Form1) {
        tk::Application.terminate();
        return;
    }
    observed.mainVisible = Form1->visible();
    observed.caption = Form1->caption();
    observed.client = SIZE{Form1->clientWidth(), Form1->clientHeight()};
    observed.left = Form1->left();
    observed.top = Form1->top();
    observed.width = Form1->width();
    observed.height = Form1->height();
    if (Form1->mainButtons) {
        for (const MCButton& b : Form1->mainButtons->Buttons)
            observed.buttons.push_back(b.Caption);
        observed.buttonsCount = Form1->mainButtons->ButtonsCount;
    }
    observed.page = Form1->currentPage;
    observed.dragPage = Form1->drag.lastDragPage;
    observed.selected = Form1->selectedIndex;
    observed.haveBuffers = Form1->backBuffer && Form1->tileBuffer;
    observed.listed = Form1->copyList.ItemsCount;
    observed.dialogHidden = Form2 && !Form2->visible();
    observed.dialogWindowMade = Form2 && Form2->handle();
    observed.fontDuringRun = fontRegistered(L"Minecraft");
    observed.title = tk::Application.Title;
    observed.mainIsApplicationMain = tk::Application.MainForm == Form1.get();
    PostMessageW(Form1->handle(), WM_CLOSE, 0, 0);
}

TEST(StartupTest, TheProgramStartBuildsTheMainWindowAndItsCloseReleasesEverything) {
    TempTree tree;
    tree.makeFile(L"minecrafts\\A\\name", "A\r\n");
    tree.makeFile(L"minecrafts\\B\\name", "B\r\n");
    setProgramFolderOverride(tree.root());
    ASSERT_FALSE(fontRegistered(L"Minecraft"));
    TResources resources;

    const int clicksBefore = clicksAsked();
    SetTimer(nullptr, 0, 200, lookAndClose);
    EXPECT_EQ(runTarrowin(resources), 0);
    setProgramFolderOverride(L"");

    ASSERT_TRUE(observed.ran);
    EXPECT_TRUE(observed.mainVisible);
    EXPECT_EQ(observed.title, kTitle);
    EXPECT_EQ(observed.caption, kTitle);
    EXPECT_TRUE(observed.mainIsApplicationMain);
    EXPECT_EQ(observed.client.cx, 801);
    EXPECT_EQ(observed.client.cy, 464);
    EXPECT_EQ(observed.left, tk::screenWidth() / 2 - observed.width / 2);
    EXPECT_EQ(observed.top, tk::screenHeight() / 2 - observed.height / 2);
    EXPECT_EQ(observed.buttons,
              (std::vector<std::wstring>{L"Dodaj", L"Kopiuj", L"Edytuj", L"Usuń", L"Przejdź do folderu"}));
    EXPECT_EQ(observed.buttonsCount, 5);
    EXPECT_EQ(observed.page, 1);
    EXPECT_EQ(observed.dragPage, 1);
    EXPECT_EQ(observed.selected, 0);
    EXPECT_TRUE(observed.haveBuffers);
    EXPECT_EQ(observed.listed, 3);
    EXPECT_TRUE(observed.dialogHidden);
    // A start with nothing to tell makes no second window, which would hold the first picture back.
    EXPECT_FALSE(observed.dialogWindowMade);
    EXPECT_TRUE(observed.fontDuringRun);

    // The close query played the click; the run released the windows and everything they made.
    EXPECT_EQ(clicksAsked(), clicksBefore + 1);
    // The list, the buttons and the buffers are the main window's and went with it.
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form2, nullptr);
    EXPECT_EQ(tk::Application.MainForm, nullptr);
    EXPECT_TRUE(resources.bmpBG.empty());
    EXPECT_FALSE(fontRegistered(L"Minecraft"));
    EXPECT_TRUE(fileExists(getTempDir() + L"mcfont.ttf"));
}

TEST(StartupTest, CreationCompletesAfterARefreshThatFailed) {
    TempTree tree;
    tree.makeFile(L"minecrafts\\0default\\name", "D\r\n");
    HeldFile held(tree.path(L"minecrafts\\0default\\name"));
    ASSERT_TRUE(held.held());
    setProgramFolderOverride(tree.root());
    tk::Application.Title = kTitle;
    lookResources().installFont();
    lookResources().loadBitmaps();
    createDialog(lookResources());
    installWindowsHosts();
    tk::Application.silentErrorReports = true;
    tk::Application.lastErrorReport.clear();

    createMainWindow(lookResources());

    tk::Application.silentErrorReports = false;
    EXPECT_FALSE(tk::Application.lastErrorReport.empty());
    tk::Application.lastErrorReport.clear();
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Form1->caption(), kTitle);
    EXPECT_EQ(Form1->copyList.ItemsCount, 0);
    ASSERT_NE(Form1->mainButtons, nullptr);
    EXPECT_EQ(Form1->mainButtons->ButtonsCount, 5);
    EXPECT_EQ(Form1->mainButtons->BTNHL, &lookResources().bmpBtnHL);
    EXPECT_EQ(Form1->mainButtons->BTNR, &lookResources().bmpBtnR);
    // currentPage is the layout's from the first resize on; with an empty list it follows the page count.
    EXPECT_EQ(Form1->drag.lastDragPage, 1);
    EXPECT_NE(Form1->backBuffer, nullptr);
    EXPECT_NE(Form1->tileBuffer, nullptr);

    destroyDialog();
    destroyMainWindow();
    setProgramFolderOverride(L"");
    EXPECT_EQ(Form1, nullptr);
    EXPECT_FALSE(fontRegistered(L"Minecraft"));
}

TEST(StartupTest, TheCloseQueryPlaysTheClickAndAlwaysAllowsClosing) {
    TForm1 form(lookResources());
    const int before = clicksAsked();
    for (bool start : {true, false}) {
        bool canClose = start;
        form.FormCloseQuery(canClose);
        EXPECT_TRUE(canClose);
    }
    EXPECT_EQ(clicksAsked(), before + 2);
}

} // namespace
