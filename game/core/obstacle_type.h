// ObstacleType: the kind of an obstacle element; keys the obstacle pool and picks its behaviour.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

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

inline constexpr std::array<std::string_view, kObstacleTypeCount> kObstacleTypeNames = {
    "Normal",   "Bomb",     "Cutter",   "Flamethrower", "Snowman",
    "Scissors", "PalmTree", "CrabHand", "TrashCan",     "SpikeRotator"};

// The value's name, e.g. "SpikeRotator"; "?" for a number outside the list.
constexpr std::string_view ToString(ObstacleType value) {
    const int i = static_cast<int>(value);
    return i >= 0 && i < kObstacleTypeCount ? kObstacleTypeNames[i] : std::string_view("?");
}

// A stored number back to its kind; false (and `out` untouched) when it names none.
constexpr bool TryParseObstacleType(int number, ObstacleType& out) {
    if (number < 0 || number >= kObstacleTypeCount) return false;
    out = static_cast<ObstacleType>(number);
    return true;
}

// A name back to its kind (exact spelling); false when it names none.
constexpr bool TryParseObstacleType(std::string_view name, ObstacleType& out) {
    for (int i = 0; i < kObstacleTypeCount; ++i)
        if (kObstacleTypeNames[i] == name) {
            out = static_cast<ObstacleType>(i);
            return true;
        }
    return false;
}

}  // namespace pulpline
