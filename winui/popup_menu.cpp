// The pop-up menu: its items, the native menu built from the model, and opening it.
#include "winui/popup_menu.h"

#include <utility>

#include "core/geometry.h"
#include "core/opening_click.h"
#include "winui/platform.h"
#include "winui/wine.h"

namespace winui {

namespace {

// The click that opened the open menu (the notification icon's press), judged by one rule for
// whichever path delivers its messages: the menu's loop (KeepOpeningClick) or, under Wine, the
// watch of a press the loop never saw (wine::TrackMenu).
kelvo::OpeningClick* openingClick = nullptr;

bool KeepForOpeningClick(kelvo::ButtonMessage message, POINT pt, DWORD time) {
    const kelvo::ClickLimits limits{GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG),
                                    GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK),
                                    GetDoubleClickTime()};
    return openingClick && openingClick->keep(message, {pt.x, pt.y}, time, limits);
}

LRESULT CALLBACK KeepOpeningClick(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU) {
        const MSG& msg = *reinterpret_cast<const MSG*>(lParam);
        const UINT m = msg.message;
        const bool press = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
                           m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
        const bool release = m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP;
        if ((press || release) &&
            KeepForOpeningClick(press ? kelvo::ButtonMessage::Press : kelvo::ButtonMessage::Release, msg.pt, msg.time))
            return TRUE;  // taken from the queue unseen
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
    kelvo::OpeningClick click({pointer.x, pointer.y}, GetTickCount(),
                              kelvo::withinDragRect({x, y}, {pointer.x, pointer.y}, GetSystemMetrics(SM_CXDRAG),
                                                    GetSystemMetrics(SM_CYDRAG)));
    kelvo::OpeningClick* const outer = std::exchange(openingClick, &click);
    UINT chosen = 0;
    {
        const UniqueHook hook(SetWindowsHookExW(WH_MSGFILTER, &KeepOpeningClick, nullptr, GetCurrentThreadId()));
        MONITORINFO monitor{sizeof(monitor)};
        GetMonitorInfoW(MonitorFromPoint({x, y}, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        const kelvo::Rect workArea{work.left, work.top, work.right, work.bottom};
        const auto track = [&] {
            return static_cast<UINT>(System().TrackPopup(
                menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, Owner, nullptr));
        };
        const auto keepRelease = [] {
            POINT at{};
            return GetCursorPos(&at) && KeepForOpeningClick(kelvo::ButtonMessage::Release, at, GetTickCount());
        };
        chosen = wine::TrackMenu(menu.get(), Owner, {x, y}, workArea, track, keepRelease);
    }
    openingClick = outer;
    menu.reset();
    if (chosen >= 1 && chosen <= items_.size()) items_[chosen - 1]->Click();
}

}  // namespace winui
