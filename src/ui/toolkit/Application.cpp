#include "ui/toolkit/Window.h"

#include "base/SystemLibrary.h"
#include "base/WineQuirks.h"

#include <objbase.h>

#include <stdexcept>
#include <system_error>

// The application object: the event loop and the pumping of messages, the activation of the program (held
// back while a modal show is up, or until the main window's first picture is out) and the report of an error
// no handler caught.

namespace tk {

TApplication Application;

namespace {

// Posted to the main window when the outermost modal show ends with an activation still to handle.
constexpr UINT kDeferredActivate = WM_APP + 1;

std::wstring systemMessage(unsigned long code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) text = L"Błąd wejścia/wyjścia " + std::to_wstring(code) + L".";
    return text;
}

using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();

bool isInput(UINT msg) {
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
}

std::wstring widen(const char* text) {
    std::wstring out;
    for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

} // namespace

void TApplication::initialize() {
    comPending_ = !comInitialized_;
    terminated_ = false;
    activationPending_ = false;
    activationAfterIdle_ = false;
    deactivatedAt_ = 0;
}

void TApplication::finish() {
    if (comInitialized_) {
        // Loaded already by the initialisation; looked up again, not loaded anew.
        if (const auto uninitialize = systemFunction<CoUninitializeFn>(L"ole32.dll", "CoUninitialize"))
            uninitialize();
    }
    comInitialized_ = false;
    comPending_ = false;
    activationAfterIdle_ = false;
}

// ole32 is looked up, not linked: a linked library is loaded with the program, before its window can show,
// and this one, with the libraries it brings, serves only the shell calls.
void TApplication::initializeCom() {
    if (!comPending_) return;
    comPending_ = false;
    if (const auto initialize = systemFunction<CoInitializeExFn>(L"ole32.dll", "CoInitializeEx"))
        comInitialized_ = SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
}

void TApplication::leaveModal() {
    --modalDepth_;
    if (modalDepth_ == 0 && activationPending_ && MainForm && MainForm->handle())
        PostMessageW(MainForm->handle(), kDeferredActivate, 0, 0);
}

void TApplication::quitArrived(int exitCode) {
    terminated_ = true;
    PostQuitMessage(exitCode); // left for the loop that owns the program
}

bool TApplication::mainFormMessage(UINT msg, WPARAM wParam) {
    if (msg == WM_ACTIVATEAPP) {
        if (wParam)
            returned();
        else
            deactivatedAt_ = GetTickCount64();
        return true;
    }
    if (msg == kDeferredActivate) {
        activated();
        return true;
    }
    return false;
}

void TApplication::returned() {
    // Only a longer absence counts (WineQuirks.h).
    const ULONGLONG since = deactivatedAt_;
    deactivatedAt_ = 0;
    if (since != 0 && GetTickCount64() - since < wine::kShortestAbsenceMs) return;
    activated();
}

void TApplication::activated() {
    // A refresh from an activation can show a message; inside an open dialog that would open the dialog
    // within itself, wiping the prompt or ending a task window, so it waits for the outermost show to end.
    if (modalDepth_ > 0) {
        activationPending_ = true;
        return;
    }
    if (showingMainForm_) {
        activationAfterIdle_ = true;
        return;
    }
    activationPending_ = false;
    activationAfterIdle_ = false;
    if (OnActivate) OnActivate();
}

// Under Wine what was painted reaches the screen when the queue is found empty; what start-up left for after
// the first picture runs now.
void TApplication::idle() {
    initializeCom();
    if (!activationAfterIdle_) return;
    activationAfterIdle_ = false;
    // Outside every window procedure here, so an error of its refresh is reported as one there would be.
    try {
        activated();
    } catch (const std::exception& e) {
        showException(e);
    } catch (...) {
        showException(std::runtime_error("unknown error"));
    }
}

void TApplication::run() {
    MSG msg;
    while (!terminated_) {
        BOOL got;
        if (activationAfterIdle_ || comPending_) {
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                idle();
                continue;
            }
            got = msg.message != WM_QUIT;
        } else {
            got = GetMessageW(&msg, nullptr, 0, 0);
        }
        if (got <= 0) break;
        // An input that comes before the queue was ever empty may start a shell call.
        if (isInput(msg.message)) initializeCom();
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    terminated_ = true;
}

void TApplication::terminate() {
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::processMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitArrived(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    idle();
}

void TApplication::showException(const std::exception& e) {
    // An error in the platform's own code space is told in the system's words; any other by its text.
    const auto* failure = dynamic_cast<const std::system_error*>(&e);
    lastErrorReport = failure && failure->code().category() == std::system_category()
                          ? systemMessage(static_cast<unsigned long>(failure->code().value()))
                          : widen(e.what());
    if (silentErrorReports) return;
    HWND owner = GetActiveWindow();
    // The box runs a modal loop of its own: an activation meanwhile waits for it like for any dialog.
    enterModal();
    MessageBoxW(owner, lastErrorReport.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
    leaveModal();
}

} // namespace tk
