// The floor of the benchmark: what any program with one window and a one-second timer costs under
// Wine, drawing nothing. The same window as the baseline's, at the same place; its timer does no
// work, and its paint only validates the window.
#include <windows.h>

#include "bench_window.h"

namespace {

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER:
            return 0;
        default:
            // WM_PAINT included: the default validates without drawing.
            return bench::DefaultProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    return bench::RunTimedWindow(instance, WndProc, L"KelvoFloor", L" Floor", nullptr, show);
}
