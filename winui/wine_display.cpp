#include "winui/wine_display.h"

#include "winui/wine.h"

namespace winui::wine {

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{sizeof(info)};
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    std::wstring& out = *reinterpret_cast<std::wstring*>(data);
    for (const RECT& r : {info.rcMonitor, info.rcWork}) {
        for (const LONG edge : {r.left, r.top, r.right, r.bottom}) out += std::to_wstring(edge) + L',';
    }
    out += L';';
    return TRUE;
}

// Every monitor's rectangle and work area, as text: equal exactly when nothing changed.
std::wstring Layout() {
    std::wstring text;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&text));
    return text;
}

}  // namespace

DisplayWatch::DisplayWatch(HWND window) : window_(window) {
    if (!Running()) return;
    seen_ = Layout();
    // The watch's own address is the timer's id, so it meets no other timer of the window.
    armed_ = SetTimer(window_, reinterpret_cast<UINT_PTR>(this), 1000, &Check) != 0;
}

DisplayWatch::~DisplayWatch() {
    if (armed_) KillTimer(window_, reinterpret_cast<UINT_PTR>(this));
}

void CALLBACK DisplayWatch::Check(HWND, UINT, UINT_PTR id, DWORD) {
    auto* watch = reinterpret_cast<DisplayWatch*>(id);
    std::wstring now = Layout();
    if (now == watch->seen_) return;
    watch->seen_ = std::move(now);
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    PostMessageW(watch->window_, WM_DISPLAYCHANGE, static_cast<WPARAM>(bits),
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace winui::wine
