// The yardstick of the benchmark: the least a clock of sixteen 16 x 16 cells can do under
// Win32. One window, one timer of one second, thirteen glyph bitmaps made once, and on every
// tick sixteen of them copied to the screen. No menu, no tray icon, no settings, no sound.
#include <windows.h>

#include <array>

#include "bench_cell.h"
#include "bench_window.h"
#include "core/glyphs.h"

namespace {

constexpr COLORREF kWindowBlue = RGB(1, 78, 157);
constexpr int kCell = kelvo::kGlyphSize;

std::array<HBITMAP, kelvo::kGlyphCount> glyphs{};
HDC glyphDc = nullptr;
bool ticked = false;

// The sixteen glyph indexes for now, left to right: HH:MM:SS above DD.MM.YY.
std::array<int, 16> FaceNow() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    const int y = t.wYear % 100;
    return {t.wHour / 10,  t.wHour % 10,  kelvo::kGlyphColon,    t.wMinute / 10, t.wMinute % 10,
            kelvo::kGlyphColon, t.wSecond / 10, t.wSecond % 10, t.wDay / 10,    t.wDay % 10,
            kelvo::kGlyphFullStop, t.wMonth / 10, t.wMonth % 10, kelvo::kGlyphFullStop, y / 10, y % 10};
}

void PaintCells(HDC dc) {
    const std::array<int, 16> face = FaceNow();
    for (int i = 0; i < 16; ++i) {
        SelectObject(glyphDc, glyphs[static_cast<std::size_t>(face[static_cast<std::size_t>(i)])]);
        BitBlt(dc, 8 + (i % 8) * kCell, 4 + (i / 8) * kCell, kCell, kCell, glyphDc, 0, 0, SRCCOPY);
    }
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER: {
            ticked = true;
            HDC dc = GetDC(hwnd);
            PaintCells(dc);
            ReleaseDC(hwnd, dc);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (ticked) PaintCells(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return bench::DefaultProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    for (int i = 0; i < kelvo::kGlyphCount; ++i) glyphs[static_cast<std::size_t>(i)] = bench::MakeGlyph(i);
    glyphDc = CreateCompatibleDC(nullptr);

    return bench::RunTimedWindow(instance, WndProc, L"KelvoBaseline", L" Baseline", CreateSolidBrush(kWindowBlue),
                                 show);
}
