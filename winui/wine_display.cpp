#include "winui/wine_display.h"

namespace winui::wine {

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{sizeof(info)};
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& out = *reinterpret_cast<std::vector<LONG>*>(data);
    for (const RECT& r : {info.rcMonitor, info.rcWork}) out.insert(out.end(), {r.left, r.top, r.right, r.bottom});
    return TRUE;
}

// Every monitor's rectangle and work area, edge by edge: equal exactly when nothing changed.
std::vector<LONG> Layout() {
    std::vector<LONG> edges;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&edges));
    return edges;
}

}  // namespace

DisplayWatch::DisplayWatch(HWND window) : window_(window), seen_(Layout()) {}

void DisplayWatch::Check() {
    std::vector<LONG> now = Layout();
    if (now == seen_) return;
    seen_ = std::move(now);
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    PostMessageW(window_, WM_DISPLAYCHANGE, static_cast<WPARAM>(bits),
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace winui::wine
