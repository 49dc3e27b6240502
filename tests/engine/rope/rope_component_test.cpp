// The rope inside the runtime: the registry kept in step with collider components, the life of a
// handle, the contact event's subscribers, and the Rope component's pins and strain floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/rope/collider_registry.h"
#include "engine/rope/rope.h"
#include "engine/rope/rope_cursor.h"
#include "engine/rope/rope_line_view.h"
#include "engine/rope/rope_solver.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Runs ropes and colliders through the runtime's own services, so each test sees what components
// would see. Helpers only build objects; nothing reaches the solver until a test calls Step, so
// fields may still be changed between building and the first step.
class RopeComponentTest : public RuntimeTest {
  protected:
    // References to the runtime's shared services, not copies: Listener reaches the same solver
    // through RopeSolver::instance().
    ColliderRegistry& registry = rt.Service<ColliderRegistry>();
    RopeSolver& solver = rt.Service<RopeSolver>();

    SphereCollider* AddSphere(Vector3 localPosition, float radius, Transform* parent = nullptr,
                              int layer = 0) {
        GameObject* g = GameObject::Create("sphere", parent);
        g->transform()->SetLocalPosition(localPosition);
        g->set_layer(layer);
        auto* s = g->AddComponent<SphereCollider>();
        // AddComponent already gives the collider its handle, before the radius is set. The value
        // still counts because shapes are read again in the fixed step, so call Step before
        // checking a shape.
        s->radius = radius;
        return s;
    }
    // A rope lying along x from (-1, 0.06, z) to (1, 0.06, z), pinned at both ends.
    Rope* AddRope(float z = 0.0f, float length = 2.0f) {
        GameObject* a = GameObject::Create("spool");
        a->transform()->SetPosition({-1, 0.06f, z});
        GameObject* b = GameObject::Create("character");
        b->transform()->SetPosition({1, 0.06f, z});
        // The pins and length are set after AddComponent but before the first Step, whose Start
        // lays the rope from them. With the default length of 2 and pins 2 apart, the rope starts
        // straight, with rest length equal to actual length.
        Rope* rope = GameObject::Create("rope")->AddComponent<Rope>();
        rope->startPin = a->transform();
        rope->endPin = b->transform();
        rope->initialLength = length;
        return rope;
    }
};

TEST_F(RopeComponentTest, RegistryHoldsEachColliderInWorldSpaceWithItsHolderScale) {
    GameObject* holder = GameObject::Create("holder");
    holder->transform()->SetPosition({1, 0, 2});
    holder->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    SphereCollider* spheres[12];
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * Mathf::PI / 6.0f;
        // The spheres sit 30 degrees apart in the holder's local space, so their world positions
        // and radii depend on the holder's pose and scale.
        spheres[i] =
            AddSphere({0.6f * std::cos(a), 0.15f, 0.6f * std::sin(a)}, 0.12f, holder->transform(), 4);
    }
    Step(2);  // one fixed step
    ASSERT_EQ(registry.aliveCount(), 12);
    for (SphereCollider* s : spheres) {
        const int index = registry.IndexOf(*s);
        ASSERT_TRUE(registry.IsAlive(index));
        const ColliderHandle& h = *registry.handle(index);
        EXPECT_TRUE(Approximately(h.shape.center, s->transform()->position()));
        // 0.12 local radius x 0.5 holder scale = 0.06.
        EXPECT_FLOAT_EQ(h.shape.radius, 0.06f);
        EXPECT_EQ(h.layer, 4);
        EXPECT_EQ(h.instanceId, s->GetInstanceID());
        EXPECT_EQ(registry.GetCollider(index).get(), s);
        EXPECT_EQ(registry.GetCollider(index)->transform()->parent(), holder->transform());
    }
    // Shrinking the holder reaches the rope in the next fixed step.
    holder->transform()->SetLocalScale({0.3f, 0.3f, 0.3f});
    Step(2);
    const ColliderHandle& h = *registry.handle(registry.IndexOf(*spheres[0]));
    // The scale replaces the earlier 0.5 instead of multiplying it: 0.12 x 0.3 = 0.036. Sphere 0
    // lies at local (0.6, 0.15, 0), which becomes an offset of (0.18, 0.045, 0) from the holder at
    // (1, 0, 2).
    EXPECT_FLOAT_EQ(h.shape.radius, 0.036f);
    EXPECT_TRUE(Approximately(h.shape.center, Vector3{1 + 0.18f, 0.045f, 2}));
}

// A collider's shape worked out from its transform's world pose alone, the long way round.
WorldShape ExpectedShape(const Collider& c) {
    const Transform* t = c.transform();
    const Vector3 centre = t->TransformPoint(c.center);
    const Vector3 s = t->lossyScale();
    // A sphere stays round under uneven scale by taking the largest absolute component: a scale of
    // (1, -3, 2) multiplies the radius by 3.
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c))
        return WorldShape::Sphere(
            centre, sphere->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}));
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c))
        return WorldShape::Box(centre, t->rotation(), Vector3::Scale(box->size, s) * 0.5f);
    // Whatever is neither sphere nor box must be a capsule; the reference cast throws
    // std::bad_cast for another type, so a new collider kind needs its own branch above.
    const auto& capsule = dynamic_cast<const CapsuleCollider&>(c);
    const int axis = capsule.direction;
    // The two axes across the capsule are found by wrapping round: for direction 1 they are 2 and
    // 0. The larger scales the radius, while the height follows the scale along the capsule's own
    // axis.
    const float across = std::max(std::fabs(s[(axis + 1) % 3]), std::fabs(s[(axis + 2) % 3]));
    return WorldShape::Capsule(centre, t->rotation(), capsule.radius * across,
                               capsule.height * std::fabs(s[axis]), axis);
}

// Every listed member is compared whatever the kind, so members that a kind makes no use of must
// agree as well. Positions and axes are compared approximately because the two sides may round
// differently.
void ExpectSameShape(const WorldShape& got, const WorldShape& want) {
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_TRUE(Approximately(got.center, want.center));
    EXPECT_NEAR(got.radius, want.radius, 1e-5f);
    EXPECT_TRUE(Approximately(got.halfExtents, want.halfExtents));
    EXPECT_TRUE(Approximately(got.axes[0], want.axes[0]));
    EXPECT_TRUE(Approximately(got.segmentA, want.segmentA));
    EXPECT_TRUE(Approximately(got.segmentB, want.segmentB));
}

// Shapes are kept from step to step while nothing they are made of changes: every kind of change
// must still reach the rope in the next fixed step, and a copy must never keep its original's shape.
TEST_F(RopeComponentTest, RegistryFollowsEveryChangeOfAShape) {
    // Two levels above the colliders let a change reach them from a grandparent, when neither
    // their own transform nor their direct parent has been touched.
    GameObject* top = GameObject::Create("top");
    GameObject* holder = GameObject::Create("holder", top->transform());
    GameObject* other = GameObject::Create("other");
    other->transform()->SetPosition({0, 0, 5});
    SphereCollider* sphere = AddSphere({1, 0, 0}, 0.2f, holder->transform());
    GameObject* boxObject = GameObject::Create("box", holder->transform());
    boxObject->transform()->SetLocalPosition({0, 0, 1});
    auto* box = boxObject->AddComponent<BoxCollider>();
    auto* capsule = GameObject::Create("capsule", holder->transform())->AddComponent<CapsuleCollider>();
    const Collider* colliders[] = {sphere, box, capsule};
    auto expectAll = [&] {
        for (const Collider* c : colliders) {
            SCOPED_TRACE(c->gameObject()->name());
            ExpectSameShape(registry.handle(registry.IndexOf(*c))->shape, ExpectedShape(*c));
        }
    };
    // The label goes into the failure trace; the action captures the test's locals by reference
    // and so must run inside this test.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes pile up, and their order matters: top moves and turns while the holder is still
    // under it, and after the reparenting only other and the holder place the colliders. Each
    // entry must really alter a shape, since the loop expects a new bounds version every time.
    const Change changes[] = {
        {"the top moves",
         [&] {
             top->transform()->SetPosition({2, 0, 0});
         }},
        {"the top turns",
         [&] {
             top->transform()->SetEulerAngles({0, 90, 0});
         }},
        {"the holder grows",
         [&] {
             holder->transform()->SetLocalScale({2, 2, 2});
         }},
        {"the holder changes parent, keeping its local pose",
         [&] { holder->transform()->SetParent(other->transform(), false); }},
        {"the box turns on its own",
         [&] {
             boxObject->transform()->Rotate({0, 0, 30});
         }},
        {"the sphere's radius", [&] { sphere->radius = 0.3f; }},
        {"the sphere's center",
         [&] {
             sphere->center = {0, 0.5f, 0};
         }},
        {"the box's size",
         [&] {
             box->size = {1, 2, 3};
         }},
        {"the capsule's axis", [&] { capsule->direction = 0; }},
        {"the capsule's height", [&] { capsule->height = 3.0f; }},
    };
    Step(2);
    expectAll();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Read just before the change, so that a new version can only come from this one and not
        // from an earlier entry.
        const std::uint64_t bounds = registry.boundsVersion();
        change.apply();
        Step(2);
        EXPECT_NE(registry.boundsVersion(), bounds);  // the grid over the handles is rebuilt
        expectAll();
    }
    // A copy under another parent has its own shape from its first step.
    SphereCollider* copy = Instantiate(*sphere, top->transform());
    Step(2);
    ExpectSameShape(registry.handle(registry.IndexOf(*copy))->shape, ExpectedShape(*copy));
    // Guards the check above: if both spheres stood in the same place, a copy still using its
    // original's shape could pass unnoticed.
    EXPECT_FALSE(Approximately(copy->transform()->position(), sphere->transform()->position()));
    // Nothing changed: nothing is read again.
    const std::uint64_t bounds = registry.boundsVersion();
    Step(2);
    EXPECT_EQ(registry.boundsVersion(), bounds);
}

TEST_F(RopeComponentTest, EmptiedHandleIndexIsNotReusedBeforeTheNextContactEvent) {
    SphereCollider* a = AddSphere({0, 0, 0}, 0.1f);
    Step();
    const int index = registry.IndexOf(*a);
    // Disabling empties the handle at once, without waiting for a step, so both queries below
    // already fail.
    a->gameObject()->SetActive(false);
    EXPECT_FALSE(registry.IsAlive(index));
    EXPECT_FALSE(registry.GetCollider(index));
    // A collider enabled before the step must not take the emptied index.
    SphereCollider* b = AddSphere({3, 0, 0}, 0.1f);
    EXPECT_NE(registry.IndexOf(*b), index);
    Step();  // the contact event of this step has been raised
    SphereCollider* c = AddSphere({5, 0, 0}, 0.1f);
    EXPECT_EQ(registry.IndexOf(*c), index) << "free again once the event is past";
    // Reactivated, a collider gets a handle again.
    a->gameObject()->SetActive(true);
    EXPECT_TRUE(registry.IsAlive(registry.IndexOf(*a)));
}

TEST_F(RopeComponentTest, ColliderDestroyedDuringTheContactEventIsDetectableInIt) {
    AddRope();
    // The straight rope passes sqrt(0.09² + 0.15²) = 0.175 from this centre, 0.055 outside the
    // surface, so contact comes only once the rope has moved. Hence the loop of up to 30 steps
    // below.
    SphereCollider* sphere = AddSphere({0, 0.15f, 0.15f}, 0.12f);
    int victim = -1;
    bool sawDeadHandle = false, sawDeadCollider = false;
    // This subscriber must come first: it destroys the sphere, and the one after it looks at the
    // same contacts within the same event. Testing victim before the collider lookup also stops
    // any comparison with the sphere once it is gone.
    solver.Subscribe([&](const RopeSolver& s, std::span<const RopeContact> contacts) {
        for (const RopeContact& c : contacts)
            if (c.distance < 0.01f && victim < 0 && s.registry().GetCollider(c.collider).get() == sphere) {
                victim = c.collider;
                // Destroyed on the spot, while the event is still being delivered; the contact
                // list keeps the index, and the registry has to report it as dead.
                DestroyImmediate(sphere->gameObject());
            }
    });
    solver.Subscribe([&](const RopeSolver& s, std::span<const RopeContact> contacts) {
        for (const RopeContact& c : contacts)
            if (c.collider == victim) {
                sawDeadHandle = sawDeadHandle || !s.registry().IsAlive(c.collider);
                sawDeadCollider = sawDeadCollider || !s.registry().GetCollider(c.collider);
            }
    });
    for (int i = 0; i < 30 && victim < 0; ++i) Step();
    ASSERT_GE(victim, 0) << "the rope touched the sphere";
    EXPECT_TRUE(sawDeadHandle);
    EXPECT_TRUE(sawDeadCollider);
    // The contact list is made anew by later steps, and the emptied index must no longer turn up
    // in it.
    Step(3);
    for (const RopeContact& c : solver.contacts()) EXPECT_NE(c.collider, victim);
}

// Counts contact events through a subscription tied to itself. The callback captures this, so
// passing *this as owner is what ends the subscription when the component is destroyed.
struct Listener : Cloneable<Listener> {
    int events = 0;
    void Awake() override {
        RopeSolver::instance().Subscribe(
            *this, [this](const RopeSolver&, std::span<const RopeContact>) { ++events; });
    }
};

TEST_F(RopeComponentTest, OwnedSubscriptionEndsWithItsOwner) {
    int outside = 0;
    // This subscription has no owner and outlives the listener, giving the count to compare with.
    // No rope is created here, so the event must be raised even with nothing to report.
    solver.Subscribe([&](const RopeSolver&, std::span<const RopeContact>) { ++outside; });
    Listener* listener = GameObject::Create("listener")->AddComponent<Listener>();
    Step(3);
    const int steps = outside;
    EXPECT_GT(steps, 0);
    EXPECT_EQ(listener->events, steps) << "one event per fixed step";
    DestroyImmediate(listener->gameObject());
    Step(3);  // would call into the destroyed listener if it were kept
    EXPECT_GT(outside, steps);
}

// The character walks away by velocity; the rope follows it in the same fixed step and, at the
// strain floor, holds it back.
struct Walker : Cloneable<Walker> {
    Vector3 velocity;
    // Sets the full velocity again in every fixed step, so whatever the rope took out in the last
    // one has to be taken out anew.
    void FixedUpdate() override { GetComponent<Rigidbody>()->velocity = velocity; }
};

TEST_F(RopeComponentTest, EndPinFollowsTheBodyAndTheStrainFloorHoldsIt) {
    Rope* rope = AddRope(0.0f, 2.0f);
    GameObject* character = rope->endPin->gameObject();
    auto* body = character->AddComponent<Rigidbody>();
    // Without gravity the body keeps the height of the spool, so the rope's length depends on x
    // alone.
    body->useGravity = false;
    character->AddComponent<Walker>()->velocity = {3, 0, 0};
    float minStrain = 1e9f;
    for (int i = 0; i < 120; ++i) {
        Step();
        // Compared exactly, not approximately: the end particle has to take the body's position of
        // this very step, and a pin one step behind would fail while the character moves.
        EXPECT_EQ(rope->particlePositions()[rope->simulation().endParticle()],
                  character->transform()->position())
            << "pinned where the body is after this step's move";
        minStrain = std::min(minStrain, rope->strain());
    }
    const float floor = rope->settings.strainFloor;
    EXPECT_GE(minStrain, floor);
    // The lower bound alone would also hold for a character that never got far; this one shows
    // that the rope really was pulled to its floor.
    EXPECT_LT(rope->strain(), floor + 0.02f);
    // Strain is rest length over actual length, so at the floor the rope measures 2 / floor from
    // the spool at x = -1. A floor of 0.8, for instance, would give 2.5 and put the character at
    // 1.5.
    EXPECT_NEAR(character->transform()->position().x, -1.0f + 2.0f / floor, 0.1f);
    EXPECT_NEAR(body->velocity.x, 0.0f, 1e-3f) << "its pull away is taken out";
    EXPECT_EQ(rope->particlePositions()[0], rope->startPin->position());
}

TEST_F(RopeComponentTest, CursorFindsItsRopeAndPaysOutAtTheSpool) {
    Rope* rope = AddRope(0.0f, 2.0f);
    auto* cursor = GameObject::Create("cursor", rope->transform())->AddComponent<RopeCursor>();
    Step();  // Start lays the rope
    const int before = rope->particleCount();
    // The last free particle, next to the pinned end. It is read before the length changes, with
    // no step in between, so any difference later could only come from paying out.
    const Vector3 nearCharacter = rope->particlePositions()[before - 2];
    cursor->ChangeLength(3.0f);
    EXPECT_FLOAT_EQ(rope->restLength(), 3.0f);
    // One more unit of rest length adds 1 / spacing particles; rounding keeps a quotient just
    // below a whole number from losing one.
    EXPECT_EQ(rope->particleCount(),
              before + static_cast<int>(std::lround(1.0f / rope->simulation().settings().spacing)));
    EXPECT_EQ(cursor->rope.get(), rope);
    // Counted from the end, the particle is still the same one: new particles go in at the spool
    // and leave those by the character where they were.
    EXPECT_EQ(rope->particlePositions()[rope->particleCount() - 2], nearCharacter);
    Step(10);
    // A rest length of 3 between pins 2 apart gives at most 3 / 2 = 1.5, and a little less as the
    // slack rope curves.
    EXPECT_GT(rope->strain(), 1.4f) << "the new rope lies slack by the spool";
}

// The level's maximum rope length reaches the rope after it has been laid (the player is set up
// after the rope's Start): paying out to it then never moves the rope's storage.
TEST_F(RopeComponentTest, MaxLengthRaisedAfterStartIsReservedBeforePayingOut) {
    Rope* rope = AddRope(0.0f, 2.0f);
    rope->maxLength = 12.0f;
    auto* cursor = GameObject::Create("cursor", rope->transform())->AddComponent<RopeCursor>();
    Step();
    // Raised only after the Step that laid the rope with a maximum of 12, so the first
    // ChangeLength afterwards has to make the extra room.
    rope->maxLength = 100.0f;
    cursor->ChangeLength(2.1f);
    // Taken after that first ChangeLength, which may move the storage; from here on the address
    // must stay the same.
    const Vector3* positions = rope->particlePositions().data();
    // Runs from 2.1 to about 99.6, far beyond the first maximum of 12, with a step after each
    // change so that simulating cannot move the storage either.
    for (float length = 2.1f; length < 100.0f; length += 0.5f) {
        cursor->ChangeLength(length);
        Step();
        ASSERT_EQ(rope->particlePositions().data(), positions) << length;
    }
}

// The drawn line follows every particle, raised by the view's lift: a tube drawn thicker than the
// rope rests on the floor without moving the rope.
TEST_F(RopeComponentTest, LineViewDrawsTheParticlesRaisedByItsLift) {
    Rope* rope = AddRope(0.0f, 2.0f);
    auto* line = rope->gameObject()->AddComponent<LineRenderer>();
    auto* view = rope->gameObject()->AddComponent<RopeLineView>();
    view->lift = 0.05f;
    Step(3);
    const auto particles = rope->particlePositions();
    ASSERT_EQ(line->positionCount(), static_cast<int>(particles.size()));
    for (int i = 0; i < line->positionCount(); ++i) {
        const Vector3 p = particles[static_cast<size_t>(i)], q = line->GetPosition(i);
        EXPECT_NEAR(q.x, p.x, 1e-5f);
        EXPECT_NEAR(q.y, p.y + 0.05f, 1e-5f);
        EXPECT_NEAR(q.z, p.z, 1e-5f);
    }
}

}  // namespace
}  // namespace pulpline::test
