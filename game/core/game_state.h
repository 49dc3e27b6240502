// GameState: the state of the game state machine; per-frame play runs only in Started.
// Levels, pools and effect lists store these kinds as integers, so every value keeps its number.
#pragma once

#include <array>
#include <string_view>

namespace pulpline {

enum class GameState : int {
    NotStarted = 0,
    Started = 1,
    GameOver = 2,
    GameFinished = 3,
};

inline constexpr int kGameStateCount = 4;

inline constexpr std::array<std::string_view, kGameStateCount> kGameStateNames = {"NotStarted", "Started",
                                                                                  "GameOver", "GameFinished"};

// The value's name, e.g. "GameFinished"; "?" for a number outside the list.
constexpr std::string_view ToString(GameState value) {
    const int i = static_cast<int>(value);
    return i >= 0 && i < kGameStateCount ? kGameStateNames[i] : std::string_view("?");
}

// A stored number back to its kind; false (and `out` untouched) when it names none.
constexpr bool TryParseGameState(int number, GameState& out) {
    if (number < 0 || number >= kGameStateCount) return false;
    out = static_cast<GameState>(number);
    return true;
}

// A name back to its kind (exact spelling); false when it names none.
constexpr bool TryParseGameState(std::string_view name, GameState& out) {
    for (int i = 0; i < kGameStateCount; ++i)
        if (kGameStateNames[i] == name) {
            out = static_cast<GameState>(i);
            return true;
        }
    return false;
}

}  // namespace pulpline
