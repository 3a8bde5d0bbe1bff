// Where Wine behaves unlike Windows: the workarounds, each run as its declaration says.
#include "winui/wine.h"

#include <cstdlib>
#include <utility>

#include "core/geometry.h"
#include "winui/handles.h"

namespace winui::wine {

bool Running() {
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

namespace {
// Wine gives a window manager this long to take a shown window before it withdraws it; one
// answers within milliseconds.
constexpr DWORD kNoWindowManagerMs = 1000;
bool nobodyManages = false;  // a withdrawal of ours waited that long: no window manager runs

void NoteWithdrawal(DWORD started) {
    if (GetTickCount() - started >= kNoWindowManagerMs) nobodyManages = true;
}

// Wine's desktop is the X screen, not a virtual desktop (which has an X window of its own).
bool OnXScreen() {
    static const bool xScreen = Running() && !GetPropW(GetDesktopWindow(), L"__wine_x11_whole_window");
    return xScreen;
}
}  // namespace

bool UnderWindowManager() { return OnXScreen() && !nobodyManages; }

DWORD FrameStyle() { return UnderWindowManager() ? WS_MINIMIZEBOX : 0; }

void Hide(HWND window) {
    const bool watch = UnderWindowManager() && IsWindowVisible(window);
    const DWORD started = GetTickCount();
    ShowWindow(window, SW_HIDE);
    if (watch) NoteWithdrawal(started);
}

namespace {
// Through the topmost group and back: Wine restacks the X window, and the X server, with no window
// manager to redirect the request, puts it on top at once.
void RestackOnTop(HWND window) {
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) return;
    constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kOrderOnly);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kOrderOnly);
    SettleTopmost(window, false);
}
}  // namespace

void Raise(HWND window) {
    if (!OnXScreen() || !IsWindowVisible(window)) return;
    if (nobodyManages) {
        RestackOnTop(window);
        return;
    }
    // A window mapped anew is put on top and given the focus by the window manager. Hidden and
    // shown by SetWindowPos, it stays the active window for the program all along.
    RECT where{};
    GetWindowRect(window, &where);
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    const DWORD started = GetTickCount();
    SetWindowPos(window, nullptr, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW);
    NoteWithdrawal(started);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, kKeep | SWP_SHOWWINDOW);
    // With no window manager the window is mapped again where it lay in the stack. Wine 10 does
    // not wait before that unmap, so an X screen nobody manages can look managed: the pass through
    // the topmost group runs either way (a window manager has put the window on top already).
    RestackOnTop(window);
    if (nobodyManages) return;
    // The window manager may report the new frame late or shifted; the window stays where it was.
    SetWindowPos(window, nullptr, where.left, where.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
// The mouse button down as the current message was sent (left first), or 0.
int ButtonDown() {
    for (const int button : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) {
        if (GetKeyState(button) < 0) return button;
    }
    return 0;
}

UINT ReleaseOf(int button) {
    return button == VK_LBUTTON ? WM_LBUTTONUP : button == VK_RBUTTON ? WM_RBUTTONUP : WM_MBUTTONUP;
}
}  // namespace

// ---- stay on top --------------------------------------------------------------------------------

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
    const int button = ButtonDown();
    if (!button) return true;
    const UINT release = ReleaseOf(button);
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

// ---- the menu under a held button -----------------------------------------------------------

namespace {

// As long as the menu's own loop has seen no button message: the item under the held pointer is
// highlighted, a release over an item chooses it unless it is where the press went down, any
// other release opens the menu once more (now its grab holds), and a press it could not see
// closes it, as that press would have.
struct MouseWatch {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    DWORD opened = 0;           // tick count when the menu opened
    int held = 0;               // VK_LBUTTON or VK_RBUTTON, down when the menu opened
    bool menuHasMouse = false;  // the menu's loop took a button message
    bool ended = false;         // EndMenu called for the current opening
    bool reopen = false;
    int highlighted = -1;       // position of the item highlighted for the held pointer
    UINT chosen = 0;            // command of the item the button was released over
    POINT press{};              // the pointer when the held button was first seen down
    DWORD otherPress = 0;       // tick count (never 0) when another press was first seen, or 0
};
MouseWatch* watch = nullptr;

// The shell's press can reach us a moment before the asynchronous state shows its button down, so
// a menu opened with no button down watches this long for one.
constexpr DWORD kHeldSettleMs = 150;
// Wine may show a press in the asynchronous state before its message reaches the menu's loop (a
// click on an item right after the menu opened, on a busy machine): a press counts as one the loop
// cannot see only when the loop has taken no button message this long after it.
constexpr DWORD kPressReachesLoopMs = 150;

int HeldButton() {
    return GetAsyncKeyState(VK_LBUTTON) < 0 ? VK_LBUTTON : GetAsyncKeyState(VK_RBUTTON) < 0 ? VK_RBUTTON : 0;
}

// Position of the item (not a separator) under the pointer, or -1.
int ItemUnderPointer(HMENU menu) {
    POINT pt{};
    if (!GetCursorPos(&pt)) return -1;
    const int pos = MenuItemFromPoint(nullptr, menu, pt);
    if (pos < 0 || (GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & MF_SEPARATOR)) return -1;
    return pos;
}

bool ReleasedWhereItWentDown(const MouseWatch& w) {
    POINT pt{};
    if (!GetCursorPos(&pt)) return false;
    return kelvo::withinDragRect({w.press.x, w.press.y}, {pt.x, pt.y}, GetSystemMetrics(SM_CXDRAG),
                                 GetSystemMetrics(SM_CYDRAG));
}

// Bit 0 of the asynchronous state: pressed since the last look. Both buttons are read, so both reset.
bool PressedSinceLastLook() {
    const bool left = GetAsyncKeyState(VK_LBUTTON) & 1;
    const bool right = GetAsyncKeyState(VK_RBUTTON) & 1;
    return left || right;
}

LRESULT CALLBACK SeeMenuMouse(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU && watch) {
        const UINT message = reinterpret_cast<const MSG*>(lParam)->message;
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_RBUTTONDOWN ||
            message == WM_RBUTTONUP) {
            watch->menuHasMouse = true;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Highlight(const MouseWatch& w, int pos, UINT how) {
    HiliteMenuItem(w.owner, w.menu, static_cast<UINT>(pos), MF_BYPOSITION | how);
}

void CALLBACK CheckMouse(HWND, UINT, UINT_PTR, DWORD) {
    if (!watch || watch->menuHasMouse || watch->ended) return;
    if (!watch->held) {
        if (GetTickCount() - watch->opened > kHeldSettleMs) return;  // opened with no button held
        watch->held = HeldButton();
        if (watch->held) {
            PressedSinceLastLook();
            GetCursorPos(&watch->press);
        }
        return;
    }
    if (!watch->otherPress && PressedSinceLastLook()) watch->otherPress = GetTickCount() | 1;
    if (watch->otherPress) {
        if (GetTickCount() - watch->otherPress < kPressReachesLoopMs) return;
        watch->ended = true;  // a click elsewhere: the menu closes
    } else if (GetAsyncKeyState(watch->held) >= 0) {
        watch->held = 0;
        // The release of the press that opened the menu, where it went down, is no choice: it
        // lands on an item only when the menu was pushed under the pointer.
        const int pos = ReleasedWhereItWentDown(*watch) ? -1 : ItemUnderPointer(watch->menu);
        if (pos >= 0) watch->chosen = GetMenuItemID(watch->menu, pos);
        watch->ended = true;
        watch->reopen = pos < 0;
    } else {
        const int pos = ItemUnderPointer(watch->menu);
        if (pos == watch->highlighted) return;
        if (watch->highlighted >= 0) Highlight(*watch, watch->highlighted, MF_UNHILITE);
        if (pos >= 0) Highlight(*watch, pos, MF_HILITE);
        watch->highlighted = pos;
        return;
    }
    // The mark is the item's own state, which the menu keeps when it opens again.
    if (watch->highlighted >= 0) Highlight(*watch, watch->highlighted, MF_UNHILITE);
    watch->highlighted = -1;
    EndMenu();
}

// The focus taken away and given back: Wine then puts the X input focus on the window again.
void TakeKeyboard(HWND owner) {
    if (GetForegroundWindow() != owner) return;
    const HWND focus = GetFocus();
    SetFocus(nullptr);
    SetFocus(focus ? focus : owner);
}

// The shell handles the press and release on its icon after they have reached us, and its
// taking of the X focus then comes after ours: the keyboard is taken back once more this late.
constexpr UINT kShellSettleMs = 250;
HWND keyboardOwner = nullptr;
UINT_PTR keyboardTimer = 0;

void CALLBACK TakeKeyboardLate(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, keyboardTimer);
    keyboardTimer = 0;
    if (IsWindow(keyboardOwner)) TakeKeyboard(keyboardOwner);
}

void TakeKeyboardNowAndLate(HWND owner) {
    TakeKeyboard(owner);
    keyboardOwner = owner;
    if (keyboardTimer) KillTimer(nullptr, keyboardTimer);
    keyboardTimer = SetTimer(nullptr, 0, kShellSettleMs, &TakeKeyboardLate);
}

}  // namespace

UINT TrackMenu(HMENU menu, HWND owner, const std::function<UINT()>& track) {
    if (!Running()) return track();
    MouseWatch mouse;
    mouse.menu = menu;
    mouse.owner = owner;
    mouse.opened = GetTickCount();
    mouse.held = HeldButton();
    GetCursorPos(&mouse.press);
    PressedSinceLastLook();
    const UniqueHook hook(SetWindowsHookExW(WH_MSGFILTER, &SeeMenuMouse, nullptr, GetCurrentThreadId()));
    const UniqueThreadTimer timer(SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &CheckMouse));
    MouseWatch* const outer = std::exchange(watch, &mouse);
    TakeKeyboardNowAndLate(owner);
    UINT chosen = track();
    if (!chosen) chosen = mouse.chosen;
    if (mouse.reopen && !chosen) {
        mouse.reopen = mouse.ended = false;
        mouse.otherPress = 0;
        TakeKeyboardNowAndLate(owner);
        chosen = track();
    }
    // The release of a drag onto an item reaches the shell as the menu closes.
    if (mouse.held || mouse.menuHasMouse) TakeKeyboardNowAndLate(owner);
    watch = outer;
    return chosen;
}

// ---- a move begun by a right or middle press --------------------------------------------------

MoveRelease::MoveRelease(HWND window, WPARAM command, const MoveRelease* outer)
    : window_(window), ending_(outer ? outer->ending_ : 0) {
    const bool mouseMove = (command & 0xFFF0) == SC_MOVE && (command & 0x000F);
    const int button = ButtonDown();
    if (mouseMove && button != VK_LBUTTON) ending_ = button ? ReleaseOf(button) : 0;
}

MoveRelease::~MoveRelease() {
    if (!posted_) return;
    // Ended otherwise: the left release posted below must not reach the window later.
    MSG stale;
    PeekMessageW(&stale, window_, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE | PM_QS_POSTMESSAGE);
}

void MoveRelease::Released(UINT message, LPARAM lParam) {
    if (message != ending_) return;
    // A left release posted to the window, which the move loop takes as the next message, ends it.
    ending_ = 0;
    posted_ = PostMessageW(window_, WM_LBUTTONUP, 0, lParam) != FALSE;
}

// ---- the quit inside a move loop --------------------------------------------------------------

void HandOnQuit(bool ended) {
    if (ended) PostQuitMessage(0);
}

}  // namespace winui::wine
