// One owner type for every kind of Win32 handle, plus the two scope guards painting needs.
#pragma once
#include <windows.h>

#include <utility>

namespace winui {

template <class Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;
    UniqueHandle() = default;
    explicit UniqueHandle(Handle h) : h_(h) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return h_; }
    explicit operator bool() const { return h_ != Handle{}; }
    Handle release() { return std::exchange(h_, Handle{}); }
    void reset(Handle h = Handle{}) {
        if (h_ != Handle{}) Traits::close(h_);
        h_ = h;
    }

private:
    Handle h_{};
};

struct GdiTraits {
    using Handle = HGDIOBJ;
    static void close(HGDIOBJ h) { DeleteObject(h); }
};
struct BitmapTraits {
    using Handle = HBITMAP;
    static void close(HBITMAP h) { DeleteObject(h); }
};
struct FontTraits {
    using Handle = HFONT;
    static void close(HFONT h) { DeleteObject(h); }
};
struct BrushTraits {
    using Handle = HBRUSH;
    static void close(HBRUSH h) { DeleteObject(h); }
};
struct IconTraits {  // never for LR_SHARED icons: those belong to the system
    using Handle = HICON;
    static void close(HICON h) { DestroyIcon(h); }
};
struct MenuTraits {
    using Handle = HMENU;
    static void close(HMENU h) { DestroyMenu(h); }
};
struct MemoryDcTraits {
    using Handle = HDC;
    static void close(HDC h) { DeleteDC(h); }
};
struct WindowTraits {
    using Handle = HWND;
    static void close(HWND h) { DestroyWindow(h); }
};

using UniqueBitmap = UniqueHandle<BitmapTraits>;
using UniqueFont = UniqueHandle<FontTraits>;
using UniqueBrush = UniqueHandle<BrushTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
using UniqueMemoryDc = UniqueHandle<MemoryDcTraits>;
using UniqueWindow = UniqueHandle<WindowTraits>;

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
