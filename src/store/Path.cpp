#include "store/Path.h"

std::wstring withTrailingBackslash(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') return path;
    std::wstring result;
    result.reserve(path.size() + 1);
    result = path;
    result += L'\\';
    return result;
}

std::wstring joinPath(const std::wstring& dir, const std::wstring& name) {
    std::wstring result;
    result.reserve(dir.size() + 1 + name.size());
    result = dir;
    if (result.empty() || result.back() != L'\\') result += L'\\';
    result += name;
    return result;
}

std::wstring parentDir(const std::wstring& path) {
    std::size_t i = path.size(); // 1-based position of the last separator, 0 when there is none
    while (i > 0 && path[i - 1] != L'\\' && path[i - 1] != L':')
        --i;
    // The trailing backslash goes, except the one of a drive's root (C:\) or of a leading \\.
    if (i > 1 && path[i - 1] == L'\\' && path[i - 2] != L'\\' && path[i - 2] != L':') --i;
    return path.substr(0, i);
}
