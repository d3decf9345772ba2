#include "ui/Resources.h"

#include "base/Handles.h"
#include "base/SystemLibrary.h"
#include "ui/toolkit/Window.h"

#include <windows.h>
#include <mmsystem.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Empty when the system names no temporary folder: then there is nowhere to write the font.
std::wstring fontPath() {
    std::wstring dir = getTempDir();
    if (dir.empty()) return {};
    if (dir.back() != L'\\') dir += L'\\';
    return dir + L"mcfont.ttf";
}

std::string_view embeddedFont() {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, L"MCFONT", RT_RCDATA);
    HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return {};
    return {static_cast<const char*>(bytes), SizeofResource(module, info)};
}

bool holdsExactly(const std::wstring& path, std::string_view bytes) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart != static_cast<LONGLONG>(bytes.size()))
        return false;
    std::string content(bytes.size(), '\0');
    DWORD got = 0;
    return ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &got, nullptr) &&
           got == content.size() && content == bytes;
}

// A file of that name with other bytes (an older version's font, or a damaged one) would leave every text in
// another font for good, so it is replaced. The new bytes go under a private name first and are renamed into
// place, so another instance starting at the same moment never registers a half-written file. A file that
// cannot be replaced (held by a running instance) is used as it is.
void writeEmbeddedFont(const std::wstring& path) {
    std::string_view bytes = embeddedFont();
    if (bytes.empty() || holdsExactly(path, bytes)) return;

    std::wstring part = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".part";
    bool complete = false;
    {
        FileHandle file(CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (!file) return;
        DWORD written = 0;
        complete = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                   written == bytes.size();
    }
    if (!complete || !MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) DeleteFileW(part.c_str());
}

// A plain SendMessage to HWND_BROADCAST waits for every top-level window of every program, so one hung
// window elsewhere would hang our start-up, and even with a time-out every start would wait for the round of
// answers. The notice is advisory and asks for no answer, so it is only queued.
void broadcastFontChange() { SendNotifyMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0); }

} // namespace

std::wstring getTempDir() {
    // The answer may grow between the two calls (TMP changed by another thread); ask until it fits.
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

void TResources::installFont() {
    std::wstring path = fontPath();
    if (path.empty()) return; // text is then drawn in a substitute font
    writeEmbeddedFont(path);
    // A font made before the face existed is a substitute; drop any so the next use asks again.
    tk::releaseCachedFonts();
    if (AddFontResourceW(path.c_str()) > 0) registeredFonts_.push_back(path);
    broadcastFontChange();
}

void TResources::removeFont() {
    // A cached font of the withdrawn face must not outlive it.
    tk::releaseCachedFonts();
    auto paths = std::exchange(registeredFonts_, {});
    if (paths.empty() && !fontPath().empty()) paths.push_back(fontPath());
    for (const auto& path : paths)
        RemoveFontResourceW(path.c_str());
    broadcastFontChange();
}

void TResources::loadBitmaps() {
    bmpBG.loadFromResource(L"BG");
    bmpFooter.loadFromResource(L"FOOTER");
    bmpBtnL.loadFromResource(L"BTNL");
    bmpBtnM.loadFromResource(L"BTNM");
    bmpBtnR.loadFromResource(L"BTNR");
    bmpBtnHL.loadFromResource(L"BTNHL");
    bmpBtnHM.loadFromResource(L"BTNHM");
    bmpBtnHR.loadFromResource(L"BTNHR");
}

void TResources::releaseBitmaps() {
    for (tk::TBitmap* b : {&bmpBG, &bmpFooter, &bmpBtnL, &bmpBtnM, &bmpBtnR, &bmpBtnHL, &bmpBtnHM, &bmpBtnHR})
        *b = tk::TBitmap();
}

// winmm, and ole32 that it brings, is loaded at the first click and not with the program: start-up plays
// nothing, and every library loaded with the program delays its window.
BOOL playSoundDefault(const wchar_t* sound, HMODULE module, DWORD flags) {
    using PlaySoundFn = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
    static const auto play = systemFunction<PlaySoundFn>(L"winmm.dll", "PlaySoundW");
    return play ? play(sound, module, flags) : FALSE;
}

BOOL (*playSound)(const wchar_t* sound, HMODULE module, DWORD flags) = playSoundDefault;

void TResources::playClick() {
    playSound(L"CLICK", GetModuleHandleW(nullptr), SND_RESOURCE | SND_ASYNC);
}
