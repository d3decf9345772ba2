#pragma once
// Owners of the system's handles, one for each way a handle is given back: kernel objects (files), find
// handles, GDI objects and memory device contexts, and an object selected into a device context for one
// scope. They sit below every layer so that the store and the toolkit close their handles the same way; they
// only give handles back, and every call that makes one stays with the folder utilities and the toolkit.
#include <windows.h>

#include <utility>

// A kernel or find handle, closed once by Close. Both null and INVALID_HANDLE_VALUE mean "no handle": the
// calls that make these return one or the other on failure, and neither is ever to be closed.
template <BOOL(WINAPI* Close)(HANDLE)> class unique_handle {
public:
    explicit unique_handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    ~unique_handle() {
        if (*this) Close(h_);
    }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }
    // Gives the handle up, for a caller that must check its close.
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
    // Closes the handle held, if any, and holds h.
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (*this) Close(h_);
        h_ = h;
    }

private:
    HANDLE h_;
};

using FileHandle = unique_handle<CloseHandle>;
using FindHandle = unique_handle<FindClose>;

// One GDI object (pen, brush, font, bitmap), deleted once; null means none.
template <typename T> class gdi_object {
public:
    gdi_object() = default;
    explicit gdi_object(T handle) : handle_(handle) {}
    ~gdi_object() { reset(); }
    gdi_object(const gdi_object&) = delete;
    gdi_object& operator=(const gdi_object&) = delete;
    gdi_object(gdi_object&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    gdi_object& operator=(gdi_object&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    T get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Deletes the object held, then holds handle.
    void reset(T handle = nullptr) {
        if (handle_) DeleteObject(handle_);
        handle_ = handle;
    }

private:
    T handle_ = nullptr;
};

// A memory device context compatible with the screen, deleted once.
class memory_dc {
public:
    memory_dc() : dc_(CreateCompatibleDC(nullptr)) {}
    ~memory_dc() {
        if (dc_) DeleteDC(dc_);
    }
    memory_dc(const memory_dc&) = delete;
    memory_dc& operator=(const memory_dc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// A window's device context (a null window: the screen's), released once.
class window_dc {
public:
    explicit window_dc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~window_dc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    window_dc(const window_dc&) = delete;
    window_dc& operator=(const window_dc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Selects an object into a DC for one scope and puts the previous one back, so no object of ours stays
// selected (a selected object cannot be deleted, and a DC must be deleted with its originals).
class selected {
public:
    selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~selected() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    selected(const selected&) = delete;
    selected& operator=(const selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};
