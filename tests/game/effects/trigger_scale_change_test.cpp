// TriggerScaleChange: the container grows while a layer-7 collider is inside, at scaleSpeed over the
// remaining distance, and shrinks back from wherever it got to when that collider leaves.
#include "game/effects/trigger_scale_change.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

constexpr float kDt = 0.02f;  // one fixed step per frame, so the trigger step and frames share a clock
const Vector3 kInside{0.2f, 0, 0}, kOutside{5, 0, 0};

class TriggerScaleChangeTest : public RuntimeTest {
  protected:
    TriggerScaleChangeTest() {
        rt.time().fixedDeltaTime = kDt;
        container = GameObject::Create("Container");
        GameObject* zone = GameObject::Create("Zone");
        zone->AddComponent<BoxCollider>()->isTrigger = true;
        scaler = zone->AddComponent<TriggerScaleChange>();
        scaler->container = container;
        Frame();
    }
    // A kinematic ball of radius 0.25 on `layer`, placed by hand.
    GameObject* Ball(int layer, const char* name = "Player") {
        GameObject* g = GameObject::Create(name);
        g->set_layer(layer);
        g->transform()->SetPosition(kOutside);
        g->AddComponent<SphereCollider>()->radius = 0.25f;
        auto* body = g->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        return g;
    }
    void Frame(int n = 1) { Step(n, kDt); }
    Vector3 Scale() const { return container->transform()->localScale(); }
    // Frames until the container's scale is exactly `target` (at most `limit`).
    int FramesUntil(Vector3 target, int limit = 500) {
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (Scale() == target) return n;
        }
        return -1;
    }

    GameObject* container;
    TriggerScaleChange* scaler;
};

TEST_F(TriggerScaleChangeTest, GrowsToTargetInDistanceOverSpeedSecondsFirstWriteOneFrameAlong) {
    GameObject* player = Ball(7);
    Frame();
    player->transform()->SetPosition(kInside);
    Frame();  // the enter comes in this frame's fixed step, and the task takes its first step there
    EXPECT_TRUE(scaler->isPlayerInside());
    const float duration = std::sqrt(3.0f) / 2.0f;  // |(2,2,2) - (1,1,1)| / 2, about 0.87 s
    const float s = Scale().x;
    EXPECT_NEAR(s, 1.0f + kDt / duration, 1e-5f) << "the first write is already one frame along";
    EXPECT_EQ(Scale(), (Vector3{s, s, s}));

    const int frames = 1 + FramesUntil({2, 2, 2});
    EXPECT_GE(frames * kDt + 1e-4f, duration);
    EXPECT_LT(frames * kDt, duration + 2 * kDt);
    Frame(10);
    EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));  // stays while inside
}

TEST_F(TriggerScaleChangeTest, LeavingHalfwayShrinksBackFromTheScaleReachedInHalfTheTime) {
    GameObject* player = Ball(7);
    Frame();
    player->transform()->SetPosition(kInside);
    Frame(22);  // 0.44 s of the 0.87 s
    const float reached = Scale().x;
    EXPECT_NEAR(reached, 1.0f + 22 * kDt / (std::sqrt(3.0f) / 2.0f), 1e-4f);

    player->transform()->SetPosition(kOutside);
    Frame();
    EXPECT_FALSE(scaler->isPlayerInside());
    EXPECT_LT(Scale().x, reached) << "turns back at once, from where it stood";
    const float back = (reached - 1.0f) * std::sqrt(3.0f) / 2.0f;  // same speed over the distance left
    const int frames = 1 + FramesUntil({1, 1, 1});
    EXPECT_GE(frames * kDt + 1e-4f, back);
    EXPECT_LT(frames * kDt, back + 2 * kDt);
    EXPECT_NEAR(frames, 22, 1);  // half of the 44 frames a full change takes
}

TEST_F(TriggerScaleChangeTest, OnlyTheFirstLayerSevenColliderCountsAndOtherLayersNever) {
    GameObject* other = Ball(6, "OtherLayer");
    GameObject* first = Ball(7, "First");
    GameObject* second = Ball(7, "Second");
    Frame();
    other->transform()->SetPosition(kInside);
    Frame(5);
    EXPECT_FALSE(scaler->isPlayerInside());
    EXPECT_EQ(Scale(), (Vector3{1, 1, 1}));

    first->transform()->SetPosition(kInside);
    Frame(10);
    const Vector3 growing = Scale();
    second->transform()->SetPosition(kInside + Vector3{0, 0.1f, 0});
    Frame();
    EXPECT_GT(Scale().x, growing.x) << "the second entry neither restarts nor stops the growth";
    EXPECT_NEAR(Scale().x - growing.x, kDt / (std::sqrt(3.0f) / 2.0f), 1e-4f);

    first->transform()->SetPosition(kOutside);  // the first to leave starts the way back
    Frame();
    EXPECT_FALSE(scaler->isPlayerInside());
    const float shrinking = Scale().x;
    EXPECT_LT(shrinking, growing.x + 2 * kDt);
    second->transform()->SetPosition(kOutside);  // an exit while outside changes nothing
    other->transform()->SetPosition(kOutside);
    Frame();
    EXPECT_LT(Scale().x, shrinking);
    EXPECT_GT(FramesUntil({1, 1, 1}), 0);
}

TEST_F(TriggerScaleChangeTest, KeepsItsInitialScaleAndEndsWithTheContainer) {
    container->transform()->SetLocalScale({0.5f, 1.0f, 2.0f});  // after Start: not the initial scale
    EXPECT_EQ(scaler->initialContainerScale(), (Vector3{1, 1, 1}));
    GameObject* player = Ball(7);
    Frame();
    player->transform()->SetPosition(kInside);
    Frame(3);
    DestroyImmediate(container);
    Frame(3);  // the running change ends without touching the destroyed container
    player->transform()->SetPosition(kOutside);
    Frame(3);
    EXPECT_FALSE(scaler->isPlayerInside());
}

}  // namespace
}  // namespace pulpline::test
