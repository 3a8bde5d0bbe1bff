#include "winui/wine.h"

namespace winui::wine {

bool Running() {
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

namespace {
bool IsTopmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

void NotTopmost(HWND window) {
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
}  // namespace

void SettleTopmost(HWND window, bool topmost) {
    if (!Running() || topmost || !IsTopmost(window)) return;
    // Wine keeps an owned popup just above its owner, and reads "just above" as "where it is" when
    // the owner lies directly below. With the (hidden) owner moved to the bottom, some window lies
    // between them and the request goes through.
    const HWND owner = GetWindow(window, GW_OWNER);
    if (!owner) return;
    SetWindowPos(owner, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    NotTopmost(window);
    if (!IsTopmost(window)) return;
    // No other window to lie between them: let go of the owner for the one call.
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, 0);
    NotTopmost(window);
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

}  // namespace winui::wine
