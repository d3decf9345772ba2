/*
 * Plays the user for the dialog Form2 in tests. The queue functions post key, text and mouse
 * messages to its windows, so they return before the dialog has handled anything. A DialogScript
 * holds steps, each an answer with an optional condition; a 10 ms timer, dispatched by the message
 * loop the dialog runs, checks the current step and posts its answer once the dialog fits. The
 * script therefore has to be built before the blocking call that opens the dialog. When a step
 * waits too long or an unexpected opening appears, the dialog is ended with kDialogTimedOut and
 * the script's destructor reports it to the test.
 */
#include "DialogDriver.h"

#include "ui/Dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The innermost live script. The timer callback gets no pointer of ours, so it finds the script
// here; each script keeps the one before it in previous_.
DialogScript* activeScript = nullptr;

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string out(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                        nullptr);
    return out;
}

// The style bit and not IsWindowVisible: before the show the parent is hidden, so the box never counts as
// visible, yet InitWindow has already decided that it will take the keys.
bool editTakesKeys() {
    HWND edit = Form2 ? Form2->Edit1.handle() : nullptr;
    return edit && (GetWindowLongPtrW(edit, GWL_STYLE) & WS_VISIBLE);
}

// Form2 is used unchecked here, so callers go through haveDialog first.
HWND keyTarget() {
    return editTakesKeys() ? Form2->Edit1.handle() : Form2->handle();
}

// Builds the lParam a real keystroke carries: repeat count 1, scan code from bit 16, Alt in bit
// 29, previous state and release in bits 30 and 31. Enter with scan code 0x1C gives 0x001C0001
// going down and 0xC01C0001 coming up.
LPARAM keyData(WORD vk, bool up, bool alt) {
    LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) & 0xFF) << 16);
    if (alt) data |= static_cast<LPARAM>(1) << 29;
    if (up) data |= (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
    return data;
}

// Input needs the dialog's system window, which is otherwise made at its first opening.
bool haveDialog() {
    if (Form2 && Form2->makeHandle()) return true;
    ADD_FAILURE() << "DialogDriver: Form2 does not exist";
    return false;
}

// The first button with the caption, shown or hidden. The pointer leads into the dialog's own
// button list, so use it at once and do not keep it.
const MCButton* findButton(const std::wstring& caption) {
    if (!Form2->dialogButtons) return nullptr;
    for (const MCButton& b : Form2->dialogButtons->Buttons)
        if (b.Caption == caption) return &b;
    return nullptr;
}

} // namespace

void queueKey(WORD vk) {
    if (!haveDialog()) return;
    HWND target = keyTarget();
    PostMessageW(target, WM_KEYDOWN, vk, keyData(vk, false, false));
    PostMessageW(target, WM_KEYUP, vk, keyData(vk, true, false));
}

// The characters go straight to the box as WM_CHAR, and vk follows them in the queue, so the text
// is in place before the key acts on it. A vk of 0 types only and presses nothing.
void queueInput(const std::wstring& text, WORD vk) {
    if (!haveDialog()) return;
    HWND edit = Form2->Edit1.handle();
    for (wchar_t ch : text)
        PostMessageW(edit, WM_CHAR, ch, 1);
    if (vk) {
        PostMessageW(edit, WM_KEYDOWN, vk, keyData(vk, false, false));
        PostMessageW(edit, WM_KEYUP, vk, keyData(vk, true, false));
    }
}

void queuePaste(const std::wstring& text, WORD vk) {
    if (!haveDialog()) return;
    HWND edit = Form2->Edit1.handle();
    // The text goes on the clipboard and the box is told to paste, as Ctrl+V would make it do.
    if (OpenClipboard(edit)) {
        EmptyClipboard();
        // CF_UNICODETEXT needs the closing zero, so "ab" takes 3 characters, 6 bytes.
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            std::memcpy(GlobalLock(memory), text.c_str(), bytes);
            GlobalUnlock(memory);
            // On success the clipboard owns the memory and it must not be freed here; only after a
            // refusal is it still ours.
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        }
        CloseClipboard();
    }
    // The box reads the clipboard when it handles this message, not now, so the text has to stay
    // there until then.
    PostMessageW(edit, WM_PASTE, 0, 0);
    if (vk) {
        PostMessageW(edit, WM_KEYDOWN, vk, keyData(vk, false, false));
        PostMessageW(edit, WM_KEYUP, vk, keyData(vk, true, false));
    }
}

void queueMouseMove(int x, int y) {
    if (!haveDialog()) return;
    POINT screen{x, y};
    ClientToScreen(Form2->handle(), &screen);
    // The real pointer moves too, so code that asks for the cursor position gets the same place as
    // the message tells.
    SetCursorPos(screen.x, screen.y);
    PostMessageW(Form2->handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void queueDoubleClick(const std::wstring& caption) {
    if (!haveDialog()) return;
    const POINT at = buttonCentre(caption);
    queueMouseMove(at.x, at.y);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageW(Form2->handle(), WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(Form2->handle(), WM_LBUTTONUP, 0, where);
    // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of another
    // WM_LBUTTONDOWN.
    PostMessageW(Form2->handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageW(Form2->handle(), WM_LBUTTONUP, 0, where);
}

void queueClick(int x, int y, tk::MouseButton button) {
    if (!haveDialog()) return;
    queueMouseMove(x, y);
    UINT down = WM_LBUTTONDOWN, up = WM_LBUTTONUP;
    WPARAM held = MK_LBUTTON;
    if (button == tk::MouseButton::Right) {
        down = WM_RBUTTONDOWN;
        up = WM_RBUTTONUP;
        held = MK_RBUTTON;
    } else if (button == tk::MouseButton::Middle) {
        down = WM_MBUTTONDOWN;
        up = WM_MBUTTONUP;
        held = MK_MBUTTON;
    } else if (button == tk::MouseButton::X1 || button == tk::MouseButton::X2) {
        // The side buttons say which one they are in the high word.
        const WORD which = button == tk::MouseButton::X1 ? XBUTTON1 : XBUTTON2;
        down = WM_XBUTTONDOWN;
        up = WM_XBUTTONUP;
        held = MAKEWPARAM(which == XBUTTON1 ? MK_XBUTTON1 : MK_XBUTTON2, which);
        PostMessageW(Form2->handle(), down, held, MAKELPARAM(x, y));
        PostMessageW(Form2->handle(), up, MAKEWPARAM(0, which), MAKELPARAM(x, y));
        return;
    }
    PostMessageW(Form2->handle(), down, held, MAKELPARAM(x, y));
    PostMessageW(Form2->handle(), up, 0, MAKELPARAM(x, y));
}

void queueAltKey(WORD vk) {
    if (!haveDialog()) return;
    HWND target = keyTarget();
    PostMessageW(target, WM_SYSKEYDOWN, vk, keyData(vk, false, true));
    PostMessageW(target, WM_SYSKEYUP, vk, keyData(vk, true, true));
}

// Sends Alt+F4 as keys; DefWindowProc is what turns them into the close command, if the window
// passes them on.
void queueCloseCommand() {
    if (!haveDialog()) return;
    HWND target = keyTarget();
    PostMessageW(target, WM_SYSKEYDOWN, VK_F4, keyData(VK_F4, false, true));
    PostMessageW(target, WM_SYSKEYUP, VK_F4, keyData(VK_F4, true, true));
}

// Drops input still queued for the dialog, which could otherwise answer its next opening.
void discardDialogInput() {
    if (!Form2) return;
    MSG msg;
    for (HWND hwnd : {Form2->handle(), Form2->Edit1.handle()}) {
        // With a null window PeekMessageW would take messages of the thread's other windows as
        // well.
        if (!hwnd) continue;
        while (PeekMessageW(&msg, hwnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        }
        while (PeekMessageW(&msg, hwnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
        while (PeekMessageW(&msg, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) {
        }
    }
}

bool buttonShown(const std::wstring& caption) {
    const MCButton* b = findButton(caption);
    return b && b->Visible;
}

// The centre in client coordinates: X 10 and Width 75 give 47. An unknown caption gives (-1, -1),
// outside the client area.
POINT buttonCentre(const std::wstring& caption) {
    const MCButton* b = findButton(caption);
    if (!b) return POINT{-1, -1};
    return POINT{b->X + b->Width / 2, b->Y + b->Height / 2};
}

std::wstring keptPicturePath(const std::wstring& name) {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    path.resize(path.find_last_of(L'\\') + 1);
    return path + name;
}

bool saveBitmapFile(const tk::TBitmap& bitmap, const std::wstring& path) {
    if (bitmap.empty()) return false;
    const int w = bitmap.width(), h = bitmap.height();
    // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16, 4
    // pixels stay at 12.
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h; // bottom-up, as every viewer expects
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(stride * h);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) return false;
    bool ok = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info, sizeof info, 1, out) == 1;
    std::string row(stride, '\0');
    for (int y = h - 1; ok && y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            // TColor has red in its lowest byte, while the file wants blue, green, red.
            tk::TColor c = bitmap.pixel(x, y);
            row[x * 3 + 0] = static_cast<char>((c >> 16) & 0xFF);
            row[x * 3 + 1] = static_cast<char>((c >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<char>(c & 0xFF);
        }
        ok = fwrite(row.data(), 1, row.size(), out) == row.size();
    }
    // fclose comes first so that the file is closed even after a failed write; its own failure
    // counts too, as buffered data may be written only then.
    return fclose(out) == 0 && ok;
}

DialogCondition textIs(const std::wstring& text) {
    return [text] { return Form2->dialogText == text; };
}

DialogCondition textContains(const std::wstring& part) {
    return [part] { return Form2->dialogText.find(part) != std::wstring::npos; };
}

DialogCondition showsButton(const std::wstring& caption) {
    return [caption] { return buttonShown(caption); };
}

DialogAnswer pressKey(WORD vk) {
    return [vk] { queueKey(vk); };
}

DialogAnswer typeText(const std::wstring& text, WORD vk) {
    return [text, vk] { queueInput(text, vk); };
}

DialogAnswer pasteText(const std::wstring& text, WORD vk) {
    return [text, vk] { queuePaste(text, vk); };
}

// The button is looked up when the step runs, so the script can be written before the dialog has
// laid out its buttons.
DialogAnswer clickButton(const std::wstring& caption, tk::MouseButton button) {
    return [caption, button] {
        POINT centre = buttonCentre(caption);
        queueClick(centre.x, centre.y, button);
    };
}

DialogAnswer closeCommand() {
    return [] { queueCloseCommand(); };
}

DialogScript::DialogScript(unsigned timeoutMs) : timeoutMs_(timeoutMs) {
    previous_ = activeScript;
    activeScript = this;
    // Openings up to now count as already answered, so the first next() step waits for a new one.
    openingAnswered_ = Form2->dialogOpenings;
    waitingSince_ = GetTickCount64();
    timer_ = SetTimer(nullptr, 0, 10, &DialogScript::tick);
}

DialogScript::~DialogScript() {
    stop();
    // A recorded failure already explains the unanswered steps, so just one of the two is
    // reported.
    if (!failure_.empty()) {
        ADD_FAILURE() << "DialogScript: " << narrow(failure_);
    } else if (next_ < steps_.size()) {
        ADD_FAILURE() << "DialogScript: only " << next_ << " of " << steps_.size() << " steps were answered";
    }
}

// Waits for an opening newer than the last one answered. With 4 openings answered it needs the
// 5th, whereas a later() step may also be met by the 4th once its text changes.
DialogScript& DialogScript::next(DialogAnswer answer, DialogCondition when) {
    steps_.push_back(Step{true, std::move(when), std::move(answer)});
    return *this;
}

DialogScript& DialogScript::later(DialogCondition when, DialogAnswer answer) {
    steps_.push_back(Step{false, std::move(when), std::move(answer)});
    return *this;
}

// Scripts have to end in reverse order of creation, since previous_ is restored only by the script
// that is active.
void DialogScript::stop() {
    if (timer_) KillTimer(nullptr, timer_);
    timer_ = 0;
    if (activeScript == this) activeScript = previous_;
}

void CALLBACK DialogScript::tick(HWND, UINT, UINT_PTR, DWORD) {
    if (activeScript) activeScript->onTick();
}

// Ending the modal loop lets the test's blocked call return instead of hanging.
void DialogScript::fail(const std::wstring& why) {
    failure_ = why;
    if (Form2 && Form2->inModalLoop()) Form2->setModalResult(kDialogTimedOut);
}

void DialogScript::onTick() {
    if (!Form2 || !timer_) return;
    const bool showing = Form2->inModalLoop() && Form2->visible();
    // After a failure further openings are closed as well, so a command that asks several
    // questions still runs to its end.
    if (!failure_.empty()) {
        if (showing) Form2->setModalResult(kDialogTimedOut);
        return;
    }
    if (next_ == steps_.size()) {
        // The opening answered last may stay on screen while its input is being handled; only a
        // newer one is unexpected.
        if (showing && Form2->dialogOpenings > openingAnswered_)
            fail(L"an opening no step expected, showing \"" + Form2->dialogText + L"\"");
        return;
    }
    const unsigned long long now = GetTickCount64();
    // The limit applies to each step anew, and is checked before the test for a shown dialog, so
    // one that never opens also times out.
    if (now - waitingSince_ > timeoutMs_) {
        fail(L"step " + std::to_wstring(next_ + 1) + L" of " + std::to_wstring(steps_.size()) +
             L" was never ready; the dialog " +
             (showing ? L"shows \"" + Form2->dialogText + L"\"" : L"is not shown"));
        return;
    }
    if (!showing) return;
    const Step& step = steps_[next_];
    // Without this the same opening could be answered twice while the first answer is still in the
    // queue.
    if (step.newOpening && Form2->dialogOpenings <= openingAnswered_) return;
    if (step.when && !step.when()) return;
    texts_.push_back(Form2->dialogText);
    openingAnswered_ = Form2->dialogOpenings;
    waitingSince_ = now;
    // The script moves on before the answer runs, so a tick arriving during it would find the next
    // step and not repeat this one.
    ++next_;
    step.answer();
}
