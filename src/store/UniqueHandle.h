#pragma once
// One owner for a Win32 handle. Find handles and file handles have different closers; both use
// INVALID_HANDLE_VALUE for "no handle".
#include <windows.h>

#include <utility>

template <BOOL(WINAPI* Close)(HANDLE)> class unique_handle {
public:
    explicit unique_handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    ~unique_handle() {
        if (h_ != INVALID_HANDLE_VALUE) Close(h_);
    }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    // Gives the handle up, for a caller that must check its close.
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

private:
    HANDLE h_;
};

using FileHandle = unique_handle<CloseHandle>;
using FindHandle = unique_handle<FindClose>;
