// Where Wine tells a program nothing of a change of its monitors; with the other Wine differences in
// spirit (wine.h), kept in a file of its own.
#pragma once
#include <windows.h>

#include <string>

namespace winui::wine {

// Sends `window` WM_DISPLAYCHANGE when the monitors or their work areas change, as Windows does.
// Wine: without its virtual desktop, takes in an X output turned off or on (its list of monitors
//       changes at once) but sends no window WM_DISPLAYCHANGE nor any other message (seen with
//       Wine 8 on Xorg with two RandR outputs).
// Windows: broadcasts WM_DISPLAYCHANGE to every top-level window itself. The watch runs under Wine
//       only: the list of monitors compared once a second.
class DisplayWatch {
public:
    explicit DisplayWatch(HWND window);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

private:
    static void CALLBACK Check(HWND, UINT, UINT_PTR id, DWORD);
    HWND window_;
    bool armed_ = false;
    std::wstring seen_;
};

}  // namespace winui::wine
