// The pop-up menu: its items, the native menu built from the model, and opening it.
#include "winui/popup_menu.h"

#include <utility>

#include "core/geometry.h"
#include "winui/platform.h"
#include "winui/wine.h"

namespace winui {

namespace {

// The click that opened a menu (the notification icon's press) is no choice in it, wherever the
// menu lies: its release, and the second click of a double-click, at the point where it opened are
// kept from the menu's loop, which stays open. Judged on the first button messages the loop sees,
// before anything else of the mouse; a drag onto an item, a press of the menu's own elsewhere and
// any later click go to the menu as usual.
struct OpeningClick {
    kelvo::Point at;
    DWORD opened = 0;        // tick count as the menu was asked for
    bool pending = true;     // nothing else of the mouse seen yet
    bool secondDown = false; // the second press of a double-click was kept
};
OpeningClick* openingClick = nullptr;

bool Near(const OpeningClick& c, const MSG& msg, int cx, int cy) {
    return kelvo::withinDragRect(c.at, {msg.pt.x, msg.pt.y}, GetSystemMetrics(cx), GetSystemMetrics(cy));
}

LRESULT CALLBACK KeepOpeningClick(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU && openingClick && openingClick->pending) {
        OpeningClick& c = *openingClick;
        const MSG& msg = *reinterpret_cast<const MSG*>(lParam);
        const UINT m = msg.message;
        const bool press = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
                           m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
        const bool release = m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP;
        if (release && Near(c, msg, SM_CXDRAG, SM_CYDRAG)) {
            c.pending = !c.secondDown;
            return TRUE;  // taken from the queue unseen
        }
        if (press && !c.secondDown && msg.time - c.opened <= GetDoubleClickTime() &&
            Near(c, msg, SM_CXDOUBLECLK, SM_CYDOUBLECLK)) {
            c.secondDown = true;
            return TRUE;
        }
        if (press || release) c.pending = false;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

const std::wstring& TMenuItem::Caption() const { return menu_->Model().item(index_).caption; }
void TMenuItem::SetCaption(const std::wstring& caption) { menu_->Model().item(index_).caption = caption; }
bool TMenuItem::Checked() const { return menu_->Model().item(index_).checked; }
void TMenuItem::SetChecked(bool checked) { menu_->Model().setChecked(index_, checked); }
bool TMenuItem::AutoCheck() const { return menu_->Model().item(index_).autoCheck; }
bool TMenuItem::RadioItem() const { return menu_->Model().item(index_).radioItem; }
int TMenuItem::GroupIndex() const { return menu_->Model().item(index_).groupIndex; }

void TMenuItem::Click() {
    menu_->Model().choose(index_);
    if (OnClick) OnClick(this);
}

TMenuItem* TPopupMenu::Add(const kelvo::MenuItemState& state) {
    model_.add(state);
    items_.push_back(std::make_unique<TMenuItem>(this, items_.size()));
    items_.back()->Name = state.name;
    return items_.back().get();
}

UniqueMenu TPopupMenu::BuildMenu() const {
    UniqueMenu menu(CreatePopupMenu());
    for (std::size_t i = 0; i < model_.size(); ++i) {
        const kelvo::MenuItemState& s = model_.item(i);
        MENUITEMINFOW mii{sizeof(mii)};
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
        mii.wID = static_cast<UINT>(i + 1);  // 0 means "nothing chosen"
        if (s.caption == L"-") {
            mii.fMask = MIIM_FTYPE | MIIM_ID;
            mii.fType = MFT_SEPARATOR;
        } else {
            mii.fType = s.radioItem ? MFT_RADIOCHECK : MFT_STRING;
            mii.fState = s.checked ? MFS_CHECKED : MFS_UNCHECKED;
            mii.dwTypeData = const_cast<wchar_t*>(s.caption.c_str());
        }
        InsertMenuItemW(menu.get(), static_cast<UINT>(i), TRUE, &mii);
    }
    return menu;
}

void TPopupMenu::Popup(int x, int y) {
    UniqueMenu menu = BuildMenu();
    // Where the press went down is where the pointer is as the menu opens; the point asked for
    // may be another (the window's, for the keyboard).
    POINT pointer{x, y};
    ::GetCursorPos(&pointer);
    // Opened by the keyboard (at the window, not at the pointer): no click to keep.
    OpeningClick click{{pointer.x, pointer.y}, GetTickCount(),
                       kelvo::withinDragRect({x, y}, {pointer.x, pointer.y}, GetSystemMetrics(SM_CXDRAG),
                                             GetSystemMetrics(SM_CYDRAG))};
    OpeningClick* const outer = std::exchange(openingClick, &click);
    UINT chosen = 0;
    {
        const UniqueHook hook(SetWindowsHookExW(WH_MSGFILTER, &KeepOpeningClick, nullptr, GetCurrentThreadId()));
        MONITORINFO monitor{sizeof(monitor)};
        GetMonitorInfoW(MonitorFromPoint({x, y}, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        const kelvo::Rect workArea{work.left, work.top, work.right, work.bottom};
        chosen = wine::TrackMenu(menu.get(), Owner, {x, y}, workArea, [&] {
            return static_cast<UINT>(System().TrackPopup(
                menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, Owner, nullptr));
        });
    }
    openingClick = outer;
    menu.reset();
    if (chosen >= 1 && chosen <= items_.size()) items_[chosen - 1]->Click();
}

}  // namespace winui
