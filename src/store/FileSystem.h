#pragma once
// The only place (with the toolkit) that calls the Win32 file APIs. Callers pass plain paths; the long-path
// prefix is added here, so no caller ever sees or builds it.
#include "store/Path.h" // joinPath and withTrailingBackslash, which every caller builds its paths with

#include <cstdint>
#include <functional>
#include <string>

std::wstring longPath(const std::wstring& path); // \\?\ form when needed; callers never use it

// A reparse point that names another place (symbolic link, junction, and the like) carries this bit in its
// tag; the placeholders of cloud-synced folders (OneDrive's 0x9000701A) do not, and are folders like any
// other.
inline constexpr std::uint32_t kTagNameSurrogate = 0x20000000;

// Whether an entry is a link for the walks: a reparse point whose tag names another place, or whose tag is
// not known (Wine reports 0 for a Unix folder link).
bool isLink(std::uint32_t attributes, std::uint32_t reparseTag);

struct DirEntry {
    std::wstring name;
    std::uint32_t attributes;
    std::int64_t size;
    std::uint32_t reparseTag = 0; // only when attributes carry kAttrReparsePoint
    bool isFolder() const;
    bool isLink() const { return ::isLink(attributes, reparseTag); }
};

// How an enumeration ended: Missing when the folder was not there (or vanished), Failed when it could not be
// read or stopped on an error before its last entry, Stopped when onEntry asked it to.
enum class Enumeration { Ended, Stopped, Missing, Failed };

// Enumerates dir's entries matching pattern (e.g. L"*") in file-system order with the attribute-mask rule: an
// entry whose attributes carry HIDDEN(2), SYSTEM(4), VOLUME(8) or DIRECTORY(16) not in the mask is
// left out (mask 511: nothing left out; mask 16: hidden/system left out, folders and plain files listed).
// "." and ".." ARE reported (callers skip them). onEntry returns false to stop early.
// dir is read only before the first entry, so onEntry may change the string passed as dir (the walks reuse
// one path buffer that way).
Enumeration enumerateDir(const std::wstring& dir, const std::wstring& pattern, std::uint32_t mask,
                         const std::function<bool(const DirEntry&)>& onEntry);
// The entry of path itself as its folder lists it; false when there is none.
bool findEntry(const std::wstring& path, DirEntry& entry);

// Lets a test show the walks an entry as a file system Wine cannot make would list it (a cloud folder's
// tag): the seam may change every entry enumerateDir and findEntry hand on. nullptr removes it.
using EntrySeam = void (*)(DirEntry& entry);
void setEntrySeam(EntrySeam seam);

bool fileExists(const std::wstring& path);   // exists and is not a folder
bool folderExists(const std::wstring& path); // exists and is a folder
bool createFolder(const std::wstring& path); // one level
bool removeFolder(const std::wstring& path);
// Removes a folder link itself, never its target. Under Wine every call on a link acts on its target (an
// empty target folder would be removed), so there the link is left and the result is false.
bool removeLink(const std::wstring& path);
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

inline constexpr std::uint32_t kAttrArchive = 0x20;

bool copyFile(const std::wstring& from, const std::wstring& to); // replaces an existing target
// The whole content of a file; false when it cannot be read.
bool readFileBytes(const std::wstring& path, std::string& bytes);
// Makes a file that is not there yet with these bytes, then gives it these attributes; false on a failure.
bool createFileWith(const std::wstring& path, const std::string& bytes, std::uint32_t attributes);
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
