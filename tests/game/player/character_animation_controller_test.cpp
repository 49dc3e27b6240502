/*
 * Checks how a controller routes a value to the Animator on the same object. A request names a
 * parameter; the first entry in animationConfigs with that parameter decides which kind of value
 * is accepted, and the value then lands in the Animator under the entry's string name. A value of
 * the wrong kind logs one warning and changes nothing, while a parameter with no entry is ignored
 * silently. The tests read results back from the Animator and capture the log around the calls, so
 * both the effect and the silence are checked.
 */
#include "game/player/character_animation_controller.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

using P = AnimationParameter;
using T = AnimatorParameterType;
using AT = AnimatorControllerParameterType;

// Sets the two fields that matter for routing and leaves animationTime at its default of 1.
AnimationStateConfig Entry(P p, T t) {
    AnimationStateConfig c;
    c.animationParameter = p;
    c.parameterType = t;
    return c;
}

// The four entries match the Animator's parameters in name and kind, so a test that needs a
// mismatch passes its own entry or replaces the list.
class CharacterAnimationTest : public RuntimeTest {
  protected:
    CharacterAnimationTest() {
        character = GameObject::Create("character");
        anim = character->AddComponent<Animator>();
        anim->AddParameter("Run", AT::Bool);
        anim->AddParameter("Speed", AT::Float);
        anim->AddParameter("MovementType", AT::Int);
        anim->AddParameter("Jump", AT::Trigger);
        controller = character->AddComponent<CharacterAnimationController>();
        controller->animationConfigs = {Entry(P::Run, T::Bool), Entry(P::Speed, T::Float),
                                        Entry(P::MovementType, T::Int), Entry(P::Jump, T::Trigger)};
    }
    GameObject* character;
    Animator* anim;
    CharacterAnimationController* controller;
};

TEST(AnimationStateConfigTest, NamesMatchTheAnimationControllersParameters) {
    struct Row {
        P p;
        const char* name;
    };
    for (Row r : {Row{P::Idle, "Idle"}, Row{P::StandUp, "StandUp"}, Row{P::SitDown, "SitDown"},
                  Row{P::Exciting, "Exciting"}, Row{P::Sprint, "Sprint"}, Row{P::Speed, "Speed"},
                  Row{P::MovementType, "MovementType"}}) {
        AnimationStateConfig c;
        c.animationParameter = r.p;
        EXPECT_EQ(c.GetAnimationString(), r.name);
    }
    // A default entry is of Float kind, so one whose kind was left unset would refuse a bool.
    AnimationStateConfig defaults;
    EXPECT_EQ(defaults.animationParameter, P::Idle);
    EXPECT_FLOAT_EQ(defaults.animationTime, 1.0f);
    EXPECT_EQ(defaults.parameterType, T::Float);
}

TEST_F(CharacterAnimationTest, AcceptedValuesReachTheAnimator) {
    LogCapture log;
    controller->SetAnimationState(P::Run, true);
    controller->SetAnimationState(P::Speed, 0.25f);
    controller->SetAnimationState(P::MovementType, int32_t{2});
    controller->SetAnimationState(P::Jump);
    EXPECT_TRUE(anim->GetBool("Run"));
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.25f);
    EXPECT_FLOAT_EQ(controller->GetSpeed(), 0.25f);
    EXPECT_EQ(anim->GetInteger("MovementType"), 2);
    // The trigger is read back as a bool, and no frame is stepped between setting and reading it.
    EXPECT_TRUE(anim->GetBool("Jump"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(CharacterAnimationTest, WrongKindsWarnAndSetNothing) {
    struct Row {
        AnimationStateConfig entry;
        AnimationValue value;
        const char* warning;
    };
    // Kinds are not converted: int 1 is refused for a Float, and 1.0 or int 1 for a Bool. The
    // monostate rows stand for a call with no value.
    const Row rows[] = {
        {Entry(P::Speed, T::Float), int32_t{1}, "Invalid value type for Float parameter."},
        {Entry(P::Speed, T::Float), true, "Invalid value type for Float parameter."},
        {Entry(P::Speed, T::Float), std::monostate{}, "Invalid value type for Float parameter."},
        {Entry(P::Run, T::Bool), 1.0f, "Invalid value type for Bool parameter."},
        {Entry(P::Run, T::Bool), int32_t{1}, "Invalid value type for Bool parameter."},
        {Entry(P::MovementType, T::Int), 2.0f, "Invalid value type for Int parameter."},
        {Entry(P::MovementType, T::Int), std::monostate{}, "Invalid value type for Int parameter."},
    };
    for (const Row& r : rows) {
        // A new capture for each row keeps the counts below to that row's single call.
        LogCapture log;
        controller->SetAnimationStateConfig(r.entry, r.value);
        EXPECT_EQ(log.Count(LogLevel::Warning, r.warning), 1) << r.warning;
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // These are the starting values, so a refused 2.0 leaking into MovementType would show up as
    // 2.
    EXPECT_FALSE(anim->GetBool("Run"));
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.0f);
    EXPECT_EQ(anim->GetInteger("MovementType"), 0);

    // Speed configured as Int and given a float.
    controller->animationConfigs = {Entry(P::Speed, T::Int)};
    // The Animator's own Speed is a Float and the value is a float, yet it is refused: the entry's
    // kind decides.
    LogCapture log;
    controller->SetAnimationState(P::Speed, 0.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Invalid value type for Int parameter."), 1);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.0f);
}

TEST_F(CharacterAnimationTest, FirstEntryWinsAndMissingEntriesDoNothing) {
    // The kinds differ so that the outcome tells which entry was used; the trigger one would
    // accept a float without a warning.
    controller->animationConfigs = {Entry(P::Run, T::Bool), Entry(P::Run, T::Trigger)};
    LogCapture log;
    controller->SetAnimationState(P::Run, true);
    EXPECT_TRUE(anim->GetBool("Run"));
    // The trigger entry is never reached: with a float the bool entry refuses.
    controller->SetAnimationState(P::Run, 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Invalid value type for Bool parameter."), 1);
    // Drops the Bool warning so that the empty log below speaks for Dance alone.
    log.Clear();
    controller->SetAnimationState(P::Dance, true);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(CharacterAnimationTest, TriggerEntriesFireWhateverTheValue) {
    for (AnimationValue v :
         {AnimationValue{}, AnimationValue{1.0f}, AnimationValue{false}, AnimationValue{int32_t{3}}}) {
        // Without the reset, the trigger left from the previous value would satisfy the check by
        // itself.
        anim->ResetTrigger("Jump");
        LogCapture log;
        controller->SetAnimationState(P::Jump, v);
        EXPECT_TRUE(anim->GetBool("Jump"));
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(CharacterAnimationTest, WithoutAnAnimatorTheTypeTestStillWarns) {
    GameObject* bare = GameObject::Create("bare");
    auto* c = bare->AddComponent<CharacterAnimationController>();
    c->animationConfigs = {Entry(P::Run, T::Bool), Entry(P::Jump, T::Trigger)};
    LogCapture log;
    c->SetAnimationState(P::Run, true);
    c->SetAnimationState(P::Jump);
    c->SetLayerWight(0, 0.5f);
    EXPECT_TRUE(log.lines().empty());
    // The kind is tested even with no Animator to receive the value, so a wrong setup still shows
    // in the log.
    c->SetAnimationState(P::Run, 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Invalid value type for Bool parameter."), 1);
    EXPECT_FLOAT_EQ(c->GetSpeed(), 0.0f);
}

TEST_F(CharacterAnimationTest, LayerWeightGoesToTheAnimator) {
    // The layer starts at weight 0, so 0.75 can only come from the controller's call.
    const int layer = anim->AddLayer(0.0f);
    controller->SetLayerWight(layer, 0.75f);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(layer), 0.75f);
}

}  // namespace
}  // namespace pulpline::test
