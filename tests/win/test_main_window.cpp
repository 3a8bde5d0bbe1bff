// The main clock window: its face as drawn, the drag, the close paths and the display modes.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/glyphs.h"
#include "fixture.h"

using namespace testing_clock;
using namespace winui;

namespace {

// Drives the main window with window messages, menu clicks and ticks, and checks the outcome in
// pixels, window styles and recorded icon calls. A test typically writes a settings file, starts
// and shows the clock, acts on it and reads the window back; where it starts a clock for each
// case, it stops that clock before the next one. DragTrap catches the move command so that no
// modal loop starts, and RecordStyledNotify notes the window's styles at each icon call, which
// shows the order of icon and border changes. The tests that change the system's caption height
// skip themselves outside Wine. Colours are written as 0xBBGGRR.
constexpr std::uint32_t kWindowBlue = 0x9D4E01;  // red 1, green 78, blue 157
constexpr std::uint32_t kAqua = 0xFFFF00;
// 61458 is 0xF012, that is 0xF010 for SC_MOVE plus 2 for HTCAPTION.
constexpr UINT kDragCommand = 61458;  // SC_MOVE + HTCAPTION

// Digit glyphs have the indexes 0 to 9, so '7' gives 7. The default branch takes whatever is left,
// so callers may pass nothing but digits and the three signs.
int GlyphFor(char c) {
    switch (c) {
        case ':': return kelvo::kGlyphColon;
        case '.': return kelvo::kGlyphFullStop;
        case '/': return kelvo::kGlyphSlash;
        default: return c - '0';
    }
}

// True when the 16 x 16 block at (left, top) of the shot is glyph `index`, pixel for pixel.
::testing::AssertionResult ShowsGlyph(const ClientShot& shot, int left, int top, int index) {
    for (int y = 0; y < kelvo::kGlyphSize; ++y) {
        for (int x = 0; x < kelvo::kGlyphSize; ++x) {
            const std::uint32_t want = GlyphColour(index, x, y);
            const std::uint32_t got = shot.At(left + x, top + y);
            if (got != want) {
                return ::testing::AssertionFailure() << "glyph " << index << " at (" << left << "," << top
                                                     << "): pixel (" << x << "," << y << ") is " << std::hex << got;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The row of eight cells at `top` reads `text` ("19:48:36", "28.09.15").
void ExpectRow(const ClientShot& shot, int top, const std::string& text) {
    // The loop below indexes text 0 to 7. A failed ASSERT leaves just this helper, and the calling
    // test goes on.
    ASSERT_EQ(text.size(), 8u);
    for (int column = 0; column < 8; ++column) {
        // Cells are 16 pixels wide and begin at x 8, so column 7 covers x 120 to 135.
        EXPECT_TRUE(ShowsGlyph(shot, 8 + 16 * column, top, GlyphFor(text[static_cast<std::size_t>(column)])))
            << "column " << column << " of \"" << text << "\"";
    }
}

// No pixel of a glyph's ground colour in the rows [top, bottom) of the shot.
bool NoGlyphGroundIn(const ClientShot& shot, int top, int bottom) {
    // Rows below the shot are skipped, so a range that lies wholly outside it yields true.
    for (int y = top; y < bottom && y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.At(x, y) == kelvo::kGlyphGround) return false;
        }
    }
    return true;
}

// Sets the options the clock starts with, through its settings file.
std::string Settings(bool showDate, bool showTitle, const char* language = "german.lng") {
    return std::string("[settings]\r\nxpos=300\r\nypos=200\r\nshowdate=") + (showDate ? "1" : "0") +
           "\r\nshowtitle=" + (showTitle ? "1" : "0") + "\r\nlngfile=" + language + "\r\n";
}

// The caption and frame the four outer sizes were designed for (Wine 8's defaults).
bool DesignMetrics() { return GetSystemMetrics(SM_CYCAPTION) == 19 && GetSystemMetrics(SM_CXFIXEDFRAME) == 3; }

RECT WindowRect(HWND hwnd) {
    // Zeroed first, so a handle that is no longer a window yields an empty rectangle and not
    // leftover values.
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// What the system says a window with `hwnd`'s own styles needs around a client area of w x h.
SIZE OuterSizeForClient(HWND hwnd, int w, int h) {
    // The rectangle grows outwards from the client area, so left and top turn negative and the
    // size is a difference. With a caption of 19 and a frame of 3, a client area of 144 x 40
    // becomes 150 x 65: 144 + 2 * 3 and 40 + 19 + 2 * 3. FALSE means that the window has no menu
    // bar.
    RECT want{0, 0, w, h};
    AdjustWindowRectEx(&want, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    return {want.right - want.left, want.bottom - want.top};
}

// Swallows the system move command at the main window, so no modal move loop runs, and notes
// for each one whether some window still held the mouse capture.
class DragTrap {
public:
    // self_ is set before the procedure is installed, because Proc finds the object through it.
    // There is one such pointer, so one trap may stand at a time, and the window must outlive it.
    explicit DragTrap(HWND hwnd) : hwnd_(hwnd) {
        self_ = this;
        old_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    // The old procedure goes back before self_ is cleared; in the other order a message could
    // reach Proc with a null pointer.
    ~DragTrap() {
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
        self_ = nullptr;
    }
    // A copy's destructor would take the trap off the window while the first object still relied
    // on it.
    DragTrap(const DragTrap&) = delete;
    DragTrap& operator=(const DragTrap&) = delete;
    int commands = 0;
    int capturedAtCommand = 0;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        // Just this command is swallowed; other system commands, such as a close, still reach the
        // window.
        if (msg == WM_SYSCOMMAND && wParam == kDragCommand && lParam == 0) {
            ++self_->commands;
            // GetCapture reports the capture of the calling thread, which is the window's own
            // thread here.
            if (GetCapture()) ++self_->capturedAtCommand;
            return 0;
        }
        // The value taken from GWLP_WNDPROC may be a handle and not a plain function address, so
        // it has to go through CallWindowProcW.
        return CallWindowProcW(self_->old_, hwnd, msg, wParam, lParam);
    }
    // A window procedure gets no user pointer, hence the static.
    static inline DragTrap* self_ = nullptr;
    HWND hwnd_;
    WNDPROC old_ = nullptr;
};

// Notify calls with the main window's styles at the moment of each call.
struct StyledNotify {
    DWORD message;
    HWND hwnd;
    LONG_PTR style, exStyle;
};
std::vector<StyledNotify>& StyledNotifies() {
    static std::vector<StyledNotify> calls;
    return calls;
}
// The styles are read inside the call, since by the time a test looks at them the change is
// complete. The call is also passed on to Record().notify, so tests that read that list work with
// this replacement too. TRUE reports success to the caller.
BOOL WINAPI RecordStyledNotify(DWORD message, PNOTIFYICONDATAW data) {
    StyledNotifies().push_back({message, data->hWnd, GetWindowLongPtrW(data->hWnd, GWL_STYLE),
                                GetWindowLongPtrW(data->hWnd, GWL_EXSTYLE)});
    Record().notify.push_back({message, *data});
    return TRUE;
}

// A timer procedure receives no context, so it reports through this variable; the test resets it
// before use.
bool loopTimedOut = false;
void CALLBACK EndLoopAfterTimeout(HWND, UINT, UINT_PTR, DWORD) {
    loopTimedOut = true;
    PostQuitMessage(0);
}

class MainWindowTest : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        // The list is static and outlives a single test, so calls of the previous one are dropped
        // here.
        StyledNotifies().clear();
        // Set after the base set-up, so that nothing done there can replace it.
        System().NotifyIcon = &RecordStyledNotify;
    }
    HWND Panel() const { return Form1->Panel1->Handle(); }
    // Started and shown, with the ticks left to the test and the 24-hour clock whatever the
    // locale of the machine.
    void StartShown() {
        ClockTest::StartShown();
        FormatSettings.TwelveHourClock = false;
    }
};

}  // namespace

// ---- the face as it is drawn ------------------------------------------------------------------

TEST_F(MainWindowTest, BeforeTheFirstTickTheFaceIsTheBevelledPanelWithTheCentredStartupText) {
    struct Case {
        const char* language;
        const wchar_t* caption;
    };
    // One clock per language: the file is written first because the language is taken from it at
    // the start.
    for (const Case& c : {Case{"german.lng", L"Uhr wird gestartet..."}, Case{"english.lng", L"Starting clock..."}}) {
        SCOPED_TRACE(c.language);
        WriteIni(Settings(true, false, c.language));
        StartShown();
        ASSERT_EQ(Form1->Label1->Caption(), c.caption);
        const ClientShot shot = ShootClient(Panel());
        ASSERT_EQ(shot.width, 142);
        ASSERT_EQ(shot.height, 40);

        const std::uint32_t light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
        // The bevel's light lines cover x 0 to 140 and y 0 to 38, its dark lines x 1 to 141 and y
        // 1 to 39. The corners (141, 0) and (0, 39), where light and dark meet, are left out of
        // the check.
        for (int x = 0; x < shot.width - 1; ++x) EXPECT_EQ(shot.At(x, 0), light) << "top, x " << x;
        for (int y = 0; y < shot.height - 1; ++y) EXPECT_EQ(shot.At(0, y), light) << "left, y " << y;
        for (int x = 1; x < shot.width; ++x) EXPECT_EQ(shot.At(x, shot.height - 1), dark) << "bottom, x " << x;
        for (int y = 1; y < shot.height; ++y) EXPECT_EQ(shot.At(shot.width - 1, y), dark) << "right, y " << y;

        // Inside the bevel: window blue, but for the text, aqua within the label's box.
        int aqua = 0, minX = shot.width, maxX = -1;
        for (int y = 1; y < shot.height - 1; ++y) {
            for (int x = 1; x < shot.width - 1; ++x) {
                const std::uint32_t p = shot.At(x, y);
                if (p == kWindowBlue) continue;
                // Any colour is accepted inside the label's box, since smoothed text has shades
                // between aqua and blue; outside the box a pixel that is not blue fails.
                EXPECT_TRUE(x >= 8 && x <= 136 && y >= 13 && y < 26) << "stray pixel at " << x << "," << y;
                if (p == kAqua) {
                    ++aqua;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
        }
        // Also covers the case of no text at all, where minX and maxX keep their starting values
        // and the centre below would mean nothing.
        EXPECT_GT(aqua, 20);
        // The centre of the box is 72. Text from x 22 to 121 has its centre at 71.5 and passes;
        // the tolerance allows for rounding and for the uneven margins of letters.
        EXPECT_NEAR((minX + maxX) / 2.0, (8 + 136) / 2.0, 1.5) << "text from x " << minX << " to " << maxX;
        StopClock();
    }
}

TEST_F(MainWindowTest, AfterATickEachCellShowsItsGlyphInTheOrderOfTheLanguage) {
    struct Case {
        const char* language;
        const char* date;
    };
    // The 28th cannot be read as a month, so day and month in the wrong order would show in either
    // language.
    for (const Case& c : {Case{"german.lng", "28.09.15"}, Case{"english.lng", "09/28/15"}}) {
        SCOPED_TRACE(c.language);
        WriteIni(Settings(true, false, c.language));
        StartShown();
        TickAt(2015, 9, 28, 19, 48, 36);
        const ClientShot shot = ShootClient(Panel());
        // The time row covers y 4 to 19 and the date row y 20 to 35, so the cells form the block
        // from (8, 4) up to but not including (136, 36).
        ExpectRow(shot, 4, "19:48:36");
        ExpectRow(shot, 20, c.date);
        // Around the block of cells the panel blue again, and the start-up text is gone.
        for (int y = 1; y < shot.height - 1; ++y) {
            for (int x = 1; x < shot.width - 1; ++x) {
                if (x >= 8 && x < 136 && y >= 4 && y < 36) continue;
                EXPECT_EQ(shot.At(x, y), kWindowBlue) << x << "," << y;
            }
        }
        EXPECT_FALSE(Form1->Label1->Visible());
        StopClock();
    }
}

TEST_F(MainWindowTest, HiddenDateCellsKeepBeingDrawnAndShowTheLastDateWhenShownAgain) {
    WriteIni(Settings(false, false));
    StartShown();
    TickAt(2031, 7, 4, 23, 59, 58);
    // Cells 1 to 8 hold the time and 9 to 16 the date.
    for (int cell = 9; cell <= 16; ++cell) {
        EXPECT_FALSE(Form1->Cell(cell)->Visible()) << cell;
        EXPECT_TRUE(Form1->Cell(cell)->Picture()->HasGraphic()) << cell;
    }
    const ClientShot small = ShootClient(Panel());
    ASSERT_EQ(small.height, 25);
    ExpectRow(small, 4, "23:59:58");
    // The small panel is 25 high, so rows 20 to 24 are where the top of a date row would show if
    // it were still drawn.
    EXPECT_TRUE(NoGlyphGroundIn(small, 20, small.height));

    Form1->tshowdate->Click();  // date row on; no tick in between
    const ClientShot shot = ShootClient(Panel());
    ASSERT_EQ(shot.height, 40);
    // The digits come from the tick made while the row was hidden, 4 July 2031 in German order.
    ExpectRow(shot, 20, "04.07.31");
}

// ---- the drag -----------------------------------------------------------------------------------

TEST_F(MainWindowTest, APressOnTheFormThePanelOrAnyCellDragsTheMainWindowButNotOneOnTheStartupText) {
    StartShown();
    // Declared after the start and local to the test, so it leaves the window before the fixture
    // is torn down.
    DragTrap trap(Form1->Handle());
    struct Press {
        std::string where;
        HWND target;
        POINT at;
        UINT message;
        WPARAM keys;
    };
    // The panel points all lie outside the block of cells: x 3 and 4 are left of 8, and (140, 38)
    // is beyond 136 and 36. SendMessageW goes straight to the given window, so the form gets its
    // press although the panel covers its client area.
    std::vector<Press> presses = {
        {"form", Form1->Handle(), {2, 2}, WM_LBUTTONDOWN, MK_LBUTTON},
        {"panel", Panel(), {3, 2}, WM_LBUTTONDOWN, MK_LBUTTON},
        {"panel, right button", Panel(), {140, 38}, WM_RBUTTONDOWN, MK_RBUTTON},
        {"panel, middle button with shift", Panel(), {4, 30}, WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT},
        {"panel, double click", Panel(), {3, 2}, WM_LBUTTONDBLCLK, MK_LBUTTON},
    };
    for (int number = 1; number <= 16; ++number) {
        TImage* cell = Form1->Cell(number);
        // The cells are pressed through the panel's window, in its coordinates. Their centres lie
        // at y 12 and 28, just outside the start-up text's rows 13 to 25, so all sixteen respond
        // while the text is still showing.
        presses.push_back({"Image" + std::to_string(number), Panel(), {cell->Left() + 8, cell->Top() + 8},
                           WM_LBUTTONDOWN, MK_LBUTTON});
    }
    for (const Press& p : presses) {
        SCOPED_TRACE(p.where);
        const int before = trap.commands;
        // Gives the panel the capture, as a real press may, so that its release before the move
        // command can be observed.
        SetCapture(Panel());
        SendMessageW(p.target, p.message, p.keys, MAKELPARAM(p.at.x, p.at.y));
        EXPECT_EQ(trap.commands, before + 1);
    }
    EXPECT_EQ(trap.capturedAtCommand, 0) << "the capture is released before the move command";
    ReleaseCapture();

    // Over the start-up text, also where it lies on a cell.
    ASSERT_TRUE(Form1->Label1->Visible());
    const int before = trap.commands;
    // The points lie near the top left of the text's box, at its middle and at its bottom right.
    for (POINT at : {POINT{10, 14}, POINT{72, 19}, POINT{136, 25}}) {
        SendMessageW(Panel(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(Panel(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    }
    EXPECT_EQ(trap.commands, before);
    // Once the first tick has hidden it, the cell below answers.
    TickAt(2015, 12, 26, 9, 5, 7);
    // (72, 19) falls in the fifth time cell, which covers x 72 to 87 and y 4 to 19. The same point
    // gave no drag while the text was visible.
    SendMessageW(Panel(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(72, 19));
    EXPECT_EQ(trap.commands, before + 1);
    EXPECT_FALSE(std::filesystem::exists(IniPath())) << "a drag writes nothing";
}

TEST_F(MainWindowTest, OnlyAButtonReleaseOverTheFormItselfWritesTheSettings) {
    StartShown();
    // The releases that must write nothing come first; once the form's release has made the file,
    // its absence could no longer be checked.
    SendMessageW(Panel(), WM_LBUTTONUP, 0, MAKELPARAM(3, 2));
    SendMessageW(Panel(), WM_LBUTTONUP, 0, MAKELPARAM(Form1->Image1->Left() + 8, Form1->Image1->Top() + 8));
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
    SendMessageW(Form1->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(std::filesystem::exists(IniPath()));
}

// ---- closing ------------------------------------------------------------------------------------

TEST_F(MainWindowTest, EveryCloseRequestSavesEndsTheLoopAndTheDestructionRemovesTheIcon) {
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    // The lambdas read Form1 when they are called, so each one closes the form started for its own
    // case.
    const Case cases[] = {
        {"exit item", [] { Form1->Beenden1->Click(); }},
        {"WM_CLOSE", [] { SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0); }},
        {"close command (close box, Alt+F4)", [] { SendMessageW(Form1->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's destruction saved a file, which would satisfy the first check below
        // without any save by the close.
        std::filesystem::remove(IniPath());
        StartShown();
        const HWND hwnd = Form1->Handle();
        MSG msg;
        // Looks for a WM_QUIT already waiting, which would make the check after the close pass for
        // the wrong reason.
        ASSERT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
        c.close();
        EXPECT_TRUE(std::filesystem::exists(IniPath()));
        // PM_REMOVE takes the quit message out of the queue, so it cannot end a later loop or fail
        // the next case's first check.
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop is told to end";
        EXPECT_TRUE(IsWindow(hwnd)) << "destroyed only after the loop";

        // The file and the recorded calls of the close are cleared away, so what appears after
        // StopClock comes from the destruction.
        std::filesystem::remove(IniPath());
        Record().notify.clear();
        StopClock();
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_TRUE(std::filesystem::exists(IniPath())) << "the destruction saves too";
        ASSERT_EQ(Record().notify.size(), 1u);
        EXPECT_EQ(Record().notify[0].message, static_cast<DWORD>(NIM_DELETE));
        EXPECT_EQ(Record().notify[0].data.hWnd, hwnd);
        EXPECT_EQ(Record().notify[0].data.uID, 1u);
    }
}

TEST_F(MainWindowTest, ClosingTheMainFormEndsTheMessageLoop) {
    StartClock();
    const HWND hwnd = Form1->Handle();
    // Posted, not sent, so that the close is handled inside Run's loop.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    // A bound on the loop: should the close not end it, this ends it and says so.
    loopTimedOut = false;
    // With no window the timer gets an id from the system, and KillTimer needs that returned id.
    // The loop's own dispatching calls the procedure, after ten seconds.
    const UINT_PTR guard = SetTimer(nullptr, 0, 10000, &EndLoopAfterTimeout);
    Application->Run();
    KillTimer(nullptr, guard);
    EXPECT_FALSE(loopTimedOut);
    EXPECT_FALSE(IsWindow(hwnd)) << "Run destroys the forms when its loop ends";
    ASSERT_FALSE(Record().notify.empty());
    EXPECT_EQ(Record().notify.back().message, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(MainWindowTest, AQueryForTheEndOfTheSessionSavesAndAnswersYesWithoutClosing) {
    StartShown();
    Record().notify.clear();
    // Another program may still refuse the end of the session, so a yes here must leave the clock
    // running with its icon in place.
    EXPECT_EQ(SendMessageW(Form1->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_TRUE(std::filesystem::exists(IniPath()));
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_TRUE(IsWindowVisible(Form1->Handle()));
    EXPECT_TRUE(Record().notify.empty()) << "the icon stays";
}

// ---- the display modes --------------------------------------------------------------------------

TEST_F(MainWindowTest, TheFourDisplayModesHaveTheirSizeAndBorderOnTheSameWindowAtTheSamePlace) {
    StartShown();
    const HWND hwnd = Form1->Handle();
    const RECT start = WindowRect(hwnd);
    struct Step {
        TMenuItem* TForm1::*item;  // chosen to reach the mode
        bool date, title;
        int width, height;
    };
    // The first step has no item and checks the state after the start; each later one clicks from
    // the mode before it. Sizes with a title are the face plus 6 in width and 25 in height, for
    // example 144 x 40 gives 150 x 65. Without a title the window is the face itself. Hiding the
    // date takes 15 rows away.
    const Step steps[] = {
        {nullptr, true, true, 150, 65},
        {&TForm1::tshowdate, false, true, 150, 50},
        {&TForm1::Titelleisteanzeigen, false, false, 142, 25},
        {&TForm1::tshowdate, true, false, 142, 40},
        {&TForm1::Titelleisteanzeigen, true, true, 150, 65},
        {&TForm1::tshowdate, false, true, 150, 50},
        {&TForm1::tshowdate, true, true, 150, 65},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "date " << s.date << ", title " << s.title);
        StyledNotifies().clear();
        // Taken before the click, to be compared with the style seen when the icon is removed.
        const LONG_PTR styleBefore = GetWindowLongPtrW(hwnd, GWL_STYLE);
        if (s.item) (Form1->*s.item)->Click();
        ASSERT_EQ(Form1->Handle(), hwnd);
        const RECT r = WindowRect(hwnd);
        // The designed outer sizes hold where the caption and frame are the design's.
        if (DesignMetrics()) {
            EXPECT_EQ(r.right - r.left, s.width);
            EXPECT_EQ(r.bottom - r.top, s.height);
        }
        // Holds for any caption and frame, because the system is asked with the window's present
        // styles; the literal sizes above need the design's metrics.
        const SIZE want = OuterSizeForClient(hwnd, s.title ? 144 : 142, s.date ? 40 : 25);
        EXPECT_EQ(r.right - r.left, want.cx);
        EXPECT_EQ(r.bottom - r.top, want.cy);
        EXPECT_EQ(r.left, start.left);
        EXPECT_EQ(r.top, start.top);
        EXPECT_EQ(ShowDate, s.date);
        EXPECT_EQ(ShowTitle, s.title);
        EXPECT_EQ(Form1->BorderStyle(), s.title ? bsSingle : bsNone);

        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        EXPECT_TRUE(style & WS_VISIBLE);
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the full mask is compared;
        // a non-zero test would also accept a plain border.
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, s.title);
        EXPECT_EQ((style & WS_SYSMENU) != 0, s.title);
        EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
        if (!s.title) {
            EXPECT_EQ(style & (WS_BORDER | WS_DLGFRAME), 0);
            EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE), 0);
        }
        // The face: 144 wide inside the frame, 142 without one.
        EXPECT_EQ(Form1->ClientWidth(), s.title ? 144 : 142);
        EXPECT_EQ(Form1->ClientHeight(), s.date ? 40 : 25);
        RECT panel{};
        GetClientRect(Panel(), &panel);
        EXPECT_EQ(panel.right, Form1->ClientWidth());
        EXPECT_EQ(panel.bottom, Form1->ClientHeight());
        for (int cell = 1; cell <= 16; ++cell) EXPECT_EQ(Form1->Cell(cell)->Visible(), cell <= 8 || s.date) << cell;
        // An owned window gets no taskbar button by default, and its hidden owner gets none
        // either.
        EXPECT_FALSE(IsWindowVisible(GetWindow(hwnd, GW_OWNER))) << "no taskbar button";

        // The first step clicked nothing, so it has no pair of icon calls to check.
        if (!s.item) continue;
        // The icon goes before the border changes and comes back after it, on this window.
        ASSERT_EQ(StyledNotifies().size(), 2u);
        EXPECT_EQ(StyledNotifies()[0].message, static_cast<DWORD>(NIM_DELETE));
        // The removal must see the old style and the adding the new one; together they place the
        // border change between the two calls.
        EXPECT_EQ(StyledNotifies()[0].style, styleBefore);
        EXPECT_EQ(StyledNotifies()[1].message, static_cast<DWORD>(NIM_ADD));
        EXPECT_EQ(StyledNotifies()[1].style, style);
        EXPECT_EQ(StyledNotifies()[0].hwnd, hwnd);
        EXPECT_EQ(StyledNotifies()[1].hwnd, hwnd);
    }
}

// A caption height of the system's set for the test. The change is written to the user's profile and broadcast to every top-level window, as the
// display settings do (the broadcast comes only with the profile written). Only a destructor puts
// the metrics found back, which a crash or a time-out never runs: on Windows that would leave every
// window of the user's desktop with another caption, so the tests that change it run only in Wine's
// prefix of the tests' own.
constexpr char kCaptionChangeOnlyUnderWine[] =
    "it would change the caption of every window on the user's desktop: run under Wine only";

struct CaptionMetrics {
    // The structure's first member is its own size, which the system call requires to be filled
    // in. `found` has to stay declared before `read`: members are initialised in that order, and
    // the initialiser of `read` fills `found`.
    NONCLIENTMETRICSW found{sizeof(found)};
    bool read = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(found), &found, 0) != FALSE;
    bool SetCaption(int height) const {
        // Starts from the metrics found, so the caption height is the one value that differs; each
        // call is independent of the calls before it.
        NONCLIENTMETRICSW metrics = found;
        metrics.iCaptionHeight = height;
        return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(metrics), &metrics,
                                     SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
    }
    ~CaptionMetrics() {
        // If the metrics could not be read there is nothing valid to put back, so nothing is
        // written.
        if (read) SetCaption(found.iCaptionHeight);
    }
};

TEST_F(MainWindowTest, WhenTheSystemChangesItsCaptionHeightTheWindowIsSizedAgainForTheWholeFace) {
    if (!wine::Running()) GTEST_SKIP() << kCaptionChangeOnlyUnderWine;
    const CaptionMetrics metrics;
    ASSERT_TRUE(metrics.read);
    WriteIni(Settings(true, true));
    StartShown();
    const HWND hwnd = Form1->Handle();
    const RECT start = WindowRect(hwnd);
    struct Mode {
        TMenuItem* TForm1::*item;  // chosen to reach the mode
        bool date, title;
    };
    // The four clicks use each item twice and end in the mode they began with, so the next caption
    // height starts with date and title on again.
    const Mode modes[] = {{nullptr, true, true},
                          {&TForm1::tshowdate, false, true},
                          {&TForm1::Titelleisteanzeigen, false, false},
                          {&TForm1::tshowdate, true, false},
                          {&TForm1::Titelleisteanzeigen, true, true}};
    // 22 is the caption of Windows 10 and 11 at 96 DPI (a 23-pixel caption bar), 40 a taller one,
    // and the last the design's again.
    for (const int caption : {22, 40, static_cast<int>(metrics.found.iCaptionHeight)}) {
        SCOPED_TRACE(testing::Message() << "caption height " << caption);
        ASSERT_TRUE(metrics.SetCaption(caption));
        // The system metric counts one row more than iCaptionHeight, so a height of 40 reads back
        // as 41. The check also makes sure the change took effect before the window is judged.
        ASSERT_EQ(GetSystemMetrics(SM_CYCAPTION), caption + 1);
        for (const Mode& m : modes) {
            SCOPED_TRACE(testing::Message() << "date " << m.date << ", title " << m.title);
            // In the first mode nothing is clicked, so the window has to have resized itself in
            // answer to the broadcast.
            if (m.item) (Form1->*m.item)->Click();
            const int faceWidth = m.title ? 144 : 142, faceHeight = m.date ? 40 : 25;
            EXPECT_EQ(Form1->ClientWidth(), faceWidth);
            EXPECT_EQ(Form1->ClientHeight(), faceHeight);
            // What the system says such a window needs, asked with the window's own styles.
            const SIZE want = OuterSizeForClient(hwnd, faceWidth, faceHeight);
            const RECT r = WindowRect(hwnd);
            EXPECT_EQ(r.right - r.left, want.cx);
            EXPECT_EQ(r.bottom - r.top, want.cy);
            // The title bar adds at least the caption to the face; without one the caption height
            // must have no influence at all.
            if (m.title) EXPECT_GE(r.bottom - r.top, faceHeight + GetSystemMetrics(SM_CYCAPTION));
            else EXPECT_EQ(r.bottom - r.top, faceHeight);
            EXPECT_EQ(r.left, start.left);
            EXPECT_EQ(r.top, start.top);
            RECT panel{};
            GetClientRect(Form1->Panel1->Handle(), &panel);
            EXPECT_EQ(panel.right, faceWidth);
            EXPECT_EQ(panel.bottom, faceHeight);
        }
    }
    // The last height of the loop was the one found at the start, so the design's size is due
    // again where the metrics are the design's.
    if (DesignMetrics()) {
        const RECT back = WindowRect(hwnd);
        EXPECT_EQ(back.right - back.left, 150) << "the design's metrics give the design's size";
        EXPECT_EQ(back.bottom - back.top, 65);
    }
}

TEST_F(MainWindowTest, ACaptionChangedWhileTheClockIsMinimisedSizesThePlaceItComesBackTo) {
    if (!wine::Running()) GTEST_SKIP() << kCaptionChangeOnlyUnderWine;
    const CaptionMetrics metrics;
    ASSERT_TRUE(metrics.read);
    for (const bool title : {true, false}) {
        for (const bool date : {true, false}) {
            SCOPED_TRACE(testing::Message() << "date " << date << ", title " << title);
            WriteIni(Settings(date, title));
            StartShown();
            const HWND hwnd = Form1->Handle();
            // Read before minimising, since the window rectangle of a minimised window is not the
            // place it comes back to.
            const RECT start = WindowRect(hwnd);
            const int faceWidth = title ? 144 : 142, faceHeight = date ? 40 : 25;
            // Taller, then back to the system's own: grown and shrunk while minimised.
            for (const int caption : {40, static_cast<int>(metrics.found.iCaptionHeight)}) {
                SCOPED_TRACE(testing::Message() << "caption height " << caption);
                // The change has to arrive while the window is minimised; the new size must then
                // go into its restored place, which shows after SW_RESTORE.
                ShowWindow(hwnd, SW_MINIMIZE);
                ASSERT_TRUE(IsIconic(hwnd));
                ASSERT_TRUE(metrics.SetCaption(caption));
                ASSERT_EQ(GetSystemMetrics(SM_CYCAPTION), caption + 1);
                ASSERT_TRUE(IsIconic(hwnd)) << "still minimised after the broadcast";
                ShowWindow(hwnd, SW_RESTORE);
                ASSERT_FALSE(IsIconic(hwnd));
                EXPECT_EQ(Form1->ClientWidth(), faceWidth);
                EXPECT_EQ(Form1->ClientHeight(), faceHeight);
                // The system's client area is read besides the form's own figures, so a form that
                // reported the right size on a window of another size would fail.
                RECT client{};
                GetClientRect(hwnd, &client);
                EXPECT_EQ(client.right, faceWidth) << "the system's client area";
                EXPECT_EQ(client.bottom, faceHeight) << "the system's client area";
                const SIZE want = OuterSizeForClient(hwnd, faceWidth, faceHeight);
                const RECT r = WindowRect(hwnd);
                EXPECT_EQ(r.right - r.left, want.cx);
                EXPECT_EQ(r.bottom - r.top, want.cy);
                EXPECT_EQ(r.left, start.left) << "where it was";
                EXPECT_EQ(r.top, start.top) << "where it was";
                RECT panel{};
                GetClientRect(Form1->Panel1->Handle(), &panel);
                EXPECT_EQ(panel.right, faceWidth);
                EXPECT_EQ(panel.bottom, faceHeight);
            }
            // Stopped before the next settings are written, because the destruction saves over the
            // file.
            StopClock();
        }
    }
}

TEST_F(MainWindowTest, StayOnTopSwitchesOnlyTheTopmostStateBetweenRemovingAndAddingTheIcon) {
    for (bool title : {true, false}) {
        SCOPED_TRACE(title ? "with title bar" : "without title bar");
        WriteIni(Settings(true, title));
        StartShown();
        const HWND hwnd = Form1->Handle();
        const HWND owner = GetWindow(hwnd, GW_OWNER);
        const RECT place = WindowRect(hwnd);
        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        // The clock starts on top, so the first click below switches that off and the second
        // switches it on again.
        ASSERT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
        for (bool topmost : {false, true}) {
            SCOPED_TRACE(topmost ? "on" : "off");
            // Cleared before each click, so exactly the two calls of that click are counted.
            StyledNotifies().clear();
            Form1->TVordergrund->Click();
            EXPECT_EQ(Form1->TVordergrund->Checked(), topmost);
            EXPECT_EQ((GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, topmost);
            EXPECT_EQ(Form1->FormStyle(), topmost ? fsStayOnTop : fsNormal);
            const RECT r = WindowRect(hwnd);
            // Position, size, style, handle and owner must all survive the switch: the topmost
            // state has to change on the existing window, not by creating another.
            EXPECT_TRUE(EqualRect(&r, &place));
            EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE), style);
            EXPECT_EQ(Form1->Handle(), hwnd);
            EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner);
            EXPECT_FALSE(IsWindowVisible(owner));
            ASSERT_EQ(StyledNotifies().size(), 2u);
            EXPECT_EQ(StyledNotifies()[0].message, static_cast<DWORD>(NIM_DELETE));
            // The icon is removed while the old state still holds and added once the new one is in
            // force: on the first click the removal sees topmost set and the adding sees it
            // cleared.
            EXPECT_EQ((StyledNotifies()[0].exStyle & WS_EX_TOPMOST) != 0, !topmost);
            EXPECT_EQ(StyledNotifies()[1].message, static_cast<DWORD>(NIM_ADD));
            EXPECT_EQ((StyledNotifies()[1].exStyle & WS_EX_TOPMOST) != 0, topmost);
        }
        StopClock();
    }
}
