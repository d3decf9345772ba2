#pragma once
// Libraries of the system loaded at the first use of what they offer, so a start-up that does not need them
// does not pay for them.
#include <windows.h>

// From the system folder only, never a file of that name beside the program (Windows 7 and 8.1 have no
// shcore.dll of their own for a search to find first); nullptr when it cannot be loaded.
HMODULE loadSystemLibrary(const wchar_t* name);

// The function of that name in the system library, or nullptr; the library stays loaded.
template <typename Function> Function systemFunction(const wchar_t* library, const char* name) {
    HMODULE module = loadSystemLibrary(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}
