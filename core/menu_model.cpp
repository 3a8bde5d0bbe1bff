/*
 * Keeps check marks consistent within radio groups; choose toggles through setChecked, so the
 * group rule applies there too.
 */
#include "core/menu_model.h"

namespace kelvo {

void MenuModel::setChecked(std::size_t i, bool checked) {
    MenuItemState& target = items_[i];
    target.checked = checked;
    // Clearing a mark may leave a group with none checked.
    if (!checked || !target.radioItem) return;
    for (std::size_t j = 0; j < items_.size(); ++j) {
        MenuItemState& other = items_[j];
        if (j != i && other.radioItem && other.groupIndex == target.groupIndex) other.checked = false;
    }
}

void MenuModel::choose(std::size_t i) {
    if (items_[i].autoCheck) setChecked(i, !items_[i].checked);
}

}  // namespace kelvo
