#include "store/DirUtil.h"

#include "store/FileSystem.h"

#include <cmath>
#include <vector>

using dirutil_detail::WalkContext;

namespace {

// Under this mask no entry is left out: hidden and system files and folders are walked like any other.
constexpr std::uint32_t kEveryEntry = 511;

bool isDotEntry(const std::wstring& name) {
    return (name.size() == 1 && name[0] == L'.') || (name.size() == 2 && name[0] == L'.' && name[1] == L'.');
}

// A followed folder link can lead back to a folder the walk is already inside; entering it again would never
// end. Without a link on the current path the path is a plain chain of distinct folders, so ordinary folders
// cost nothing until a link has been entered; from then on every folder is compared with the ones on the
// path, whose ids are looked up once, on first need.
class PathGuard {
  public:
    explicit PathGuard(bool followLinks) : followLinks_(followLinks) {}

    // The folder whose path (with trailing backslash) has this length in the walk's buffer is entered.
    void push(std::size_t length, bool link) {
        levels_.push_back(Level{length, link});
        if (link) ++linksOnPath_;
    }
    void pop() {
        if (levels_.back().link) --linksOnPath_;
        levels_.pop_back();
    }

    // path: the folder entry's full path; the folders on the current path are its prefixes.
    bool mayEnter(bool link, const std::wstring& path) {
        if (link && !followLinks_) return false;
        if (!link && linksOnPath_ == 0) return true;
        FolderId target;
        // A folder that cannot be opened cannot be enumerated either, so entering it is harmless.
        if (!folderId(path, target)) return true;
        for (Level& level : levels_) {
            if (!level.looked) {
                level.looked = true;
                level.known = folderId(path.substr(0, level.length), level.id);
            }
            if (level.known && level.id == target) return false;
        }
        return true;
    }

  private:
    struct Level {
        std::size_t length;
        bool link;
        bool looked = false;
        bool known = false;
        FolderId id{};
    };
    bool followLinks_;
    int linksOnPath_ = 0;
    std::vector<Level> levels_;
};

// One path buffer for the whole walk: each level appends a name and cuts it off again, so the per-file work
// is an append into capacity that is already there.
class MeasureWalk {
  public:
    MeasureWalk(const std::wstring& root, bool followLinks, std::int64_t& bytes, std::int64_t& files)
        : path_(withTrailingBackslash(root)), guard_(followLinks), bytes_(bytes), files_(files) {}

    void run() {
        guard_.push(path_.size(), false);
        level();
    }

  private:
    void level() {
        const std::size_t length = path_.size();
        enumerateDir(path_, L"*", kEveryEntry, [&](const DirEntry& entry) {
            if (!entry.isFolder()) {
                ++files_;
                bytes_ += entry.size;
                return true;
            }
            if (isDotEntry(entry.name)) return true;
            path_.resize(length);
            path_ += entry.name;
            if (guard_.mayEnter(entry.isLink(), path_)) {
                path_ += L'\\';
                guard_.push(path_.size(), entry.isLink());
                level();
                guard_.pop();
            }
            return true;
        });
        path_.resize(length);
    }

    std::wstring path_;
    PathGuard guard_;
    std::int64_t& bytes_;
    std::int64_t& files_;
};

void report(WalkContext& context, std::int64_t size) {
    ++context.filesDone;
    context.bytesDone += size;
    if (context.progress != nullptr)
        context.progress(dirutil_detail::percentDone(context.bytesDone, context.bytesTotal, context.filesDone,
                                                     context.filesTotal),
                         context.filesTotal, context.filesDone);
}

class CopyWalk {
  public:
    CopyWalk(const std::wstring& source, const std::wstring& dest, WalkContext& context)
        : source_(withTrailingBackslash(source)), dest_(withTrailingBackslash(dest)), guard_(true),
          context_(context) {
        haveDestId_ = folderId(dest_, destId_);
    }

    bool run() {
        guard_.push(source_.size(), false);
        return level();
    }

  private:
    bool level() {
        bool result = true;
        const std::size_t sourceLength = source_.size();
        const std::size_t destLength = dest_.size();
        const Enumeration end = enumerateDir(source_, L"*", kEveryEntry, [&](const DirEntry& entry) {
            if (entry.isFolder() && isDotEntry(entry.name)) return true;
            source_.resize(sourceLength);
            source_ += entry.name;
            dest_.resize(destLength);
            dest_ += entry.name;
            if (entry.isFolder()) {
                if (!createFolder(dest_)) {
                    result = false;
                } else if (guard_.mayEnter(entry.isLink(), source_) && !isDest(source_)) {
                    // A link back to a folder on the current path stays the empty folder just made.
                    source_ += L'\\';
                    dest_ += L'\\';
                    guard_.push(source_.size(), entry.isLink());
                    result = level();
                    guard_.pop();
                }
            } else if (!copyFile(source_, dest_)) {
                result = false;
            } else {
                report(context_, entry.size);
            }
            return result;
        });
        // A folder that could not be read, or whose listing broke off, would leave its files out of a copy
        // that looks whole; one that is simply not there (it vanished meanwhile) has nothing to miss.
        if (end == Enumeration::Failed) result = false;
        source_.resize(sourceLength);
        dest_.resize(destLength);
        return result;
    }

    // A copy made inside its own source would otherwise meet itself and copy itself into itself until the
    // paths ran out; it is left as the empty folder just made.
    bool isDest(const std::wstring& folder) const {
        FolderId id;
        return haveDestId_ && folderId(folder, id) && id == destId_;
    }

    std::wstring source_;
    std::wstring dest_;
    PathGuard guard_;
    WalkContext& context_;
    bool haveDestId_ = false;
    FolderId destId_;
};

// The store lists a copy for as long as its name file is there.
bool isNameFile(const std::wstring& name) {
    return name.size() == 4 && (name[0] | 0x20) == L'n' && (name[1] | 0x20) == L'a' &&
           (name[2] | 0x20) == L'm' && (name[3] | 0x20) == L'e';
}

class DeleteWalk {
  public:
    DeleteWalk(const std::wstring& folder, WalkContext& context)
        : path_(withTrailingBackslash(folder)), context_(context) {}

    bool run() {
        const bool result = level(true);
        if (!haveNameFile_) return result;
        // A name file deleted while the rest stays would hide that rest from the list for good, and the
        // folder's name would be taken; so it goes last, and only once nothing else is left.
        if (!result || !nothingButTheNameFile()) return false;
        // Read first, so the name file can be put back should the folder itself refuse to go.
        nameFileRead_ = readFileBytes(path_ + nameFile_.name, nameBytes_);
        nameFileDeleted_ = deleteOne(nameFile_);
        return nameFileDeleted_;
    }

    // After the folder could not be removed: the copy is listed again, with its name, and can be deleted
    // later. One whose name file could not be read comes back without a name.
    void restoreNameFile() {
        if (!nameFileDeleted_) return;
        if (!nameFileRead_) nameBytes_.clear();
        createFileWith(path_ + nameFile_.name, nameBytes_,
                       nameFile_.attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive));
    }

  private:
    bool level(bool top) {
        bool result = true;
        const std::size_t length = path_.size();
        enumerateDir(path_, L"*", kEveryEntry, [&](const DirEntry& entry) {
            if (entry.isFolder() && isDotEntry(entry.name)) return true;
            if (top && !entry.isFolder() && isNameFile(entry.name)) {
                nameFile_ = entry;
                haveNameFile_ = true;
                return true;
            }
            path_.resize(length);
            path_ += entry.name;
            if (entry.isFolder()) {
                if (entry.isLink()) {
                    // A link is never entered, so nothing outside the folder being deleted is ever touched.
                    if (!removeLink(path_)) {
                        result = false;
                        return false;
                    }
                    result = true;
                    return true;
                }
                path_ += L'\\';
                result = level(false);
                path_.resize(length + entry.name.size());
                // A sub-folder that could not be emptied stays; the walk goes on, and the failure surfaces
                // when the folder holding it cannot be removed.
                if (!result) return true;
                if (!removeFolder(path_)) {
                    result = false;
                    return false;
                }
                return true;
            }
            path_.resize(length);
            if (!deleteOne(entry)) {
                result = false;
                return false;
            }
            return true;
        });
        path_.resize(length);
        return result;
    }

    // entry: a file of the folder whose path (with trailing backslash) is in the buffer.
    bool deleteOne(const DirEntry& entry) {
        const std::size_t length = path_.size();
        path_ += entry.name;
        // Clearing read-only is what lets DeleteFileW remove the file; whether the change took is seen from
        // the deletion itself.
        if ((entry.attributes & kAttrReadOnly) != 0)
            setFileAttributes(path_, entry.attributes & ~kAttrReadOnly);
        const bool deleted = deleteFile(path_);
        path_.resize(length);
        if (deleted) report(context_, entry.size);
        return deleted;
    }

    // A later sub-folder that succeeds hides an earlier failure from the walk's result, and files may have
    // appeared meanwhile, so the folder itself is asked.
    bool nothingButTheNameFile() {
        bool only = true;
        const Enumeration end = enumerateDir(path_, L"*", kEveryEntry, [&](const DirEntry& entry) {
            if (entry.isFolder() && isDotEntry(entry.name)) return true;
            if (!entry.isFolder() && entry.name == nameFile_.name) return true;
            only = false;
            return false;
        });
        return only && end == Enumeration::Ended;
    }

    std::wstring path_;
    WalkContext& context_;
    bool haveNameFile_ = false;
    DirEntry nameFile_{};
    std::string nameBytes_;
    bool nameFileRead_ = false;
    bool nameFileDeleted_ = false;
};

// Removes a tree of folders without a file in it; a tree holding a file (or a link) is left whole.
bool removeFileLessTree(const std::wstring& folder) {
    bool fileLess = true;
    const Enumeration end = enumerateDir(folder, L"*", kEveryEntry, [&](const DirEntry& entry) {
        if (entry.isFolder() && isDotEntry(entry.name)) return true;
        fileLess = entry.isFolder() && !entry.isLink() && removeFileLessTree(joinPath(folder, entry.name));
        return fileLess;
    });
    return fileLess && end == Enumeration::Ended && removeFolder(folder) &&
           fileAttributes(folder) == kAttrInvalid;
}

} // namespace

bool isValidDirName(const std::wstring& name) {
    for (wchar_t c : name) {
        switch (c) {
        case L'"':
        case L'*':
        case L'/':
        case L':':
        case L'<':
        case L'>':
        case L'?':
        case L'\\':
        case L'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

namespace {

wchar_t upperAscii(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool isDeviceName(const std::wstring& name) {
    // The device is named by what stands before the first dot, spaces at its end left out.
    std::size_t end = name.find(L'.');
    if (end == std::wstring::npos) end = name.size();
    while (end > 0 && name[end - 1] == L' ')
        --end;
    std::wstring stem(end, L' ');
    for (std::size_t i = 0; i < end; ++i)
        stem[i] = upperAscii(name[i]);
    if (stem == L"CONIN$" || stem == L"CONOUT$") return true;
    if (end != 3 && end != 4) return false;
    stem.resize(3);
    if (end == 3) return stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL";
    if (stem != L"COM" && stem != L"LPT") return false;
    // Windows takes the superscript digits one to three as port numbers too.
    const wchar_t digit = name[3];
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

} // namespace

bool windowsKeepsDirName(const std::wstring& name) {
    if (name.empty()) return true;
    // A longer name is more than one path component may hold on NTFS and FAT alike.
    if (name.size() > 255) return false;
    if (name.back() == L' ' || name.back() == L'.') return false;
    for (wchar_t c : name)
        if (c >= 1 && c < 32) return false;
    return !isDeviceName(name);
}

void measureDir(const std::wstring& path, std::int64_t& bytes, std::int64_t& files) {
    MeasureWalk(path, true, bytes, files).run();
}

void measureDeleteTree(const std::wstring& path, std::int64_t& bytes, std::int64_t& files) {
    DirEntry self;
    if (findEntry(path, self) && self.isFolder() && self.isLink()) return;
    MeasureWalk(path, false, bytes, files).run();
}

std::uint8_t dirutil_detail::percentDone(std::int64_t bytesDone, std::int64_t bytesTotal,
                                         std::int64_t filesDone, std::int64_t filesTotal) {
    // By files only when the tree held no bytes; files that appeared after the counting must not run the bar
    // past its end, so this share stays within 0 to 100.
    if (bytesTotal == 0) {
        if (filesTotal <= 0 || filesDone >= filesTotal) return 100;
        return static_cast<std::uint8_t>(filesDone <= 0 ? 0 : filesDone * 100 / filesTotal);
    }
    // Division first, then * 100, and the floor of what that arithmetic gives: 53 of 100 bytes is 52 percent
    // this way, a step behind the exact quotient, which is the rule and not a slip.
    const long double share = static_cast<long double>(bytesDone) / static_cast<long double>(bytesTotal);
    const long double percent = std::floor(share * 100.0L);
    // Not clamped: a tree that grew after measuring runs past 100, and only the low 8 bits are kept.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(std::fmod(percent, 256.0L)));
}

bool dirutil_detail::copyTree(const std::wstring& source, const std::wstring& dest, WalkContext& context) {
    return CopyWalk(source, dest, context).run();
}

bool dirutil_detail::deleteTree(const std::wstring& folder, WalkContext& context) {
    return DeleteWalk(folder, context).run();
}

bool copyDir(const std::wstring& source, const std::wstring& destParent, const std::wstring& newName,
             TProgressProc progress, bool* targetMade, MissingSource missing) {
    if (targetMade != nullptr) *targetMade = false;
    // An empty path taken with trailing backslash is the root of the current drive.
    if (source.empty()) return false;
    WalkContext context;
    context.progress = progress;
    const std::wstring from = withTrailingBackslash(source);
    measureDir(from, context.bytesTotal, context.filesTotal);
    const bool required = missing == MissingSource::Fails;
    if (required && !folderExists(from)) return false;
    const std::wstring target = joinPath(destParent, newName);
    // Only the creation itself knows whether the folder is this call's: one that appeared during the count
    // makes it fail, however the folder looks afterwards.
    if (!createFolder(target)) return false;
    if (targetMade != nullptr) *targetMade = true;
    const bool copied = dirutil_detail::copyTree(from, target, context);
    // A walk of a source that vanished under it ends like a whole copy of nothing. The files it did copy
    // stay; a new folder it left without a file is removed again, so no empty copy appears under the name.
    if (!required || folderExists(from)) return copied;
    if (removeFileLessTree(target) && targetMade != nullptr) *targetMade = false;
    return false;
}

bool deleteDir(const std::wstring& folder, TProgressProc progress) {
    // An empty path taken with trailing backslash is the root of the current drive, and a root cannot be
    // removed anyway: refused before anything inside is touched.
    if (folder.empty() || parentDir(folder) == folder) return false;
    // A link passed as the folder is removed as a link, its target never emptied, as for links inside.
    DirEntry self;
    if (findEntry(folder, self) && self.isFolder() && self.isLink()) return removeLink(folder);
    WalkContext context;
    context.progress = progress;
    // Measured the way it is deleted, links not entered, so the count and the percentage match what goes.
    MeasureWalk(folder, false, context.bytesTotal, context.filesTotal).run();
    DeleteWalk walk(folder, context);
    if (!walk.run()) return false;
    // Wine reports a folder it could not remove (an unchangeable parent) as removed; only its absence counts.
    if (removeFolder(folder) && fileAttributes(folder) == kAttrInvalid) return true;
    walk.restoreNameFile();
    return false;
}
