// The pop-up menu: its items, the native menu built from the model, and opening it.
#include "winui/popup_menu.h"

#include <utility>

#include "core/geometry.h"
#include "winui/platform.h"
#include "winui/wine.h"

namespace winui {

namespace {

// A menu opened by a press (the notification icon's) may open under the pointer, when the screen
// pushes it there; the release of that same press must not choose the item it lands on. It is the
// first release the menu's loop sees before any press of its own; within the drag rectangle of
// where the menu opened it is kept from the menu, which stays open. A drag onto an item chooses it.
struct OpeningPress {
    kelvo::Point at;
    bool pending = true;  // no button message seen yet
};
OpeningPress* openingPress = nullptr;

LRESULT CALLBACK KeepOpeningRelease(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU && openingPress && openingPress->pending) {
        const MSG& msg = *reinterpret_cast<const MSG*>(lParam);
        switch (msg.message) {
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK:
                openingPress->pending = false;
                break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP:
                openingPress->pending = false;
                if (kelvo::withinDragRect(openingPress->at, {msg.pt.x, msg.pt.y}, GetSystemMetrics(SM_CXDRAG),
                                          GetSystemMetrics(SM_CYDRAG))) {
                    return TRUE;  // taken from the queue unseen
                }
                break;
            default:
                break;
        }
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
    OpeningPress press{{pointer.x, pointer.y}};
    OpeningPress* const outer = std::exchange(openingPress, &press);
    UINT chosen = 0;
    {
        const UniqueHook hook(SetWindowsHookExW(WH_MSGFILTER, &KeepOpeningRelease, nullptr, GetCurrentThreadId()));
        chosen = wine::TrackMenu(menu.get(), Owner, [&] {
            return static_cast<UINT>(System().TrackPopup(
                menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, Owner, nullptr));
        });
    }
    openingPress = outer;
    menu.reset();
    if (chosen >= 1 && chosen <= items_.size()) items_[chosen - 1]->Click();
}

}  // namespace winui
