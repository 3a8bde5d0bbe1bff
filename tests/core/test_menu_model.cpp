/*
 * Runs sequences of user choices and programmed checks against MenuModel and compares the
 * resulting check marks with tables. item and clockMenu build the starting state, apply carries
 * out one step, and the marks are read back after the last step. Choosing toggles an item that has
 * autoCheck set; marking a radio item clears the other radio items of its group. Each case gets a
 * fresh model, so steps add up only within a case.
 */
#include "core/menu_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kelvo {
namespace {

// Three bool parameters stand side by side, so the compiler will not notice if two are swapped;
// the order is autoCheck, checked, radioItem. The group index takes effect only between items that
// have radioItem set.
MenuItemState item(const wchar_t* name, const wchar_t* caption, bool autoCheck, bool checked,
                   bool radioItem, int groupIndex) {
    MenuItemState s;
    s.name = name;
    s.caption = caption;
    s.autoCheck = autoCheck;
    s.checked = checked;
    s.radioItem = radioItem;
    s.groupIndex = groupIndex;
    return s;
}

// The clock's pop-up menu as it is at start-up, before a language is picked.
std::vector<MenuItemState> clockMenu() {
    // The cases address items by position, so the order matters: 0 to 4 are the options, 6 and 7
    // the languages, 9 is About, 11 is Exit, and 5, 8 and 10 are separators. Adding or moving an
    // item means changing Marks, kStartMarks and the tables as well. About, Exit and the last two
    // separators share group 1 with the languages but are not radio items.
    return {
        item(L"TVordergrund", L"Stay on &top", true, true, false, 0),
        item(L"tbeephour", L"Beep each &hour", true, true, false, 0),
        item(L"tbeephalfhour", L"Beep each 30 &minutes", true, true, false, 0),
        item(L"tshowdate", L"Show &date", true, true, false, 0),
        item(L"Titelleisteanzeigen", L"Show &titlebar", true, true, false, 0),
        item(L"N3", L"-", false, false, false, 0),
        item(L"SpracheDeutsch1", L"German", true, false, true, 1),
        item(L"SpracheEnglisch1", L"English", true, false, true, 1),
        item(L"N2", L"-", false, false, false, 1),
        item(L"UeberKelvoClock1", L"&About Kelvo Clock...", false, false, false, 1),
        item(L"N1", L"-", false, false, false, 1),
        item(L"Beenden1", L"E&xit", false, false, false, 1),
    };
}

// Choose takes the path of a picked menu item and obeys autoCheck. Check and Uncheck set the mark
// directly, whatever autoCheck says.
enum class Op { Choose, Check, Uncheck };

struct Step {
    Op op;
    std::size_t index;
};

using Marks = std::array<bool, 12>;

// One-letter names let each expected row be read as a picture of the menu, lined up under the
// index header below.
constexpr bool X = true;
constexpr bool o = false;
//                            0  1  2  3  4  5  6  7  8  9 10 11
constexpr Marks kStartMarks = {X, X, X, X, X, o, o, o, o, o, o, o};

// Runs over the 12 entries of Marks rather than over the model, so the model must hold at least 12
// items.
Marks marksOf(const MenuModel& m) {
    Marks marks{};
    for (std::size_t i = 0; i < marks.size(); ++i) marks[i] = m.item(i).checked;
    return marks;
}

void apply(MenuModel& m, const Step& s) {
    switch (s.op) {
        case Op::Choose: m.choose(s.index); break;
        case Op::Check: m.setChecked(s.index, true); break;
        case Op::Uncheck: m.setChecked(s.index, false); break;
    }
}

TEST(MenuModel, ClockMenuSequences) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Marks expected;
    };
    // Choosing 7 and then 6 marks English, then marks German and clears English. Choosing 6 twice
    // marks German and then clears it, leaving no language marked, while Check on 6 twice leaves
    // it marked. Unchecking a radio item never marks another one in its place. A mark set by code
    // on About (9) stays, both when About is chosen and when a language in the same group is
    // checked.
    const std::vector<Case> cases = {
        {"nothing done", {}, kStartMarks},
        {"choose stay on top", {{Op::Choose, 0}}, {o, X, X, X, X, o, o, o, o, o, o, o}},
        {"options toggle independently", {{Op::Choose, 1}, {Op::Choose, 3}},
         {X, o, X, o, X, o, o, o, o, o, o, o}},
        {"an option chosen twice is back", {{Op::Choose, 2}, {Op::Choose, 2}}, kStartMarks},
        {"all options off", {{Op::Choose, 0}, {Op::Choose, 1}, {Op::Choose, 2}, {Op::Choose, 3},
                             {Op::Choose, 4}},
         {o, o, o, o, o, o, o, o, o, o, o, o}},
        {"choose an unchecked radio item", {{Op::Choose, 7}}, {X, X, X, X, X, o, o, X, o, o, o, o}},
        {"choose english then german", {{Op::Choose, 7}, {Op::Choose, 6}},
         {X, X, X, X, X, o, X, o, o, o, o, o}},
        {"choose german then english", {{Op::Choose, 6}, {Op::Choose, 7}},
         {X, X, X, X, X, o, o, X, o, o, o, o}},
        {"choosing the checked radio item unchecks it", {{Op::Choose, 6}, {Op::Choose, 6}},
         kStartMarks},
        {"code checks german then english", {{Op::Check, 6}, {Op::Check, 7}},
         {X, X, X, X, X, o, o, X, o, o, o, o}},
        {"code checks a checked radio item again", {{Op::Check, 6}, {Op::Check, 6}},
         {X, X, X, X, X, o, X, o, o, o, o, o}},
        {"unchecking touches only that item", {{Op::Check, 6}, {Op::Uncheck, 7}},
         {X, X, X, X, X, o, X, o, o, o, o, o}},
        {"code unchecks the checked radio item", {{Op::Check, 7}, {Op::Uncheck, 7}}, kStartMarks},
        {"radio items leave options alone", {{Op::Choose, 1}, {Op::Check, 6}, {Op::Choose, 7}},
         {X, o, X, X, X, o, o, X, o, o, o, o}},
        {"options leave radio items alone", {{Op::Check, 7}, {Op::Choose, 0}, {Op::Uncheck, 4}},
         {o, X, X, X, o, o, o, X, o, o, o, o}},
        {"about and exit change nothing", {{Op::Choose, 9}, {Op::Choose, 11}}, kStartMarks},
        {"separators change nothing", {{Op::Choose, 5}, {Op::Choose, 8}, {Op::Choose, 10}},
         kStartMarks},
        {"about keeps the language", {{Op::Check, 6}, {Op::Choose, 9}, {Op::Choose, 11}},
         {X, X, X, X, X, o, X, o, o, o, o, o}},
        {"a manual mark survives choosing", {{Op::Check, 9}, {Op::Choose, 9}},
         {X, X, X, X, X, o, o, o, o, X, o, o}},
        {"radio rule spares non-radio items of the group", {{Op::Check, 9}, {Op::Check, 6}},
         {X, X, X, X, X, o, X, o, o, X, o, o}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuModel m(clockMenu());
        for (const Step& s : c.steps) apply(m, s);
        // Has to come before marksOf, which relies on the size; the assertion ends the test if it
        // is wrong.
        ASSERT_EQ(m.size(), 12u);
        EXPECT_EQ(marksOf(m), c.expected);
    }
}

TEST(MenuModel, ChoosingKeepsNamesAndCaptions) {
    MenuModel m(clockMenu());
    // Chooses each item once, separators and Exit included, so every kind of item goes through
    // choose.
    for (std::size_t i = 0; i < m.size(); ++i) m.choose(i);
    // The model was built from its own copy of the menu, so a second one serves as the reference.
    // The checked flags are left out of the comparison because choosing is meant to change them.
    const auto original = clockMenu();
    for (std::size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        EXPECT_EQ(m.item(i).name, original[i].name);
        EXPECT_EQ(m.item(i).caption, original[i].caption);
        EXPECT_EQ(m.item(i).autoCheck, original[i].autoCheck);
        EXPECT_EQ(m.item(i).radioItem, original[i].radioItem);
        EXPECT_EQ(m.item(i).groupIndex, original[i].groupIndex);
    }
}

TEST(MenuModel, RadioGroupsAreSeparate) {
    // Two radio groups side by side, and a plain checked item sharing the second group.
    auto makeMenu = [] {
        // Starts with marks on 0, 3 and 5. Items 0 and 1 form the first group and 2 to 4 the
        // second; 5 is a plain item carrying the second group's number, and 6 is a radio item
        // without autoCheck in a group of its own.
        return MenuModel({
            item(L"a1", L"A1", true, true, true, 0),
            item(L"a2", L"A2", true, false, true, 0),
            item(L"b1", L"B1", true, false, true, 1),
            item(L"b2", L"B2", true, true, true, 1),
            item(L"b3", L"B3", true, false, true, 1),
            item(L"plain", L"Plain", true, true, false, 1),
            item(L"c1", L"C1", false, false, true, 2),
        });
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<bool> expected;
    };
    // Choosing 4 marks b3 and clears b2 at index 3, but leaves a1 in the other group and the plain
    // item at 5 marked. Item 6 shows the difference between the two paths: Check marks it, Choose
    // does not.
    const std::vector<Case> cases = {
        {"check in the second group", {{Op::Check, 2}}, {X, o, X, o, o, X, o}},
        {"choose in the second group", {{Op::Choose, 4}}, {X, o, o, o, X, X, o}},
        {"choose in the first group", {{Op::Choose, 1}}, {o, X, o, X, o, X, o}},
        {"plain item toggles alone", {{Op::Choose, 5}}, {X, o, o, X, o, o, o}},
        {"checking by code ignores auto-check", {{Op::Check, 6}}, {X, o, o, X, o, X, X}},
        {"choosing a non-auto-check radio item does nothing", {{Op::Choose, 6}},
         {X, o, o, X, o, X, o}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuModel m = makeMenu();
        for (const Step& s : c.steps) apply(m, s);
        // A vector, since this menu has 7 items and marksOf expects 12.
        std::vector<bool> marks;
        for (std::size_t i = 0; i < m.size(); ++i) marks.push_back(m.item(i).checked);
        EXPECT_EQ(marks, c.expected);
    }
}

}  // namespace
}  // namespace kelvo
