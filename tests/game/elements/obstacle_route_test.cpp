// A moving obstacle: it walks its route there and back at its speed while the level is played, the
// autopilot sees the whole of the route as dangerous.
#include "game/elements/obstacle_route.h"

#include <gtest/gtest.h>

#include "game/autopilot/level_reader.h"
#include "game/core/levels_manager.h"
#include "game/elements/obstacle.h"
#include "integration/level_files.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

const std::string kFruit = R"([{"type": "Orange", "position": [0, 0, 0], "scale": 1.5}])";
// A bomb going from x -4 to x 2 and on to z 3, at 2 units a second: 6 + 3 = 9 units one way.
const std::string kMovingBomb =
    R"([{"type": "Bomb", "position": [-4, 0, 6], "route": {"points": [[2, 0, 6], [2, 0, 9]], "speed": 2}}])";

Obstacle* TheBomb(GameHarness& game) {
    for (Obstacle* o : game.rt().scenes().FindObjectsOfType<Obstacle>())
        if (o->type() == ObstacleType::Bomb) return o;
    return nullptr;
}

TEST(ObstacleRouteTest, WalksThereAndBackWhileTheLevelIsPlayed) {
    GameHarness game({{"000.json", LevelJson(0, kFruit, kMovingBomb)}});
    ASSERT_TRUE(game.RunUntil([&] { return TheBomb(game) != nullptr; }, 200));
    Obstacle* bomb = TheBomb(game);
    const ObstacleRoute* route = bomb->GetComponent<ObstacleRoute>();
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->points().size(), 3u);
    // Along the way, the turn at the far end, and back past the start of the round trip.
    const struct {
        float travelled;
        Vector3 at;
    } cases[] = {{0, {-4, 0, 6}}, {3, {-1, 0, 6}}, {7, {2, 0, 7}}, {9, {2, 0, 9}}, {10, {2, 0, 8}},
                 {15, {-1, 0, 6}}, {18, {-4, 0, 6}}, {21, {-1, 0, 6}}, {-3, {-1, 0, 6}}};
    for (const auto& c : cases)
        EXPECT_TRUE(Approximately(route->PositionAt(c.travelled), c.at)) << c.travelled;

    // Still before the countdown ends, then on its way at its speed.
    EXPECT_TRUE(Approximately(bomb->transform()->position(), {-4, 0, 6}));
    ASSERT_TRUE(game.WaitForPlay());
    game.Run(60);
    EXPECT_NEAR(bomb->transform()->position().x, -2.0f, 0.1f);
    EXPECT_FLOAT_EQ(bomb->transform()->position().z, 6.0f);
}

TEST(ObstacleRouteTest, TheAutopilotSeesTheWholeRouteAsDangerous) {
    GameHarness game({{"000.json", LevelJson(0, kFruit, kMovingBomb)}});
    ASSERT_TRUE(game.RunUntil([&] { return game.player() != nullptr; }, 200));
    game.Run(2);
    LevelController* controller = game.levels()->currentLevelModel->levelController.get();
    ASSERT_NE(controller, nullptr);
    autopilot::LevelSnapshot snap;
    std::vector<Ref<Fruit>> fruits;
    ASSERT_TRUE(autopilot::LevelReader::Read(*controller, snap, fruits));
    for (Vector2 p : {Vector2{-4, 6}, Vector2{0, 6}, Vector2{2, 6}, Vector2{2, 9}})
        EXPECT_LT(snap.Clearance(p), 0.01f) << p.x << " " << p.y;
    EXPECT_GT(snap.Clearance({-1, 3}), 1.5f);
    ASSERT_FALSE(snap.zones.empty());
    for (const autopilot::DangerZone& z : snap.zones) EXPECT_TRUE(z.moving);
}

}  // namespace
}  // namespace pulpline::test
