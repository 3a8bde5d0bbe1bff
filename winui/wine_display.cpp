#include "winui/wine_display.h"

#include "winui/wine.h"

namespace winui::wine {

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{sizeof(info)};
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& out = *reinterpret_cast<std::vector<LONG>*>(data);
    for (const RECT& r : {info.rcMonitor, info.rcWork}) out.insert(out.end(), {r.left, r.top, r.right, r.bottom});
    return TRUE;
}

POINT Origin() { return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)}; }


// Every monitor's rectangle and work area, edge by edge: equal exactly when nothing changed.
std::vector<LONG> Layout() {
    std::vector<LONG> edges;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&edges));
    return edges;
}

}  // namespace

DisplayWatch::DisplayWatch(HWND window) : window_(window), seen_(Layout()), origin_(Origin()) {}

void DisplayWatch::Check() {
    constexpr unsigned kTicksPerLook = 5;
    if (++ticks_ % kTicksPerLook != 0) return;
    std::vector<LONG> now = Layout();
    if (now == seen_) return;
    seen_ = std::move(now);
    const POINT origin = Origin();
    // Wine 10 and later: the releases seen leaving X windows behind when the origin moves.
    if ((origin.x != origin_.x || origin.y != origin_.y) && Release() >= 10) {
        // A move to the same place sends nothing to X; one pixel there and back does.
        RECT r;
        if (GetWindowRect(window_, &r)) {
            const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
            SetWindowPos(window_, nullptr, r.left + 1, r.top, 0, 0, flags);
            SetWindowPos(window_, nullptr, r.left, r.top, 0, 0, flags);
        }
    }
    origin_ = origin;
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    PostMessageW(window_, WM_DISPLAYCHANGE, static_cast<WPARAM>(bits),
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace winui::wine
