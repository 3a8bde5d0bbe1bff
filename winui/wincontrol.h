// Windowed controls: the base with a window of its own, which paints its windowless children and
// routes the mouse to them; the panel, a bevelled area on a form; the push button, a subclassed
// system button that answers its own click.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "winui/control.h"

namespace winui {

class TWinControl : public TControl {
public:
    ~TWinControl() override { DestroyHandle(); }
    HWND Handle() const { return hwnd_; }
    TColor Color = clBtnFace;

    const std::vector<TControl*>& Controls() const { return controls_; }
    void InsertControl(TControl* control) { controls_.push_back(control); }
    void RemoveControl(TControl* control);
    // The topmost visible windowless child at a client point, if any.
    TControl* ControlAtPos(POINT pt) const;

    void SetBounds(int left, int top, int width, int height) override;

    // Paints the whole client area into `dc`; WM_PAINT and WM_PRINTCLIENT both come here.
    void PaintContent(HDC dc, const RECT& area);

protected:
    // The messages of a window that paints itself and its windowless children: painting, the
    // cursor and the mouse; everything else goes to DefaultHandler. A panel answers just these;
    // a form answers its own first and hands the rest here; a button replaces them.
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void PaintBackground(HDC dc, const RECT& client);
    LRESULT DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam);
    // Creates the window of a control of ours (class "KelvoWindow"), bound to this object from
    // its WM_NCCREATE to its WM_NCDESTROY; children get WS_CHILD.
    void CreateHandle(DWORD style, DWORD exStyle, HWND parentOrOwner, const wchar_t* caption);
    // Binds a window of a system class to this object, subclassed, until its WM_NCDESTROY.
    void AttachHandle(HWND hwnd);
    // Destroys the window, if it still has one; its WM_NCDESTROY unbinds it.
    void DestroyHandle() {
        if (hwnd_) DestroyWindow(hwnd_);
    }

    HWND hwnd_ = nullptr;

private:
    // Window procedure of every window of ours; the object is found from the window's user data.
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool MouseMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    bool SetCursorFor(POINT pt);
    WNDPROC systemProc_ = nullptr;  // set for subclassed system windows
    std::vector<TControl*> controls_;
    TControl* pressed_ = nullptr;
};

// The button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) whose press a window of ours is handing to its
// OnMouseDown, or 0: a move that a press starts (the face's drag) follows that button.
int PressingButton();

enum TAlign { alNone, alClient };

class TPanel : public TWinControl {
public:
    TAlign Align = alNone;
    void CreateWindowIn(TWinControl* parent);

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PaintBackground(HDC dc, const RECT& client) override;
};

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
