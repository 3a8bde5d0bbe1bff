// Windowed controls: one window procedure for every window of ours, painting, mouse routing,
// the panel's bevel, and the button.
#include "winui/wincontrol.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "winui/application.h"
#include "winui/form.h"

namespace winui {

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    if (pressed_ == control) pressed_ = nullptr;
}

TControl* TWinControl::ControlAtPos(POINT pt) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if ((*it)->Visible() && PtInRect(&(*it)->BoundsRect(), pt)) return *it;
    }
    return nullptr;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    bounds_ = {left, top, left + width, top + height};
    if (hwnd_) MoveWindow(hwnd_, left, top, width, height, TRUE);
}

void TWinControl::CreateHandle(DWORD style, DWORD exStyle, HWND parentOrOwner, const wchar_t* caption) {
    static const wchar_t* const windowClass = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        // Redrawn whole when resized: the panel's bevel follows its edges. A DC of its own per
        // window, kept by the system with the window: the tick's GetDC finds it ready instead of
        // setting up a shared one each second (under Wine that was a sixth of the clock's CPU).
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        wc.lpfnWndProc = &TWinControl::WindowProc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);  // shared system cursor
        wc.lpszClassName = L"KelvoWindow";
        RegisterClassExW(&wc);
        return wc.lpszClassName;
    }();
    if (visible_ && (style & WS_CHILD)) style |= WS_VISIBLE;
    CreateWindowExW(exStyle, windowClass, caption, style, bounds_.left, bounds_.top, Width(), Height(),
                    parentOrOwner, nullptr, Instance(), this);
}

void TWinControl::AttachHandle(HWND hwnd) {
    hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    systemProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::WindowProc)));
}

LRESULT CALLBACK TWinControl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The window's last message: the object lets go of it, a system window gets its own
        // procedure back.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        const WNDPROC system = std::exchange(self->systemProc_, nullptr);
        if (!system) return DefWindowProcW(hwnd, msg, wParam, lParam);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system));
        return CallWindowProcW(system, hwnd, msg, wParam, lParam);
    }
    try {
        return self->WndProc(msg, wParam, lParam);
    } catch (...) {
        // No failure may cross back into the system; the application says what happened.
        if (Application) Application->HandleException();
        return 0;
    }
}

LRESULT TWinControl::DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (systemProc_) return CallWindowProcW(systemProc_, hwnd_, msg, wParam, lParam);
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

void TWinControl::PaintBackground(HDC dc, const RECT& client) { FillColor(dc, client, Color); }

void TWinControl::PaintContent(HDC dc, const RECT& area) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    PaintBackground(dc, client);
    for (TControl* c : controls_) {
        RECT overlap{};
        if (c->Visible() && IntersectRect(&overlap, &c->BoundsRect(), &area)) c->Paint(dc);
    }
}

namespace {
int pressing = 0;
}  // namespace

int PressingButton() { return pressing; }

bool TWinControl::MouseMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMouseButton button;
    bool down;
    switch (msg) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: button = mbLeft; down = true; break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: button = mbRight; down = true; break;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: button = mbMiddle; down = true; break;
        case WM_LBUTTONUP: button = mbLeft; down = false; break;
        case WM_RBUTTONUP: button = mbRight; down = false; break;
        case WM_MBUTTONUP: button = mbMiddle; down = false; break;
        default: return false;
    }
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    TControl* child = ControlAtPos(pt);
    TControl* target = child ? child : this;
    const int x = child ? pt.x - child->Left() : pt.x;
    const int y = child ? pt.y - child->Top() : pt.y;
    const auto shift = static_cast<TShiftState>(wParam);
    if (down) {
        // The second press of a double-click still presses (the face's drag starts on it) but
        // is no click: a link would open twice.
        pressed_ = msg == WM_LBUTTONDOWN ? target : nullptr;
        const int vk = button == mbLeft ? VK_LBUTTON : button == mbRight ? VK_RBUTTON : VK_MBUTTON;
        const int outer = std::exchange(pressing, vk);
        if (target->OnMouseDown) target->OnMouseDown(target, button, shift, x, y);
        pressing = outer;
    } else {
        if (target->OnMouseUp) target->OnMouseUp(target, button, shift, x, y);
        if (button == mbLeft && pressed_ == target && target->OnClick) {
            pressed_ = nullptr;
            target->OnClick(target);
        }
    }
    return true;
}

bool TWinControl::SetCursorFor(POINT pt) {
    TControl* child = ControlAtPos(pt);
    if (!child || child->Cursor != crHandPoint) return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return true;
}

LRESULT TWinControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills the whole area; erasing first would flicker
        case WM_PAINT: {
            PaintDc paint(hwnd_);
            const RECT& area = paint.area();
            // The screen here was exposed, resized or invalidated; this paint puts the controls
            // back, in part or under others, which Refresh does not track: their next one paints.
            for (TControl* c : controls_) {
                RECT overlap{};
                if (IntersectRect(&overlap, &c->BoundsRect(), &area)) c->ScreenPainted(false);
            }
            const int w = area.right - area.left, h = area.bottom - area.top;
            if (w <= 0 || h <= 0) return 0;
            // Draw off screen and copy once, so a cell never shows its ground before its glyph.
            UniqueMemoryDc mem(CreateCompatibleDC(paint.dc()));
            UniqueBitmap buffer(CreateCompatibleBitmap(paint.dc(), w, h));
            SelectGuard sel(mem.get(), buffer.get());
            SetViewportOrgEx(mem.get(), -area.left, -area.top, nullptr);
            PaintContent(mem.get(), area);
            SetViewportOrgEx(mem.get(), 0, 0, nullptr);
            BitBlt(paint.dc(), area.left, area.top, w, h, mem.get(), 0, 0, SRCCOPY);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT client{};
            GetClientRect(hwnd_, &client);
            PaintContent(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                POINT pt{};
                GetCursorPos(&pt);
                ScreenToClient(hwnd_, &pt);
                if (SetCursorFor(pt)) return TRUE;
            }
            break;
        default:
            // A mouse button goes to the control under the pointer, then on to the default.
            MouseMessage(msg, wParam, lParam);
            break;
    }
    return DefaultHandler(msg, wParam, lParam);
}

void TPanel::CreateWindowIn(TWinControl* parent) {
    parent_ = parent;
    CreateHandle(WS_CHILD | WS_CLIPSIBLINGS, 0, parent->Handle(), L"");
}

LRESULT TPanel::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A panel filling its form is the form's face: a screen reader pointing at it (which finds this
    // window) is answered with the form's client object.
    if (msg == WM_GETOBJECT && Align == alClient && parent_ &&
        static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
        return SendMessageW(parent_->Handle(), msg, wParam, lParam);
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}

void TPanel::PaintBackground(HDC dc, const RECT& client) {
    TWinControl::PaintBackground(dc, client);
    // The raised one-pixel bevel: light along the top and left, dark along the bottom and right.
    FillColor(dc, {client.left, client.top, client.right - 1, client.top + 1}, clBtnHighlight);
    FillColor(dc, {client.left, client.top, client.left + 1, client.bottom - 1}, clBtnHighlight);
    FillColor(dc, {client.left, client.bottom - 1, client.right, client.bottom}, clBtnShadow);
    FillColor(dc, {client.right - 1, client.top, client.right, client.bottom}, clBtnShadow);
}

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
        case WM_GETOBJECT:
            // Its form answers for it, with the role its description gives, as for its other
            // controls (the system's own object of a button says "client" under Wine).
            if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT && AccessibleRole) {
                for (TWinControl* up = Parent(); up; up = up->Parent()) {
                    if (auto* form = dynamic_cast<TForm*>(up)) {
                        if (const LRESULT answer = form->AnswerAccessibleObject(this, hwnd_, wParam)) return answer;
                        break;
                    }
                }
            }
            break;
        default:
            break;
    }
    // The system's button draws itself and takes its own mouse and keys.
    return DefaultHandler(msg, wParam, lParam);
}

}  // namespace winui
