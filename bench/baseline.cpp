// The yardstick of the benchmark: the least a clock of sixteen 16 x 16 cells can do under
// Win32. One window, one timer of one second, thirteen glyph bitmaps made once, and on every
// tick sixteen of them copied to the screen. No menu, no tray icon, no settings, no sound.
#include <windows.h>

#include <array>
#include <cstdint>

#include "bench_window.h"
#include "core/colour.h"
#include "core/glyphs.h"

namespace {

constexpr COLORREF kWindowBlue = RGB(1, 78, 157);
constexpr int kCell = kelvo::kGlyphSize;

std::array<HBITMAP, kelvo::kGlyphCount> glyphs{};
HDC glyphDc = nullptr;
bool ticked = false;

// Made the way the clock draws its cells: glyph ink on glyph ground, no transparent pixels.
HBITMAP MakeGlyph(int index) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = kCell;
    bi.bmiHeader.biHeight = -kCell;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    auto* px = static_cast<std::uint32_t*>(bits);
    const kelvo::GlyphPixels& pattern = kelvo::glyphPixels(index);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        px[i] = kelvo::swapRedBlue(pattern[i] ? kelvo::kGlyphInk : kelvo::kGlyphGround);
    }
    return bmp;
}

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
    for (int i = 0; i < kelvo::kGlyphCount; ++i) glyphs[static_cast<std::size_t>(i)] = MakeGlyph(i);
    glyphDc = CreateCompatibleDC(nullptr);

    return bench::RunTimedWindow(instance, WndProc, L"KelvoBaseline", L" Baseline", CreateSolidBrush(kWindowBlue),
                                 show);
}
