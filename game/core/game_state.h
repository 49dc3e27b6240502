// GameState: the state of the game state machine; per-frame play runs only in Started.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

#include "game/core/enum_names.h"

namespace pulpline {

enum class GameState : int {
    NotStarted = 0,
    Started = 1,
    GameOver = 2,
    GameFinished = 3,
};

inline constexpr int kGameStateCount = 4;

template <>
struct EnumNames<GameState> {
    static constexpr std::array<std::string_view, kGameStateCount> names = {"NotStarted", "Started",
                                                                            "GameOver", "GameFinished"};
};

}  // namespace pulpline
