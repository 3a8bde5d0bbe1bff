// Painting of the face: a tick paints only the cells whose pixels on the screen change, and the
// screen stays what a full repaint draws.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

using namespace testing_clock;
using namespace winui;

namespace {

using Cells = std::set<std::pair<int, int>>;  // the panel positions (x, y) of the cells painted

// Every copy into the panel's window and every paint of the panel, counted where the program calls GDI.
struct PaintTap {
    static inline HWND panel = nullptr;
    static inline Cells painted;
    static inline int copies = 0;
    static inline int windowPaints = 0;
    static inline void* setDiBits = nullptr;
    static inline void* beginPaint = nullptr;

    static int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start,
                                        UINT lines, const void* bits, const BITMAPINFO* bi, UINT use) {
        if (WindowFromDC(dc) == panel) {
            ++copies;
            painted.insert({x, y});
        }
        return reinterpret_cast<decltype(&::SetDIBitsToDevice)>(setDiBits)(dc, x, y, w, h, sx, sy, start, lines,
                                                                          bits, bi, use);
    }
    static HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
        if (hwnd == panel) ++windowPaints;
        return reinterpret_cast<decltype(&::BeginPaint)>(beginPaint)(hwnd, ps);
    }
    static void Clear() {
        painted.clear();
        copies = 0;
        windowPaints = 0;
    }
};

// Cell positions on the panel, by column (0..7) in the time row (y 4) and the date row (y 20).
std::pair<int, int> Time(int column) { return {8 + 16 * column, 4}; }
std::pair<int, int> Date(int column) { return {8 + 16 * column, 20}; }
Cells Every(bool dateRow = true) {
    Cells all;
    for (int column = 0; column < 8; ++column) {
        all.insert(Time(column));
        if (dateRow) all.insert(Date(column));
    }
    return all;
}

class PaintTest : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        PaintTap::setDiBits = setDiBits_.Original();
        PaintTap::beginPaint = beginPaint_.Original();
        ASSERT_NE(PaintTap::setDiBits, nullptr);
        ASSERT_NE(PaintTap::beginPaint, nullptr);
    }
    void Start(const char* ini) {
        WriteIni(ini);
        StartShown();
        FormatSettings.TwelveHourClock = false;
        PaintTap::panel = Form1->Panel1->Handle();
    }
    // One tick as the timer runs it (one paint batch), then what is waiting; what it painted.
    Cells Tick(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
        PaintTap::Clear();
        {
            TPaintBatch batch;
            TickAt(year, month, day, hour, minute, second);
        }
        EXPECT_EQ(PaintTap::windowPaints, 0) << "a tick went through a paint of the whole window";
        EXPECT_EQ(PaintTap::copies, static_cast<int>(PaintTap::painted.size())) << "a cell painted twice";
        Pump();
        return PaintTap::painted;
    }
    // The screen is what a full repaint of the panel draws, pixel for pixel.
    void ExpectScreenIsFullRepaint() {
        const ClientShot screen = ShootScreen(PaintTap::panel);
        const ClientShot full = ShootClient(PaintTap::panel);
        ASSERT_EQ(screen.width, full.width);
        ASSERT_EQ(screen.height, full.height);
        for (std::size_t i = 0; i < full.pixels.size(); ++i) {
            const int x = static_cast<int>(i) % full.width, y = static_cast<int>(i) / full.width;
            ASSERT_EQ(screen.pixels[i], full.pixels[i]) << "pixel (" << x << "," << y << ")";
        }
    }

    ImportSwap setDiBits_{ImportSlot("gdi32.dll", "SetDIBitsToDevice"),
                          reinterpret_cast<void*>(&PaintTap::SetDIBitsToDevice)};
    ImportSwap beginPaint_{ImportSlot("user32.dll", "BeginPaint"), reinterpret_cast<void*>(&PaintTap::BeginPaint)};
};

constexpr const char* kFullFace = "[settings]\r\nxpos=300\r\nypos=200\r\nshowdate=1\r\nshowtitle=0\r\n";

}  // namespace

TEST_F(PaintTest, ATickPaintsTheCellsWhosePixelsChangeAndNoOthers) {
    Start(kFullFace);
    struct Step {
        WORD month, day, hour, minute, second;
        Cells painted;
        const char* what;
    };
    const Step steps[] = {
        {12, 26, 9, 5, 8, Every(), "the first tick after the one that painted under the start-up caption"},
        {12, 26, 9, 5, 9, {Time(7)}, "one digit"},
        {12, 26, 9, 5, 10, {Time(6), Time(7)}, "the tens of the seconds"},
        {12, 26, 9, 5, 10, {}, "the same second again"},
        {12, 26, 9, 59, 59, {Time(3), Time(4), Time(6), Time(7)}, "a jump"},
        {12, 26, 10, 0, 0, {Time(0), Time(1), Time(3), Time(4), Time(6), Time(7)}, "the hour"},
        {12, 26, 23, 59, 59, {Time(0), Time(1), Time(3), Time(4), Time(6), Time(7)}, "before midnight"},
        {12, 27, 0, 0, 0, {Time(0), Time(1), Time(3), Time(4), Time(6), Time(7), Date(1)}, "midnight"},
        {1, 1, 0, 0, 1, {Time(7), Date(0), Date(1), Date(3), Date(4), Date(7)}, "a new year"},
    };
    TickAt(2015, 12, 26, 9, 5, 7);  // under the start-up caption
    Pump();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Tick(s.month == 1 ? 2016 : 2015, s.month, s.day, s.hour, s.minute, s.second), s.painted);
        ExpectScreenIsFullRepaint();
    }
}

TEST_F(PaintTest, WhateverElseChangesThePanelTheNextTickPaintsTheCellsItReached) {
    Start(kFullFace);
    TickAt(2015, 12, 26, 9, 5, 7);
    Pump();
    Tick(2015, 12, 26, 9, 5, 8);
    ASSERT_EQ(Tick(2015, 12, 26, 9, 5, 9), Cells{Time(7)});

    // A paint of part of the panel (as when a window over it goes away): the cells it reached.
    const RECT part{60, 10, 80, 24};  // across the minute units of both rows
    InvalidateRect(PaintTap::panel, &part, FALSE);
    UpdateWindow(PaintTap::panel);
    EXPECT_EQ(Tick(2015, 12, 26, 9, 5, 10), (Cells{Time(3), Time(4), Date(3), Date(4), Time(6), Time(7)}));
    ExpectScreenIsFullRepaint();

    // The language: the date row in the other order with other separators at the next tick.
    Form1->SpracheEnglisch1->Click();
    Pump();
    Tick(2015, 12, 26, 9, 5, 11);
    ExpectScreenIsFullRepaint();
    EXPECT_EQ(Tick(2015, 12, 26, 9, 5, 12), Cells{Time(7)});

    // The date row hidden: its cells still get their glyphs, and no paint.
    Form1->tshowdate->Click();
    Pump();
    Tick(2015, 12, 26, 9, 5, 13);
    EXPECT_EQ(Tick(2015, 12, 26, 9, 5, 14), Cells{Time(7)});
    EXPECT_EQ(Tick(2015, 12, 27, 9, 5, 15), Cells{Time(7)}) << "a hidden date cell was painted";
    ExpectScreenIsFullRepaint();
    // Shown again, it shows the day it got while hidden, and the next ticks paint only changes.
    Form1->tshowdate->Click();
    Pump();
    ExpectScreenIsFullRepaint();
    Tick(2015, 12, 27, 9, 5, 16);
    EXPECT_EQ(Tick(2015, 12, 27, 9, 5, 17), Cells{Time(7)});
    ExpectScreenIsFullRepaint();

    // Hidden and shown again, the cell paints at the next tick even with the same glyph.
    Form1->Image6->Hide();
    Form1->Image6->Show();
    Pump();
    EXPECT_EQ(Tick(2015, 12, 27, 9, 5, 18), Cells{Time(7)});
    Form1->Image6->Hide();
    Form1->Image6->Show();
    EXPECT_EQ(Tick(2015, 12, 27, 9, 5, 18), Cells{Time(7)}) << "without a paint in between";
    ExpectScreenIsFullRepaint();
}
