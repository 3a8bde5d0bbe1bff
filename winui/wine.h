// Where Wine behaves unlike Windows: each workaround in one place, run only under Wine, so the
// documented Windows path stands alone on Windows and a workaround can go once Wine is fixed.
#pragma once
#include <windows.h>

namespace winui::wine {

// True when the process runs under Wine (ntdll exports wine_get_version there).
bool Running();

// Makes `window` topmost or not as asked, after the documented SetWindowPos has run.
// Wine: ignores HWND_NOTOPMOST for an owned popup whose owner lies directly below it.
// Windows: moves the window out of the topmost group whatever its owner.
void SettleTopmost(HWND window, bool topmost);

// Before a move begun by a mouse press: true once the pointer has left the drag rectangle with the
// button held (the window then already follows by the distance dragged), false when the button
// came up first (its release has then been dispatched as usual).
// Wine: hands a move to the window manager, which may see the release go by first and then keep the
// window stuck to the pointer until the next click. Windows: runs its own move loop at once.
bool DragStarted(HWND window);

}  // namespace winui::wine
