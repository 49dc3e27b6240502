// Obstacles: the reaction to a cut rope by kind, the stop behaviour by kind once the level is won (and
// not when it is lost), the on-stop slide, the crab hand's random strikes, and the spinner.
#include "game/elements/obstacle.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/object/transform.h"
#include "game/core/game_manager.h"
#include "game/elements/bomb_controller.h"
#include "game/elements/crab_hand_controller.h"
#include "game/elements/scissors_controller.h"
#include "game/elements/spin_obj.h"
#include "tests/game/elements/elements_scene.h"

namespace pulpline::test {
namespace {

// The tests drive obstacles through two entry points, OnRopeCollision for a cut rope and
// StopObstacle or the game state for a won level, and read the result back from the animator, the
// spinner, a named child or the scheduler's task count.
class ObstacleTest : public ElementsSceneTest {
  protected:
    // The type goes in twice, once to pick the pool and once to tell the obstacle its kind. The
    // closing Step gives it a first frame before the test acts on it; that frame also advances
    // obstacles placed earlier.
    Obstacle* Place(ObstacleType type, Vector3 position = {}) {
        Obstacle* o = elements().RequestObstacleFromPool(type);
        o->InitObstacle(position, {0, 0, 0}, 1.0f, {}, type);
        Step();
        return o;
    }
    static Animator* Anim(Obstacle* o) { return o->GetComponent<Animator>(); }
    static SpinObj* Spinner(Obstacle* o) { return o->GetComponentInChildren<SpinObj>(); }
    // The search has to reach inactive children too, because tests look up parts such as the spark
    // after they have been switched off.
    static GameObject* Child(Obstacle* o, const std::string& name) {
        for (Transform* t : o->gameObject()->GetComponentsInChildren<Transform>(true))
            if (t->gameObject()->name() == name) return t->gameObject();
        // Callers dereference the result at once, so the name has to match a child of that kind
        // exactly.
        return nullptr;
    }
    GameManager& game() { return *MenuObjects().game; }
};

TEST_F(ObstacleTest, PlacingSetsThePoseScaleAndKind) {
    // Goes to the pool directly instead of through Place, so no frame runs and the checks see what
    // InitObstacle alone has written.
    Obstacle* o = elements().RequestObstacleFromPool(ObstacleType::TrashCan);
    o->InitObstacle({3, 0, -1}, {0, 90, 0}, 1.25f, {}, ObstacleType::TrashCan);
    EXPECT_TRUE(Approximately(o->transform()->position(), {3, 0, -1}));
    EXPECT_TRUE(Approximately(o->transform()->localRotation(), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(Approximately(o->transform()->localScale(), Vector3::one() * 1.25f));
    EXPECT_EQ(o->type(), ObstacleType::TrashCan);
    EXPECT_FLOAT_EQ(o->scaleMultiplier(), 1.25f);
}

TEST_F(ObstacleTest, ReactionsToACutRopeByKind) {
    Obstacle* bomb = Place(ObstacleType::Bomb, {1, 0, 2});
    bomb->OnRopeCollision();
    EXPECT_FALSE(bomb->gameObject()->activeSelf());  // a free pool element again
    ASSERT_EQ(ActiveEffects(EffectType::TNTExplosion), 1);
    EXPECT_TRUE(Approximately(effects().spawned(EffectType::TNTExplosion)[0].obj->transform()->position(),
                              {1, 0, 2}));

    Obstacle* scissors = Place(ObstacleType::Scissors);
    scissors->OnRopeCollision();
    EXPECT_TRUE(Anim(scissors)->GetBool("Close"));
    // Hide belongs to the stop after a win; a cut rope must close the blades and leave them in
    // view.
    EXPECT_FALSE(Anim(scissors)->GetBool("Hide"));

    Obstacle* crab = Place(ObstacleType::CrabHand);
    auto* hand = crab->GetComponent<CrabHandController>();
    crab->OnRopeCollision();
    EXPECT_TRUE(hand->handClosedState());
    EXPECT_TRUE(Anim(crab)->GetBool("Attack"));  // one strike, consumed by the animation next frame

    // The remaining kinds ignore a cut rope. They must stay active, and the effect count after the
    // loop must still be the bomb's single explosion.
    for (ObstacleType type :
         {ObstacleType::Normal, ObstacleType::Cutter, ObstacleType::Flamethrower, ObstacleType::Snowman,
          ObstacleType::PalmTree, ObstacleType::TrashCan, ObstacleType::SpikeRotator}) {
        Obstacle* o = Place(type);
        o->OnRopeCollision();
        EXPECT_TRUE(o->gameObject()->activeSelf()) << ToString(type);
    }
    EXPECT_EQ(ActiveEffects(EffectType::TNTExplosion), 1);
}

TEST_F(ObstacleTest, WinningStopsEachKindOnce) {
    Obstacle* bomb = Place(ObstacleType::Bomb);
    Obstacle* cutter = Place(ObstacleType::Cutter);
    Obstacle* spikes = Place(ObstacleType::SpikeRotator);
    Obstacle* flame = Place(ObstacleType::Flamethrower);
    Obstacle* scissors = Place(ObstacleType::Scissors);
    Obstacle* crab = Place(ObstacleType::CrabHand);
    Obstacle* snowman = Place(ObstacleType::Snowman);
    // Ten frames of normal play come first, so a stop seen later can be put down to the win and
    // not to placement.
    Step(10);
    EXPECT_TRUE(Child(bomb, "FuseSpark")->activeSelf());
    EXPECT_FALSE(cutter->stopped());

    // Nothing calls StopObstacle here: one frame after the win, the obstacles must have stopped by
    // themselves.
    game().GameFinished(0.0f);
    Step();
    for (Obstacle* o : {bomb, cutter, spikes, flame, scissors, crab, snowman}) EXPECT_TRUE(o->stopped());
    EXPECT_FALSE(Child(bomb, "FuseSpark")->activeSelf());
    EXPECT_TRUE(Anim(bomb)->GetBool("Hide"));
    EXPECT_FALSE(Spinner(cutter)->doSpin);
    EXPECT_FALSE(Spinner(spikes)->doSpin);
    EXPECT_FALSE(Child(flame, "Flame")->activeSelf());
    EXPECT_TRUE(Anim(scissors)->GetBool("Close"));
    EXPECT_TRUE(Anim(scissors)->GetBool("Hide"));
    EXPECT_TRUE(Anim(crab)->GetBool("Hide"));
    // The snowman has no visible stop behaviour, so apart from the stopped flag it just has to
    // stay in place.
    EXPECT_TRUE(snowman->gameObject()->activeSelf());

    // A stopped blade keeps its angle.
    const Quaternion angle = Spinner(cutter)->transform()->localRotation();
    Step(20);
    EXPECT_EQ(Spinner(cutter)->transform()->localRotation(), angle);
    // Later finished frames, or a direct second stop, do nothing more.
    const int tasks = rt.scheduler().runningCount();
    // No frame runs between the two counts, so a second slide started by this call would show as
    // one extra task.
    cutter->StopObstacle();
    EXPECT_EQ(rt.scheduler().runningCount(), tasks);
}

TEST_F(ObstacleTest, TheMovingPartSlidesToItsRestAndOnlyWhereThereIsOne) {
    Obstacle* cutter = Place(ObstacleType::Cutter);
    Obstacle* normal = Place(ObstacleType::Normal);
    ASSERT_TRUE(cutter->movableTransform);
    ASSERT_FALSE(normal->movableTransform);
    // The baseline is taken with both obstacles already placed, so later differences come from the
    // stops alone.
    const int tasks = rt.scheduler().runningCount();
    normal->StopObstacle();
    EXPECT_EQ(rt.scheduler().runningCount(), tasks);  // no slide without a moving part

    Transform* mount = cutter->movableTransform.get();
    const Vector3 start = mount->localPosition();
    cutter->StopObstacle();
    EXPECT_EQ(rt.scheduler().runningCount(), tasks + 1);
    // The slide lasts the inverse of its speed: a speed of 2 would give 0.5 s, checked at 0.25 s
    // and again at 0.6 s.
    const float slide = 1.0f / cutter->onStopAnimSpeed;
    Simulate(slide * 0.5f);
    const Vector3 mid = mount->localPosition();
    EXPECT_LT(Vector3::Distance(mid, cutter->onStopPos), Vector3::Distance(start, cutter->onStopPos));
    EXPECT_GT(Vector3::Distance(mid, cutter->onStopPos), 0.0f);
    // The extra 0.1 s absorbs frame rounding. The slide must then land on the rest position
    // exactly, hence the comparison without tolerance, and its task must be gone.
    Simulate(slide * 0.5f + 0.1f);
    EXPECT_EQ(mount->localPosition(), cutter->onStopPos);
    EXPECT_EQ(rt.scheduler().runningCount(), tasks);
}

TEST_F(ObstacleTest, LosingStopsNothing) {
    Obstacle* cutter = Place(ObstacleType::Cutter);
    Obstacle* flame = Place(ObstacleType::Flamethrower);
    game().GameOver();
    // Recorded after the loss, so any change in the angle comes from frames played once the game
    // was over.
    const Quaternion angle = Spinner(cutter)->transform()->localRotation();
    Step(10);
    EXPECT_FALSE(cutter->stopped());
    EXPECT_NE(Spinner(cutter)->transform()->localRotation(), angle);
    EXPECT_TRUE(Child(flame, "Flame")->activeSelf());
}

TEST_F(ObstacleTest, ClosedScissorsStayClosedWhenTheLevelIsWon) {
    Obstacle* scissors = Place(ObstacleType::Scissors);
    auto* controller = scissors->GetComponent<ScissorsController>();
    scissors->OnRopeCollision();
    scissors->OnRopeCollision();  // closing twice is closing once
    EXPECT_TRUE(controller->scissorsClosedState());
    scissors->StopObstacle();
    EXPECT_TRUE(Anim(scissors)->GetBool("Close"));
    EXPECT_TRUE(Anim(scissors)->GetBool("Hide"));
    // The blades end up closed: their y turns cancel.
    Simulate(0.5f);
    const Transform* a = Child(scissors, "BladeA")->transform();
    const Transform* b = Child(scissors, "BladeB")->transform();
    EXPECT_NEAR(Quaternion::Angle(a->localRotation(), b->localRotation()), 0.0f, 0.5f);
}

TEST_F(ObstacleTest, ControllersHideOnlyWithAnEnabledAnimator) {
    Obstacle* bomb = Place(ObstacleType::Bomb);
    Obstacle* scissors = Place(ObstacleType::Scissors);
    Obstacle* crab = Place(ObstacleType::CrabHand);
    for (Obstacle* o : {bomb, scissors, crab}) {
        // The animator is switched off before the stop, because the controllers test it during
        // that call.
        Anim(o)->set_enabled(false);
        o->StopObstacle();
        EXPECT_FALSE(Anim(o)->GetBool("Hide"));
    }
    EXPECT_FALSE(Anim(scissors)->GetBool("Close"));        // StopScissors does not even close them
    EXPECT_FALSE(Child(bomb, "FuseSpark")->activeSelf());  // the flame goes out regardless
}

TEST_F(ObstacleTest, TheCrabHandStrikesAtRandomIntervalsWhilePlaying) {
    Obstacle* crab = Place(ObstacleType::CrabHand);
    auto* hand = crab->GetComponent<CrabHandController>();
    std::vector<float> intervals;
    float last = 0.0f, previousTimer = hand->timer();
    for (int i = 0; i < 60 * 20; ++i) {
        // Read before the step, since a strike inside the step may already draw the next interval.
        const float next = hand->nextCutTime();
        EXPECT_GE(next, CrabHandController::kMinCutTime);
        EXPECT_LE(next, CrabHandController::kMaxCutTime);
        Step();
        // The timer otherwise only grows, so a drop between two frames marks a strike.
        if (hand->timer() < previousTimer) {  // a strike reset the timer
            intervals.push_back(Time::time() - last);
            last = Time::time();
        }
        previousTimer = hand->timer();
    }
    ASSERT_GE(intervals.size(), 6u);
    // The first entry is skipped because it is measured from time zero, not from a strike. Strikes
    // at 3.0 s and 5.5 s would store 3.0 and 2.5, and just the 2.5 is a real interval.
    for (size_t i = 1; i < intervals.size(); ++i) {
        EXPECT_GT(intervals[i], CrabHandController::kMinCutTime - 1e-3f);
        // A strike falls on a frame boundary and can come slightly after its drawn time, so the
        // upper bound has more slack than the lower one.
        EXPECT_LT(intervals[i], CrabHandController::kMaxCutTime + 0.05f);
    }
    // A strike is visible: the arm lunges forward.
    // Closed on the rope, it strikes no more.
    crab->OnRopeCollision();
    Step();
    const float frozen = hand->timer();
    Simulate(4.0f);
    EXPECT_EQ(hand->timer(), frozen);

    // Another hand stops counting when the game leaves Started.
    Obstacle* other = Place(ObstacleType::CrabHand);
    auto* otherHand = other->GetComponent<CrabHandController>();
    Step(3);
    game().GameOver();
    const float t = otherHand->timer();
    Simulate(4.0f);
    EXPECT_EQ(otherHand->timer(), t);
}

TEST_F(ObstacleTest, AStrikeLungesTheArm) {
    Obstacle* crab = Place(ObstacleType::CrabHand);
    Transform* arm = Child(crab, "Arm")->transform();
    const Vector3 rest = arm->localPosition();
    // The cut rope triggers a strike at a known moment, which avoids waiting for a random one.
    crab->OnRopeCollision();
    Simulate(0.2f);
    EXPECT_GT(arm->localPosition().z, rest.z + 0.3f);
    Simulate(0.5f);
    // By 0.7 s after the strike the arm must be back, so strikes do not add up to a drift.
    EXPECT_TRUE(Approximately(arm->localPosition(), rest, 1e-4f));
}

TEST_F(RuntimeTest, SpinObjTurnsAboutItsOwnAxesUntilStopped) {
    GameObject* g = GameObject::Create("Gear");
    // The 30 degree tilt makes the object's y axis differ from the world's, so a turn about the
    // wrong one would fail.
    g->transform()->SetEulerAngles({0, 0, 30});
    auto* spin = g->AddComponent<SpinObj>();
    spin->direction = {0, 2, 0};
    spin->spinSpeed = 45.0f;
    Step(1, 0.5f);  // Start
    // Taken after the first step, so exactly one step of 0.5 s is measured.
    const Quaternion before = g->transform()->localRotation();
    Step(1, 0.5f);
    // The direction's length counts as a factor: 2 * 45 degrees per second * 0.5 s gives 45
    // degrees. Multiplying on the right applies the turn in the object's own axes.
    EXPECT_TRUE(Approximately(g->transform()->localRotation(), before * Quaternion::Euler(0, 45, 0)));
    spin->doSpin = false;
    const Quaternion stopped = g->transform()->localRotation();
    Step(4, 0.5f);
    EXPECT_EQ(g->transform()->localRotation(), stopped);
}

}  // namespace
}  // namespace pulpline::test
