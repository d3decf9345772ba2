#pragma once
// The only place (with the toolkit) that calls the Win32 file APIs. Callers pass plain paths; the long-path
// prefix is added here, so no caller ever sees or builds it.
#include <cstdint>
#include <functional>
#include <string>

std::wstring withTrailingBackslash(const std::wstring& path); // "" -> "\\"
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
// Returns false when the enumeration cannot start.
bool enumerateDir(const std::wstring& dir, const std::wstring& pattern, std::uint32_t mask,
                  const std::function<bool(const DirEntry&)>& onEntry);

bool fileExists(const std::wstring& path);   // exists and is not a folder
bool folderExists(const std::wstring& path); // exists and is a folder
bool createFolder(const std::wstring& path); // one level
bool removeFolder(const std::wstring& path);
std::wstring executablePath();               // full path of the running exe (no 260 limit)
std::wstring programFolder();                // parentDir(executablePath())
