#include "launch/Launch.h"

#include "base/SystemLibrary.h"
#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "store/StoreHost.h"

#include <shellapi.h>

#include <cstdint>

int setEnvVar(const std::wstring& name, const std::wstring& value) {
    if (SetEnvironmentVariableW(name.c_str(), value.c_str())) return 0;
    const DWORD error = GetLastError();
    // A failure must never read as success to the caller, which tests for 0 only.
    return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_GEN_FAILURE);
}

std::wstring shellErrorText(std::int32_t code) {
    // The table is keyed on the unsigned value, so a negative code can never match a row and keeps its sign
    // in the default text.
    switch (static_cast<std::uint32_t>(code)) {
    case 2:
        return L"nie odnaleziono pliku";
    case 3:
        return L"nie odnaleziono ścieżki";
    case 5:
        return L"dostęp do pliku jest zabroniony";
    case 8:
        return L"zabrakło pamięci";
    case 11:
        return L"plik wykonywalny jest nieprawidłowy";
    case 26:
        return L"nastąpiło naruszenie zasad współużytkowania";
    case 27:
        return L"skojarzenie rozszerzenia jest niekompletne lub nieprawidłowe";
    case 28:
        return L"czas oczekiwania minął przed przetworzeniem zgłoszenia DDE";
    case 29:
        return L"wystąpił błąd DDE";
    case 30:
        return L"zgłoszenie DDE nie mogło zostać przetworzone z powodu zajętości";
    case 31:
        return L"rozszerzenie nie zostało skojarzone z aplikacją";
    case 32:
        return L"nie odnaleziono biblioteki DLL";
    default:
        return L"Nieznany błąd o kodzie: " + std::to_wstring(code);
    }
}

std::int32_t shellOpenDefault(HWND owner, const std::wstring& file) {
    // The shell is loaded at the first folder opened or game started, not with the program.
    using ShellExecuteFn = decltype(&ShellExecuteW);
    static const ShellExecuteFn shellExecute = systemFunction<ShellExecuteFn>(L"shell32.dll", "ShellExecuteW");
    if (!shellExecute) return SE_ERR_DLLNOTFOUND;
    HINSTANCE result = shellExecute(owner, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The result is an old-style instance handle that only carries a number; its low 32 bits are the code.
    return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(result));
}

std::int32_t (*shellOpen)(HWND owner, const std::wstring& file) = shellOpenDefault;

namespace {

class SilentLaunchHost final : public TLaunchHost {
  public:
    HWND ownerWindow() override { return nullptr; }
    void quit() override {}
};

SilentLaunchHost silentHost;
TLaunchHost* installedHost = &silentHost;

} // namespace

TLaunchHost& launchHost() {
    return *installedHost;
}

void installLaunchHost(TLaunchHost* host) {
    installedHost = host ? host : &silentHost;
}

namespace {

// The value APPDATA had (unset included), to be put back; put back when it goes, unless kept.
class AppDataRestore {
  public:
    AppDataRestore() {
        // An empty value also gives 0; only the error code tells it from no variable.
        SetLastError(ERROR_SUCCESS);
        const DWORD needed = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
        wasSet_ = needed != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        if (needed != 0) value_ = getEnvVar(L"APPDATA");
    }
    ~AppDataRestore() { restore(); }
    AppDataRestore(const AppDataRestore&) = delete;
    AppDataRestore& operator=(const AppDataRestore&) = delete;

    void restore() {
        if (done_) return;
        done_ = true;
        SetEnvironmentVariableW(L"APPDATA", wasSet_ ? value_.c_str() : nullptr);
    }
    void keep() { done_ = true; }

  private:
    std::wstring value_;
    bool wasSet_ = false;
    bool done_ = false;
};

} // namespace

void launchCopy(TMCList& copyList, int index) {
    // A copy, not a reference: the refresh below rebuilds the list under our feet.
    const MCDir entry = copyList.Items[static_cast<std::size_t>(index)];
    const std::wstring copyFolder = joinPath(entry.dirPath, entry.dirName);

    if (!folderExists(copyFolder)) {
        // The list is rebuilt before the message shows, so the vanished copy is already gone behind it.
        refreshList(copyList, true);
        storeHost().ask(L"BŁĄD: Folder kopii gry nie instnieje, nie można uruchomić gry.", Prompt::Message);
        return;
    }

    // The default entry hands the user's own APPDATA on unchanged: its copy folder is "<APPDATA>\.", which
    // the game would otherwise see as a different path.
    const std::wstring gameFolder = index == 0 ? entry.dirPath : copyFolder;
    // The program's own APPDATA names the user's folder, which the default entry stands for at every refresh;
    // it is the game's only once the game has started.
    AppDataRestore restore;
    if (setEnvVar(L"APPDATA", gameFolder) != 0) {
        storeHost().ask(L"BŁĄD: Ustawienie wartości dla zmiennej środowiskowej nie powiodło się.",
                        Prompt::Message);
        return;
    }

    const std::wstring launcher = joinPath(programFolder(), L"Minecraft.exe");
    if (!fileExists(launcher)) {
        // Put back before the message, so nothing that refreshes while it shows sees the copy's folder.
        restore.restore();
        storeHost().ask(L"BŁĄD: Brak pliku Minecraft.exe. Bez niego uruchomienie gry nie jest możliwe.",
                        Prompt::Message);
        return;
    }

    const std::int32_t result = shellOpen(launchHost().ownerWindow(), launcher);
    if (result > 32) {
        restore.keep();
        // Ends the event loop without the close query, so no click plays on the way out.
        launchHost().quit();
        return;
    }
    restore.restore();
    storeHost().ask(L"BŁĄD: Przy próbie uruchomienia Minecraft.exe wystąpił błąd: ." + shellErrorText(result),
                    Prompt::Message);
}
