// The route planner on plain level snapshots: a plan wraps every fruit, keeps the walk and the rope off
// the danger zones and inside the box, notices a rope too short for the walk, and, with every fruit
// wrapped already, winds onto the one the rope ends on.
#include <gtest/gtest.h>

#include "game/autopilot/route_planner.h"

namespace pulpline::autopilot {
namespace {

FruitInfo Fruit(Vector2 at, float radius = 0.9f) {
    FruitInfo f;
    f.contact = {at, radius};
    f.inner = radius;
    f.ringCount = 16;
    f.needed = 12;
    return f;
}

LevelSnapshot TwoFruitsAndAPost(float maxRope) {
    LevelSnapshot level;
    level.spool = {0, -6.25f};
    level.player = {0, -4.6f};
    level.xMin = -4.5f;
    level.xMax = 4.5f;
    level.zMin = -6.0f;
    level.zMax = 6.5f;
    level.maxRopeLength = maxRope;
    level.topSpeed = 3.6f;
    level.stretchSpeed = 2.0f;
    level.fruits = {Fruit({-2.6f, 1.0f}), Fruit({2.6f, 3.5f})};
    DangerZone post;
    post.zone.radius = 0.55f;
    post.zone.SetPoints({{0.2f, -1.2f}});
    level.zones.push_back(post);
    level.obstacleCount = 1;
    return level;
}

TautRope Fresh(const LevelSnapshot& level) {
    TautRope rope;
    rope.Reset(level.spool, level.player);
    return rope;
}

TEST(RoutePlannerTest, APlanWrapsEveryFruitAndKeepsTheRopeOffTheDanger) {
    const LevelSnapshot level = TwoFruitsAndAPost(22.0f);
    const TautRope rope = Fresh(level);
    const Route route = RoutePlanner::Plan(level, rope, level.player);
    ASSERT_TRUE(route.valid) << "clearance " << route.clearance << ", risk " << static_cast<int>(route.risk);
    EXPECT_GE(route.clearance, PlannerSettings{}.safeClearance);
    EXPECT_EQ(route.order.size(), 2u);
    ASSERT_GT(route.cycleFrom, 0u);
    EXPECT_NEAR(route.along.back() - route.along[route.cycleFrom],
                kTwoPi * (level.fruits[route.order.back()].contact.radius + 0.75f), 0.5f)
        << "the route ends in one turn round the last fruit, walked again and again";
    for (const Vector2& p : route.points) {
        EXPECT_TRUE(level.Inside(p)) << p.x << ", " << p.y;
        EXPECT_GT(level.Clearance(p), 0.3f);
    }
    // Walking the route, every fruit ends up held by more than its squeeze needs.
    TautRope model = rope;
    for (size_t i = 0; i < route.points.size() && route.along[i] <= route.windFrom; ++i)
        model.MoveEnd(route.points[i], level.fruits);
    for (size_t f = 0; f < level.fruits.size(); ++f)
        EXPECT_TRUE(RoutePlanner::Wrapped(level.fruits[f], model.ArcOn(static_cast<int>(f)))) << f;
}

TEST(RoutePlannerTest, ARopeTooShortForTheWalkIsSeen) {
    const LevelSnapshot level = TwoFruitsAndAPost(6.0f);
    const Route route = RoutePlanner::Plan(level, Fresh(level), level.player);
    EXPECT_FALSE(route.valid);
    EXPECT_TRUE(route.held) << "held back by the rope before the last wrap";
}

TEST(RoutePlannerTest, WithEveryFruitWrappedThePlanWindsOntoTheFruitTheRopeEndsOn) {
    const LevelSnapshot level = TwoFruitsAndAPost(22.0f);
    TautRope rope = Fresh(level);
    const Route first = RoutePlanner::Plan(level, rope, level.player);
    ASSERT_TRUE(first.valid);
    for (size_t i = 0; i < first.points.size() && first.along[i] <= first.windFrom; ++i)
        rope.MoveEnd(first.points[i], level.fruits);
    const Vector2 at = rope.end();
    const Route again = RoutePlanner::Plan(level, rope, at);
    ASSERT_FALSE(again.empty());
    ASSERT_EQ(again.order.size(), 1u);
    EXPECT_EQ(again.order[0], rope.pegs().back().fruit);
    EXPECT_NEAR(again.windFrom, 0.0f, 0.5f) << "nothing left to walk to: winding at once";
}

}  // namespace
}  // namespace pulpline::autopilot
