// The About window: its layout, its keys, where it shows, and the two links it hands to the shell.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_settings.h"
#include "fixture.h"

#include <commctrl.h>  // after windows.h

using namespace testing_clock;
using namespace winui;

namespace {

constexpr std::uint32_t kWindowBlue = 0x9D4E01;  // red 1, green 78, blue 157

// The shell call with every argument as it came, null pointers told apart from empty texts.
struct RawShellCall {
    HWND owner;
    bool operationNull, parametersNull, directoryNull;
    std::wstring target;
    INT show;
};
struct Shell {
    std::vector<RawShellCall> calls;
    enum { Succeed, Fail, Throw } answer = Succeed;
};
Shell& TheShell() {
    static Shell shell;
    return shell;
}
HINSTANCE WINAPI RecordShell(HWND owner, LPCWSTR operation, LPCWSTR target, LPCWSTR parameters, LPCWSTR directory,
                             INT show) {
    TheShell().calls.push_back({owner, operation == nullptr, parameters == nullptr, directory == nullptr,
                                target ? target : L"(null)", show});
    if (TheShell().answer == Shell::Throw) throw std::runtime_error("the shell is gone");
    // Values up to 32 are the shell's failures; SE_ERR_NOASSOC: no program for the target.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(TheShell().answer == Shell::Fail ? SE_ERR_NOASSOC : 42));
}

class AboutTest : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        TheShell() = Shell{};
        System().ShellExecute = &RecordShell;
        StartClock();
        ShowClock();
    }
    HWND About() const { return formAbout->Handle(); }
    RECT AboutRect() const {
        RECT r{};
        GetWindowRect(About(), &r);
        return r;
    }
    // The press and release of the left button at a client point of the About window; with
    // `twice`, a double-click as the window gets one (its class takes double-clicks).
    void ClickAt(const TControl* control, bool twice = false) const {
        const LPARAM at = MAKELPARAM(control->Left() + 2, control->Top() + 2);
        SendMessageW(About(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(About(), WM_LBUTTONUP, 0, at);
        if (!twice) return;
        SendMessageW(About(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(About(), WM_LBUTTONUP, 0, at);
    }
    // A key as the message loop sees it: posted to the window with the focus, then handled by
    // the application's loop, dialog keys included.
    void PressKey(WPARAM key) const {
        const HWND focus = GetFocus();
        PostMessageW(focus, WM_KEYDOWN, key, 1);
        if (key == VK_SPACE) PostMessageW(focus, WM_CHAR, L' ', 1);
        PostMessageW(focus, WM_KEYUP, key, MAKELPARAM(1, 0xC000));  // released, was down
        Application->ProcessMessages();
    }
};

BOOL CALLBACK CountErrorBox(HWND hwnd, LPARAM count) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int ErrorBoxes() {
    int boxes = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountErrorBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

}  // namespace

// ---- the window and its controls --------------------------------------------------------------

TEST_F(AboutTest, IsCreatedHiddenAsAFixedBlueWindowWithOnlyTheCloseBoxOwnedByTheApplication) {
    ASSERT_NE(formAbout, nullptr);
    EXPECT_EQ(Application->MainForm, Form1);
    EXPECT_FALSE(IsWindowVisible(About()));
    EXPECT_EQ(formAbout->Caption(), L"Kelvo Clock");
    wchar_t text[32] = {};
    GetWindowTextW(About(), text, 32);
    EXPECT_STREQ(text, L"Kelvo Clock");
    EXPECT_EQ(formAbout->ClientWidth(), 259);
    EXPECT_EQ(formAbout->ClientHeight(), 198);
    EXPECT_EQ(formAbout->BorderStyle(), bsSingle);
    const LONG_PTR style = GetWindowLongPtrW(About(), GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD), 0);
    const LONG_PTR exStyle = GetWindowLongPtrW(About(), GWL_EXSTYLE);
    EXPECT_EQ(exStyle & (WS_EX_TOPMOST | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW), 0);
    EXPECT_EQ(GetWindow(About(), GW_OWNER), Application->Handle()) << "owned, so no taskbar button of its own";
    EXPECT_NE(SendMessageW(About(), WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(formAbout->Color, kWindowBlue);

    formAbout->Show();
    Pump();
    const ClientShot shot = ShootClient(About());
    ASSERT_EQ(shot.width, 259);
    for (POINT p : {POINT{2, 2}, POINT{256, 120}, POINT{2, 195}, POINT{30, 80}}) {
        EXPECT_EQ(shot.At(p.x, p.y), kWindowBlue) << p.x << "," << p.y;
    }
}

TEST_F(AboutTest, HoldsItsControlsInCreationOrderWithTheirPlacesLooksAndHints) {
    struct Row {
        const TControl* control;
        int left, top, width, height;  // 0: the size of its text
        TColor color;                  // labels: the font colour
        bool link;
    };
    const TformAbout& f = *formAbout;
    const Row rows[] = {
        {f.Label2, 36, 72, 0, 0, clWhite, false},
        {f.Image1, 7, 128, 246, 34, 0, false},
        {f.Image2, 23, 0, 213, 67, 0, false},
        {f.Label1, -1, 4, 0, 0, clWhite, false},  // right-aligned: its right edge is fixed
        {f.lblMailto, 89, 88, 0, 0, clAqua, true},
        {f.Label4, 90, 104, 0, 0, clAqua, true},
        // The captions right-aligned on x 81 in front of the links.
        {f.Label5, 53, 88, 28, 13, clWhite, false},
        {f.Label6, 42, 104, 39, 13, clWhite, false},
    };
    ASSERT_EQ(f.Controls().size(), std::size(rows)) << "the windowless controls, painted in this order";
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const std::string name(r.control->Name.begin(), r.control->Name.end());
        SCOPED_TRACE(name);
        EXPECT_EQ(f.Controls()[i], r.control);
        if (r.left >= 0) { EXPECT_EQ(r.control->Left(), r.left); }
        EXPECT_EQ(r.control->Top(), r.top);
        if (r.width) { EXPECT_EQ(r.control->Width(), r.width); }
        if (r.height) { EXPECT_EQ(r.control->Height(), r.height); }
        EXPECT_EQ(r.control->Cursor, r.link ? crHandPoint : crDefault);
        EXPECT_EQ(r.control->ShowHint, r.link);
        if (!r.link) { EXPECT_EQ(r.control->Hint, L""); }
        if (const auto* label = dynamic_cast<const TLabel*>(r.control)) {
            EXPECT_GT(label->Width(), 0);
            EXPECT_EQ(label->Font.Name, L"MS Sans Serif");
            EXPECT_EQ(label->Font.Height, -11);
            EXPECT_EQ(label->Font.Color, r.color);
            EXPECT_EQ(label->Font.Underline, r.link);
            const bool right = r.control == f.Label1 || r.control == f.Label5 || r.control == f.Label6;
            EXPECT_EQ(label->Alignment, right ? taRightJustify : taLeftJustify);
        }
    }
    EXPECT_EQ(f.lblMailto->Hint, L"eMail");
    EXPECT_EQ(f.Label4->Hint, L"Internet");
    EXPECT_TRUE(f.Label1->Transparent);
    EXPECT_TRUE(f.Image1->Transparent) << "the logo's black ground is not painted";
    EXPECT_TRUE(f.Image2->Stretch);
    EXPECT_EQ(f.Label2->Caption(), L"" KELVO_RIGHTS_NOTICE);
    EXPECT_EQ(f.lblMailto->Caption(), L"" KELVO_CONTACT_MAIL);
    EXPECT_EQ(f.Label4->Caption(), L"" KELVO_WEB_SHOWN);
    EXPECT_EQ(f.Label5->Caption(), L"eMail:");
    EXPECT_EQ(f.Label6->Caption(), L"Internet:");

    // The system controls and the hints come with the first showing, as the framework makes them.
    EXPECT_EQ(f.Button1->Handle(), nullptr);
    formAbout->Show();
    Pump();
    // OK, the one window among the controls.
    std::vector<HWND> children;
    EnumChildWindows(About(), &CollectChild, reinterpret_cast<LPARAM>(&children));
    ASSERT_EQ(children, std::vector<HWND>{f.Button1->Handle()});
    wchar_t caption[8] = {};
    GetWindowTextW(f.Button1->Handle(), caption, 8);
    EXPECT_STREQ(caption, L"OK");
    RECT button{};
    GetWindowRect(f.Button1->Handle(), &button);
    MapWindowPoints(nullptr, About(), reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(button.left, 92);
    EXPECT_EQ(button.top, 168);
    EXPECT_EQ(button.right - button.left, 75);
    EXPECT_EQ(button.bottom - button.top, 25);
    EXPECT_TRUE(GetWindowLongPtrW(f.Button1->Handle(), GWL_STYLE) & WS_TABSTOP);

    // The tooltips the window really has: one over each link, with its text.
    const HWND tips = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
    HWND ours = tips;
    while (ours && GetWindow(ours, GW_OWNER) != About()) ours = FindWindowExW(nullptr, ours, TOOLTIPS_CLASSW, nullptr);
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(SendMessageW(ours, TTM_GETTOOLCOUNT, 0, 0), 2);
    const TLabel* links[] = {f.lblMailto, f.Label4};
    for (WPARAM i = 0; i < 2; ++i) {
        wchar_t tip[80] = {};
        TTTOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.lpszText = tip;
        ASSERT_TRUE(SendMessageW(ours, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(std::wstring(tip), links[i]->Hint);
        EXPECT_TRUE(EqualRect(&info.rect, &links[i]->BoundsRect())) << "tool " << i;
    }
}

TEST_F(AboutTest, TheVersionLabelShowsVersionTextWithItsRightEdgeAtX250) {
    EXPECT_EQ(formAbout->Label1->Caption(), VersionText);
    EXPECT_EQ(formAbout->Label1->Caption(), L"Version 1.7.0");
    EXPECT_EQ(formAbout->Label1->BoundsRect().right, 250);
    // "Version 1.7.0" is as wide as the designed text or wider: a wider one grows to the left.
    EXPECT_LE(formAbout->Label1->Left(), 188);
    // The white text ends just inside the edge, on the banner's blue.
    formAbout->Show();
    Pump();
    const ClientShot shot = ShootClient(About());
    int rightmost = -1;
    for (int y = 4; y < 17; ++y) {
        for (int x = 150; x < 259; ++x) {
            if (shot.At(x, y) == 0xFFFFFF) rightmost = std::max(rightmost, x);
        }
    }
    EXPECT_GE(rightmost, 245);
    EXPECT_LT(rightmost, 250);
}

// The notice is a build setting and the face is the system's: however wide the text comes out, the
// window keeps it within the version line's margins, at x 36 while it fits there, moved left as far
// as needed, and cut with an ellipsis only once it is wider than the margins allow. Notices of a width to the pixel at each bound,
// from capitals, "I", "'" and spaces, so that an ellipsis's dots are the only marks on the line's
// lowest rows.
TEST_F(AboutTest, TheRightsNoticeStaysInsideTheWindowHoweverWideItIs) {
    formAbout->Show();
    Pump();
    TLabel* notice = formAbout->Label2;
    // The version line's margins: it ends at x 250, 9 px inside the 259-pixel client area.
    const int right = formAbout->Label1->BoundsRect().right, leftmost = formAbout->ClientWidth() - right;
    ASSERT_EQ(right, 250);
    ASSERT_EQ(leftmost, 9);
    {
        // As the window places its own notice at creation.
        const RECT b = notice->BoundsRect();
        EXPECT_LE(b.right, right);
        EXPECT_GE(b.left, leftmost);
    }
    struct Case {
        int width;  // of the text
        int left;
        bool cut;
    };
    const Case cases[] = {
        {right - 36, 36, false},             // fits at x 36 exactly
        {right - 35, 35, false},             // one pixel more: moved left by one
        {right - leftmost, leftmost, false},  // as wide as the margins allow: whole
        {right - leftmost + 1, leftmost, true},  // wider: cut at the margin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px of text");
        std::wstring caption;
        for (int fill = 0; fill < 9 && caption.empty(); ++fill) {
            const std::wstring start = L"COPYRIGHT 2015-2026 KELVO" +
                                       std::wstring(static_cast<std::size_t>(fill % 3), L'\'') +
                                       std::wstring(static_cast<std::size_t>(fill / 3), L' ');
            for (std::wstring text = start; text.size() < 200; text += L'I') {
                notice->SetCaption(text);
                if (notice->TextExtent().cx == c.width) caption = text;
                if (notice->TextExtent().cx >= c.width) break;
            }
        }
        ASSERT_FALSE(caption.empty()) << "no notice of that width in this face";
        notice->SetCaption(caption);
        notice->FitWithin(36, leftmost, right);
        Pump();
        const RECT b = notice->BoundsRect();
        EXPECT_EQ(b.left, c.left);
        EXPECT_EQ(b.right, std::min(c.left + c.width, right));

        // On the screen: the line's marks, left to right, each with its highest row.
        const ClientShot shot = ShootClient(About());
        std::vector<std::pair<int, int>> marks;  // first column, highest row
        int lowest = 0;
        bool inMark = false;
        for (int x = 0; x < shot.width; ++x) {
            int top = -1;
            for (int y = static_cast<int>(b.top); y < b.bottom; ++y) {
                if (shot.At(x, y) == kWindowBlue) continue;
                if (top < 0) top = y;
                lowest = std::max(lowest, y);
            }
            if (top >= 0 && !inMark) marks.emplace_back(x, top);
            if (top >= 0 && inMark) marks.back().second = std::min(marks.back().second, top);
            inMark = top >= 0;
        }
        ASSERT_GT(marks.size(), 4u);
        int dots = 0;
        for (auto it = marks.rbegin(); it != marks.rend() && it->second > lowest - 3; ++it) ++dots;
        EXPECT_EQ(dots, c.cut ? 3 : 0) << "an ellipsis at the end";
        EXPECT_LE(marks.front().first - b.left, 1);
    }
}

TEST_F(AboutTest, HasAHandCursorOverTheLinksOnly) {
    SKIP_WITHOUT_INPUT();
    formAbout->Show();
    Pump();
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    const TformAbout& f = *formAbout;
    for (const TControl* c : std::initializer_list<const TControl*>{f.Label5, f.lblMailto, f.Label2, f.Label4, f.Label6,
                                                                    f.Image1, f.Label1}) {
        SCOPED_TRACE(std::string(c->Name.begin(), c->Name.end()));
        POINT at{c->Left() + 3, c->Top() + 3};
        ClientToScreen(About(), &at);
        REQUIRE_INPUT_CALL(SetCursorPos(at.x, at.y), "SetCursorPos");
        // The pointer's move comes back through the X server; wait until it has settled there.
        int steady = 0;
        for (int round = 0; round < 200 && steady < 5; ++round) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            Pump();
            POINT now{};
            GetCursorPos(&now);
            steady = now.x == at.x && now.y == at.y ? steady + 1 : 0;
        }
        ASSERT_EQ(steady, 5);
        SetCursor(nullptr);
        SendMessageW(About(), WM_SETCURSOR, reinterpret_cast<WPARAM>(About()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor() == hand, c->Cursor == crHandPoint);
    }
}

// ---- showing, keys and closing ------------------------------------------------------------------

TEST_F(AboutTest, CentresOnItsFirstShowingOnlyAndComesBackWhereItWasAsTheSameWindow) {
    SKIP_WITHOUT_FOREGROUND(Form1->Handle());
    const HWND hwnd = About();
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Form1->UeberKelvoClock1->Click();
    Pump();
    ASSERT_TRUE(IsWindowVisible(hwnd));
    RECT r = AboutRect();
    EXPECT_EQ(r.left, work.left + ((work.right - work.left) - (r.right - r.left)) / 2);
    EXPECT_EQ(r.top, work.top + ((work.bottom - work.top) - (r.bottom - r.top)) / 2);
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "not topmost, though the clock is";
    EXPECT_TRUE(GetWindowLongPtrW(Form1->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    formAbout->SetBounds(40, 30, r.right - r.left, r.bottom - r.top);  // the user moved it
    struct Close {
        const char* how;
        void (*act)(HWND);
    };
    const Close closes[] = {
        {"OK", [](HWND) { formAbout->Button1->OnClick(formAbout->Button1); }},
        {"close box", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"WM_CLOSE", [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); }},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.how);
        c.act(hwnd);
        Pump();
        EXPECT_FALSE(IsWindowVisible(hwnd));
        EXPECT_TRUE(IsWindow(hwnd)) << "hidden, not destroyed";
        MSG msg;
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the clock runs on";
        EXPECT_TRUE(IsWindowVisible(Form1->Handle()));

        Form1->UeberKelvoClock1->Click();
        Form1->UeberKelvoClock1->Click();  // again while open: only to the front
        Pump();
        EXPECT_EQ(formAbout->Handle(), hwnd);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_EQ(GetForegroundWindow(), hwnd);
        r = AboutRect();
        EXPECT_EQ(r.left, 40);
        EXPECT_EQ(r.top, 30);
        EXPECT_EQ(formAbout->Label1->Caption(), VersionText);
    }
}

TEST_F(AboutTest, EnterAndSpaceOnOKCloseTheWindowAndEscapeDoesNothing) {
    struct Case {
        const char* key;
        WPARAM code;
        bool closes;
    };
    const Case cases[] = {{"Escape", VK_ESCAPE, false}, {"Tab", VK_TAB, false}, {"Enter", VK_RETURN, true},
                          {"Space", VK_SPACE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        formAbout->Show();
        Pump();
        ASSERT_TRUE(IsWindowVisible(About()));
        EXPECT_EQ(GetActiveWindow(), About());
        PressKey(VK_TAB);  // to the first control that takes the focus
        EXPECT_EQ(GetFocus(), formAbout->Button1->Handle()) << "OK is the only control to go to";
        PressKey(c.code);
        EXPECT_EQ(IsWindowVisible(About()) == 0, c.closes);
        if (!c.closes) {
            EXPECT_EQ(GetFocus(), formAbout->Button1->Handle());
        }
    }
    EXPECT_TRUE(TheShell().calls.empty());
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the clock runs on";
}

// Activating the form must put the focus on OK: Space, which only a focused button answers,
// would otherwise do nothing until the user had pressed Tab.
TEST_F(AboutTest, ShowingPutsTheFocusOnOKSoThatSpaceClosesAtOnce) {
    formAbout->Show();
    Pump();
    EXPECT_EQ(GetFocus(), formAbout->Button1->Handle());
    PressKey(VK_SPACE);
    EXPECT_FALSE(IsWindowVisible(About()));
}

// ---- the links ----------------------------------------------------------------------------------

TEST_F(AboutTest, TheLinksHandTheMailAddressAndTheFixedWebAddressToTheShellForTheClockWindow) {
    formAbout->Show();
    Pump();
    struct Case {
        const char* what;
        const TLabel* link;
        const wchar_t* caption;  // set before the click; nullptr keeps the designed one
        std::wstring target;
    };
    const Case cases[] = {
        {"mail", formAbout->lblMailto, nullptr, L"MAILTO:" KELVO_CONTACT_MAIL},
        {"web", formAbout->Label4, nullptr, L"" KELVO_WEB_URL},
        {"mail, another address shown", formAbout->lblMailto, L"other@elsewhere.example", L"MAILTO:other@elsewhere.example"},
        {"web, another text shown", formAbout->Label4, L"somewhere.example", L"" KELVO_WEB_URL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.caption) const_cast<TLabel*>(c.link)->SetCaption(c.caption);
        TheShell().calls.clear();
        ClickAt(c.link);
        ASSERT_EQ(TheShell().calls.size(), 1u);
        const RawShellCall& call = TheShell().calls[0];
        EXPECT_EQ(call.owner, Form1->Handle()) << "the clock window, not the About window";
        EXPECT_TRUE(call.operationNull);
        EXPECT_EQ(call.target, c.target);
        EXPECT_TRUE(call.parametersNull);
        EXPECT_TRUE(call.directoryNull);
        EXPECT_EQ(call.show, SW_SHOW);
        EXPECT_TRUE(IsWindowVisible(About())) << "the About window stays";
    }
    TheShell().calls.clear();
    for (const TControl* other : {static_cast<const TControl*>(formAbout->Label2), static_cast<const TControl*>(formAbout->Label5),
                                  static_cast<const TControl*>(formAbout->Label6), static_cast<const TControl*>(formAbout->Image1)}) {
        ClickAt(other);
    }
    EXPECT_TRUE(TheShell().calls.empty()) << "only the two links open anything";
}

// The second press of a double-click is no click: each link is handed over once.
TEST_F(AboutTest, ADoubleClickOnALinkHandsItToTheShellOnce) {
    formAbout->Show();
    Pump();
    for (const TLabel* link : {formAbout->lblMailto, formAbout->Label4}) {
        SCOPED_TRACE(testing::PrintToString(link->Name));
        TheShell().calls.clear();
        ClickAt(link, true);
        EXPECT_EQ(TheShell().calls.size(), 1u);
    }
}

TEST_F(AboutTest, AShellThatFailsOrThrowsStaysSilent) {
    formAbout->Show();
    Pump();
    for (auto answer : {Shell::Fail, Shell::Throw}) {
        SCOPED_TRACE(answer == Shell::Fail ? "failure code" : "exception");
        TheShell().answer = answer;
        TheShell().calls.clear();
        EXPECT_NO_THROW(formAbout->lblMailtoClick(formAbout->lblMailto));
        EXPECT_NO_THROW(formAbout->Label4Click(formAbout->Label4));
        EXPECT_EQ(TheShell().calls.size(), 2u);
        Pump();
        EXPECT_EQ(ErrorBoxes(), 0);
        EXPECT_TRUE(IsWindowVisible(About()));
    }
    TheShell().answer = Shell::Fail;
    ClickAt(formAbout->Label4);  // through the window too
    EXPECT_EQ(ErrorBoxes(), 0);
}
