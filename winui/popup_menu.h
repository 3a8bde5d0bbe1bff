// The pop-up menu: items are views on a menu model that holds captions and check marks.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/menu_model.h"
#include "winui/control.h"
#include "winui/handles.h"

namespace winui {

class TPopupMenu;

class TMenuItem : public TComponent {
public:
    TMenuItem(TPopupMenu* menu, std::size_t index) : menu_(menu), index_(index) {}
    const std::wstring& Caption() const;
    void SetCaption(const std::wstring& caption);
    bool Checked() const;
    // Checking a radio item unchecks the other radio items of its group.
    void SetChecked(bool checked);
    bool AutoCheck() const;
    bool RadioItem() const;
    int GroupIndex() const;
    bool IsSeparator() const { return Caption() == L"-"; }
    TNotifyEvent OnClick;
    // What choosing the item does: its check mark first, then its OnClick.
    void Click();

private:
    TPopupMenu* menu_;
    std::size_t index_;
};

class TPopupMenu : public TComponent {
public:
    TMenuItem* Add(const kelvo::MenuItemState& state);
    std::size_t Count() const { return items_.size(); }
    TMenuItem* Items(std::size_t index) const { return items_[index].get(); }
    kelvo::MenuModel& Model() { return model_; }

    // The window that owns the menu while it is open and receives its messages.
    HWND Owner = nullptr;
    // Opens the menu at a screen position and runs the chosen item, if any.
    void Popup(int x, int y);
    // The native menu for the current state; the caller owns it.
    UniqueMenu BuildMenu() const;

private:
    kelvo::MenuModel model_{{}};
    std::vector<std::unique_ptr<TMenuItem>> items_;
};

}  // namespace winui
