// PlayerController: input thresholds, the physics-step move, box and turn, the stop, and the rope's
// length, strain, colour and gear rules with their numbers.
#include "game/player/player_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/object/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/rope/rope.h"
#include "engine/rope/rope_cursor.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/rect_transform.h"
#include "game/elements/spin_obj.h"
#include "support/menu_scene.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

constexpr float kDt = 0.02f;  // one frame, one physics step

// The pointer held on the joystick's base with a given deflection (in joystick radii).
struct Thumb : InputSource {
    Vector2 base{540, 600};
    Vector2 deflection;
    bool held = false;
    void Sample(InputState& s, int, float) override { s.SetPointer(held, base + deflection * 100.0f); }
};

class PlayerControllerTest : public RuntimeTest {
  protected:
    PlayerControllerTest() {
        rt.SetInputSource(&thumb);
        LoadMenuScene(rt);
        Step(1, kDt);
        // A joystick over the whole screen, 100 pixels to a full deflection.
        GameObject* stick = GameObject::Create("Joystick", MenuObjects().gamePlayPanel->transform());
        stick->AddComponent<RectTransform>()->Fill();
        joystick = stick->AddComponent<FloatingJoystick>();
        joystick->radius = 100.0f;
        MenuObjects().menus->floatingJoystick = joystick;

        GameObject* g = GameObject::Create("Player");
        g->SetActive(false);
        body = g->AddComponent<Rigidbody>();
        body->useGravity = false;
        auto* animator = g->AddComponent<Animator>();
        animator->AddParameter("Run", AnimatorControllerParameterType::Bool);
        animator->AddParameter("Speed", AnimatorControllerParameterType::Float);
        auto* anim = g->AddComponent<CharacterAnimationController>();
        anim->animationConfigs = {{AnimationParameter::Run, 1, AnimatorParameterType::Bool},
                                  {AnimationParameter::Speed, 1, AnimatorParameterType::Float}};
        player = g->AddComponent<PlayerController>();
        player->characterAnimationController = anim;
        player->worldBoundaries = {-5, 5, 0, 0, -5, 5};
        this->animator = animator;
        g->SetActive(true);
    }

    // Holds the joystick at `d` (radii) for `frames` frames; the press lands first.
    void Hold(Vector2 d, int frames) {
        if (!thumb.held) {
            thumb.held = true;
            thumb.deflection = {};
            Step(1, kDt);
        }
        thumb.deflection = d;
        Step(frames, kDt);
    }

    Thumb thumb;
    Ref<FloatingJoystick> joystick;
    Ref<Rigidbody> body;
    Ref<Animator> animator;
    Ref<PlayerController> player;
};

TEST_F(PlayerControllerTest, ShortDeflectionTurnsWithoutTravellingAndLongerOneMovesAtItsSpeed) {
    Hold({0.3f, 0.0f}, 3);
    EXPECT_FALSE(player->moving()) << "0.09 is not above 0.1";
    EXPECT_TRUE(player->IsCharacterMoving()) << "0.3 >= 0.1";
    EXPECT_FALSE(animator->GetBool("Run"));
    EXPECT_NEAR(animator->GetFloat("Speed"), 0.09f, 1e-4f);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_NEAR(player->transform()->position().x, 0.0f, 1e-5f);
    EXPECT_GT(std::fabs(player->transform()->eulerAngles().y), 0.001f) << "still turns toward the stick";

    Hold({0.0f, 0.5f}, 2);
    EXPECT_TRUE(player->moving());
    EXPECT_NEAR(animator->GetFloat("Speed"), 0.25f, 1e-4f);
    EXPECT_FALSE(body->isKinematic);
    // Joystick y is the floor's z; velocity = 0.5 x acceleration x step.
    EXPECT_NEAR(body->velocity.z, 0.5f * 50.0f * kDt, 1e-4f);
    EXPECT_NEAR(body->velocity.x, 0.0f, 1e-5f);

    thumb.held = false;
    Step(2, kDt);
    EXPECT_EQ(body->velocity.sqrMagnitude(), 0.0f);
    EXPECT_TRUE(body->isKinematic);
}

TEST_F(PlayerControllerTest, BoxClampsEachAxisAndPinsTheHeight) {
    player->transform()->SetPosition({7.0f, 2.0f, -1.0f});
    Step(1, kDt);
    const Vector3 p = player->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, -1.0f);
}

TEST_F(PlayerControllerTest, TurnRateBoundsAReversalToAHundredStepsAtNinetyDegreesASecond) {
    player->rotationSpeed = 90.0f;
    player->transform()->SetEulerAngles({0, 0, 0});  // facing +z
    // Too short to travel: the turn alone is measured. The stick is read after the frame's physics
    // step, so turning starts in the next frame's step.
    Hold({0.0f, -0.3f}, 1);
    int steps = 0;
    while (steps < 200 &&
           Quaternion::Angle(player->transform()->rotation(), Quaternion::Euler({0, 180, 0})) > 0.01f) {
        Step(1, kDt);
        ++steps;
    }
    EXPECT_EQ(steps, 100);
}

TEST_F(PlayerControllerTest, StopEndsMovementForGood) {
    auto material = Material::Create("Rope", Color::Rgb(10, 20, 200));
    player->InitPlayer(12.0f, material);
    Hold({0.0f, 1.0f}, 5);
    player->StopAllMovement();
    Hold({1.0f, 0.0f}, 5);
    EXPECT_EQ(player->moveDirection().sqrMagnitude(), 0.0f);
    EXPECT_FALSE(animator->GetBool("Run"));
    EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
    EXPECT_EQ(body->velocity.sqrMagnitude(), 0.0f);
    EXPECT_EQ(material->color(), Color::Rgb(10, 20, 200));
}

TEST_F(PlayerControllerTest, DragReadingTakesPixelsMovedSinceTheLastAcceptedReading) {
    MenuObjects().menus->usingJoystickControl = false;
    thumb.held = true;
    Step(1, kDt);                         // down: no input yet
    thumb.deflection = {0.002f, 0.002f};  // (0.2, 0.2) pixels: 0.08 is not above 0.1
    Step(1, kDt);
    EXPECT_EQ(player->moveDirection().sqrMagnitude(), 0.0f);
    thumb.deflection = {0.03f, 0.04f};  // (3, 4) pixels from the press, where the reading's base stayed
    Step(1, kDt);
    EXPECT_NEAR(player->moveDirection().x, 3.0f, 1e-3f);
    EXPECT_NEAR(player->moveDirection().z, 4.0f, 1e-3f);
    EXPECT_NEAR(animator->GetFloat("Speed"), 25.0f, 0.05f);
}

// The rope rules on a rope laid stretched (rest shorter than the pins' gap) and kept out of the
// solver, so its lengths are exactly the case's.
struct LengthCase {
    float rest, calculated, maxLength;
    Vector2 stick;  // joystick deflection
    float newLength, strain;
    bool squeezes;
    Vector3 gear;
};

class RopeRuleTest : public PlayerControllerTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(RopeRuleTest, LengthStrainColourAndGearFollowTheRule) {
    const LengthCase c = GetParam();
    GameObject* a = GameObject::Create("Spool");
    GameObject* b = GameObject::Create("End");
    b->transform()->SetPosition({c.calculated, 0, 0});
    GameObject* ropeObject = GameObject::Create("Rope");
    auto* rope = ropeObject->AddComponent<Rope>();
    rope->startPin = a->transform();
    rope->endPin = b->transform();
    rope->initialLength = std::min(c.rest, c.calculated);
    rope->Build();
    // Slack: rest added at the spool without moving a particle.
    if (c.rest > c.calculated) rope->simulation().ChangeLength(c.rest);
    rope->set_enabled(false);
    ASSERT_NEAR(rope->CalculateLength(), c.calculated, 0.07f) << "laid in whole particles";
    auto* cursor = ropeObject->AddComponent<RopeCursor>();
    cursor->rope = rope;
    auto* gear = GameObject::Create("Gear")->AddComponent<SpinObj>();

    player->rope = rope;
    player->cursor = cursor;
    player->baseGear = gear;
    player->maxRopeLength = c.maxLength;
    Gradient g;
    g.SetKeys({{Color::red(), 0}, {Color::yellow(), 0.3f}, {Color::white(), 0.6f}, {Color::white(), 1}},
              {{1, 0}, {1, 1}});
    player->tensionGradientColor = g;
    auto material = Material::Create("Rope", Color::blue());
    player->InitPlayer(c.maxLength, material);
    player->maxRopeLength = c.maxLength;

    const float restBefore = rope->restLength(), calcBefore = rope->CalculateLength();
    Hold(c.stick, 1);
    if (c.stick.sqrMagnitude() <= 0.01f * 0.01f) {
        EXPECT_NEAR(rope->restLength(), restBefore, 1e-5f);
        EXPECT_EQ(material->color(), Color::blue());
        EXPECT_EQ(gear->direction, Vector3::zero());
        return;
    }
    const float strain = restBefore / calcBefore;
    EXPECT_NEAR(player->lastRopeStrain(), strain, 1e-4f);
    EXPECT_NEAR(strain, c.strain, 0.02f);
    // The case's numbers, from the lengths as laid.
    const float expectedLength = std::min(restBefore + (calcBefore - restBefore) * kDt, c.maxLength);
    EXPECT_NEAR(c.newLength, expectedLength, 0.01f);
    EXPECT_NEAR(rope->restLength(), expectedLength, 1e-4f);
    const Color expected = player->tensionGradientColor.Evaluate(std::clamp(strain - 0.55f, 0.0f, 1.0f));
    EXPECT_EQ(material->color(), expected);
    EXPECT_EQ(gear->direction, c.gear);
    // The gear turns as fast as the rope left or came back: not at all while held at its cap.
    EXPECT_NEAR(gear->spinSpeed, std::fabs(expectedLength - restBefore) / kDt * player->gearDegreesPerUnit,
                0.5f);
    EXPECT_EQ(strain < player->squeezeTension, c.squeezes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RopeRuleTest,
    ::testing::Values(
        // Paying out under tension: 4 + (6 - 4) x 0.02 = 4.04; strain 0.667 squeezes; the rope grows.
        LengthCase{4, 6, 10, {0, 1}, 4.04f, 0.667f, true, {0, 0, -1}},
        // At the cap: clamped to 4, still squeezing.
        LengthCase{4, 6, 4, {0, 1}, 4.0f, 0.667f, true, {0, 0, -1}},
        // Slack: 6 - 1 x 0.02 = 5.98, strain 1.2, no squeeze, the gear reels in.
        LengthCase{6, 5, 10, {0, 1}, 5.98f, 1.2f, false, {0, 0, 1}},
        // A short deflection still adapts the rope.
        LengthCase{4, 6, 10, {0.3f, 0}, 4.04f, 0.667f, true, {0, 0, -1}},
        // Standing still: nothing changes.
        LengthCase{4, 6, 10, {0, 0}, 4.0f, 0.667f, false, {0, 0, 0}}));

TEST_F(PlayerControllerTest, NormalColourTakesTheTwoSlackKeysOfTheGradient) {
    Gradient g;
    g.SetKeys({{Color::red(), 0}, {Color::yellow(), 0.3f}, {Color::black(), 0.6f}, {Color::black(), 1}},
              {{1, 0}, {0.5f, 1}});
    player->tensionGradientColor = g;
    auto material = Material::Create("Rope", Color::Rgb(1, 2, 3));
    player->InitPlayer(20.0f, material);
    const auto& keys = player->tensionGradientColor.colorKeys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].color, Color::red());
    EXPECT_EQ(keys[2].color, Color::Rgb(1, 2, 3));
    EXPECT_EQ(keys[3].color, Color::Rgb(1, 2, 3));
    EXPECT_FLOAT_EQ(keys[2].time, 0.6f);
    EXPECT_EQ(player->tensionGradientColor.alphaKeys().size(), 2u);
    EXPECT_EQ(player->maxRopeLength, 20.0f);

    // The theme's tension colour takes the other two, at their times; the slack keys stay.
    player->SetTensionColor(Color::Rgb(0, 230, 255));
    EXPECT_EQ(keys[0].color, Color::Rgb(0, 230, 255));
    EXPECT_EQ(keys[1].color, Color::Rgb(0, 230, 255));
    EXPECT_FLOAT_EQ(keys[1].time, 0.3f);
    EXPECT_EQ(keys[2].color, Color::Rgb(1, 2, 3));

    // Too few keys to tell tension from slack: the gradient is left as it is.
    Gradient two;
    two.SetKeys({{Color::red(), 0}, {Color::black(), 1}}, {{1, 0}, {1, 1}});
    player->tensionGradientColor = two;
    player->SetTensionColor(Color::white());
    player->UpdateRopeColor(Color::white());
    EXPECT_EQ(player->tensionGradientColor.colorKeys()[0].color, Color::red());
    EXPECT_EQ(player->tensionGradientColor.colorKeys()[1].color, Color::black());
}

}  // namespace
}  // namespace pulpline::test
