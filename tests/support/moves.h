// Steering moves the integration tests share: walking round a fruit or an obstacle and pulling away.
#pragma once

#include <cmath>

#include "engine/math/mathf.h"
#include "support/game_harness.h"

namespace pulpline::test {

// Walks `turns` times around `center` at `radius`, starting on the side facing the player, then
// pulls away from it until the level ends or `pullFrames` pass.
inline void WrapAndPull(GameHarness& game, Vector3 center, float radius, float turns = 1.3f,
                        int pullFrames = 600) {
    const Vector3 start = game.playerPosition();
    const float a0 = std::atan2(start.z - center.z, start.x - center.x);
    game.WalkTo(center + Vector3{std::cos(a0), 0, std::sin(a0)} * radius, 0.3f);
    const int steps = static_cast<int>(turns * 24.0f);
    for (int i = 1; i <= steps && game.state() == GameState::Started; ++i) {
        const float a = a0 + static_cast<float>(i) / 24.0f * 2.0f * Mathf::PI;
        game.WalkTo(center + Vector3{std::cos(a), 0, std::sin(a)} * radius, 0.3f, 120);
    }
    const Vector3 away = (game.playerPosition() - center).normalized();
    game.WalkTo(center + away * (radius + 6.0f), 0.2f, pullFrames);
    game.thumb().direction = {};
}

}  // namespace pulpline::test
