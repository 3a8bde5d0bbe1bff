#include "winui/menus.h"

#include <utility>

#include "winui/forms.h"
#include "winui/platform.h"
#include "winui/wine.h"

namespace winui {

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
    std::vector<kelvo::MenuItemState> states;
    for (std::size_t i = 0; i < model_.size(); ++i) states.push_back(model_.item(i));
    states.push_back(state);
    model_ = kelvo::MenuModel(std::move(states));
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

namespace {

// A menu opened while a mouse button is still held on another program's window (the taskbar holds
// the press on the notification-area icon) does not get the mouse under Wine: the pointer grab it
// takes fails while that press lasts, so it follows no drag, and after the release it sees no click
// elsewhere and no key, and stays open. Windows hands the drag and the release to the menu. So, as
// long as the menu's own loop has seen no button message: the item under the held pointer is
// highlighted, a release over an item chooses it, a release elsewhere opens the menu once more (now
// its grab holds), and a press it could not see closes it, as that press would have.
struct MouseWatch {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    DWORD opened = 0;           // tick count when the menu opened
    int held = 0;               // VK_LBUTTON or VK_RBUTTON, down when the menu opened
    bool menuHasMouse = false;  // the menu's loop took a button message
    bool ended = false;         // EndMenu called for the current opening
    bool reopen = false;
    int highlighted = -1;       // position of the item highlighted for the held pointer
    UINT chosen = 0;            // command of the item the button was released over
};

// Position of the item (not a separator) under the pointer, or -1.
int ItemUnderPointer(HMENU menu) {
    POINT pt{};
    if (!GetCursorPos(&pt)) return -1;
    const int pos = MenuItemFromPoint(nullptr, menu, pt);
    if (pos < 0 || (GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & MF_SEPARATOR)) return -1;
    return pos;
}
MouseWatch* watch = nullptr;

SHORT AsyncState(int key) { return GetAsyncKeyState(key); }

// The shell's press can reach us a moment before the asynchronous state shows its button down, so
// a menu opened with no button down watches this long for one.
constexpr DWORD kHeldSettleMs = 150;

// Bit 0 of the asynchronous state: pressed since the last look. Both buttons are read, so both reset.
bool PressedSinceLastLook() {
    const bool left = AsyncState(VK_LBUTTON) & 1;
    const bool right = AsyncState(VK_RBUTTON) & 1;
    return left || right;
}

LRESULT CALLBACK SeeMenuMouse(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU && watch) {
        const UINT message = reinterpret_cast<const MSG*>(lParam)->message;
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_RBUTTONDOWN ||
            message == WM_RBUTTONUP) {
            watch->menuHasMouse = true;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK CheckMouse(HWND, UINT, UINT_PTR, DWORD) {
    if (!watch || watch->menuHasMouse || watch->ended) return;
    if (!watch->held) {
        if (GetTickCount() - watch->opened > kHeldSettleMs) return;  // opened with no button held
        watch->held = AsyncState(VK_LBUTTON) < 0 ? VK_LBUTTON : AsyncState(VK_RBUTTON) < 0 ? VK_RBUTTON : 0;
        if (watch->held) PressedSinceLastLook();
        return;
    }
    if (PressedSinceLastLook()) {
        watch->ended = true;  // a click elsewhere: the menu closes
    } else if (watch->held && AsyncState(watch->held) >= 0) {
        watch->held = 0;
        const int pos = ItemUnderPointer(watch->menu);
        if (pos >= 0) watch->chosen = GetMenuItemID(watch->menu, pos);
        watch->ended = true;
        watch->reopen = pos < 0;
    } else {
        if (watch->held) {
            const int pos = ItemUnderPointer(watch->menu);
            if (pos != watch->highlighted) {
                if (watch->highlighted >= 0) {
                    HiliteMenuItem(watch->owner, watch->menu, static_cast<UINT>(watch->highlighted), MF_BYPOSITION | MF_UNHILITE);
                }
                if (pos >= 0) HiliteMenuItem(watch->owner, watch->menu, static_cast<UINT>(pos), MF_BYPOSITION | MF_HILITE);
                watch->highlighted = pos;
            }
        }
        return;
    }
    EndMenu();
}

}  // namespace

void TPopupMenu::Popup(int x, int y) {
    UniqueMenu menu = BuildMenu();
    const auto track = [&] {
        return static_cast<UINT>(System().TrackPopup(
            menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, Owner, nullptr));
    };
    MouseWatch mouse;
    mouse.menu = menu.get();
    mouse.owner = Owner;
    UINT chosen = 0;
    if (!wine::Running()) {
        chosen = track();
    } else {
        mouse.opened = GetTickCount();
        mouse.held = AsyncState(VK_LBUTTON) < 0 ? VK_LBUTTON : AsyncState(VK_RBUTTON) < 0 ? VK_RBUTTON : 0;
        PressedSinceLastLook();
        HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, &SeeMenuMouse, nullptr, GetCurrentThreadId());
        const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &CheckMouse);
        MouseWatch* const outer = std::exchange(watch, &mouse);
        chosen = track();
        if (!chosen) chosen = mouse.chosen;
        if (mouse.reopen && !chosen) {
            mouse.reopen = mouse.ended = false;
            chosen = track();
        }
        watch = outer;
        KillTimer(nullptr, timer);
        if (hook) UnhookWindowsHookEx(hook);
    }
    menu.reset();
    if (chosen >= 1 && chosen <= items_.size()) items_[chosen - 1]->Click();
}

}  // namespace winui
