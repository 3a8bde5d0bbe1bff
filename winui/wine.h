// Where Wine behaves unlike Windows: each workaround, with what Wine does and what Windows does.
// Where Windows is documented to differ it runs under Wine only; the others are harmless there.
#pragma once
#include <windows.h>

#include <functional>

#include "core/geometry.h"

namespace winui::wine {

// The major number of the Wine release the process runs under (ntdll's wine_get_version), at
// least 1; 0 on Windows, which has no such export.
int Release();
// True when the process runs under Wine.
bool Running();

// True under an X window manager: Wine's desktop is the X screen, not a virtual desktop of its own
// (the desktop window then has no X window of its own), and the last two withdrawals of windows of
// ours have not shown the screen unmanaged. False on Windows.
// Wine 8 shows the program nothing of the X root (no _NET_SUPPORTING_WM_CHECK): the one sign is
// its wait before it withdraws a shown window, up to 2 s for a window manager to take the window.
// One withdrawal that long may be a loaded machine; two in a row are taken as no window manager,
// and one that is quick again as one.
// Wine 10 does not wait, so there an X screen nobody manages answers true (nothing of ours waits).
bool UnderWindowManager();

// Hides `window` by ShowWindow(SW_HIDE), timed.
// Wine: on an X screen with no window manager, waits 2 s in that call (a wait of Wine's own, which
//       nothing in the program avoids); seen twice in a row, UnderWindowManager() answers false.
// Windows: hides it at once. The timing runs on Wine's X screen only; without it: the ShowWindow.
void Hide(HWND window);

// Style bits a top-level window of ours adds to its own.
// Wine: under an X window manager, which may offer to minimise any window, passes that minimise to
//       the program only for a window with a minimise box; any other disappears while it still
//       counts as shown, so nothing the program does brings it back.
// Windows: a window without a minimise box cannot be minimised by its user. Runs under an X window
//          manager only; without it: 0.
DWORD FrameStyle();

// Brings `window`, shown already, in front of other programs' windows, after the documented
// BringWindowToTop and SetForegroundWindow, and leaves it where it was.
// Wine 8: on the X screen does neither restack nor activate a shown window that lies above every
//       window Wine knows of, and never asks a window manager to activate a window. openbox, icewm
//       and xfwm4 raise and focus only a window mapped anew (a pass through the topmost group
//       raises it there, but leaves another window active), so it is unmapped and mapped again,
//       active for the program all along; icewm then reports a frame that makes Wine place it a
//       title bar (19 px) lower than X shows it, so its place is set again. With no window
//       manager, mapping raises nothing and the unmap waits 2 s: once seen twice in a row, the pass
//       through the topmost group alone, which the X server carries out at once. Wine 10 does not
//       wait there, so the screen may still look managed: the pass follows every new mapping.
// Windows: the two calls raise and activate it. Runs on Wine's X screen only; without it: nothing.
void Raise(HWND window);

// Makes `window` topmost or not as asked, after the documented SetWindowPos has run.
// Wine: ignores HWND_NOTOPMOST for an owned popup whose owner lies directly below it.
// Windows: moves the window out of the topmost group whatever its owner. Runs under Wine only.
void SettleTopmost(HWND window, bool topmost);

// Before a move begun by a mouse press of `button` (0: the first one down, left first): true once
// the pointer has left the drag rectangle with the button held (the window then already follows by the distance dragged), false when the button
// came up first (its release has then been dispatched as usual).
// Wine: hands a move to the window manager, which may see the release go by first and then keep the
// window stuck to the pointer until the next click. Windows: runs its own move loop at once.
// The button is the press's, not any one down: Wine may count a button as down whose release it
// never saw (let go after a menu's grab had gone), and a right click would then wait for that
// button, open its menu inside the wait, and start a move when the pointer goes to an item.
bool DragStarted(HWND window, int button);
// Runs `track`, a pop-up menu's modal loop for `menu` asked for at `at`, and returns the chosen
// command (0: none). Runs under Wine only; without it: `return track();`.
// Wine: pushes a menu that does not fit right of and below the point against the edge of the
//       screen, under the pointer (the last item, Exit, there in a corner). Windows: flips it so
//       that the point stays at one of its corners. The menu's window is moved as it is shown
//       (kelvo::menuTopLeft in `workArea`, the point's monitor's work area).
// Wine: a menu opened while a button is held on another program's window (the taskbar's press on
//       the icon) does not get the mouse: it follows no drag and, after the release, sees no
//       click elsewhere and no key. Windows: hands the held drag and its release to the menu.
//       Decided by what the menu's loop has received and the thread's queue holds: while the
//       loop has taken no button message and none waits in the queue, the button that pressed
//       for the menu (ForegroundForMenu), held down where the menu was asked for (also when the
//       asynchronous state shows it only after the menu opened), is followed; its release, unless `openingRelease` (called at the release) takes it
//       as the opening click's, chooses the item under it; otherwise the menu opens once more (its
//       grab then holds). A press in the asynchronous state that is not in the queue (still held, or
//       let go between two looks) went to another window and closes the menu; before the release of
//       the held button is seen, only a press away from the point.
// Wine 10 (shell with a child window per icon): after the shell's press on its icon made the
//       taskbar the foreground window, the X input focus stays on the taskbar when the clock is in
//       the foreground again and the menu is shown, so keys reach neither the menu nor the owner.
//       Windows: keys go to the foreground window's focus. Runs where ForegroundForMenu found
//       another process's window in the foreground: the owner's focus is set again when the menu's
//       loop takes its first message (set earlier, it does not hold) and as a drag ends the menu;
//       Wine then also puts the owner's X window over the menu, which is restacked on top. The
//       shell's own focus may still land after ours (seen on a loaded machine): a menu key (Escape,
//       Return, the arrows) the asynchronous state shows pressed that the menu's loop did not take
//       and the queue does not hold went there, so the focus is set again and the key posted to
//       the owner, where the menu's loop takes it.
UINT TrackMenu(HMENU menu, HWND owner, kelvo::Point at, kelvo::Rect workArea, const std::function<UINT()>& track,
               const std::function<bool()>& openingRelease);
// SetForegroundWindow for a window whose menu opens next, noting (under Wine) whether another
// process's window was in the foreground and which button (VK_LBUTTON, VK_RBUTTON; 0: none) pressed
// for it, which TrackMenu reads: only that button is followed down.
void ForegroundForMenu(HWND window, int button);

// Lives for one WM_SYSCOMMAND of a window; for a move begun by the mouse (by `button`, the press's,
// or 0: the first one down), a release of the right or middle button that began it ends the move.
// Wine: the move loop ends only on a left release, Return or Escape, so a move begun by a right or
//       middle press goes on after that button is up, the window following the mouse.
// Windows: documents no end for such a move; a posted release that the loop does not take is
//          removed again, so this runs on both. Without it: nothing (no MoveRelease, no Released).
class MoveRelease {
public:
    MoveRelease(HWND window, WPARAM command, const MoveRelease* outer, int button);
    ~MoveRelease();
    MoveRelease(const MoveRelease&) = delete;
    MoveRelease& operator=(const MoveRelease&) = delete;
    // A button release that reached the window while the move loop ran.
    void Released(UINT message, LPARAM lParam);

private:
    HWND window_;
    UINT ending_ = 0;  // WM_RBUTTONUP or WM_MBUTTONUP while a move begun by that button runs
    bool posted_ = false;
};

// After a window's WM_SYSCOMMAND: when the program ended inside it, ends the message loop.
// Wine: its move and size loops end on WM_QUIT and swallow it; the menu a right release opens,
//       and a close chosen in it, run inside that loop. Windows: documents nothing either way; a
//       second quit changes nothing, so this runs on both. Without it: nothing.
void HandOnQuit(bool ended);

// Not mended here: under Wine 10 and icewm the clock's window carries _NET_WM_STATE_DEMANDS_ATTENTION
// for some seconds after start, and icewm shows a taskbar button for it meanwhile. Wine's doing: a
// control program that only shows and hides an unowned window and then shows a window it owns (the
// application window and the main form, as the clock starts) gets the same, also with no
// SetForegroundWindow and no icon; without the owner window, none. The clock's start-up stays as
// it is.

}  // namespace winui::wine
