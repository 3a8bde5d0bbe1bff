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
//       window's own timers, so that it costs no wake-up of its own, and only after every fifth:
//       under Wine one look takes a tenth of a millisecond or more (each display call asks the
//       wineserver whether the monitors changed), which after every tick was a third of the
//       clock's CPU time. A monitor that goes is thus taken in within five seconds.
// Wine 10: when the top left of the box around the monitors moves (an output turned on left of or
//       above the primary), leaves the X window where it was on X's screen while its own rectangle
//       keeps the place, so the window shows on another monitor and takes no clicks where it shows
//       (seen on Xorg with two RandR outputs; Wine 8 moves the X window along). Windows moves
//       nothing: the place is the place shown. The watch puts the window's place to X again, under
//       Wine 10 and later only.
class DisplayWatch {
public:
    explicit DisplayWatch(HWND window);
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;
    void Check();

private:
    HWND window_;
    unsigned ticks_ = 0;
    std::vector<LONG> seen_;
    POINT origin_;  // the top left of the box around the monitors
};

}  // namespace winui::wine
