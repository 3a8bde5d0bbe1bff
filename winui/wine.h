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

}  // namespace winui::wine
