// FootprintController: a print every half second of walking at 60 Hz, left foot first and alternating,
// beside each foot on the floor, turned like the character and gone after 5 s; none while standing
// still and the first on the first moving frame after; none outside Started; the colour of the last
// splash stepped in, none after a splash-layer object without a splash; a print with nothing to hand
// out skipped while the feet still alternate.
#include "game/player/footprint_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/core/text_resources.h"
#include "game/elements/splash.h"
#include "game/elements/splash_pool.h"
#include "tests/game/elements/elements_scene.h"

namespace pulpline::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Print {
    int frame;
    Splash* splash;
    Vector3 position;
    Quaternion rotation;
    float scale;
    Color color;
};

class FootprintTest : public ElementsSceneTest {
  protected:
    FootprintTest() {
        character = GameObject::Create("Player");
        character->SetActive(false);
        character->transform()->SetPosition({2, 0, -1});
        character->transform()->SetEulerAngles({0, 90, 0});  // facing +x: the feet lie along z
        auto* body = character->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        character->AddComponent<SphereCollider>()->radius = 0.3f;
        prints = character->AddComponent<FootprintController>();
        left = GameObject::Create("LeftFoot", character->transform())->transform();
        right = GameObject::Create("RightFoot", character->transform())->transform();
        left->SetLocalPosition({-0.12f, 0.05f, 0.1f});
        right->SetLocalPosition({0.12f, 0.05f, -0.1f});
        prints->leftFootTransform = left;
        prints->rightFootTransform = right;
        snow = elements().RequestSplashFromPool(SplashType::FruitSplash);
        snow->ActiveSplash({50, 0, 50}, {0.9f, 0.95f, 1, 1}, 1, 0);
        prints->snowPrintSplash = snow;
        prints->isCharacterMoving = [this] { return moving; };
        character->SetActive(true);
    }

    // Steps frames and notes every print that appeared (a footprint splash switched on).
    void Walk(int frames) {
        for (int i = 0; i < frames; ++i) {
            Step(1, kFrame);
            ++frame;
            for (const SplashModel& m : *elements().splashPool->spawned(SplashType::FootPrintSplash)) {
                Splash* s = m.splash.get();
                const bool on = s->gameObject()->activeSelf();
                if (on && !wasOn[s])
                    made.push_back({frame, s, s->transform()->position(), s->transform()->rotation(),
                                    s->transform()->localScale().x, s->GetSplashColor()});
                wasOn[s] = on;
            }
        }
    }
    int FramesFor(float seconds) const { return static_cast<int>(seconds / kFrame + 0.5f); }
    // A juice splash from the pool right under the character: entered at the next physics step.
    GameObject* StepOnto(Color color) {
        Splash* s = elements().RequestSplashFromPool(SplashType::FruitSplash);
        s->ActiveSplash(character->transform()->position(), color, 1, 0);
        return s->gameObject();
    }
    // Something else on the fruit splash layer, with a trigger but no splash.
    void StepOntoBareTrigger() {
        GameObject* g = GameObject::Create("Puddle");
        g->set_layer(TextResources::LAYER_FRUIT_SPLASH);
        g->transform()->SetPosition(character->transform()->position());
        auto* trigger = g->AddComponent<SphereCollider>();
        trigger->isTrigger = true;
        trigger->radius = 0.7f;
    }

    GameObject* character;
    FootprintController* prints;
    Transform *left, *right;
    Splash* snow;
    bool moving = true;
    int frame = 0;
    std::vector<Print> made;
    std::map<const Splash*, bool> wasOn;
};

TEST_F(FootprintTest, WalkingLeavesAPrintEveryHalfSecondLeftFootFirstBesideEachFoot) {
    prints->footprintSize = 1.4f;
    Walk(FramesFor(3.1f));
    ASSERT_EQ(made.size(), 6u);
    // The first frame at or past 0.5 s of accumulated frame time, then the same rhythm.
    const int interval = made[0].frame;
    EXPECT_GE(interval * kFrame, 0.5f - 1e-6f);
    EXPECT_LT((interval - 1) * kFrame, 0.5f);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i].frame, interval * static_cast<int>(i + 1));
        const bool leftFoot = i % 2 == 0;
        const Vector3 foot = (leftFoot ? left : right)->position();
        const Vector3 expected{foot.x + (leftFoot ? -0.1f : 0.1f), 0.0f, foot.z};
        EXPECT_TRUE(Approximately(made[i].position, expected, 1e-5f));
        EXPECT_TRUE(Approximately(made[i].rotation * Vector3::forward(), Vector3::right(), 1e-5f));
        EXPECT_FLOAT_EQ(made[i].scale, 1.4f);
        EXPECT_EQ(made[i].color, snow->GetSplashColor());
    }
}

TEST_F(FootprintTest, EachPrintIsGoneAfterFiveSecondsAndItsSplashServesAgain) {
    Walk(FramesFor(0.5f) + 1);
    ASSERT_EQ(made.size(), 1u);
    moving = false;
    Splash* first = made[0].splash;
    Walk(FramesFor(4.9f));
    EXPECT_TRUE(first->gameObject()->activeSelf());
    Walk(FramesFor(0.15f));
    EXPECT_FALSE(first->gameObject()->activeSelf());
    moving = true;
    Walk(1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].splash, first) << "back in the pool, handed out first";
}

TEST_F(FootprintTest, StandingStillLeavesNoneAndTheFirstComesOnTheFirstMovingFrame) {
    moving = false;
    Walk(FramesFor(2.0f));
    EXPECT_TRUE(made.empty());
    moving = true;
    Walk(1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].frame, frame) << "the timer waited full";
    // The timer runs on while standing: after a short stop the next print is still half a second
    // after the last.
    const int interval = FramesFor(0.5f);
    moving = false;
    Walk(FramesFor(0.2f));
    moving = true;
    Walk(interval - FramesFor(0.2f) - 1);
    EXPECT_EQ(made.size(), 1u);
    Walk(1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].frame - made[0].frame, interval);
    EXPECT_TRUE(Approximately(made[1].position, right->position() + Vector3{0.1f, -right->position().y, 0}))
        << "then the right foot";
}

TEST_F(FootprintTest, NoPrintsOutsideStartedAndTheTimerWaits) {
    Walk(FramesFor(0.3f));
    MenuObjects().game->GameOver();
    Walk(FramesFor(2.0f));
    EXPECT_TRUE(made.empty());
    MenuObjects().game->StartGame();
    Walk(FramesFor(0.15f));
    EXPECT_TRUE(made.empty());
    Walk(FramesFor(0.1f));
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(FootprintTest, PrintsTakeTheColourOfTheLastSplashSteppedIn) {
    const Color red{0.9f, 0.1f, 0.1f, 1}, green{0.2f, 0.8f, 0.2f, 1};
    Walk(FramesFor(0.5f) + 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.back().color, snow->GetSplashColor());

    StepOnto(red);
    Walk(FramesFor(1.0f));
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[1].color, red);
    EXPECT_EQ(made[2].color, red);

    // Another layer's splash changes nothing.
    GameObject* decor = StepOnto(green);
    decor->set_layer(TextResources::LAYER_DECOR);
    Walk(FramesFor(0.5f));
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[3].color, red);

    // A splash-layer object without a splash: no prints until a splash is entered.
    StepOntoBareTrigger();
    Walk(FramesFor(1.5f));
    EXPECT_EQ(made.size(), 4u);
    EXPECT_EQ(prints->printSource(), nullptr);
    const bool footBefore = prints->leftFootNext();
    StepOnto(green);
    Walk(2);  // the physics step that sees it, then the print
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made[4].color, green);
    EXPECT_NE(prints->leftFootNext(), footBefore) << "the feet waited too";
}

TEST_F(FootprintTest, WithNothingToHandOutThePrintIsSkippedAndTheFeetStillAlternate) {
    prints->footprintSplashType = static_cast<SplashType>(7);  // no template of that type
    Walk(FramesFor(0.5f) + 1);
    EXPECT_TRUE(made.empty());
    EXPECT_FALSE(prints->leftFootNext());
    prints->footprintSplashType = SplashType::FootPrintSplash;
    Walk(FramesFor(0.5f));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(Approximately(made[0].position, right->position() + Vector3{0.1f, -right->position().y, 0}));
}

TEST_F(FootprintTest, WithoutASnowSplashThereAreNoPrints) {
    GameObject* g = GameObject::Create("Bare");
    g->SetActive(false);
    auto* bare = g->AddComponent<FootprintController>();
    bare->leftFootTransform = left;
    bare->rightFootTransform = right;
    bare->isCharacterMoving = [] { return true; };
    g->SetActive(true);
    prints->set_enabled(false);
    Walk(FramesFor(1.0f));
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(bare->printSource(), nullptr);
}

}  // namespace
}  // namespace pulpline::test
