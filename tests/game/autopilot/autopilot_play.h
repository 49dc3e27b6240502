// One level played by the autopilot from a fresh start, through the game's own level loader and its
// joystick, until the level ends or a time limit passes.
#pragma once

#include <optional>
#include <string>

#include "game/autopilot/autopilot.h"
#include "support/game_harness.h"

namespace pulpline::test {

struct AutopilotOutcome {
    std::optional<bool> won;  // empty: still playing when the time ran out
    int frames = 0;
    int squeezed = 0, fruits = 0;
    AutopilotLevelStats stats;
};

inline AutopilotOutcome PlayWithAutopilot(const std::string& levelJson, const std::string& name,
                                          int maxFrames = 60 * 150) {
    GameHarness game({{"000.json", levelJson}}, name);
    Autopilot pilot;
    pilot.measureRope = true;
    game.rt().SetInputSource(&pilot);
    AutopilotOutcome out;
    for (; out.frames < maxFrames; ++out.frames) {
        game.Frame();
        if (!game.history().empty() && game.history()[0].won) break;
    }
    if (!game.history().empty()) {
        out.won = game.history()[0].won;
        out.squeezed = game.history()[0].squeezed;
        out.fruits = game.history()[0].fruits;
    }
    out.stats = pilot.stats();
    return out;
}

}  // namespace pulpline::test
