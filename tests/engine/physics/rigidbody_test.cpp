// Dynamic bodies under gravity, against the floor and against static colliders; layers that ignore
// each other; forces and kinematic moves.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/physics/shape_queries.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

constexpr float kFixed = 0.02f;

// Drives a body by velocity every fixed step, as the player does.
struct Driver : Cloneable<Driver> {
    // Written over the body's velocity in each FixedUpdate, so whatever gravity or a contact did
    // to it in the step before is not carried on. The Rigidbody must sit on the same object.
    Vector3 velocity;
    void FixedUpdate() override { GetComponent<Rigidbody>()->velocity = velocity; }
};

class RigidbodyTest : public RuntimeTest {
  protected:
    // One fixed step per call: frames of exactly the fixed step.
    void FixedSteps(int n) { Step(n, kFixed); }

    // With the default radius a ball resting on the floor at y = 0 has its centre at y = 0.5, the
    // height the landing test expects.
    Rigidbody* AddBall(Vector3 at, float radius = 0.5f) {
        GameObject* g = GameObject::Create("ball");
        g->transform()->SetPosition(at);
        g->AddComponent<SphereCollider>()->radius = radius;
        return g->AddComponent<Rigidbody>();
    }
};

TEST_F(RigidbodyTest, DroppedBodyFallsLandsBouncesALittleAndRests) {
    Rigidbody* ball = AddBall({0, 3, 0});
    Transform* t = ball->transform();
    float lowest = 10.0f, apexAfterLanding = 0.0f;
    bool landed = false;
    // 150 steps of 0.02 s give the ball 3 s to fall, bounce and settle. The apex is tracked only
    // from the step after the first grounded one, so the height of the fall itself never counts as
    // a bounce.
    for (int i = 0; i < 150; ++i) {
        FixedSteps(1);
        const float y = t->position().y;
        lowest = std::min(lowest, y);
        if (!landed && ball->grounded())
            landed = true;
        else if (landed)
            apexAfterLanding = std::max(apexAfterLanding, y);
    }
    EXPECT_TRUE(landed);
    EXPECT_GE(lowest, 0.5f - 1e-4f) << "never sinks into the floor";
    EXPECT_GT(apexAfterLanding, 0.55f) << "it bounces";
    // The centre drops 2.5 units, from 3 to 0.5, and may come back up by less than 15% of that:
    // 0.5 + 0.375 = 0.875.
    EXPECT_LT(apexAfterLanding, 0.5f + 0.15f * 2.5f) << "a little";
    EXPECT_NEAR(t->position().y, 0.5f, 1e-4f);
    EXPECT_LT(ball->velocity.magnitude(), 1e-4f) << "at rest";
    EXPECT_TRUE(ball->grounded());
}

struct WallCase {
    const char* name;
    std::function<void(GameObject*)> addCollider;
    bool wall = false;  // too long to go round
};

// A body pushed by velocity into a static collider stops at its surface and slides along it (or
// round it, for a round one).
TEST_F(RigidbodyTest, BodyMovingByVelocityIsKeptOutOfStaticColliders) {
    // The two walls run 10 units either way along z, while the ball drifts about 1 unit in z over
    // the run, so it cannot reach an end. The round shapes are short enough in z to be passed.
    const WallCase cases[] = {
        {"box",
         [](GameObject* g) {
             g->AddComponent<BoxCollider>()->size = {1, 2, 20};
         },
         true},
        {"capsule wall",
         [](GameObject* g) {
             auto* c = g->AddComponent<CapsuleCollider>();
             c->radius = 0.5f;
             c->height = 20.0f;
             c->direction = 2;
         },
         true},
        {"sphere", [](GameObject* g) { g->AddComponent<SphereCollider>()->radius = 0.5f; }},
        {"capsule",
         [](GameObject* g) {
             auto* c = g->AddComponent<CapsuleCollider>();
             c->radius = 0.5f;
             c->height = 3.0f;
         }},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own Runtime and is stepped through local.Frame instead of the
        // fixture's FixedSteps.
        Runtime local;
        GameObject* wall = GameObject::Create("wall");
        wall->transform()->SetPosition({2, 0.5f, 0});
        c.addCollider(wall);
        Rigidbody* ball = AddBall({0, 0.5f, 0}, 0.3f);
        ball->gameObject()->AddComponent<Driver>()->velocity = {3, 0, 0.5f};
        float worst = 0.0f, zWhenPassing = 0.0f;
        for (int i = 0; i < 100; ++i) {
            const float before = ball->transform()->position().x;
            local.Frame(kFixed);
            Vector3 n;
            float depth = 0.0f;
            // Overlap is measured after every step, not just at the end, so that a ball that sinks
            // in and is pushed out later still fails. Only the depth is used; n is there because
            // the call fills it in.
            if (ShapesPenetrate(ball->GetComponent<Collider>()->worldShape(),
                                wall->GetComponent<Collider>()->worldShape(), n, depth))
                worst = std::max(worst, depth);
            // Notes z in the step where the ball's centre crosses the middle of the obstacle at x
            // = 2. Going straight through would leave z small; a ball that never crosses leaves it
            // at 0 and fails the check for round shapes too.
            if (before < 2.0f && ball->transform()->position().x >= 2.0f)
                zWhenPassing = ball->transform()->position().z;
        }
        EXPECT_LT(worst, 1e-3f);
        const Vector3 p = ball->transform()->position();
        EXPECT_GT(p.z, 0.3f) << "slid along";
        if (c.wall) {
            EXPECT_LT(p.x, 2.0f) << "stayed on its side";
        } else {
            EXPECT_GT(zWhenPassing, 0.5f) << "went round, not through";
        }
    }
}

TEST_F(RigidbodyTest, TriggersAndIgnoredLayersDoNotBlock) {
    struct Case {
        const char* name;
        bool trigger;
        int wallLayer;
        bool blocked;
    };
    // Layer 10 shows that ignoring the pair 8 and 9 leaves the ball's layer 8 colliding with
    // others.
    const Case cases[] = {{"solid", false, 0, true},
                          {"trigger", true, 0, false},
                          {"ignored layer", false, 9, false},
                          {"other layer", false, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime local;
        Physics::IgnoreLayerCollision(8, 9);
        // Set as (8, 9) and asked as (9, 8): the order of the two layers must not matter.
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 10));
        GameObject* wall = GameObject::Create("wall");
        wall->set_layer(c.wallLayer);
        wall->transform()->SetPosition({2, 0.5f, 0});
        auto* box = wall->AddComponent<BoxCollider>();
        box->size = {1, 2, 2};
        box->isTrigger = c.trigger;
        Rigidbody* ball = AddBall({0, 0.5f, 0}, 0.3f);
        ball->gameObject()->set_layer(8);
        ball->gameObject()->AddComponent<Driver>()->velocity = {3, 0, 0};
        for (int i = 0; i < 100; ++i) local.Frame(kFixed);
        // Unhindered, the ball would cover 3 * 2 s = 6 units; the box's near face at x = 1.5 stops
        // its centre near 1.2. Anything short of 2 therefore counts as blocked.
        EXPECT_EQ(ball->transform()->position().x < 2.0f, c.blocked);
    }
}

TEST_F(RigidbodyTest, ForcesAndKinematicMoves) {
    Rigidbody* ball = AddBall({0, 5, 0});
    ball->useGravity = false;
    ball->mass = 2.0f;
    ball->AddForce({4, 0, 0}, ForceMode::Impulse);
    ball->AddForce({0, 0, 1}, ForceMode::VelocityChange);
    FixedSteps(1);
    // An impulse is divided by the mass, 4 / 2 = 2, while a velocity change ignores it and adds 1
    // as given. With gravity off, y stays 0.
    EXPECT_TRUE(Approximately(ball->velocity, {2, 0, 1}));
    ball->AddForce({0, 0, 100}, ForceMode::Force);  // 50 units/s^2 for one step
    FixedSteps(1);
    // The force acts through mass and time: 100 / 2 * 0.02 adds 1 to the z velocity already there,
    // giving 2.
    EXPECT_NEAR(ball->velocity.z, 1.0f + 50.0f * kFixed, 1e-4f);

    // A kinematic body goes where it is sent, through anything, and ignores gravity.
    GameObject* wall = GameObject::Create("wall");
    // Centred on the origin, the box spans y from -2 to 2, so the target {0, 1, 0} lies well
    // inside it.
    wall->AddComponent<BoxCollider>()->size = {4, 4, 4};
    ball->isKinematic = true;
    // Gravity is turned back on so that staying put for the five further steps shows the kinematic
    // body ignores it, along with the velocity the forces left behind.
    ball->useGravity = true;
    ball->MovePosition({0, 1, 0});
    FixedSteps(1);
    EXPECT_EQ(ball->transform()->position(), (Vector3{0, 1, 0}));
    FixedSteps(5);
    EXPECT_EQ(ball->transform()->position(), (Vector3{0, 1, 0}));
}

TEST_F(RigidbodyTest, BodiesComingAndGoingLeaveEveryColliderOnItsNearestRegisteredBody) {
    // Three bodies, each with a collider on a child; a fourth object whose child's collider has no body.
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    for (int i = 0; i < 4; ++i) {
        GameObject* g = GameObject::Create("holder");
        if (i < 3) bodies.push_back(g->AddComponent<Rigidbody>());
        colliders.push_back(GameObject::Create("ring", g->transform())->AddComponent<SphereCollider>());
    }
    auto attached = [&] {
        std::vector<Rigidbody*> out;
        for (Collider* c : colliders) out.push_back(c->attachedRigidbody());
        return out;
    };
    using Bodies = std::vector<Rigidbody*>;
    EXPECT_EQ(attached(), (Bodies{bodies[0], bodies[1], bodies[2], nullptr}));
    // The first body leaves the world's list: the others move down a place and keep their colliders.
    bodies[0]->set_enabled(false);
    EXPECT_EQ(attached(), (Bodies{nullptr, bodies[1], bodies[2], nullptr}));
    bodies[0]->set_enabled(true);
    EXPECT_EQ(attached(), (Bodies{bodies[0], bodies[1], bodies[2], nullptr}));
    // A body made above a registered collider takes it at once, before any step.
    Rigidbody* added = colliders[3]->transform()->parent()->gameObject()->AddComponent<Rigidbody>();
    EXPECT_EQ(attached(), (Bodies{bodies[0], bodies[1], bodies[2], added}));
    // A body nearer the collider hides the one above it, registered or not.
    Rigidbody* inner = colliders[1]->gameObject()->AddComponent<Rigidbody>();
    EXPECT_EQ(attached(), (Bodies{bodies[0], inner, bodies[2], added}));
    inner->set_enabled(false);
    EXPECT_EQ(attached(), (Bodies{bodies[0], nullptr, bodies[2], added}));
    bodies[1]->set_enabled(false);
    DestroyImmediate(bodies[2]);
    FixedSteps(1);
    EXPECT_EQ(attached(), (Bodies{bodies[0], nullptr, nullptr, added}));
    inner->set_enabled(true);
    EXPECT_EQ(attached(), (Bodies{bodies[0], inner, nullptr, added}));
}

}  // namespace
}  // namespace pulpline::test
