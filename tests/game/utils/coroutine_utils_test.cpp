/*
 * Drives the coroutine helpers with fixed frame times and compares what they write, frame by
 * frame, with values worked out by hand. A helper is started by a call that returns a task handle;
 * later frames advance the task, and the handle tells whether it still runs or kills it. The plain
 * timed changes share one table of cases, so the same timing checks run over transforms, rects,
 * blend shapes and colours. Paths, curves, pulses, shakes, alignment and delayed actions have
 * their own tests. The last tests cover how tasks end when a scene, owner, target or material goes
 * away.
 */
#include "game/utils/coroutine_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/rect_transform.h"
#include "game/utils/my_math_utils.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// A quarter is exact in binary, so elapsed times add up to exactly 0.5 and 1. That is why many
// checks below can compare with == and why a one-second task ends on the fourth frame.
constexpr float kDt = 0.25f;

// For positions that pass through interpolation or a parent's transform, where rounding rules out
// an exact comparison.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class CoroutineUtilsTest : public RuntimeTest {
  protected:
    CoroutineUtilsTest() {
        utils = GameObject::Create("CoroutineUtils")->AddComponent<CoroutineUtils>();
        // A pulse already adds the current frame time inside its starting call, so a frame of 0.25
        // must have run before a test starts one.
        Frame();  // a steady frame time from here on
    }
    void Frame(int n = 1) { Step(n, kDt); }
    bool Running(TaskHandle h) { return rt.scheduler().IsRunning(h); }

    Transform* MakeTransform(const char* name, Vector3 position = {}) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition(position);
        return g->transform();
    }

    CoroutineUtils* utils = nullptr;
    LogCapture log;
};

// One timed change toward a target: how to start it, and how far along (0..1) its property stands.
struct TimedCase {
    std::string name;
    std::function<TaskHandle(CoroutineUtils&, float duration)> start;
    // Measured from the object's own property and not from the task's clock, so it shows what was
    // really written. 0 is the start value and 1 the target.
    std::function<float()> progress;
    // Separate from progress, whose tolerance would also accept a value that merely comes close.
    // It compares exactly except for the world-space cases under the turned and scaled parent,
    // where the conversion rounds.
    std::function<bool()> atExactTarget;
};

class TimedChangeTest : public CoroutineUtilsTest {
  protected:
    TimedChangeTest() {
        // A parent that is moved, turned and scaled, so local and world space differ.
        parent = MakeTransform("Parent", {10, 0, 0});
        parent->SetRotation(Quaternion::Euler(0, 90, 0));
        parent->SetLocalScale({2, 2, 2});
        // With an identity local pose the child sits exactly on its parent, at world position (10,
        // 0, 0).
        child = GameObject::Create("Child", parent)->transform();

        GameObject* ui = GameObject::Create("Button");
        rect = ui->AddComponent<RectTransform>();

        auto mesh = std::make_shared<Mesh>();
        // One empty shape is enough to make index 0 valid. The mesh is assigned before the weight
        // is set.
        mesh->blendShapes.push_back(BlendShape{"squeeze", {}, {}});
        skinned = GameObject::Create("Fruit mesh")->AddComponent<SkinnedMeshRenderer>();
        skinned->mesh = mesh;
        // A start other than zero tells interpolation apart from plain scaling: a quarter of the
        // way from 20 to 100 is 40, not 25.
        skinned->SetBlendShapeWeight(0, 20.0f);

        material = Material::Create("Juice", Color{0, 0, 0, 0});
        renderer = GameObject::Create("Body")->AddComponent<MeshRenderer>();
        renderer->sharedMaterial = material;
    }

    // Every case starts from the same poses, weights and colours.
    void Reset() {
        child->SetLocalPosition({});
        child->SetLocalRotation(Quaternion::identity());
        child->SetLocalScale({1, 1, 1});
        rect->transform()->SetLocalPosition({});
        rect->transform()->SetLocalRotation(Quaternion::identity());
        rect->transform()->SetLocalScale({1, 1, 1});
        skinned->SetBlendShapeWeight(0, 20.0f);
        material->SetColor("_EmissionColor", Color{0, 0, 0, 1});
        // Set through material(), the same access that the renderer case reads its progress from.
        renderer->material()->SetColor("_BaseColor", Color{0, 0, 0, 0});
    }

    // Builds the cases without starting any. The functions capture pointers and fixed start
    // values, so the list stays valid across Reset() as long as the parent does not move.
    std::vector<TimedCase> Cases() {
        const Vector3 target{4, 8, -4};
        const Quaternion turn = Quaternion::Euler(90, 0, 0);
        const Color red{1, 0.5f, 0.25f, 1};
        Transform* c = child;
        RectTransform* r = rect;
        SkinnedMeshRenderer* s = skinned;
        // Fraction of the way from `from` to `to` along x.
        auto along = [](float x, float from, float to) { return (x - from) / (to - from); };
        // Taken from the parent and not from the child, because Cases() is called before the first
        // Reset() and the child may stand elsewhere by then.
        const Vector3 worldStart = parent->position();  // the child sits at the parent's origin
        const Quaternion worldTurnStart = parent->rotation();
        // The angle covered so far divided by the whole angle: 45 degrees of a 90 degree turn
        // gives 0.5. The two end rotations must differ, or this divides by zero.
        auto turned = [](Quaternion from, Quaternion now, Quaternion to) {
            return Quaternion::Angle(from, now) / Quaternion::Angle(from, to);
        };
        // The world target passes through the parent's rotation and scale into local space and
        // back, so it may return with a small rounding error.
        auto near = [](Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-5f; };
        return {
            {"move world",
             [=](CoroutineUtils& u, float d) { return u.MoveTransformToTargetPosition(c, target, d, false); },
             [=] { return along(c->position().x, worldStart.x, target.x); },
             [=] { return near(c->position(), target); }},
            {"move local",
             [=](CoroutineUtils& u, float d) { return u.MoveTransformToTargetPosition(c, target, d, true); },
             [=] { return along(c->localPosition().x, 0, target.x); },
             [=] { return c->localPosition() == target; }},
            {"rotate world",
             [=](CoroutineUtils& u, float d) { return u.RotateTransformToTargetRotation(c, turn, d, false); },
             [=] { return turned(worldTurnStart, c->rotation(), turn); },
             [=] { return Approximately(c->rotation(), turn, 1e-3f); }},
            {"rotate local",
             [=](CoroutineUtils& u, float d) { return u.RotateTransformToTargetRotation(c, turn, d, true); },
             [=] { return turned(Quaternion::identity(), c->localRotation(), turn); },
             [=] { return c->localRotation() == Quaternion::Normalize(turn); }},
            {"scale",
             [=](CoroutineUtils& u, float d) {
                 return u.ScaleTransformToTargetScale(c, {3, 3, 3}, d);
             },
             [=] { return along(c->localScale().x, 1, 3); },
             [=] {
                 return c->localScale() == Vector3{3, 3, 3};
             }},
            {"rect move local",
             [=](CoroutineUtils& u, float d) {
                 return u.MoveRectTransformToTargetPosition(r, target, d, true);
             },
             [=] { return along(r->transform()->localPosition().x, 0, target.x); },
             [=] { return r->transform()->localPosition() == target; }},
            {"rect rotate world",
             [=](CoroutineUtils& u, float d) {
                 // The button has no parent, so its world rotation is its local one and can be
                 // compared exactly, unlike the child's.
                 return u.RotateRectTransformToTargetRotation(r, turn, d, false);
             },
             [=] { return turned(Quaternion::identity(), r->transform()->rotation(), turn); },
             [=] { return r->transform()->rotation() == Quaternion::Normalize(turn); }},
            {"rect scale",
             [=](CoroutineUtils& u, float d) {
                 return u.ScaleRectTransformToTargetScale(r, {3, 3, 3}, d);
             },
             [=] { return along(r->transform()->localScale().x, 1, 3); },
             [=] {
                 return r->transform()->localScale() == Vector3{3, 3, 3};
             }},
            {"blend shape",
             [=](CoroutineUtils& u, float d) { return u.ChangeBlendShapeKey(s, 0, 100.0f, d); },
             [=] { return along(s->GetBlendShapeWeight(0), 20, 100); },
             [=] { return s->GetBlendShapeWeight(0) == 100.0f; }},
            {"material colour",
             [=, m = material](CoroutineUtils& u, float d) {
                 // Red goes from 0 to 1, so the channel's value is itself the progress and needs
                 // no conversion.
                 return u.LerpShaderColor(m, "_EmissionColor", red, d);
             },
             [m = material] { return m->GetColor("_EmissionColor").r; },
             [m = material, red] { return m->GetColor("_EmissionColor") == red; }},
            {"renderer colour",
             [=, rr = renderer](CoroutineUtils& u, float d) {
                 // Same call name, but given a renderer: this is the overload that finds the
                 // material through it.
                 return u.LerpShaderColor(rr, "_BaseColor", red, d);
             },
             [rr = renderer] { return rr->material()->GetColor("_BaseColor").r; },
             [rr = renderer, red] { return rr->material()->GetColor("_BaseColor") == red; }},
        };
    }

    Transform* parent = nullptr;
    Transform* child = nullptr;
    RectTransform* rect = nullptr;
    SkinnedMeshRenderer* skinned = nullptr;
    MeshRenderer* renderer = nullptr;
    std::shared_ptr<Material> material;
};

TEST_F(TimedChangeTest, OneSecondAtQuarterFramesWritesZeroThenQuartersThenTheExactTarget) {
    for (const TimedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Several cases change different spaces of the same child, so each one must start from the
        // reset pose.
        Reset();
        TaskHandle h = c.start(*utils, 1.0f);
        EXPECT_NEAR(c.progress(), 0.0f, 1e-5f);  // the first write is the start value itself
        for (float expected : {0.25f, 0.5f, 0.75f}) {
            Frame();
            EXPECT_NEAR(c.progress(), expected, 1e-4f);
            EXPECT_TRUE(Running(h));
        }
        // The fourth frame brings the elapsed time to 1. The exact target is written and the task
        // ends in this same frame, with no extra one for cleaning up.
        Frame();
        EXPECT_TRUE(c.atExactTarget());
        EXPECT_FALSE(Running(h));
    }
}

TEST_F(TimedChangeTest, ZeroOrNegativeDurationWritesTheTargetAtOnceAndTakesNoFrame) {
    for (float duration : {0.0f, -1.0f}) {
        for (const TimedCase& c : Cases()) {
            SCOPED_TRACE(c.name + " duration " + std::to_string(duration));
            // Without this the second duration would find the targets left by the first one, and
            // the check would pass even if nothing were written.
            Reset();
            TaskHandle h = c.start(*utils, duration);
            EXPECT_TRUE(c.atExactTarget());
            EXPECT_FALSE(Running(h));
        }
        Frame();
    }
}

TEST_F(TimedChangeTest, KillHalfwayLeavesItHalfway) {
    for (const TimedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Reset();
        TaskHandle h = c.start(*utils, 1.0f);
        Frame(2);
        KillTask(h);
        // Four more frames would have carried a living task to its target. Staying at 0.5 shows
        // that killing neither finishes the change nor takes it back.
        Frame(4);
        EXPECT_NEAR(c.progress(), 0.5f, 1e-4f);
        EXPECT_FALSE(c.atExactTarget());
    }
}

TEST_F(TimedChangeTest, StartValueIsReadAtTheCallNotBefore) {
    // The child was built at x = 10 and is moved to 2 just before the call. Halfway from 2 to 6 is
    // 4, while a start remembered from earlier would give 8.
    child->SetPosition({2, 0, 0});
    utils->MoveTransformToTargetPosition(child, {6, 0, 0}, 1.0f, false);
    Frame(2);
    ExpectNear(child->position(), {4, 0, 0});
}

// The way game code starts tweens: from a component's Start or Update, inside a frame.
class StartsAMoveInStart : public Cloneable<StartsAMoveInStart> {
  public:
    // Must be set before the first frame, since LateUpdate uses it unchecked.
    std::vector<float>* xs = nullptr;
    void Start() override {
        CoroutineUtils::instance()->MoveTransformToTargetPosition(transform(), {4, 0, 0}, 1.0f, false);
    }
    // Samples at the end of the frame, when the tween has already written its value for that
    // frame.
    void LateUpdate() override { xs->push_back(transform()->position().x); }
};

TEST_F(CoroutineUtilsTest, TweenStartedInsideAFrameWritesOncePerFrame) {
    std::vector<float> xs;
    GameObject::Create("Mover")->AddComponent<StartsAMoveInStart>()->xs = &xs;
    // The first frame keeps the start value 0 written from Start. If the new task also advanced in
    // that frame, the list would begin with 1. The sixth frame shows that the value stays at 4.
    Frame(6);
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3, 4, 4}));
}

TEST_F(CoroutineUtilsTest, PathSpendsEqualTimePerSegmentAndEndsOnTheLastWaypoint) {
    Transform* t = MakeTransform("Walker", {9, 9, 9});
    const std::vector<Vector3> path{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
    // Two seconds over two segments make one second, or four frames, for each. The first write
    // jumps from (9, 9, 9) to the first waypoint, so the old position plays no part.
    TaskHandle h = utils->MoveTransformAlongPath(t, path, 2.0f, true, false);
    const Vector3 expected[] = {
        {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},   // segment 0, one second
        {4, 0, 0}, {4, 0, 1}, {4, 0, 2}, {4, 0, 3}};  // segment 1 starts exactly at its waypoint
    // The facing changes together with the segment: at the corner, on the fifth entry, the walker
    // already looks along the second segment.
    const Vector3 facing[] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0},
                              {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Checked before advancing, so entry 0 is what the starting call itself wrote.
        ExpectNear(t->position(), expected[i]);
        ExpectNear(t->forward(), facing[i]);
        Frame();
    }
    EXPECT_EQ(t->position(), (Vector3{4, 0, 4}));
    EXPECT_FALSE(Running(h));
}

TEST_F(CoroutineUtilsTest, PathInLocalSpaceAndItsRectTwin) {
    Transform* parent = MakeTransform("Parent", {0, 5, 0});
    Transform* t = GameObject::Create("Child", parent)->transform();
    // A single segment of half a second: one frame reaches the middle and the second one the end.
    utils->MoveTransformAlongPath(t, {{0, 0, 0}, {2, 0, 0}}, 0.5f, false, true);
    Frame();
    ExpectNear(t->localPosition(), {1, 0, 0});
    Frame();
    EXPECT_EQ(t->localPosition(), (Vector3{2, 0, 0}));
    // The parent stands five units up, so the world position shows that the waypoints were taken
    // as local ones.
    EXPECT_EQ(t->position(), (Vector3{2, 5, 0}));

    auto* rect = GameObject::Create("Panel", parent)->AddComponent<RectTransform>();
    // Three waypoints share one second, half a second per segment, so two frames land exactly on
    // the middle one. In world space the parent's height does not enter the result.
    utils->MoveRectTransformAlongPath(rect, {{0, 0, 0}, {0, 4, 0}, {0, 8, 0}}, 1.0f, false);
    Frame(2);
    EXPECT_EQ(rect->transform()->position(), (Vector3{0, 4, 0}));
    Frame(2);
    EXPECT_EQ(rect->transform()->position(), (Vector3{0, 8, 0}));
}

TEST_F(CoroutineUtilsTest, TooFewPointsLogTheirErrorAndMoveNothing) {
    Transform* t = MakeTransform("Still", {1, 2, 3});
    auto* rect = GameObject::Create("Label")->AddComponent<RectTransform>();
    rect->transform()->SetPosition({5, 5, 5});
    // A path needs two points and a curve four. The calls cover one point, none, and three for a
    // curve, each just or well under its limit.
    const TaskHandle handles[] = {
        utils->MoveTransformAlongPath(t, {{7, 7, 7}}, 1.0f, false, false),
        utils->MoveTransformAlongPath(t, {}, 1.0f, true, false),
        utils->MoveRectTransformAlongPath(rect, {{7, 7, 7}}, 1.0f, false),
        utils->MoveTransformAlongBezierCurve(t, {{7, 7, 7}, {8, 8, 8}, {9, 9, 9}}, 1.0f, 1.0f, false),
        utils->MoveRectTransformAlongBezierCurve(rect, {{7, 7, 7}}, 1.0f, 1.0f, true),
    };
    for (TaskHandle h : handles) EXPECT_FALSE(Running(h));
    // Frames are run as well, to show that a refused call leaves nothing behind that moves the
    // object later.
    Frame(3);
    EXPECT_EQ(t->position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(rect->transform()->position(), (Vector3{5, 5, 5}));
    // Two errors from the transform paths and one from the rect path: the empty list gets the same
    // message as the single point.
    EXPECT_EQ(log.Count(LogLevel::Error, "At least 2 waypoints are required for a path."), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "At least 4 points are required for a Bezier curve."), 2);
}

TEST_F(CoroutineUtilsTest, BezierFollowsTheLiftedCurveOfTheFirstFourPoints) {
    Transform* t = MakeTransform("Flyer");
    const std::vector<Vector3> points{{0, 0, 0}, {1, 3, 0}, {3, 3, 0}, {4, 0, 0}, {100, 100, 100}};
    // The 2.0f is the lift. It is zero at both ends, so the flight still starts and lands exactly
    // on the first and fourth points.
    TaskHandle h = utils->MoveTransformAlongBezierCurve(t, points, 1.0f, 2.0f, false);
    EXPECT_EQ(t->position(), points[0]);
    Frame(2);
    // Halfway: 2 units above the plain cubic curve.
    const Vector3 plain = MyMathStuff::MyMathUtils::CalculateBezierPoint(points[0], points[1], points[2],
                                                                         points[3], 0.5f, 0.0f);
    ExpectNear(t->position(), plain + Vector3{0, 2, 0});
    Frame(2);
    EXPECT_EQ(t->position(), points[3]);  // the fifth point is ignored
    EXPECT_FALSE(Running(h));

    auto* rect = GameObject::Create("Coin icon")->AddComponent<RectTransform>();
    // With no lift the rect follows the plain curve. One frame is half of its 0.5 seconds, so the
    // same midpoint applies, this time in local space.
    utils->MoveRectTransformAlongBezierCurve(rect, points, 0.5f, 0.0f, true);
    Frame();
    ExpectNear(rect->transform()->localPosition(), plain);
    Frame();
    EXPECT_EQ(rect->transform()->localPosition(), points[3]);
}

TEST_F(CoroutineUtilsTest, EndlessPulseGoesUpAndDownUntilKilled) {
    Transform* t = MakeTransform("Heart");
    const Vector3 lo{1, 1, 1}, hi{2, 2, 2};
    TaskHandle h = utils->PingPongTransformScale(t, lo, hi, 1.0f);
    ExpectNear(t->localScale(), {1.25f, 1.25f, 1.25f});  // elapsed 0.25: the time is added before the write
    Frame(3);
    EXPECT_EQ(t->localScale(), hi);  // elapsed 1
    Frame(4);
    EXPECT_EQ(t->localScale(), lo);  // elapsed 2
    // Elapsed 2.5: two full sweeps are over and the third is halfway up, which gives 1.5.
    Frame(2);
    ExpectNear(t->localScale(), {1.5f, 1.5f, 1.5f});
    EXPECT_TRUE(Running(h));
    // An endless pulse has no end of its own. Killing it leaves the scale where it was, and does
    // not restore the lower one.
    KillTask(h);
    Frame(3);
    ExpectNear(t->localScale(), {1.5f, 1.5f, 1.5f});
}

TEST_F(CoroutineUtilsTest, SingleRiseEndsJustBelowTheMaximumAndNeverComesBack) {
    Transform* t = MakeTransform("Pop");
    const Vector3 lo{1, 1, 1}, hi{2, 2, 2};
    // Sets the frame time to 0.3 before the start, because the call itself already adds the
    // current one. It does not divide 1 evenly, which makes the overshoot visible.
    Step(1, 0.3f);
    std::vector<float> written;
    TaskHandle h = utils->PingPonOnceTransformScale(t, lo, hi, 1.0f);
    written.push_back(t->localScale().x);
    // The limit of 20 keeps a pulse that fails to end from hanging the test.
    while (Running(h) && written.size() < 20) {
        Step(1, 0.3f);
        written.push_back(t->localScale().x);
    }
    EXPECT_FALSE(Running(h));
    // Elapsed 0.3, 0.6, 0.9, then 1.2 (past the duration by 0.2, so p = 0.8), and it ends there.
    ASSERT_EQ(written.size(), 5u);
    EXPECT_NEAR(written[0], 1.3f, 1e-5f);
    EXPECT_NEAR(written[2], 1.9f, 1e-5f);
    EXPECT_NEAR(written[3], 1.8f, 1e-5f);
    EXPECT_EQ(written[4], written[3]);
    for (float x : written) EXPECT_GT(x, 1.0f);
}

TEST_F(CoroutineUtilsTest, PulsesWithoutADurationDoNotProduceNaN) {
    Transform* a = MakeTransform("A");
    Transform* b = MakeTransform("B");
    // Dividing by a zero duration could give NaN, which equals nothing and would fail the checks
    // below. Both pulses settle on the upper scale instead, and the endless one keeps running
    // until it is killed.
    TaskHandle endless = utils->PingPongTransformScale(a, {1, 1, 1}, {2, 2, 2}, 0.0f);
    utils->PingPonOnceTransformScale(b, {1, 1, 1}, {2, 2, 2}, 0.0f);
    Frame(3);
    EXPECT_EQ(a->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(b->localScale(), (Vector3{2, 2, 2}));
    KillTask(endless);
}

TEST_F(CoroutineUtilsTest, ShakeFadesFromMaxToStartIntensityAndReturnsToRest) {
    Transform* t = MakeTransform("Camera rig", {3, 4, 5});
    const Vector3 rest{3, 4, 5};
    Random::InitState(99);
    // A copy of the seeded generator, so drawing from it does not disturb the real one. The
    // forecast holds only while nothing but the shake draws random numbers.
    Rng predict = Random::generator();
    // Maps 0..1 to -1..1, both ends included: 0.75 becomes 0.5.
    auto draw = [&] { return -1.0f + 2.0f * predict.NextFloat01Inclusive(); };
    const float startI = 0.1f, maxI = 0.5f;
    TaskHandle h = utils->DynamicTransformShake(t, startI, maxI, 1.0f);

    for (float elapsed : {0.0f, 0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE(elapsed);
        // Three draws per write in the order x, y, z. Changing the order or the number of draws
        // would put the forecast out of step for the rest of the loop.
        const float x = draw(), y = draw(), z = draw();
        // The fade is quadratic, slow at first: at 0.5 seconds k is 0.75 and the intensity 0.1 +
        // 0.4 * 0.75 = 0.4, while at the start it is the full 0.5.
        const float k = 1.0f - elapsed * elapsed;
        const float intensity = startI + (maxI - startI) * k;
        // Measured from the rest position each time, so offsets must not pile up from frame to
        // frame.
        const Vector3 offset = t->position() - rest;
        ExpectNear(offset, Vector3{x, y, z} * intensity, 1e-4f);
        if (elapsed == 0.0f) {
            for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(offset[i]), maxI + 1e-6f);
        }
        Frame();
    }
    EXPECT_EQ(t->position(), rest);
    EXPECT_FALSE(Running(h));
}

TEST_F(CoroutineUtilsTest, AlignmentCopiesOnlyTheChosenPropertiesForItsDuration) {
    Transform* source = MakeTransform("Source", {0, 0, 0});
    Transform* target = MakeTransform("Target", {5, 5, 5});
    target->SetLocalScale({3, 3, 3});
    target->SetRotation(Quaternion::Euler(0, 45, 0));
    // Only scale, in world space: the local scale is still what gets copied.
    TaskHandle h = utils->AlignTransformWithTarget(source, target, 0.5f, false, false, false, true);
    // The first copy is made inside the call, before any frame has passed.
    EXPECT_EQ(source->localScale(), (Vector3{3, 3, 3}));
    EXPECT_EQ(source->position(), (Vector3{0, 0, 0}));
    EXPECT_EQ(source->rotation(), Quaternion::identity());
    // Changed while the task runs: the new scale must arrive, so the target is read again each
    // frame and not once at the start.
    target->SetLocalScale({4, 4, 4});
    Frame();
    EXPECT_EQ(source->localScale(), (Vector3{4, 4, 4}));
    Frame();
    EXPECT_FALSE(Running(h));
    target->SetLocalScale({6, 6, 6});
    Frame();
    EXPECT_EQ(source->localScale(), (Vector3{4, 4, 4}));  // nothing after the duration

    // Zero duration copies nothing at all.
    utils->AlignTransformWithTarget(source, target, 0.0f, true, true, true, true);
    // With every property selected, even a single copy would have moved the source to (5, 5, 5).
    EXPECT_EQ(source->position(), (Vector3{0, 0, 0}));

    // Position and rotation in world space follow the target each frame.
    TaskHandle follow = utils->AlignTransformWithTarget(source, target, 5.0f, false, true, true, false);
    target->SetPosition({1, 2, 3});
    Frame();
    EXPECT_EQ(source->position(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(Approximately(source->rotation(), target->rotation()));
    // The target going away ends the alignment without touching it.
    Destroy(target->gameObject());
    // Far less than the five seconds asked for, so it is the lost target that ends the task and
    // not its duration.
    Frame(2);
    EXPECT_FALSE(Running(follow));
}

TEST_F(CoroutineUtilsTest, DelayedActionRunsOnceAfterItsDelayFromTheTaskPhase) {
    int calls = 0;
    float firedAt = -1.0f;
    const float startedAt = rt.time().time;
    TaskHandle h = utils->DelayedAction(
        [&] {
            ++calls;
            firedAt = rt.time().time;
        },
        1.0f);
    EXPECT_EQ(calls, 0);
    // Three frames are 0.75 seconds, still short of the delay. The fourth reaches exactly 1.
    Frame(3);
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(firedAt - startedAt, 1.0f);
    Frame(4);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Running(h));

    // No delay still waits for the next frame's task phase, never inside the call.
    utils->DelayedAction([&] { ++calls; }, 0.0f);
    EXPECT_EQ(calls, 1);
    Frame();
    EXPECT_EQ(calls, 2);

    // An empty function is accepted: the task waits out its delay and ends without calling
    // anything.
    TaskHandle empty = utils->DelayedAction(nullptr, 0.5f);
    Frame(3);
    EXPECT_FALSE(Running(empty));
}

TEST_F(CoroutineUtilsTest, DelayedActionEndsWithItsOwner) {
    int calls = 0;
    GameObject* fruit = GameObject::Create("Fruit");
    // The third argument ties the action to an owner. The fruit goes away before the 0.5 seconds
    // are over, so the action is dropped, although the helper that started it still exists.
    utils->DelayedAction([&] { ++calls; }, 0.5f, fruit);
    Destroy(fruit);
    Frame(4);
    EXPECT_EQ(calls, 0);
    // An owner that is already empty differs from no owner given: nothing is started and the
    // handle is false. Treating it as no owner would run the action for something that is gone.
    EXPECT_FALSE(utils->DelayedAction([&] { ++calls; }, 0.5f, Ref<Object>()));
    Frame(4);
    EXPECT_EQ(calls, 0);
}

TEST_F(CoroutineUtilsTest, SceneReloadDropsThePendingWorkOfTheOldScene) {
    // The scene brings its own helper, so each load replaces the instance. From here on the test
    // goes through instance(), because the fixture's pointer belongs to the scene that was left.
    rt.scenes().Register(1, [] { GameObject::Create("CoroutineUtils")->AddComponent<CoroutineUtils>(); });
    rt.scenes().LoadScene(1);
    Frame();
    // Stops the test if the instance is not the new scene's, since the checks after it would then
    // prove nothing about a reload.
    ASSERT_EQ(CoroutineUtils::instance()->gameObject()->scene(), &rt.scenes().activeScene());
    int calls = 0;
    Transform* t = MakeTransform("Mover");
    CoroutineUtils::instance()->DelayedAction([&] { ++calls; }, 0.5f);
    TaskHandle move = CoroutineUtils::instance()->MoveTransformToTargetPosition(t, {10, 0, 0}, 2.0f, false);
    rt.scenes().LoadScene(1);
    // One second: the delayed action would have fired by now, while the two-second move would
    // still be running had it survived.
    Frame(4);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Running(move));
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
}

TEST_F(CoroutineUtilsTest, DestroyedTargetEndsTheTweenWithoutTouchingIt) {
    Transform* t = MakeTransform("Doomed");
    auto* rect = GameObject::Create("Doomed label")->AddComponent<RectTransform>();
    const TaskHandle handles[] = {
        utils->MoveTransformToTargetPosition(t, {5, 0, 0}, 1.0f, false),
        utils->PingPongTransformScale(t, {1, 1, 1}, {2, 2, 2}, 1.0f),
        utils->DynamicTransformShake(t, 0.1f, 0.2f, 1.0f),
        utils->MoveTransformAlongPath(t, {{0, 0, 0}, {1, 0, 0}}, 1.0f, true, false),
        utils->ScaleRectTransformToTargetScale(rect, {2, 2, 2}, 1.0f),
    };
    Frame();
    Destroy(t->gameObject());
    // Shows that a rect tween depends on the component itself, not just on its object.
    DestroyImmediate(rect);  // the component alone: its object stays
    // Together with the earlier frame this makes 0.75 seconds, so none of the one-second tasks can
    // have ended by running out.
    Frame(2);
    for (TaskHandle h : handles) EXPECT_FALSE(Running(h));
}

TEST_F(CoroutineUtilsTest, NullTargetsStartNothing) {
    EXPECT_FALSE(utils->MoveTransformToTargetPosition(nullptr, {}, 1.0f, false));
    EXPECT_FALSE(utils->MoveRectTransformToTargetPosition(nullptr, {}, 1.0f, false));
    EXPECT_FALSE(utils->AlignTransformWithTarget(MakeTransform("S"), nullptr, 1.0f, false, true, true, true));
    EXPECT_FALSE(utils->ChangeBlendShapeKey(nullptr, 0, 1.0f, 1.0f));
    // The typed empty pointer selects the overload for materials, since the function also takes a
    // renderer.
    EXPECT_FALSE(utils->LerpShaderColor(std::shared_ptr<Material>(), "_BaseColor", Color::red(), 1.0f));
    // A false handle alone would not rule out a task that was started and lost, so the scheduler
    // is asked too.
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
}

TEST_F(CoroutineUtilsTest, ColourTaskEndsOnceTheMaterialIsReleased) {
    auto material = Material::Create("Temporary");
    TaskHandle h = utils->LerpShaderColor(material, "_BaseColor", Color::red(), 1.0f);
    Frame();
    EXPECT_TRUE(Running(h));
    // Drops the test's only reference. The task must not hold the material alive itself, or it
    // would go on to the end of its second; after 0.75 seconds it has to be over already.
    material.reset();
    Frame(2);
    EXPECT_FALSE(Running(h));
}

}  // namespace
}  // namespace pulpline::test
