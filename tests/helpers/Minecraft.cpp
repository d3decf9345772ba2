// A stand-in for the game's launcher, for tests only; it never ships. It writes what it was started with to
// launcher-report.txt beside itself (UTF-8, one "key=value" a line: APPDATA, CWD, ARGC, then ARG1.. for each
// argument) and exits. With STANDIN_CREATE_MINECRAFT=1 in its environment it first makes %APPDATA%\.minecraft
// with a few files, as the real launcher does on a first start. The report is written under another name and
// then renamed, so a test that sees it always sees it whole.
#include <windows.h>

#include <string>

namespace {

std::wstring envVar(const wchar_t* name) {
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    DWORD got = GetEnvironmentVariableW(name, value.data(), needed);
    value.resize(got < needed ? got : 0);
    return value;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

bool writeWhole(const std::wstring& path, const std::string& content) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == content.size();
}

std::wstring ownFolder() {
    std::wstring path(32768, L'\0');
    DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(got);
    return path.substr(0, path.find_last_of(L'\\'));
}

void createGameFolder(const std::wstring& appData) {
    const std::wstring game = appData + L"\\.minecraft";
    CreateDirectoryW(game.c_str(), nullptr);
    CreateDirectoryW((game + L"\\versions").c_str(), nullptr);
    writeWhole(game + L"\\launcher_profiles.json", "{\"profiles\":{}}\n");
    writeWhole(game + L"\\options.txt", "lang:pl_pl\n");
    writeWhole(game + L"\\versions\\version_manifest.json", "{\"versions\":[]}\n");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring appData = envVar(L"APPDATA");
    if (envVar(L"STANDIN_CREATE_MINECRAFT") == L"1") createGameFolder(appData);

    std::wstring cwd(32768, L'\0');
    cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));

    std::string report =
        "APPDATA=" + utf8(appData) + "\r\nCWD=" + utf8(cwd) + "\r\nARGC=" + std::to_string(argc - 1) + "\r\n";
    for (int i = 1; i < argc; ++i)
        report += "ARG" + std::to_string(i) + "=" + utf8(argv[i]) + "\r\n";

    const std::wstring folder = ownFolder();
    const std::wstring partial = folder + L"\\launcher-report.tmp";
    const std::wstring finished = folder + L"\\launcher-report.txt";
    if (!writeWhole(partial, report)) return 1;
    return MoveFileExW(partial.c_str(), finished.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
