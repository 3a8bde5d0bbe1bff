// Where Wine behaves unlike Windows: the workarounds, each run as its declaration says.
#include "winui/wine.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/geometry.h"
#include "core/menu_place.h"
#include "winui/handles.h"

namespace winui::wine {

int Release() {
    static const int release = [] {
        using Version = const char*(CDECL*)();
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        const auto version = reinterpret_cast<Version>(
            reinterpret_cast<void*>(ntdll ? GetProcAddress(ntdll, "wine_get_version") : nullptr));
        return version ? std::max(1, std::atoi(version())) : 0;
    }();
    return release;
}

bool Running() { return Release() > 0; }

namespace {
// Wine gives a window manager this long to take a shown window before it withdraws it; one
// answers within milliseconds.
constexpr DWORD kNoWindowManagerMs = 1000;
// Withdrawals in a row that waited that long: one may be a loaded machine, two mean nobody manages.
int slowWithdrawals = 0;

void NoteWithdrawal(DWORD started) {
    slowWithdrawals = GetTickCount() - started >= kNoWindowManagerMs ? slowWithdrawals + 1 : 0;
}

// Wine's desktop is the X screen, not a virtual desktop (which has an X window of its own).
bool OnXScreen() {
    static const bool xScreen = Running() && !GetPropW(GetDesktopWindow(), L"__wine_x11_whole_window");
    return xScreen;
}
}  // namespace

bool UnderWindowManager() { return OnXScreen() && slowWithdrawals < 2; }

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
    if (!UnderWindowManager()) {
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
    if (!UnderWindowManager()) return;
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

bool DragStarted(HWND window, int pressed) {
    if (!Running()) return true;
    const int button = pressed ? pressed : ButtonDown();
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
// highlighted, a release over an item chooses it unless the caller keeps it, any other opens the
// menu once more (now its grab holds), and a press it could not see closes it, as that press would have.
struct MouseWatch {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    int button = 0;             // VK_LBUTTON or VK_RBUTTON that pressed the icon, or 0
    int held = 0;               // that button, while it is followed down
    bool retake = false;        // the keyboard is to be taken back from the shell once the loop runs
    bool fromShell = false;     // opened after the shell's press made the taskbar the foreground
    kelvo::Point press;         // where the menu was asked for: the pointer, for a press
    const std::function<bool()>* openingRelease;  // true for the release the menu's caller keeps
    bool menuHasMouse = false;  // the menu's loop took a button message
    bool keyTaken = false;      // the menu's loop took a key message since the last look
    bool ended = false;         // EndMenu called for the current opening
    bool reopen = false;
    int highlighted = -1;       // position of the item highlighted for the held pointer
    UINT chosen = 0;            // command of the item the button was released over
};
MouseWatch* watch = nullptr;

// The button that pressed for the menu if it is down now; not any (wine.h, DragStarted).
int HeldButton(int button) { return button && GetAsyncKeyState(button) < 0 ? button : 0; }

// Position of the item (not a separator) under the pointer, or -1.
int ItemUnderPointer(HMENU menu) {
    POINT pt{};
    const int pos = GetCursorPos(&pt) ? MenuItemFromPoint(nullptr, menu, pt) : -1;
    return pos < 0 || (GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & MF_SEPARATOR) ? -1 : pos;
}

// The first of `keys` pressed since the last look (bit 0 of the asynchronous state), or 0. All
// are read, so all reset.
constexpr int kButtons[] = {VK_LBUTTON, VK_RBUTTON};
constexpr int kMenuKeys[] = {VK_ESCAPE, VK_RETURN, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
template <std::size_t N>
int PressedSinceLastLook(const int (&keys)[N]) {
    int first = 0;
    for (const int key : keys) first = (GetAsyncKeyState(key) & 1) && !first ? key : first;
    return first;
}

// The menu's window, made where Wine pushed it, is shown with the point as its corner.
kelvo::Point menuAt;
kelvo::Rect menuWorkArea;
HWND menuWindow = nullptr;
WNDPROC menuProc = nullptr;
LRESULT CALLBACK PlacedMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING) {
        WINDOWPOS& pos = *reinterpret_cast<WINDOWPOS*>(lParam);
        RECT r{0, 0, pos.cx, pos.cy};  // the size it is given, or the one it has
        if (pos.flags & SWP_NOSIZE) GetWindowRect(window, &r);
        const kelvo::Point p = kelvo::menuTopLeft(menuAt, r.right - r.left, r.bottom - r.top, menuWorkArea);
        pos.x = p.x;
        pos.y = p.y;
        pos.flags &= ~static_cast<UINT>(SWP_NOMOVE);
    }
    return CallWindowProcW(menuProc, window, message, wParam, lParam);
}

LRESULT CALLBACK PlaceMenu(int code, WPARAM wParam, LPARAM lParam) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && GetClassLongPtrW(window, GCW_ATOM) == 0x8000) {  // "#32768"
        menuWindow = window;
        const LONG_PTR placed = reinterpret_cast<LONG_PTR>(&PlacedMenuProc);
        menuProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, placed));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The focus taken away and given back: Wine then puts the X input focus and the X window on top
// again, over the menu, which goes back over it by a real change of place (none changes nothing).
void TakeKeyboard(HWND owner) {
    if (GetForegroundWindow() != owner) return;
    const HWND focus = GetFocus();
    SetFocus(nullptr);
    SetFocus(focus ? focus : owner);
    if (!IsWindowVisible(menuWindow)) return;
    for (const HWND after : {HWND_NOTOPMOST, HWND_TOPMOST})
        SetWindowPos(menuWindow, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// What ForegroundForMenu found for the next menu: another process's window in front, the button.
struct NextMenu { bool fromShell = false; int button = 0; } nextMenu;

LRESULT CALLBACK SeeMenuMouse(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU && watch) {
        // The menu is shown and its loop runs: only now does the focus set again hold.
        if (std::exchange(watch->retake, false)) TakeKeyboard(watch->owner);
        const UINT m = reinterpret_cast<const MSG*>(lParam)->message;
        watch->menuHasMouse |= m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP;
        watch->keyTaken |= m >= WM_KEYFIRST && m <= WM_KEYLAST;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Highlight(const MouseWatch& w, int pos, UINT how) {
    HiliteMenuItem(w.owner, w.menu, static_cast<UINT>(pos), MF_BYPOSITION | how);
}

void CALLBACK CheckMouse(HWND, UINT, UINT_PTR, DWORD) {
    if (!watch) return;
    // A key pressed that neither the loop took nor the queue holds went to the shell, whose focus
    // Wine may set after ours: the keyboard is taken back and the key handed to the menu.
    const bool keyHere = std::exchange(watch->keyTaken, false) || HIWORD(GetQueueStatus(QS_KEY));
    if (const int key = watch->fromShell ? PressedSinceLastLook(kMenuKeys) : 0; key && !keyHere) {
        TakeKeyboard(watch->owner);
        PostMessageW(watch->owner, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
    }
    if (watch->menuHasMouse || watch->ended) return;
    if (HIWORD(GetQueueStatus(QS_MOUSEBUTTON))) return;  // the loop's to take; a press not there went elsewhere
    if (!watch->held) {
        // Held where the menu opened: the shell's press, late in the asynchronous state. Pressed
        // elsewhere, held or already let go between two looks on a busy machine: a click elsewhere.
        watch->held = HeldButton(watch->button);
        if (!PressedSinceLastLook(kButtons) && !watch->held) return;
        POINT pt{};
        if (GetCursorPos(&pt) && kelvo::withinDragRect(watch->press, {pt.x, pt.y}, GetSystemMetrics(SM_CXDRAG),
                                                       GetSystemMetrics(SM_CYDRAG))) return;
        watch->held = 0;
        watch->ended = true;
    } else if (PressedSinceLastLook(kButtons)) {
        watch->ended = true;  // a click elsewhere: the menu closes
    } else if (GetAsyncKeyState(watch->held) >= 0) {
        watch->held = 0;
        // Over an item beside the menu (PlaceMenu) unless the opening click's own, which leaves it open.
        const int pos = (*watch->openingRelease)() ? -1 : ItemUnderPointer(watch->menu);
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
    watch->highlighted = -1;  // Wine clears the mark as the menu is shown again
    EndMenu();
}

}  // namespace

void ForegroundForMenu(HWND window, int button) {
    DWORD process = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &process);
    nextMenu = {Running() && process && process != GetCurrentProcessId(), button};
    SetForegroundWindow(window);
}

UINT TrackMenu(HMENU menu, HWND owner, kelvo::Point at, kelvo::Rect workArea, const std::function<UINT()>& track,
               const std::function<bool()>& openingRelease) {
    if (!Running()) return track();
    menuAt = at;
    menuWorkArea = workArea;
    const UniqueHook place(SetWindowsHookExW(WH_CBT, &PlaceMenu, nullptr, GetCurrentThreadId()));
    const auto [fromShell, button] = std::exchange(nextMenu, NextMenu{});
    MouseWatch mouse{menu, owner, button, HeldButton(button), fromShell, fromShell, at, &openingRelease};
    PressedSinceLastLook(kButtons);
    PressedSinceLastLook(kMenuKeys);
    const UniqueHook hook(SetWindowsHookExW(WH_MSGFILTER, &SeeMenuMouse, nullptr, GetCurrentThreadId()));
    const UniqueThreadTimer timer(SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &CheckMouse));
    MouseWatch* const outer = std::exchange(watch, &mouse);
    UINT chosen = track();
    if (!chosen) chosen = mouse.chosen;
    if (mouse.reopen && !chosen) {
        mouse.reopen = mouse.ended = false;
        mouse.retake = fromShell;
        chosen = track();
    }
    // The release of a drag onto an item reaches the shell as the menu closes.
    if (fromShell && (mouse.held || mouse.menuHasMouse)) TakeKeyboard(owner);
    watch = outer;
    return chosen;
}

// ---- a move begun by a right or middle press --------------------------------------------------

MoveRelease::MoveRelease(HWND window, WPARAM command, const MoveRelease* outer, int pressed)
    : window_(window), ending_(outer ? outer->ending_ : 0) {
    const bool mouseMove = (command & 0xFFF0) == SC_MOVE && (command & 0x000F);
    const int button = pressed ? pressed : ButtonDown();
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
