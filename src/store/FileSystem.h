#pragma once
// The only place (with the toolkit) that calls the Win32 file APIs. Callers pass plain paths; the long-path
// prefix is added here, so no caller ever sees or builds it.
#include <cstdint>
#include <functional>
#include <string>

std::wstring withTrailingBackslash(const std::wstring& path);             // "" -> "\\"
std::wstring joinPath(const std::wstring& dir, const std::wstring& name); // withTrailingBackslash(dir)+name
std::wstring longPath(const std::wstring& path); // \\?\ form when needed; callers never use it

struct DirEntry {
    std::wstring name;
    std::uint32_t attributes;
    std::int64_t size;
    bool isFolder() const;
};

// Enumerates dir's entries matching pattern (e.g. L"*") in file-system order with the classic attribute-mask
// rule: an entry whose attributes carry HIDDEN(2), SYSTEM(4), VOLUME(8) or DIRECTORY(16) not in the mask is
// left out (mask 511: nothing left out; mask 16: hidden/system left out, folders and plain files listed).
// "." and ".." ARE reported (callers skip them). onEntry returns false to stop early.
// Returns false when the enumeration cannot start. dir is read only before the first entry, so onEntry may
// change the string passed as dir (the walks reuse one path buffer that way).
bool enumerateDir(const std::wstring& dir, const std::wstring& pattern, std::uint32_t mask,
                  const std::function<bool(const DirEntry&)>& onEntry);

bool fileExists(const std::wstring& path);   // exists and is not a folder
bool folderExists(const std::wstring& path); // exists and is a folder
bool createFolder(const std::wstring& path); // one level
bool removeFolder(const std::wstring& path);
std::wstring executablePath(); // full path of the running exe (no 260 limit)
std::wstring programFolder();  // parentDir(executablePath()), or the override
// Tests point the program at a folder of their own; an empty path removes the override.
void setProgramFolderOverride(const std::wstring& folder);

// The attribute bits the folder utilities look at, so they need not include <windows.h>.
inline constexpr std::uint32_t kAttrReadOnly = 0x1;
inline constexpr std::uint32_t kAttrHidden = 0x2;
inline constexpr std::uint32_t kAttrSystem = 0x4;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;
inline constexpr std::uint32_t kAttrInvalid = 0xFFFFFFFF;

bool copyFile(const std::wstring& from, const std::wstring& to); // replaces an existing target
bool deleteFile(const std::wstring& path);
std::uint32_t fileAttributes(const std::wstring& path); // kAttrInvalid when it cannot be read
bool setFileAttributes(const std::wstring& path, std::uint32_t attributes);

// Identity of a folder on its volume; two paths (through links or not) that reach the same folder give equal
// ids.
struct FolderId {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FolderId&) const = default;
};
bool folderId(const std::wstring& path, FolderId& id);
