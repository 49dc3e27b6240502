// What the autopilot reads of a level from the scene: each fruit's ring as the circle a tight rope
// lies on, and each obstacle's danger zone over its whole motion (a spinner's sweep, the crab hand's
// strike, the flame).
#include <gtest/gtest.h>

#include <cmath>

#include "game/autopilot/level_reader.h"
#include "game/core/levels_manager.h"
#include "integration/level_files.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

using autopilot::LevelSnapshot;

// The obstacles stand far apart: the zone nearest a point beside one is that obstacle's.
float ZoneDistance(const LevelSnapshot& level, Vector2 p) { return level.Clearance(p); }

TEST(LevelReaderTest, ReadsRingsAndDangerZonesFromTheScene) {
    // Facing +z (yaw 0): the crab strikes toward +z, the flame sprays toward +z.
    const std::string level = LevelJson(0, R"([{"type": "Orange", "position": [0, 0, 0], "scale": 1.5}])",
                                        R"([{"type": "Cutter", "position": [-5, 0, 6]},
            {"type": "CrabHand", "position": [0, 0, 5]},
            {"type": "Flamethrower", "position": [5, 0, 4]}])");
    GameHarness game({{"000.json", level}});
    ASSERT_TRUE(game.RunUntil([&] { return game.player() != nullptr; }, 200));
    game.Run(2);
    LevelController* controller = game.levels()->currentLevelModel->levelController.get();
    ASSERT_NE(controller, nullptr);
    LevelSnapshot snap;
    std::vector<Ref<Fruit>> fruits;
    ASSERT_TRUE(autopilot::LevelReader::Read(*controller, snap, fruits));

    ASSERT_EQ(snap.fruits.size(), 1u);
    // The orange's ring: sphere centres at (0.6 - 0.06) x 1.5, spheres of 0.12 x 1.5, met by a rope of
    // radius 0.06 lying on the floor.
    const float ring = 0.54f * 1.5f, sphere = 0.18f, rise = sphere - 0.06f;
    EXPECT_NEAR(snap.fruits[0].contact.radius, ring + std::sqrt(0.24f * 0.24f - rise * rise), 0.02f);
    EXPECT_NEAR(snap.fruits[0].contact.center.x, 0.0f, 1e-3f);
    EXPECT_NEAR(snap.fruits[0].contact.center.y, 0.0f, 1e-3f);
    EXPECT_EQ(snap.maxRopeLength, 14.0f);
    EXPECT_EQ(snap.obstacleCount, 3);
    EXPECT_NEAR(snap.topSpeed, 3.6f, 1e-3f);

    // The cutter's blades (boxes 1.66 long) sweep a disc round its axis, whatever their angle now.
    for (int k = 0; k < 8; ++k) {
        const Vector2 edge = Vector2{-5, 6} + autopilot::FromAngle(0.785f * k) * 0.75f;
        EXPECT_LT(ZoneDistance(snap, edge), 0.01f) << k;
    }
    EXPECT_GT(ZoneDistance(snap, {-5, 7.2f}), 0.2f);
    // The crab's claw reaches about 1.5 ahead at rest and 0.7 further in its strike; not behind.
    EXPECT_LT(ZoneDistance(snap, {0.1f, 5 + 2.0f}), 0.01f);
    EXPECT_GT(ZoneDistance(snap, {0, 5 - 1.2f}), 0.5f);
    // The flame runs 2 units ahead of the nozzle.
    EXPECT_LT(ZoneDistance(snap, {5, 4 + 2.2f}), 0.01f);
    EXPECT_GT(ZoneDistance(snap, {5, 4 - 1.0f}), 0.3f);
}

}  // namespace
}  // namespace pulpline::test
