#include "store/FileSystem.h"

#include "base/Handles.h"
#include "base/WineQuirks.h"
#include "store/Path.h"

#include <windows.h>

namespace {

// CreateDirectoryW is the strictest of the calls used here: without the prefix it refuses paths of
// MAX_PATH - 12 characters and more, so every path from that length on gets the prefix.
constexpr std::size_t kLongPathFrom = MAX_PATH - 12;

bool hasPrefix(const std::wstring& path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
           path[3] == L'\\';
}

// The per-file calls go through here: a short path is handed on as it is, so the common case allocates
// nothing.
const wchar_t* sysPath(const std::wstring& path, std::wstring& scratch) {
    if (path.size() < kLongPathFrom || hasPrefix(path)) return path.c_str();
    scratch = longPath(path);
    return scratch.c_str();
}

} // namespace

std::wstring longPath(const std::wstring& path) {
    if (path.size() < kLongPathFrom || hasPrefix(path)) return path;
    // The prefix turns off the system's own clean-up of the path (relative parts, "." and "..", forward
    // slashes), so that clean-up is done here first.
    std::wstring full = path;
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed != 0) {
        std::wstring buffer(needed, L'\0');
        DWORD got = GetFullPathNameW(path.c_str(), needed, buffer.data(), nullptr);
        if (got != 0 && got < needed) {
            buffer.resize(got);
            full = std::move(buffer);
        }
    }
    if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool isLink(std::uint32_t attributes, std::uint32_t reparseTag) {
    if ((attributes & kAttrReparsePoint) == 0) return false;
    return reparseTag == 0 || (reparseTag & kTagNameSurrogate) != 0;
}

bool DirEntry::isFolder() const {
    return (attributes & kAttrDirectory) != 0;
}

namespace {

EntrySeam entrySeam = nullptr;

void fillEntry(const WIN32_FIND_DATAW& data, DirEntry& entry) {
    entry.name.assign(data.cFileName);
    entry.attributes = data.dwFileAttributes;
    entry.size =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    // dwReserved0 holds the tag only under the reparse attribute; otherwise it is undefined.
    entry.reparseTag = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? data.dwReserved0 : 0;
    if (entrySeam != nullptr) entrySeam(entry);
}

} // namespace

void setEntrySeam(EntrySeam seam) {
    entrySeam = seam;
}

Enumeration enumerateDir(const std::wstring& dir, const std::wstring& pattern, std::uint32_t mask,
                         const std::function<bool(const DirEntry&)>& onEntry) {
    const std::wstring search = joinPath(dir, pattern);
    std::wstring scratch;
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileExW(sysPath(search, scratch), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Enumeration::Missing
                                                                              : Enumeration::Failed;
    }
    const std::uint32_t excluded = ~mask & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                            0x8 /* volume label */ | FILE_ATTRIBUTE_DIRECTORY);
    // One entry reused for the whole folder: its name keeps its capacity, so most entries cost no allocation.
    DirEntry entry;
    do {
        if ((data.dwFileAttributes & excluded) != 0) continue;
        fillEntry(data, entry);
        if (!onEntry(entry)) return Enumeration::Stopped;
    } while (FindNextFileW(find.get(), &data));
    return GetLastError() == ERROR_NO_MORE_FILES ? Enumeration::Ended : Enumeration::Failed;
}

bool findEntry(const std::wstring& path, DirEntry& entry) {
    std::wstring clean = path;
    while (!clean.empty() && clean.back() == L'\\')
        clean.pop_back();
    if (clean.empty()) return false;
    std::wstring scratch;
    WIN32_FIND_DATAW data;
    FindHandle find(
        FindFirstFileExW(sysPath(clean, scratch), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!find) return false;
    fillEntry(data, entry);
    return true;
}

bool fileExists(const std::wstring& path) {
    const std::uint32_t attributes = fileAttributes(path);
    return attributes != kAttrInvalid && (attributes & kAttrDirectory) == 0;
}

bool folderExists(const std::wstring& path) {
    const std::uint32_t attributes = fileAttributes(path);
    return attributes != kAttrInvalid && (attributes & kAttrDirectory) != 0;
}

bool createFolder(const std::wstring& path) {
    std::wstring scratch;
    return CreateDirectoryW(sysPath(path, scratch), nullptr) != 0;
}

bool removeFolder(const std::wstring& path) {
    std::wstring scratch;
    return RemoveDirectoryW(sysPath(path, scratch)) != 0;
}

bool removeLink(const std::wstring& path) {
    if (wine::underWine()) return false;
    std::wstring scratch;
    return RemoveDirectoryW(sysPath(path, scratch)) != 0;
}

bool copyFile(const std::wstring& from, const std::wstring& to) {
    std::wstring scratchFrom, scratchTo;
    return CopyFileW(sysPath(from, scratchFrom), sysPath(to, scratchTo), FALSE) != 0;
}

bool readFileBytes(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    std::wstring scratch;
    FileHandle file(CreateFileW(sysPath(path, scratch), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > MAXDWORD) return false;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() &&
        !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
        return false;
    return got == bytes.size();
}

bool createFileWith(const std::wstring& path, const std::string& bytes, std::uint32_t attributes) {
    if (bytes.size() > MAXDWORD) return false;
    std::wstring scratch;
    const wchar_t* const sys = sysPath(path, scratch);
    {
        FileHandle file(
            CreateFileW(sys, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        if (!bytes.empty() &&
            !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return false;
        if (written != bytes.size() || !CloseHandle(file.release())) return false;
    }
    return attributes == 0 || SetFileAttributesW(sys, attributes) != 0;
}

bool deleteFile(const std::wstring& path) {
    std::wstring scratch;
    return DeleteFileW(sysPath(path, scratch)) != 0;
}

std::uint32_t fileAttributes(const std::wstring& path) {
    std::wstring scratch;
    return GetFileAttributesW(sysPath(path, scratch));
}

bool setFileAttributes(const std::wstring& path, std::uint32_t attributes) {
    std::wstring scratch;
    // 0 would mean "no change requested" to some versions; NORMAL is the documented way to say "none".
    return SetFileAttributesW(sysPath(path, scratch), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes) !=
           0;
}

bool folderId(const std::wstring& path, FolderId& id) {
    std::wstring scratch;
    // BACKUP_SEMANTICS is what lets CreateFileW open a folder; without OPEN_REPARSE_POINT a link is followed,
    // so the id is that of the folder the path finally reaches.
    FileHandle file(CreateFileW(sysPath(path, scratch), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.get(), &info)) return false;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

std::wstring executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0) return {};
        // A full buffer means the name may have been cut short; only a shorter result is known to be whole.
        if (got < buffer.size()) {
            buffer.resize(got);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

namespace {
std::wstring programFolderOverride;
}

void setProgramFolderOverride(const std::wstring& folder) {
    programFolderOverride = folder;
}

std::wstring programFolder() {
    return programFolderOverride.empty() ? parentDir(executablePath()) : programFolderOverride;
}
