/*
 * Looks for Wine's export in ntdll once and keeps the answer.
 */
#include "base/WineQuirks.h"

#include <windows.h>

namespace wine {

bool underWine() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

} // namespace wine
