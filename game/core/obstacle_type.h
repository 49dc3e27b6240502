// ObstacleType: the kind of an obstacle element; keys the obstacle pool and picks its behaviour.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

#include "game/core/enum_names.h"

namespace pulpline {

enum class ObstacleType : int {
    Normal = 0,
    Bomb = 1,
    Cutter = 2,
    Flamethrower = 3,
    Snowman = 4,
    Scissors = 5,
    PalmTree = 6,
    CrabHand = 7,
    TrashCan = 8,
    SpikeRotator = 9,
};

inline constexpr int kObstacleTypeCount = 10;

template <>
struct EnumNames<ObstacleType> {
    static constexpr std::array<std::string_view, kObstacleTypeCount> names = {
        "Normal",   "Bomb",     "Cutter",   "Flamethrower", "Snowman",
        "Scissors", "PalmTree", "CrabHand", "TrashCan",     "SpikeRotator"};
};

}  // namespace pulpline
