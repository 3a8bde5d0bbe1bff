// Where Wine tells a program nothing of a change of its monitors; with the other Wine differences in
// spirit (wine.h), kept in a file of its own.
#pragma once
#include <windows.h>

#include <vector>

namespace winui::wine {

// Sends `window` WM_DISPLAYCHANGE when the monitors or their work areas change, as Windows does.
// Wine: without its virtual desktop, takes in an X output turned off or on (its list of monitors
//       changes at once) but sends no window WM_DISPLAYCHANGE nor any other message (seen with
//       Wine 8 on Xorg with two RandR outputs).
// Windows: broadcasts WM_DISPLAYCHANGE to every top-level window itself. The watch runs under Wine
//       only (made by the form only there): the list of monitors compared after each tick of the
//       window's own timers, so that it costs no wake-up of its own.
class DisplayWatch {
public:
    explicit DisplayWatch(HWND window);
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;
    void Check();

private:
    HWND window_;
    std::vector<LONG> seen_;
};

}  // namespace winui::wine
