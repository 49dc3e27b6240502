// PanelType: the interface panels the menus switch between.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

#include "game/core/enum_names.h"

namespace pulpline {

enum class PanelType : int {
    Menu = 0,
    GamePlay = 1,
    GameOver = 2,
    GameFinished = 3,
};

inline constexpr int kPanelTypeCount = 4;

template <>
struct EnumNames<PanelType> {
    static constexpr std::array<std::string_view, kPanelTypeCount> names = {"Menu", "GamePlay", "GameOver",
                                                                            "GameFinished"};
};

}  // namespace pulpline
