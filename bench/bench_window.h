// The window of the benchmark's own programs: where the benchmark places the clock, with the
// clock's client size and title bar, topmost as the clock starts, with a timer of one second;
// runs its message loop until the window is gone.
#pragma once
#include <windows.h>

namespace bench {

// What both programs' windows answer alike: the end of the program with the window, the rest by default.
inline LRESULT DefaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline int RunTimedWindow(HINSTANCE instance, WNDPROC proc, const wchar_t* className, const wchar_t* title,
                          HBRUSH background, int show) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    RegisterClassW(&wc);

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT r{0, 0, 142, 40};
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOPMOST);
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, className, title, style, 20, 20, r.right - r.left, r.bottom - r.top,
                                nullptr, nullptr, instance, nullptr);
    SetTimer(hwnd, 1, 1000, nullptr);
    ShowWindow(hwnd, show);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

}  // namespace bench
