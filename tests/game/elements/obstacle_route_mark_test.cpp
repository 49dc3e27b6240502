// A moving obstacle's route on the floor: a band as wide as its reach along the whole route, lying
// still while the obstacle walks it, nothing the rope or the character meets; an obstacle that stands
// still shows none.
#include "game/elements/obstacle_route_mark.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/line_renderer.h"
#include "game/core/level_file.h"
#include "game/core/text_resources.h"
#include "game/elements/obstacle.h"
#include "game/elements/obstacle_route.h"
#include "integration/level_files.h"
#include "support/game_harness.h"

namespace pulpline::test {
namespace {

const std::string kFruit = R"([{"type": "Orange", "position": [0, 0, 0], "scale": 1.5}])";
const std::string kObstacles =
    R"([{"type": "Bomb", "position": [-4, 0, 6], "scale": 1.5,
         "route": {"points": [[2, 0, 6], [2, 0, 9]], "speed": 2}},
        {"type": "CrabHand", "position": [3.5, 0, -3], "rotation": [0, 180, 0]}])";

Obstacle* Find(GameHarness& game, ObstacleType type) {
    for (Obstacle* o : game.rt().scenes().FindObjectsOfType<Obstacle>())
        if (o->type() == type) return o;
    return nullptr;
}

GameObject* MarkOf(const Obstacle& o) {
    const Transform* t = o.transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->gameObject()->name() == kRouteMarkName) return t->GetChild(i)->gameObject();
    return nullptr;
}

TEST(ObstacleRouteMarkTest, LiesStillAlongTheWholeRouteAsWideAsTheReachAndTouchesNothing) {
    GameHarness game({{"000.json", LevelJson(0, kFruit, kObstacles)}});
    ASSERT_TRUE(game.RunUntil([&] { return Find(game, ObstacleType::Bomb) != nullptr; }, 200));
    Obstacle* bomb = Find(game, ObstacleType::Bomb);
    GameObject* mark = MarkOf(*bomb);
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(mark->activeInHierarchy());
    EXPECT_EQ(mark->layer(), TextResources::LAYER_DECOR);
    EXPECT_TRUE(mark->GetComponentsInChildren<Collider>(true).empty());
    const LineRenderer* line = mark->GetComponent<LineRenderer>();
    ASSERT_NE(line, nullptr);
    const std::vector<Vector3> expected{
        {-4, kRouteMarkLift, 6}, {2, kRouteMarkLift, 6}, {2, kRouteMarkLift, 9}};
    ASSERT_EQ(line->positions().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(Approximately(line->positions()[i], expected[i])) << i;
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 2.0f * ObstacleFootprint(ObstacleType::Bomb).radius * 1.5f);

    // The bomb walks; its route stays where it is on the floor.
    ASSERT_TRUE(game.WaitForPlay());
    game.Run(60);
    EXPECT_GT(bomb->transform()->position().x, -3.0f);
    EXPECT_TRUE(line->useWorldSpace);
    EXPECT_TRUE(Approximately(line->positions()[0], expected[0]));

    // An obstacle that stands still shows no route, and a route taken away takes its mark along.
    const Obstacle* crab = Find(game, ObstacleType::CrabHand);
    ASSERT_NE(crab, nullptr);
    ASSERT_NE(MarkOf(*crab), nullptr);
    EXPECT_FALSE(MarkOf(*crab)->activeSelf());
    bomb->GetComponent<ObstacleRoute>()->Clear();
    EXPECT_FALSE(mark->activeSelf());
}

TEST(ObstacleRouteMarkTest, AKindThatReachesAheadCarriesItsBandAheadWithItsTurn) {
    GameHarness game({{"000.json", LevelJson(0, kFruit,
                                             R"([{"type": "Flamethrower", "position": [-3, 0, 6],
                                                  "rotation": [0, 90, 0],
                                                  "route": {"points": [[-3, 0, 8]]}}])")}});
    ASSERT_TRUE(game.RunUntil([&] { return Find(game, ObstacleType::Flamethrower) != nullptr; }, 200));
    const LineRenderer* line = MarkOf(*Find(game, ObstacleType::Flamethrower))->GetComponent<LineRenderer>();
    const float ahead = ObstacleFootprint(ObstacleType::Flamethrower).forward;  // turned to +x
    ASSERT_EQ(line->positions().size(), 2u);
    EXPECT_TRUE(Approximately(line->positions()[0], {-3 + ahead, kRouteMarkLift, 6}));
    EXPECT_TRUE(Approximately(line->positions()[1], {-3 + ahead, kRouteMarkLift, 8}));
}

}  // namespace
}  // namespace pulpline::test
