#include "store/NameFile.h"

#include "base/Handles.h"
#include "store/FileSystem.h"
#include "store/IoError.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace {

// Big enough that a normal name file is one read; a longer line takes reads that double up to the largest.
constexpr DWORD kChunk = 64 * 1024;
constexpr DWORD kLargestChunk = 16 * 1024 * 1024;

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

std::wstring fromAnsi(const std::string& bytes) {
    if (bytes.empty()) return {};
    // A line too long for one call is converted in pieces; a piece that ends inside a double-byte character
    // can only happen with such code pages and lines of gigabytes, where a replacement character is fine.
    std::wstring text;
    std::size_t from = 0;
    while (from < bytes.size()) {
        const int piece = static_cast<int>(std::min<std::size_t>(bytes.size() - from, INT_MAX / 2));
        // No code page gives more UTF-16 units than it has bytes, so one call into room of that size serves.
        const std::size_t at = text.size();
        text.resize(at + static_cast<std::size_t>(piece));
        const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data() + from, piece, text.data() + at, piece);
        if (length <= 0) throw IoError(GetLastError());
        text.resize(at + static_cast<std::size_t>(length));
        from += static_cast<std::size_t>(piece);
    }
    return text;
}

void writeNameFile(const std::wstring& path, const std::wstring& name, const std::wstring& descr) {
    const std::string content = toAnsi(name) + "\r\n" + toAnsi(descr) + "\r\n";
    const std::wstring target = longPath(path);
    // CREATE_ALWAYS refuses an existing hidden or system file unless it is asked for those same attributes.
    const DWORD existing = GetFileAttributesW(target.c_str());
    const DWORD kept = existing == INVALID_FILE_ATTRIBUTES || (existing & FILE_ATTRIBUTE_DIRECTORY) != 0
                           ? 0
                           : existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    FileHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) throw IoError(GetLastError());
    if (content.size() > MAXDWORD) throw IoError(ERROR_WRITE_FAULT);
    DWORD written = 0;
    if (!WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr))
        throw IoError(GetLastError());
    // A short write reports success; the file would end mid-line, so it counts as the failure it is.
    if (written != content.size()) throw IoError(ERROR_WRITE_FAULT);
    // A failed close of a written file can mean lost data, so it is checked too.
    if (!CloseHandle(file.release())) throw IoError(GetLastError());
}

TNameFile::~TNameFile() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

void TNameFile::open(const std::wstring& path) {
    if (handle_) close();
    HANDLE h = CreateFileW(longPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw IoError(GetLastError());
    handle_ = h;
    buffer_.clear();
    pos_ = 0;
    drained_ = false;
}

bool TNameFile::fill(unsigned long want) {
    if (pos_ < buffer_.size()) return true;
    if (drained_ || !handle_) return false;
    buffer_.resize(want);
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), buffer_.data(), want, &got, nullptr)) {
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

std::wstring TNameFile::readLine() {
    if (!handle_) throw IoError(ERROR_INVALID_HANDLE);
    std::string line;
    bool ended = false;
    DWORD want = kChunk;
    while (!ended && fill(want)) {
        const std::size_t lf = buffer_.find('\n', pos_);
        if (lf == std::string::npos) {
            line.append(buffer_, pos_, std::string::npos);
            pos_ = buffer_.size();
            want = std::min(want * 2, kLargestChunk);
        } else {
            line.append(buffer_, pos_, lf - pos_);
            pos_ = lf + 1;
            ended = true;
        }
    }
    // Only the CR of a CR LF pair belongs to the break; a lone CR is text.
    if (ended && !line.empty() && line.back() == '\r') line.pop_back();
    return fromAnsi(line);
}

void TNameFile::close() {
    if (!handle_) return;
    HANDLE h = static_cast<HANDLE>(handle_);
    handle_ = nullptr;
    buffer_.clear();
    pos_ = 0;
    if (!CloseHandle(h)) throw IoError(GetLastError());
}
