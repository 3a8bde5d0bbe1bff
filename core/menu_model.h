// Menu items as a model: caption, check mark, the auto-check and radio-group rules.
#pragma once
#include <string>
#include <vector>

namespace kelvo {

struct MenuItemState {
    std::wstring name;
    std::wstring caption;  // "-" makes a separator
    bool autoCheck = false;
    bool checked = false;
    bool radioItem = false;
    int groupIndex = 0;
};

class MenuModel {
public:
    explicit MenuModel(std::vector<MenuItemState> items) : items_(std::move(items)) {}

    std::size_t size() const { return items_.size(); }
    const MenuItemState& item(std::size_t i) const { return items_[i]; }
    MenuItemState& item(std::size_t i) { return items_[i]; }
    void add(MenuItemState item) { items_.push_back(std::move(item)); }

    // Sets a check mark; a radio item that becomes checked unchecks the other radio items of
    // its group. Unchecking touches nothing else.
    void setChecked(std::size_t i, bool checked);
    // What choosing the item does to the marks before its click handler runs.
    void choose(std::size_t i);

private:
    std::vector<MenuItemState> items_;
};

}  // namespace kelvo
