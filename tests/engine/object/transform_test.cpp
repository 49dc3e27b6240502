/*
 * Checks how world poses follow from local ones through a parent chain, and that the poses a
 * transform keeps never go stale. Simple cases compare positions and directions with values worked
 * out by hand, within a tolerance. The kept-pose cases instead walk the parents again from the
 * local poses and demand the same result exactly, after moves, reparenting and cloning. Pose
 * versions are tested separately, as the signal that something worked out from a world pose must
 * be worked out again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/object/instantiate.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

class TransformTest : public RuntimeTest {};

// Compares component by component, so the tolerance bounds the error on each axis and not the
// distance between the points.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    Transform* p = GameObject::Create("p")->transform();
    Transform* c = GameObject::Create("c", p)->transform();
    p->SetPosition({1, 0, 0});
    p->SetEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({0, 0, 1});
    // Yaw 90 turns +z to +x; scale 2 doubles the offset.
    ExpectNear(c->position(), {3, 0, 0});
    ExpectNear(c->forward(), {1, 0, 0});
    ExpectNear(c->lossyScale(), {2, 2, 2});
    // The inverse of the case above: the world offset from p is (0, 0, -2). Yaw 90 turns +x to -z,
    // so undoing it gives (2, 0, 0), and dividing by the scale of 2 leaves (1, 0, 0).
    c->SetPosition({1, 0, -2});
    ExpectNear(c->localPosition(), {1, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsOrDropsTheWorldPose) {
    Transform* p = GameObject::Create("p")->transform();
    p->SetPosition({5, 0, 0});
    Transform* a = GameObject::Create("a")->transform();
    a->SetPosition({1, 2, 3});
    a->SetParent(p, true);
    ExpectNear(a->position(), {1, 2, 3});
    // The world pose stays, so the local position absorbs the parent's: 1 - 5 = -4 on x.
    ExpectNear(a->localPosition(), {-4, 2, 3});
    Transform* b = GameObject::Create("b")->transform();
    b->SetPosition({1, 2, 3});
    b->SetParent(p, false);
    ExpectNear(b->localPosition(), {1, 2, 3});
    ExpectNear(b->position(), {6, 2, 3});
    // With no second argument the world pose is kept, so b stays at x = 6 instead of falling back
    // to its local 1. Only a is then left under p.
    b->SetParent(nullptr);
    ExpectNear(b->position(), {6, 2, 3});
    EXPECT_EQ(p->childCount(), 1);
}

// What is worked out from a world pose may be kept while the pose version stands still.
TEST_F(TransformTest, PoseVersionMovesOnWithEveryChangeAboveAndNothingElse) {
    Transform* top = GameObject::Create("top")->transform();
    Transform* mid = GameObject::Create("mid", top)->transform();
    Transform* leaf = GameObject::Create("leaf", mid)->transform();
    Transform* aside = GameObject::Create("aside")->transform();
    // These run in order on one hierarchy: the last two carry mid under aside and back, so the
    // final one relies on the move before it.
    const std::function<void()> changes[] = {
        [&] {
            top->SetPosition({1, 0, 0});
        },
        [&] {
            top->SetLocalRotation(Quaternion::Euler({0, 30, 0}));
        },
        [&] {
            mid->SetLocalScale({2, 2, 2});
        },
        [&] {
            mid->SetLocalEulerAngles({10, 0, 0});
        },
        [&] {
            mid->Translate({0, 1, 0});
        },
        [&] {
            leaf->SetLocalPosition({0, 0, 1});
        },
        [&] { leaf->SetRotation(Quaternion::identity()); },
        [&] { mid->SetParent(aside, false); },
        [&] { mid->SetParent(top, true); },
    };
    for (const auto& change : changes) {
        const std::uint64_t before = leaf->poseVersion(), beside = aside->poseVersion();
        change();
        // The version has to move even when the world pose is meant to stay the same, as in the
        // last change, so an unequal version means "may differ", not "differs".
        EXPECT_NE(leaf->poseVersion(), before);
        // Holds even while mid is being hung under aside: gaining or losing a child is no change
        // to the parent's own pose.
        EXPECT_EQ(aside->poseVersion(), beside);  // no child of what changed
    }
    // Reading the pose changes nothing.
    const std::uint64_t before = leaf->poseVersion();
    (void)leaf->position();
    (void)leaf->rotation();
    (void)leaf->lossyScale();
    EXPECT_EQ(leaf->poseVersion(), before);
}

// The world pose walked up the parents from the local poses, kept nowhere.
Matrix4x4 FreshWorldMatrix(const Transform* t) {
    // The order of multiplication matters for the exact comparison: float products are not
    // associative, so grouping the same matrices differently could change the last bits.
    const Matrix4x4 local = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    return t->parent() ? FreshWorldMatrix(t->parent()) * local : local;
}
// Multiplies the local rotations alone, so scale anywhere in the chain has no influence on the
// result.
Quaternion FreshWorldRotation(const Transform* t) {
    return t->parent() ? FreshWorldRotation(t->parent()) * t->localRotation() : t->localRotation();
}

// Bit for bit: a kept world pose must be the one a fresh walk gives, or pictures and runs would drift.
void ExpectFreshPose(const Transform* t, const std::string& step) {
    const Matrix4x4 kept = t->localToWorldMatrix(), fresh = FreshWorldMatrix(t);
    // Comparing bytes is stricter than comparing floats: 0 and -0 count as different here, while
    // the quaternion check below accepts them as equal.
    EXPECT_EQ(std::memcmp(kept.m, fresh.m, sizeof(kept.m)), 0)
        << t->gameObject()->name() << " after " << step;
    const Quaternion q = t->rotation(), r = FreshWorldRotation(t);
    EXPECT_TRUE(q.x == r.x && q.y == r.y && q.z == r.z && q.w == r.w)
        << t->gameObject()->name() << " after " << step;
}

TEST_F(TransformTest, KeptWorldPoseFollowsMovesAboveAndReparenting) {
    Transform* top = GameObject::Create("top")->transform();
    Transform* mid = GameObject::Create("mid", top)->transform();
    Transform* leaf = GameObject::Create("leaf", mid)->transform();
    Transform* other = GameObject::Create("other")->transform();
    Transform* otherChild = GameObject::Create("otherChild", other)->transform();
    other->SetPosition({-3, 1, 2});
    // Uneven scale above a turned child can shear it, which position, rotation and scale alone
    // cannot express, so the full matrices must be multiplied.
    other->SetLocalScale({1, 3, 1});
    const Transform* all[] = {top, mid, leaf, other, otherChild};
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"nothing yet", [] {}},
        {"top moved",
         [&] {
             top->SetPosition({1, 2, 3});
         }},
        {"top turned",
         [&] {
             top->SetEulerAngles({0, 40, 10});
         }},
        {"mid scaled",
         [&] {
             mid->SetLocalScale({2, 1, 0.5f});
         }},
        {"mid moved locally",
         [&] {
             mid->SetLocalPosition({0, 1, 0});
         }},
        {"leaf turned in the world",
         [&] {
             leaf->SetRotation(Quaternion::Euler({5, 6, 7}));
         }},
        {"mid under other, world pose kept", [&] { mid->SetParent(other, true); }},
        {"other moved with mid under it",
         [&] {
             other->Translate({0, 0, 4}, Space::World);
         }},
        {"mid under otherChild, local pose kept", [&] { mid->SetParent(otherChild, false); }},
        {"otherChild turned",
         [&] {
             otherChild->Rotate({0, 90, 0});
         }},
        {"mid to the roots", [&] { mid->SetParent(nullptr, false); }},
        {"top moved after mid left",
         [&] {
             top->SetPosition({9, 9, 9});
         }},
        {"mid back under top", [&] { mid->SetParent(top, true); }},
        {"top looked at a point",
         [&] {
             top->LookAt(Vector3{0, 0, 20});
         }},
        {"top rotated round a point",
         [&] {
             top->RotateAround({1, 0, 0}, Vector3::up(), 30);
         }},
    };
    // Steps build on each other, and the reads after one step leave kept poses behind for the next
    // to outdate. The first step changes nothing and only fills them.
    for (const auto& step : steps) {
        step.change();
        for (const Transform* t : all) ExpectFreshPose(t, step.name);
        // Read twice: the second read comes from what was kept.
        for (const Transform* t : all) ExpectFreshPose(t, step.name);
    }
}

TEST_F(TransformTest, AClonePlacedUnderAnotherParentDropsTheOriginalsWorldPose) {
    GameObject* original = GameObject::Create("original");
    Transform* part = GameObject::Create("part", original->transform())->transform();
    original->transform()->SetPosition({1, 0, 0});
    part->SetLocalPosition({0, 0, 2});
    (void)part->localToWorldMatrix();  // kept on the original
    (void)part->rotation();
    Transform* holder = GameObject::Create("holder")->transform();
    holder->SetPosition({10, 0, 0});
    holder->SetEulerAngles({0, 90, 0});
    // Both original poses have been read by now, so a clone that carried them over would show the
    // old place.
    GameObject* clone = Instantiate(*original, holder);
    const Transform* clonePart = clone->transform()->GetChild(0);
    ExpectFreshPose(clone->transform(), "instantiated");
    ExpectFreshPose(clonePart, "instantiated");
    // The clone keeps its local (1, 0, 0), which puts the part at (1, 0, 2) in holder's space. Yaw
    // 90 turns that to (2, 0, -1), and adding holder's position gives (12, 0, -1).
    ExpectNear(clonePart->position(), {12, 0, -1});
}

TEST_F(TransformTest, EulerAnglesFollowZThenXThenY) {
    Transform* t = GameObject::Create("t")->transform();
    t->SetEulerAngles({30, 45, 60});
    const Vector3 e = t->eulerAngles();
    ExpectNear(e, {30, 45, 60}, 1e-3f);
    // The rightmost factor applies first: 60 about z, then 30 about x, then 45 about y.
    const Quaternion expected = Quaternion::AngleAxis(45, Vector3::up()) *
                                Quaternion::AngleAxis(30, Vector3::right()) *
                                Quaternion::AngleAxis(60, Vector3::forward());
    EXPECT_TRUE(Approximately(t->rotation(), expected));
}

TEST_F(TransformTest, TranslateRotateAndLookAt) {
    Transform* t = GameObject::Create("t")->transform();
    t->SetEulerAngles({0, 90, 0});
    t->Translate({0, 0, 1});  // self space: along its forward (+x)
    ExpectNear(t->position(), {1, 0, 0});
    t->Translate({0, 0, 1}, Space::World);
    ExpectNear(t->position(), {1, 0, 1});
    // Yaw 90 on top of the existing 90 makes 180, so forward ends at -z.
    t->Rotate({0, 90, 0}, Space::World);
    ExpectNear(t->forward(), {0, 0, -1});
    t->LookAt(Vector3{1, 0, 5});
    ExpectNear(t->forward(), {0, 0, 1});
}

TEST_F(TransformTest, ReparentingUnderInactiveParentDeactivates) {
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    GameObject* g = GameObject::Create("g");
    AddRecorder(g, "g");
    // Empties the journal of what setting up g wrote, so the last check sees only what the
    // reparenting causes.
    TakeJournal();
    g->transform()->SetParent(hidden->transform());
    EXPECT_FALSE(g->activeInHierarchy());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"g:OnDisable"}));
}

}  // namespace
}  // namespace pulpline::test
