// Owners of Win32 handles: one generic owner for every handle closed by one call, the window DC
// (closed with its window), and the two painting scopes.
#pragma once
#include <windows.h>

#include <utility>

namespace winui {

// Owns a handle of type H and closes it with Close when it goes or is replaced.
template <class H, auto Close>
class Unique {
public:
    Unique() = default;
    explicit Unique(H h) : h_(h) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : h_(other.release()) {}
    Unique& operator=(Unique&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Unique() { reset(); }

    H get() const { return h_; }
    explicit operator bool() const { return h_ != H{}; }
    H release() { return std::exchange(h_, H{}); }
    void reset(H h = H{}) {
        if (h_ != H{}) Close(h_);
        h_ = h;
    }

private:
    H h_{};
};

using UniqueBitmap = Unique<HBITMAP, &DeleteObject>;
using UniqueFont = Unique<HFONT, &DeleteObject>;
using UniqueBrush = Unique<HBRUSH, &DeleteObject>;
using UniqueIcon = Unique<HICON, &DestroyIcon>;  // never for LR_SHARED icons: those belong to the system
using UniqueMenu = Unique<HMENU, &DestroyMenu>;
using UniqueMemoryDc = Unique<HDC, &DeleteDC>;
using UniqueWindow = Unique<HWND, &DestroyWindow>;
using UniqueHook = Unique<HHOOK, &UnhookWindowsHookEx>;
using UniqueLibrary = Unique<HMODULE, &FreeLibrary>;
inline BOOL KillThreadTimer(UINT_PTR id) { return KillTimer(nullptr, id); }
using UniqueFile = Unique<HANDLE, &CloseHandle>;  // never INVALID_HANDLE_VALUE: see FileHandle
// A file handle from CreateFileW, empty where it failed.
inline UniqueFile FileHandle(HANDLE h) { return UniqueFile(h == INVALID_HANDLE_VALUE ? nullptr : h); }
using UniqueThreadTimer = Unique<UINT_PTR, &KillThreadTimer>;  // SetTimer without a window

// GetDC/ReleaseDC: a window's DC, given back to that window.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    HDC get() const { return dc_; }
    HWND window() const { return hwnd_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// BeginPaint/EndPaint as a scope.
class PaintDc {
public:
    explicit PaintDc(HWND hwnd) : hwnd_(hwnd) { hdc_ = BeginPaint(hwnd, &ps_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { EndPaint(hwnd_, &ps_); }
    HDC dc() const { return hdc_; }
    const RECT& area() const { return ps_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC hdc_;
};

// Selects an object into a DC and puts the old one back.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    ~SelectGuard() { SelectObject(dc_, old_); }

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace winui
