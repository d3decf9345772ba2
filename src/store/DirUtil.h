#pragma once
// Folder utilities: measuring, copying and deleting whole trees with progress. They return bool and never
// show anything; the caller decides what a failure means to the user.
#include "store/Path.h" // parentDir, the folder part of a path, is part of this face

#include <cstdint>
#include <string>

// percent is computed from bytes (or from files when the tree holds no bytes); filesDone counts files only.
using TProgressProc = void (*)(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone);

bool isValidDirName(const std::wstring& name);
// False for a name Windows would change or refuse as a folder's: a trailing space or dot (dropped when the
// folder is made), a character below 32, or a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9) alone or
// before an extension, in any case. Dots inside ("1.20.4") are kept and pass.
bool windowsKeepsDirName(const std::wstring& name);
// Adds the tree's byte and file counts to bytes and files; a missing folder leaves them alone.
void measureDir(const std::wstring& path, std::int64_t& bytes, std::int64_t& files);
// Counts the tree as deleteDir walks it: folder links are not entered, and a link passed as path counts
// nothing, so the count matches the reports of the delete.
void measureDeleteTree(const std::wstring& path, std::int64_t& bytes, std::int64_t& files);
// What copyDir makes of a source folder that is not there: a whole copy of nothing (the default game folder
// of a game never started), or a failure (a copy folder removed from outside).
enum class MissingSource { IsEmpty, Fails };
// False as well when a folder of the source could not be read or its listing broke off: files are missing.
// targetMade, when given, tells whether this call made the new folder: false when the folder was there
// before (another copy that appeared while the source was counted), which is never this call's to write to.
// With MissingSource::Fails a source gone before the walk ends fails the copy; a new folder the walk left
// without a file is removed again (targetMade false), one holding what it did copy stays.
bool copyDir(const std::wstring& source, const std::wstring& destParent, const std::wstring& newName,
             TProgressProc progress, bool* targetMade = nullptr,
             MissingSource missing = MissingSource::IsEmpty);
// Links are removed as links and never entered (see removeLink). A file "name" at the top of the tree goes
// last, and only when everything else is gone, so a copy that could not be deleted whole stays listed.
// True only when the folder is no longer there afterwards.
bool deleteDir(const std::wstring& folder, TProgressProc progress);

// The recursive workers and the walk context one copyDir or deleteDir call shares with them.
namespace dirutil_detail {
// The percentage handed to progress: bytesDone / bytesTotal, then * 100, then rounded down, in long double
// (the 80-bit extended type on MinGW x86-64) and not clamped, kept to its low 8 bits. With no bytes in the
// tree it is taken by files instead, so a tree of empty files still moves the bar; that share stays in
// 0..100.
std::uint8_t percentDone(std::int64_t bytesDone, std::int64_t bytesTotal, std::int64_t filesDone,
                         std::int64_t filesTotal);

struct WalkContext {
    std::int64_t filesTotal = 0;
    std::int64_t bytesTotal = 0;
    std::int64_t filesDone = 0;
    std::int64_t bytesDone = 0;
    TProgressProc progress = nullptr;
};
bool copyTree(const std::wstring& source, const std::wstring& dest, WalkContext& context);
bool deleteTree(const std::wstring& folder, WalkContext& context);
} // namespace dirutil_detail
