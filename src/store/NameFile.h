#pragma once
// The two-line name file of a copy, in the system's ANSI code page with CR LF line ends.
// Every failure throws IoError with the system's error code.
#include <string>

// Writes the file whole: created or truncated, line 1, line 2, closed.
void writeNameFile(const std::wstring& path, const std::wstring& name, const std::wstring& descr);
