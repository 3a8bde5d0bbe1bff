#include "winui/wine_display.h"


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

DisplayWatch::DisplayWatch(HWND window) : window_(window), seen_(Layout()) {}

void DisplayWatch::Check() {
    std::wstring now = Layout();
    if (now == seen_) return;
    seen_ = std::move(now);
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    PostMessageW(window_, WM_DISPLAYCHANGE, static_cast<WPARAM>(bits),
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace winui::wine
