#include "store/NameFile.h"

#include "base/Handles.h"
#include "store/FileSystem.h"
#include "store/IoError.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Big enough that a normal name file is one read; a longer line is read on in larger reads into the same
// buffer.
constexpr DWORD kChunk = 64 * 1024;
constexpr DWORD kLongChunk = 1024 * 1024;
// The most room a long line is given ahead, in bytes; a longer one grows as it is read.
constexpr std::uint64_t kRoomAtMost = 64 * 1024 * 1024;

} // namespace

std::string toAnsi(const std::wstring& text) {
    if (text.empty()) return {};
    // Without WC_NO_BEST_FIT_CHARS the code page's best-fit table turns "Crème" into "Creme"; with it every
    // character the code page cannot hold becomes its default character. Code pages such as UTF-8 refuse the
    // flag, and they hold every character anyway.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int length = WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    if (length <= 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        length = WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    }
    if (length <= 0) throw IoError(GetLastError());
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), bytes.data(), length,
                        nullptr, nullptr);
    return bytes;
}

namespace {

// Converts bytes in the ANSI code page onto the end of text. A piece too long for one call is converted in
// parts; a part that ends inside a double-byte character can only happen with such code pages and lines of
// gigabytes, where a replacement character is fine.
void appendAnsi(std::wstring& text, const char* bytes, std::size_t count) {
    std::size_t from = 0;
    while (from < count) {
        const int piece = static_cast<int>(std::min<std::size_t>(count - from, INT_MAX / 2));
        // No code page gives more UTF-16 units than it has bytes, so one call into room of that size serves.
        const std::size_t at = text.size();
        text.resize(at + static_cast<std::size_t>(piece));
        const int length = MultiByteToWideChar(CP_ACP, 0, bytes + from, piece, text.data() + at, piece);
        if (length <= 0) throw IoError(GetLastError());
        text.resize(at + static_cast<std::size_t>(length));
        from += static_cast<std::size_t>(piece);
    }
}

} // namespace

namespace {

std::int64_t writeFailsAfter = -1;

// The new content goes here first, beside the name file, so that it is on the same volume and the replacement
// is one rename.
std::wstring tempNameFile(const std::wstring& path) {
    return path + L".tmp";
}

// Removes the temporary file unless it has become the name file; a failure leaves the old name file alone.
class TempFileGuard {
  public:
    explicit TempFileGuard(std::wstring path) : path_(std::move(path)) {}
    ~TempFileGuard() {
        if (path_.empty()) return;
        SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path_.c_str());
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    void release() { path_.clear(); }

  private:
    std::wstring path_;
};

void writeAll(HANDLE file, const std::string& content) {
    if (content.size() > MAXDWORD) throw IoError(ERROR_WRITE_FAULT);
    DWORD length = static_cast<DWORD>(content.size());
    const bool failing = writeFailsAfter >= 0 && static_cast<std::uint64_t>(writeFailsAfter) < length;
    if (failing) length = static_cast<DWORD>(writeFailsAfter);
    DWORD written = 0;
    if (length > 0 && !WriteFile(file, content.data(), length, &written, nullptr))
        throw IoError(GetLastError());
    if (failing) throw IoError(ERROR_DISK_FULL);
    // A short write reports success; the file would end mid-line, so it counts as the failure it is.
    if (written != content.size()) throw IoError(ERROR_WRITE_FAULT);
}

// FILE_RENAME_INFO with the Flags of the FileRenameInfoEx class, which the headers for older Windows lack.
struct RenameInfoEx {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;
    WCHAR fileName[1];
};
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

// One rename of temp onto target. The POSIX rename (Windows 10 on NTFS) also replaces a name file another
// instance is reading, since the readers share it for deletion; where the system or the volume does not know
// it (older Windows, FAT, Wine), the plain replacing rename, which a reader of the old file stops.
void replaceByRename(const std::wstring& temp, const std::wstring& target) {
    {
        FileHandle file(CreateFileW(temp.c_str(), DELETE | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            const DWORD nameBytes = static_cast<DWORD>(target.size() * sizeof(wchar_t));
            // In 8-byte units, so the structure's handle is aligned.
            std::vector<std::uint64_t> buffer((sizeof(RenameInfoEx) + nameBytes + 7) / 8);
            auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
            info->flags = kRenameReplaceIfExists | kRenamePosixSemantics;
            info->fileNameLength = nameBytes;
            std::copy(target.begin(), target.end(), info->fileName);
            if (SetFileInformationByHandle(file.get(), kFileRenameInfoEx, info,
                                           static_cast<DWORD>(buffer.size() * 8)))
                return;
        }
    }
    // Whatever stopped that rename, the plain one is tried too, and its error is the one told.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw IoError(GetLastError());
}

} // namespace

void setNameFileWriteFailure(std::int64_t afterBytes) {
    writeFailsAfter = afterBytes;
}

void writeNameFile(const std::wstring& path, const std::wstring& name, const std::wstring& descr) {
    const std::string content = toAnsi(name) + "\r\n" + toAnsi(descr) + "\r\n";
    const std::wstring target = longPath(path);
    const std::wstring temp = longPath(tempNameFile(path));
    // The replacement takes the temporary file's attributes, so it is made with the hidden and system bits of
    // the file it replaces.
    const DWORD existing = GetFileAttributesW(target.c_str());
    const DWORD kept = existing == INVALID_FILE_ATTRIBUTES || (existing & FILE_ATTRIBUTE_DIRECTORY) != 0
                           ? 0
                           : existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // A new copy's folder is listed for as long as it has a name file: made empty first, the folder stays a
    // listed copy (without a name) the user can delete, whatever ends this write.
    if (existing == INVALID_FILE_ATTRIBUTES) {
        FileHandle empty(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!empty && GetLastError() != ERROR_FILE_EXISTS) throw IoError(GetLastError());
        if (empty && !CloseHandle(empty.release())) throw IoError(GetLastError());
    }
    // One left by a run that was ended half-way may carry other attributes, which CREATE_ALWAYS refuses.
    if (GetFileAttributesW(temp.c_str()) != INVALID_FILE_ATTRIBUTES) {
        SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temp.c_str());
    }
    // Made before the handle, so the handle is closed before the file is removed.
    TempFileGuard guard(temp);
    FileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) throw IoError(GetLastError());
    writeAll(file.get(), content);
    // On the disk before it takes the old file's place, so a lost power never leaves a name file half there.
    if (!FlushFileBuffers(file.get())) throw IoError(GetLastError());
    // A failed close of a written file can mean lost data, so it is checked too.
    if (!CloseHandle(file.release())) throw IoError(GetLastError());
    // One rename: a reader sees the old file or the new one, never a part of either.
    replaceByRename(temp, target);
    guard.release();
}

void TNameFile::open(const std::wstring& path) {
    if (handle_) close();
    // Shared for deletion too, so another instance replacing the file by a rename is not stopped by a read.
    handle_.reset(CreateFileW(longPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle_) throw IoError(GetLastError());
    buffer_.clear();
    pos_ = 0;
    drained_ = false;
}

bool TNameFile::fill(unsigned long want) {
    if (pos_ < buffer_.size()) return true;
    if (drained_ || !handle_) return false;
    buffer_.resize(want);
    DWORD got = 0;
    if (!ReadFile(handle_.get(), buffer_.data(), want, &got, nullptr)) {
        buffer_.clear();
        pos_ = 0;
        throw IoError(GetLastError());
    }
    buffer_.resize(got);
    pos_ = 0;
    if (got == 0) drained_ = true;
    return got != 0;
}

bool TNameFile::eof() {
    if (!handle_) throw IoError(ERROR_INVALID_HANDLE);
    return !fill(kChunk);
}

// A line longer than the buffer is converted as it is read, into room made at once for what is left of the
// file, so a description of megabytes is not gathered as bytes first. A read is converted up to and with its
// last byte below 0x40, leaving out its final byte: a byte below 0x40 is a character of its own in every ANSI
// code page, never part of a double-byte one, and the final byte may be the CR of a break still to come. The
// rest is held for the next read, which completes it up to its own first byte below 0x40.
std::wstring TNameFile::readLine() {
    if (!handle_) throw IoError(ERROR_INVALID_HANDLE);
    std::wstring text;
    std::string held; // read but not converted yet
    const auto convert = [&](const char* bytes, std::size_t count) {
        std::size_t from = 0;
        if (!held.empty()) {
            while (from < count && static_cast<unsigned char>(bytes[from]) >= 0x40) ++from;
            from = std::min(from + 1, count);
            held.append(bytes, from);
            appendAnsi(text, held.data(), held.size());
            held.clear();
        }
        appendAnsi(text, bytes + from, count - from);
    };
    DWORD want = kChunk;
    while (fill(want)) {
        const char* bytes = buffer_.data() + pos_;
        const std::size_t lf = buffer_.find('\n', pos_);
        if (lf != std::string::npos) {
            std::size_t count = lf - pos_;
            pos_ = lf + 1;
            // Only the CR of a CR LF pair belongs to the break; a lone CR is text.
            if (count > 0 && bytes[count - 1] == '\r')
                --count;
            else if (count == 0 && !held.empty() && held.back() == '\r')
                held.pop_back();
            convert(bytes, count); // held is empty from here on
            break;
        }
        const std::size_t count = buffer_.size() - pos_;
        pos_ = buffer_.size();
        if (want == kChunk)
            text.reserve(text.size() + held.size() + count + std::min<std::uint64_t>(bytesLeft(), kRoomAtMost));
        std::size_t cut = count - 1;
        while (cut > 0 && static_cast<unsigned char>(bytes[cut - 1]) >= 0x40) --cut;
        if (cut > 0) convert(bytes, cut);
        held.append(bytes + cut, count - cut);
        want = kLongChunk;
    }
    // Still held: the file ended without a break, and all of it is the line's, a CR too.
    if (!held.empty()) appendAnsi(text, held.data(), held.size());
    // The room made ahead was for the rest of the file, and the list keeps the text for as long as it lists it.
    if (text.capacity() > 2 * text.size() + kChunk) text.shrink_to_fit();
    return text;
}

std::uint64_t TNameFile::bytesLeft() const {
    LARGE_INTEGER size{}, at{};
    if (!GetFileSizeEx(handle_.get(), &size) || !SetFilePointerEx(handle_.get(), LARGE_INTEGER{}, &at, FILE_CURRENT))
        return 0;
    return size.QuadPart > at.QuadPart ? static_cast<std::uint64_t>(size.QuadPart - at.QuadPart) : 0;
}

void TNameFile::close() {
    if (!handle_) return;
    HANDLE h = handle_.release();
    buffer_.clear();
    pos_ = 0;
    if (!CloseHandle(h)) throw IoError(GetLastError());
}
