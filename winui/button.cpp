// The push button: made on its parent, clicked through the notification its parent reflects.
#include "winui/button.h"

namespace winui {

void TButton::CreateWindowIn(TWinControl* parent) {
    parent_ = parent;
    HWND hwnd = CreateWindowExW(0, L"BUTTON", Caption.c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, bounds_.left, bounds_.top,
                                Width(), Height(), parent->Handle(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId)), Instance(), nullptr);
    font_ = CreateFontFor(Font);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    AttachHandle(hwnd);
}

LRESULT TButton::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case kReflectedCommand:
            if (HIWORD(wParam) == BN_CLICKED && OnClick) OnClick(this);
            return 0;
        default:
            break;
    }
    // The system's button draws itself and takes its own mouse and keys.
    return DefaultHandler(msg, wParam, lParam);
}

}  // namespace winui
