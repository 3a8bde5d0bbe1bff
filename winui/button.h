// The push button: a system button window, subclassed, that answers its own click.
#pragma once
#include <windows.h>

#include <string>

#include "winui/panel.h"

namespace winui {

// What a form sends back to the control whose WM_COMMAND notification it received.
inline constexpr UINT kReflectedCommand = WM_APP + WM_COMMAND;

class TButton : public TWinControl {
public:
    std::wstring Caption;
    TFont Font;
    int ControlId = IDOK;  // Enter on a focused default button arrives as IDOK
    void CreateWindowIn(TWinControl* parent);

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    UniqueFont font_;
};

}  // namespace winui
