// PanelType: the interface panels the menus switch between.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

namespace pulpline {

enum class PanelType : int {
    Menu = 0,
    GamePlay = 1,
    GameOver = 2,
    GameFinished = 3,
};

inline constexpr int kPanelTypeCount = 4;

inline constexpr std::array<std::string_view, kPanelTypeCount> kPanelTypeNames = {"Menu", "GamePlay",
                                                                                  "GameOver", "GameFinished"};

// The value's name, e.g. "GameFinished"; "?" for a number outside the list.
constexpr std::string_view ToString(PanelType value) {
    const int i = static_cast<int>(value);
    return i >= 0 && i < kPanelTypeCount ? kPanelTypeNames[i] : std::string_view("?");
}

// A stored number back to its kind; false (and `out` untouched) when it names none.
constexpr bool TryParsePanelType(int number, PanelType& out) {
    if (number < 0 || number >= kPanelTypeCount) return false;
    out = static_cast<PanelType>(number);
    return true;
}

// A name back to its kind (exact spelling); false when it names none.
constexpr bool TryParsePanelType(std::string_view name, PanelType& out) {
    for (int i = 0; i < kPanelTypeCount; ++i)
        if (kPanelTypeNames[i] == name) {
            out = static_cast<PanelType>(i);
            return true;
        }
    return false;
}

}  // namespace pulpline
