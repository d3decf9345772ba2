/*
 * Creates throw-away folder trees for tests, inspects and removes them, and holds a file open from
 * a second process. Paths go through sys before most Win32 file calls, so deep trees work as short
 * ones do. TempTree claims a fresh root under a per-process folder, resolves relative names
 * against it and hands the root to removeTree when it is destroyed. Removal and listing share one
 * folder snapshot helper and treat reparse points as leaves. Under Wine, links are made and
 * removed by Unix programs. Problems met while building a tree become non-fatal test failures, so
 * the test goes on.
 */
#include "TempTree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace {

// The fixture's own long-path handling, kept apart from the program's so a fault there shows in the tests.
std::wstring sys(const std::wstring& path) {
    // Windows does not tidy up a prefixed path, so callers must pass full paths with backslashes
    // and no dot parts. Testing for an existing prefix keeps it from being added twice.
    if (path.size() < 240 || path.rfind(L"\\\\?\\", 0) == 0) return path;
    // This test must follow the one above, since a prefixed path also starts with two backslashes.
    // \\server\share\x, once long enough, becomes \\?\UNC\server\share\x.
    if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

std::wstring withoutTrailingBackslash(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

// A folder search returns these two entries as well; recursing into them would walk the same
// folder again or climb to its parent.
bool isDots(const wchar_t* name) {
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// Sole owner of a kernel handle. Both INVALID_HANDLE_VALUE and null count as empty, because Win32
// calls differ in which one they return on failure.
class Handle {
  public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (h_ != INVALID_HANDLE_VALUE && h_ != nullptr) CloseHandle(h_);
        h_ = h;
    }
    HANDLE get() const { return h_; }
    // Gives up ownership without closing, so the caller must close the handle.
    HANDLE release() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

  private:
    HANDLE h_;
};

// An open folder search. The constructor already fetches the first match into data, so read data
// before calling next(), and do neither unless the object tests true.
class Find {
  public:
    explicit Find(const std::wstring& pattern) : h_(FindFirstFileW(sys(pattern).c_str(), &data)) {}
    ~Find() {
        if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
    }
    Find(const Find&) = delete;
    Find& operator=(const Find&) = delete;
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
    bool next() { return FindNextFileW(h_, &data) != 0; }
    WIN32_FIND_DATAW data;

  private:
    HANDLE h_;
};

struct Child {
    std::wstring name;
    DWORD attributes;
};

// Takes a snapshot and closes the search before returning, so callers may change the folder while
// going through the result. A folder that cannot be searched gives an empty list.
std::vector<Child> children(const std::wstring& folder) {
    std::vector<Child> result;
    Find find(folder + L"\\*");
    if (!find) return result;
    do {
        if (!isDots(find.data.cFileName)) result.push_back({find.data.cFileName, find.data.dwFileAttributes});
    } while (find.next());
    return result;
}

// Wine's kernel32 exports this function and the one in Windows does not, so its presence tells the
// two apart.
bool underWine() {
    return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name") != nullptr;
}

// A link is removed as a link: its target, wherever it is, is never entered.
bool removeLink(const std::wstring& path, DWORD attributes) {
    if (underWine()) {
        // Wine applies every Win32 call on a Unix symlink to its target, so only the Unix side can remove it.
        const std::string unixPath = wineToUnix(path);
        return !unixPath.empty() && runUnix({"/bin/rm", "-f", "--", unixPath});
    }
    // A folder link and a file link need different calls; both remove the link itself.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return RemoveDirectoryW(sys(path).c_str()) != 0;
    return DeleteFileW(sys(path).c_str()) != 0;
}

void clearReadOnly(const std::wstring& path, DWORD attributes) {
    // Windows refuses to delete a read-only entry. Adding NORMAL keeps the value from becoming
    // zero when read-only was the sole bit: 0x01 turns into 0x80.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(sys(path).c_str(),
                           (attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL);
}

void removeEntry(const std::wstring& path, DWORD attributes) {
    // Must be tested before the folder bit: a folder link carries both, and taking it for a folder
    // would delete the files of its target. Results are ignored here because removeTree checks at
    // the end whether the path is gone.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        removeLink(path, attributes);
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Listed first and removed afterwards: deleting while a search is open over the same folder is
        // allowed to skip entries.
        for (const Child& child : children(path))
            removeEntry(path + L"\\" + child.name, child.attributes);
        clearReadOnly(path, attributes);
        RemoveDirectoryW(sys(path).c_str());
    } else {
        clearReadOnly(path, attributes);
        DeleteFileW(sys(path).c_str());
    }
}

// prefix is either empty or ends with a backslash. A folder a holding f adds "a\" and then "a\f".
void listInto(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& out) {
    for (const Child& child : children(folder)) {
        if ((child.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            out.push_back(prefix + child.name);
            continue;
        }
        out.push_back(prefix + child.name + L"\\");
        // A folder link is listed but not entered, so a link back up the tree cannot cause endless
        // recursion.
        if ((child.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            listInto(folder + L"\\" + child.name, prefix + child.name + L"\\", out);
    }
}

// Brings a relative path to the form path() can append: "/src/sub/" becomes "src\sub" and "/"
// becomes empty. Doubled separators in the middle stay.
std::wstring normalised(const std::wstring& rel) {
    std::wstring result = rel;
    std::replace(result.begin(), result.end(), L'/', L'\\');
    while (!result.empty() && result.front() == L'\\')
        result.erase(result.begin());
    while (!result.empty() && result.back() == L'\\')
        result.pop_back();
    return result;
}

void makeLevels(const std::wstring& full, std::size_t from) {
    // Starts just past the root's separator and includes full.size(), so the last level is made
    // too. With root C:\t1 and full C:\t1\a\b, from is 6; i = 7 makes C:\t1\a and i = 9 makes
    // C:\t1\a\b. When full is the root itself, from exceeds the size and nothing is done.
    for (std::size_t i = from; i <= full.size(); ++i) {
        if (i != full.size() && full[i] != L'\\') continue;
        const std::wstring level = full.substr(0, i);
        if (!CreateDirectoryW(sys(level).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            ADD_FAILURE() << "cannot create folder " << toUtf8(level) << " (error " << GetLastError() << ")";
    }
}

std::wstring processFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW ends its result with a backslash, which is trimmed before the name is joined.
    // The process id keeps the result the same for the constructor and the destructor.
    return withoutTrailingBackslash(std::wstring(temp, length)) + L"\\tarrowin-" +
           std::to_wstring(GetCurrentProcessId());
}

} // namespace

std::wstring unixToWine(const std::string& unixPath) {
    // Expects an absolute path: no separator is added after the drive, so "a" would give the
    // drive-relative "Z:a".
    std::wstring result = L"Z:" + fromUtf8(unixPath);
    std::replace(result.begin(), result.end(), L'/', L'\\');
    return result;
}

std::string wineToUnix(const std::wstring& winePath) {
    using Convert = char*(CDECL*)(LPCWSTR);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return {};
    char* unixPath = convert(winePath.c_str());
    if (unixPath == nullptr) return {};
    std::string result = unixPath;
    // Wine allocates the string on the process heap, so it is copied first and then freed there
    // rather than with free.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

// Wine's own spawn: a Unix program started with CreateProcessW gets no process handle that can be waited on.
bool runUnix(const std::vector<std::string>& argv) {
    using Spawn = LONG(CDECL*)(char* const* argv, int wait);
    const auto spawn = reinterpret_cast<Spawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    if (spawn == nullptr) return false;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    // The spawn call finds the end of the arguments by this null. The other pointers borrow from
    // argv, which outlives the call.
    args.push_back(nullptr);
    // The 1 asks for waiting, so the result is the program's exit status; a non-zero exit and a
    // failed start both give false.
    return spawn(args.data(), 1) == 0;
}

std::string toUtf8(const std::wstring& text) {
    // The conversion call treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return {};
    // The first call measures and the second converts. With an explicit length no terminating null
    // is counted: "ż" is one UTF-16 unit and gives a size of 2.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

std::wstring fromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::wstring helperExe(const std::wstring& name) {
    return unixToWine(TARROWIN_HELPERS_DIR) + L"\\" + name + L".exe";
}

bool pathExists(const std::wstring& path) {
    // Any failure of the query counts as missing, whatever its cause.
    return GetFileAttributesW(sys(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readFile(const std::wstring& path) {
    // Sharing delete too: a file just renamed into place can still be open for the rename in its writer.
    Handle file(CreateFileW(sys(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        ADD_FAILURE() << "cannot read " << toUtf8(path) << " (error " << GetLastError() << ")";
        return {};
    }
    std::string content;
    char buffer[65536];
    DWORD got = 0;
    // End of file is a successful read of zero bytes, hence the test on got. A file of 65539 bytes
    // arrives as 65536, then 3, then 0.
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    return content;
}

// size must not be negative. The values start at 33 and wrap past 255, so index 222 holds byte 255
// and index 223 holds 0; treat the result as binary, not as a C string.
std::string patternContent(std::int64_t size) {
    std::string content(static_cast<std::size_t>(size), '\0');
    // A period of 251 (a prime) so a shifted or truncated copy never matches by chance.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('!' + i % 251);
    return content;
}

std::vector<std::wstring> listTree(const std::wstring& folder) {
    std::vector<std::wstring> result;
    listInto(withoutTrailingBackslash(folder), L"", result);
    // The file system promises no order, so sorting is what lets two listings be compared
    // directly.
    std::sort(result.begin(), result.end());
    return result;
}

bool removeTree(const std::wstring& path) {
    // FindFirstFileW does not accept a name that ends with a backslash.
    const std::wstring target = withoutTrailingBackslash(path);
    const Find find(target);
    // A path that is already missing counts as removed.
    if (!find) return !pathExists(target);
    removeEntry(target, find.data.dwFileAttributes);
    // Wine hides a link whose target is gone from every Win32 call, so such a link keeps its folder from
    // being removed; the Unix rm removes what is left and, like the walk, never follows a link.
    if (pathExists(target) && underWine()) {
        const std::string unixPath = wineToUnix(target);
        if (!unixPath.empty()) runUnix({"/bin/rm", "-rf", "--", unixPath});
    }
    return !pathExists(target);
}

bool makeUnixSymlink(const std::wstring& linkPath, const std::wstring& targetPath) {
    const std::wstring link = withoutTrailingBackslash(linkPath);
    const std::wstring target = withoutTrailingBackslash(targetPath);
    if (!underWine()) {
        // A Windows link is created as either a file link or a folder link, so the kind is read
        // from the target, which must therefore exist.
        const DWORD flags = (GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0
                                ? SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* unprivileged create */
                                : 0x2;
        return CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) != 0;
    }
    // Wine 8's CreateSymbolicLinkW reports success and makes nothing, so the link is made by the Unix ln.
    const std::size_t slash = link.find_last_of(L'\\');
    if (slash == std::wstring::npos) return false;
    // The link does not exist yet, so its parent folder is mapped to Unix and the link's own name
    // is appended.
    const std::string unixParent = wineToUnix(link.substr(0, slash));
    const std::string unixTarget = wineToUnix(target);
    if (unixParent.empty() || unixTarget.empty()) return false;
    const std::string unixLink = unixParent + "/" + toUtf8(link.substr(slash + 1));
    // A zero exit from ln is not enough: the link must also be visible through Win32.
    return runUnix({"/bin/ln", "-s", "--", unixTarget, unixLink}) && pathExists(link);
}

TempTree::TempTree() {
    // Shared by the trees of this process; being atomic, it gives different numbers to trees made
    // on different threads.
    static std::atomic<int> counter{0};
    const std::wstring base = processFolder();
    // The result is ignored because an earlier tree may have made this folder; a real failure
    // shows up when the root is created below.
    CreateDirectoryW(base.c_str(), nullptr);
    for (;;) {
        root_ = base + L"\\t" + std::to_wstring(++counter);
        // Creating the folder is also the test for whether the name is free, so one left by an
        // earlier process with the same id is skipped and the next number tried.
        if (CreateDirectoryW(root_.c_str(), nullptr)) return;
        // Other errors would repeat for each number, so they end the loop.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ADD_FAILURE() << "cannot create temp folder " << toUtf8(root_) << " (error " << GetLastError()
                          << ")";
            return;
        }
    }
}

TempTree::~TempTree() {
    // A file still open without sharing blocks the removal, so a HeldFile inside the tree must be
    // destroyed before the tree.
    if (!removeTree(root_)) ADD_FAILURE() << "temp folder " << toUtf8(root_) << " could not be removed";
    // Empty once the last tree of this process is gone; until then the removal fails harmlessly.
    RemoveDirectoryW(processFolder().c_str());
}

std::wstring TempTree::path(const std::wstring& rel) const {
    const std::wstring clean = normalised(rel);
    return clean.empty() ? root_ : root_ + L"\\" + clean;
}

std::wstring TempTree::makeDir(const std::wstring& rel) {
    const std::wstring full = path(rel);
    makeLevels(full, root_.size() + 1);
    return full;
}

std::wstring TempTree::makeFile(const std::wstring& rel, std::int64_t size) {
    return makeFile(rel, patternContent(size));
}

std::wstring TempTree::makeFile(const std::wstring& rel, const std::string& content) {
    const std::wstring full = path(rel);
    const std::size_t slash = full.find_last_of(L'\\');
    // A file directly in the root needs no folders: with root C:\t1, C:\t1\f has its last
    // backslash at 5, equal to the root's size, while C:\t1\a\f has it at 7 and C:\t1\a is made.
    if (slash > root_.size()) makeLevels(full.substr(0, slash), root_.size() + 1);
    Handle file(CreateFileW(sys(full).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        ADD_FAILURE() << "cannot create file " << toUtf8(full) << " (error " << GetLastError() << ")";
        return full;
    }
    DWORD written = 0;
    // Empty content needs no write, since CREATE_ALWAYS already leaves an empty file, even over an
    // older one.
    if (!content.empty() &&
        (!WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
         written != content.size()))
        ADD_FAILURE() << "cannot write file " << toUtf8(full) << " (error " << GetLastError() << ")";
    return full;
}

// Replaces the whole attribute set rather than adding to it, so pass the bits that should remain
// as well.
void TempTree::setAttributes(const std::wstring& rel, std::uint32_t attributes) {
    if (!SetFileAttributesW(sys(path(rel)).c_str(), attributes))
        ADD_FAILURE() << "cannot set attributes of " << toUtf8(path(rel)) << " (error " << GetLastError()
                      << ")";
}

std::uint32_t TempTree::attributes(const std::wstring& rel) const {
    return GetFileAttributesW(sys(path(rel)).c_str());
}

bool TempTree::exists(const std::wstring& rel) const {
    return pathExists(path(rel));
}

// Starts the helper with its input and output on pipes and blocks until it answers. On an early
// return held_ stays false and the members stay null, which the destructor accepts.
HeldFile::HeldFile(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) {
        ADD_FAILURE() << "cannot create a pipe for holdfile";
        return;
    }
    // From here the wrappers close the pipe ends on any return.
    Handle ownOutRead(outRead), childOut(outWrite);
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) {
        ADD_FAILURE() << "cannot create a pipe for holdfile";
        return;
    }
    Handle childIn(inRead), ownInWrite(inWrite);
    // Only the child's ends are inherited; ours would keep the pipes open after the child is gone.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    const std::wstring exe = helperExe(L"holdfile");
    std::wstring commandLine = L"\"" + exe + L"\" \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    // Errors share the output pipe, so a complaint from the helper ends up in reply and in the
    // failure message.
    startup.hStdError = outWrite;
    PROCESS_INFORMATION info{};
    // Handle inheritance must be on for the pipe ends to reach the child. The command line is
    // passed as a writable buffer because CreateProcessW may modify it.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info)) {
        ADD_FAILURE() << "cannot start " << toUtf8(exe) << " (error " << GetLastError() << ")";
        return;
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    // Our copy of the child's output end must be closed before reading: while it is open, a helper
    // that dies without answering would leave ReadFile waiting forever.
    childOut.reset();
    childIn.reset();
    // The write end moves to the member and stays open, because closing it tells the helper to
    // finish.
    stdinWrite_ = ownInWrite.release();
    std::string reply;
    char c = 0;
    DWORD got = 0;
    // Reading one byte at a time stops right at the newline. The end of the pipe or 200 characters
    // also end the loop.
    while (reply.size() < 200 && ReadFile(outRead, &c, 1, &got, nullptr) && got == 1 && c != '\n')
        reply += c;
    held_ = reply.rfind("held", 0) == 0;
    if (!held_) ADD_FAILURE() << "holdfile could not hold " << toUtf8(path) << ": " << reply;
}

HeldFile::~HeldFile() {
    // The helper waits for its input to end; closing it is the signal to let the file go and exit.
    if (stdinWrite_ != nullptr) CloseHandle(stdinWrite_);
    if (process_ == nullptr) return;
    if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process_, 1);
        // TerminateProcess returns before the process is gone, so wait again for its file to be
        // closed; otherwise removing the tree could still fail.
        WaitForSingleObject(process_, 10000);
    }
    CloseHandle(process_);
}
