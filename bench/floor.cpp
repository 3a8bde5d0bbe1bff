// The floor of the benchmark: what any program with one window and a one-second timer costs under
// Wine, drawing nothing. The same window as the baseline's, at the same place; its timer does no
// work, and its paint only validates the window.
#include <windows.h>

namespace {

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER:
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            // WM_PAINT included: the default validates without drawing.
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"KelvoFloor";
    RegisterClassW(&wc);

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT r{0, 0, 142, 40};
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOPMOST);
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L" Floor", style, 20, 20, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    SetTimer(hwnd, 1, 1000, nullptr);
    ShowWindow(hwnd, show);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
