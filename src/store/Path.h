#pragma once
// Paths as text: joined and taken apart by their backslashes, with no file system asked. Below both faces of
// the folder utilities (FileSystem, DirUtil), which hand these on to their callers.
#include <string>

std::wstring withTrailingBackslash(const std::wstring& path);             // "" -> "\\"
std::wstring joinPath(const std::wstring& dir, const std::wstring& name); // withTrailingBackslash(dir)+name
// The folder part of a path: C:\A\B\app.exe gives C:\A\B, C:\app.exe gives C:\ (a drive's root keeps its
// backslash), a bare file name gives "".
std::wstring parentDir(const std::wstring& path);
