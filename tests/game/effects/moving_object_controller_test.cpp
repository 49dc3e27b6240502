// MovingObjectController: a route's steps (passing on within 0.1 in the same step, the turns, the
// callback), the endless back-and-forth, and GetRandomPositionInRadius's horizontal scatter.
#include "game/effects/moving_object_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/random/random.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

using QuorvaneUtilities::MovingObjectController;

constexpr float kDt = 0.1f;

class MovingObjectControllerTest : public RuntimeTest {
  protected:
    MovingObjectControllerTest() {
        mover = GameObject::Create("Boat");
        route = mover->AddComponent<MovingObjectController>();
        Step(1, kDt);  // so the frame time the first step reads is kDt
    }
    Vector3 Pos() const { return mover->transform()->position(); }
    Vector3 Facing() const { return mover->transform()->forward(); }
    static void ExpectNear(Vector3 a, Vector3 b, const char* what = "") {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
    }

    GameObject* mover;
    MovingObjectController* route;
};

TEST_F(MovingObjectControllerTest, WalksEachLegAtItsSpeedPassingOnWithinReachInTheSameStep) {
    mover->transform()->SetPosition({7, 7, 7});
    int finished = 0;
    route->StartMovingObject(
        mover->transform(), {{0, 0, 0}, {0, 0, 10}, {5, 0, 10}}, 10.0f, 0.0f, [&] { ++finished; }, 0.0f,
        false);
    // On the first point at once, and on to the second in the same step: one unit along already.
    ExpectNear(Pos(), {0, 0, 1}, "first step");
    ExpectNear(Facing(), {0, 0, 1});
    for (int i = 2; i <= 10; ++i) {
        Step(1, kDt);
        ExpectNear(Pos(), {0, 0, static_cast<float>(i)});
    }
    Step(1, kDt);  // at (0, 0, 10): the third point is taken and the first unit walked in this step
    ExpectNear(Pos(), {1, 0, 10}, "turned the corner");
    ExpectNear(Facing(), {1, 0, 0});
    Step(4, kDt);
    ExpectNear(Pos(), {5, 0, 10});
    EXPECT_EQ(finished, 0) << "the end is seen in the next step";
    Step(1, kDt);
    EXPECT_EQ(finished, 1);
    Step(20, kDt);
    EXPECT_EQ(finished, 1);
    ExpectNear(Pos(), {5, 0, 10});
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
}

TEST_F(MovingObjectControllerTest, StopsWithinReachOfAPointWithoutSnappingOntoIt) {
    route->StartMovingObject(mover->transform(), {{0, 0, 0}, {0, 0, 1.05f}}, 1.0f, 0.0f, nullptr, 0.0f,
                             false);
    ExpectNear(Pos(), {0, 0, 0.1f});
    Step(9, kDt);  // 1.0: within 0.1 of 1.05, so the leg is over
    ExpectNear(Pos(), {0, 0, 1.0f});
    Step(5, kDt);
    ExpectNear(Pos(), {0, 0, 1.0f});
}

// Our choice where the end position is right where the object stands: it keeps the rotation it has,
// so a route's first orientation is the object's own until it has somewhere to walk.
TEST_F(MovingObjectControllerTest, KeepsItsOwnOrientationUntilItHasSomewhereToGo) {
    const Quaternion turned = Quaternion::Euler(0, 45, 0);
    mover->transform()->SetRotation(turned);
    route->StartMovingObject(mover->transform(), {{3, 0, 3}}, 1.0f, 0.0f, nullptr, 0.0f, false);
    EXPECT_NEAR(Quaternion::Angle(mover->transform()->rotation(), turned), 0.0f, 0.01f);
    ExpectNear(Pos(), {3, 0, 3});

    route->StartMovingObject(mover->transform(), {{3, 0, 3}, {3, 0, -3}}, 1.0f, 0.0f, nullptr, 0.0f, false);
    ExpectNear(Facing(), {0, 0, -1}, "faces its first leg from the first step");
}

TEST_F(MovingObjectControllerTest, ReversibleRouteRunsBackAndForthCallingBackAtEachEnd) {
    int finished = 0;
    route->StartMovingObject(
        mover->transform(), {{0, 0, 0}, {0, 0, 2}}, 10.0f, 0.0f, [&] { ++finished; }, 0.0f, true);
    Step(1, kDt);
    ExpectNear(Pos(), {0, 0, 2});
    Step(1, kDt);  // the end: callback, a jump to the last point, and the first unit of the way back
    EXPECT_EQ(finished, 1);
    ExpectNear(Pos(), {0, 0, 1});
    ExpectNear(Facing(), {0, 0, -1});
    Step(2, kDt);
    EXPECT_EQ(finished, 2);
    ExpectNear(Pos(), {0, 0, 1});
    ExpectNear(Facing(), {0, 0, 1});
    Step(40, kDt);
    EXPECT_EQ(finished, 22);
    EXPECT_EQ(rt.scheduler().runningCount(), 1);
}

TEST_F(MovingObjectControllerTest, MovesInLocalSpaceAfterAWorldPlacement) {
    GameObject* dock = GameObject::Create("Dock");
    dock->transform()->SetPosition({3, 0, 0});
    mover->transform()->SetParent(dock->transform(), false);
    route->StartMovingObject(mover->transform(), {{0, 0, 0}, {0, 0, 10}}, 10.0f, 0.0f, nullptr, 0.0f, false);
    // Placed at world (0, 0, 0), i.e. local (-3, 0, 0); the legs then run to the points taken as local
    // positions, the first one included.
    ExpectNear(mover->transform()->localPosition(), {-2, 0, 0});
    Step(20, kDt);
    ExpectNear(mover->transform()->localPosition(), {0, 0, 10});
    ExpectNear(Pos(), {3, 0, 10});
}

TEST_F(MovingObjectControllerTest, SurvivesItsObjectOrItselfGoingAndRoutesThatNeverWait) {
    // A route with nothing to walk, back and forth: one lap per frame, never a hang.
    int laps = 0;
    route->StartMovingObject(
        mover->transform(), {{1, 0, 1}}, 1.0f, 0.0f, [&] { ++laps; }, 0.0f, true);
    EXPECT_EQ(laps, 1);
    Step(5, kDt);
    EXPECT_EQ(laps, 6);

    GameObject* buoy = GameObject::Create("Buoy");
    route->StartMovingObject(buoy->transform(), {{0, 0, 0}, {0, 0, 50}}, 1.0f, 0.0f, nullptr, 0.0f, false);
    Step(2, kDt);
    DestroyImmediate(buoy);
    Step(2, kDt);

    // The callback destroys the controller itself at once.
    GameObject* raft = GameObject::Create("Raft");
    auto* own = raft->AddComponent<MovingObjectController>();
    own->StartMovingObject(
        raft->transform(), {{0, 0, 0}, {0, 0, 0.5f}}, 10.0f, 0.0f,
        [own] { DestroyImmediate(static_cast<Component*>(own)); }, 0.0f, true);
    Step(3, kDt);
    EXPECT_EQ(raft->GetComponent<MovingObjectController>(), nullptr);

    route->StartMovingObject(mover->transform(), {}, 1.0f, 0.0f, nullptr, 0.0f, false);  // ignored
    route->StartMovingObject(nullptr, {{0, 0, 0}}, 1.0f, 0.0f, nullptr, 0.0f, false);
}

TEST(GetRandomPositionInRadiusTest, HorizontalScatterUniformInDistance) {
    Random::InitState(7);
    const Vector3 centre{3, -2, 5};
    EXPECT_EQ(MovingObjectController::GetRandomPositionInRadius(centre, 0.0f), centre);
    int inner = 0;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        const Vector3 p = MovingObjectController::GetRandomPositionInRadius(centre, 2.0f);
        EXPECT_EQ(p.y, centre.y);
        const float r = std::hypot(p.x - centre.x, p.z - centre.z);
        EXPECT_LE(r, 2.0f + 1e-5f);
        if (r < 1.0f) ++inner;
    }
    // Uniform in length, not in area: half the points within half the radius (a quarter for an even
    // spread over the disc).
    EXPECT_NEAR(inner / static_cast<float>(kDraws), 0.5f, 0.04f);
}

}  // namespace
}  // namespace pulpline::test
