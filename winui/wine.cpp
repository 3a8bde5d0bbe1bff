#include "winui/wine.h"

#include <cstdlib>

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

bool DragStarted(HWND window) {
    if (!Running()) return true;
    const int button = GetKeyState(VK_LBUTTON) < 0 ? VK_LBUTTON : GetKeyState(VK_RBUTTON) < 0 ? VK_RBUTTON
                       : GetKeyState(VK_MBUTTON) < 0 ? VK_MBUTTON : 0;
    if (!button) return true;
    const UINT release = button == VK_LBUTTON ? WM_LBUTTONUP : button == VK_RBUTTON ? WM_RBUTTONUP : WM_MBUTTONUP;
    const DWORD at = GetMessagePos();
    const POINT press{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    const int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
    SetCapture(window);
    MSG msg;
    for (;;) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            ReleaseCapture();
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (msg.message == WM_MOUSEMOVE && (std::abs(msg.pt.x - press.x) > dx || std::abs(msg.pt.y - press.y) > dy)) {
            ReleaseCapture();
            RECT r{};
            GetWindowRect(window, &r);
            SetWindowPos(window, nullptr, r.left + msg.pt.x - press.x, r.top + msg.pt.y - press.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return true;
        }
        if (msg.message == release || GetKeyState(button) >= 0) {
            ReleaseCapture();
            if (msg.message != WM_MOUSEMOVE) DispatchMessageW(&msg);
            return false;
        }
        if (msg.message == WM_MOUSEMOVE) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace winui::wine
