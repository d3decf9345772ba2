#pragma once
// The two-line name file of a copy, in the system's ANSI code page with CR LF line ends.
// Every failure throws IoError with the system's error code.
#include "base/Handles.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Replaces the file whole or not at all: line 1 and line 2 go to "<path>.tmp" beside it, which then takes the
// old file's place (and its hidden and system bits) in one rename. On a failure the old file stays as it was
// and the temporary one is removed. Where there was no name file, an empty one is made first and stays on a
// failure, so the folder is still a listed copy.
void writeNameFile(const std::wstring& path, const std::wstring& name, const std::wstring& descr);
// Tests: from now on every write of a name file fails after this many bytes, as on a full disk; a negative
// count removes the failure.
void setNameFileWriteFailure(std::int64_t afterBytes);

// Reads a name file line by line; eof() is true once nothing is left to read, so "one line and its line break" is at its end after the first readLine().
// A line ends at LF or CR LF; the break is not part of the text. Lines may be of any length.
class TNameFile {
public:
    TNameFile() = default;
    ~TNameFile() = default; // closes without a check when an error left the file open
    TNameFile(const TNameFile&) = delete;
    TNameFile& operator=(const TNameFile&) = delete;

    void open(const std::wstring& path);
    bool eof();
    std::wstring readLine(); // "" at the end
    void close();
    bool isOpen() const { return bool(handle_); }

private:
    bool fill(unsigned long want); // reads up to want bytes when the buffer is used up; false at the end
    std::uint64_t bytesLeft() const; // of the file after what was read; 0 when the system cannot say

    FileHandle handle_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool drained_ = false;
};

// The code-page conversion the name file is written in, for anything else that must match it.
std::string toAnsi(const std::wstring& text);
