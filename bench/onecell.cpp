// The least a clock that shows a change each second can do under Wine: the floor's window and
// timer, and on every tick one 16 x 16 DIB section copied into the window, where the clock's
// seconds digit stands. The digit counts the ticks; the clock is not read. Its paint, like the
// floor's, only validates the window.
#include <windows.h>

#include <array>

#include "bench_cell.h"
#include "bench_window.h"

namespace {

std::array<HBITMAP, 10> digits{};
HDC cellDc = nullptr;
unsigned ticks = 0;

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_TIMER) return bench::DefaultProc(hwnd, msg, wParam, lParam);
    SelectObject(cellDc, digits[ticks++ % digits.size()]);
    HDC dc = GetDC(hwnd);
    BitBlt(dc, 8 + 7 * kelvo::kGlyphSize, 4, kelvo::kGlyphSize, kelvo::kGlyphSize, cellDc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, dc);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    for (int i = 0; i < 10; ++i) digits[static_cast<std::size_t>(i)] = bench::MakeGlyph(i);
    cellDc = CreateCompatibleDC(nullptr);
    return bench::RunTimedWindow(instance, WndProc, L"KelvoOneCell", L" One cell", nullptr, show);
}
