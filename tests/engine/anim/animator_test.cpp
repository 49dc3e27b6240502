/*
 * Drives an animator whose clips move bones in code, and checks the resulting poses. A test
 * declares parameters, binds a bone, adds a clip that names both, then sets parameters and
 * advances time. Clips add an offset to the bone's rest pose, scaled by their blend and by their
 * layer's weight. Blend clips follow a bool, pulse clips play once per trigger, and cycle clips
 * repeat while their bool is on. Parameters are addressed by name or by the id made from the name.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include "engine/object/transform.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

using Type = AnimatorControllerParameterType;

class AnimatorTest : public RuntimeTest {
  protected:
    AnimatorTest() {
        root = GameObject::Create("rig");
        bone = GameObject::Create("bone", root->transform())->transform();
        // Set before a bone is bound, so (0, 1, 0) is the rest position that the expected results
        // below build on.
        bone->SetLocalPosition({0, 1, 0});
        anim = root->AddComponent<Animator>();
    }
    GameObject* root;
    Transform* bone;
    Animator* anim;
};

TEST_F(AnimatorTest, IdsAreStableAndDistinctPerName) {
    EXPECT_EQ(Animator::StringToHash("Hide"), Animator::StringToHash("Hide"));
    EXPECT_NE(Animator::StringToHash("Hide"), Animator::StringToHash("hide"));
    EXPECT_NE(Animator::StringToHash("Close"), Animator::StringToHash("Attack"));
    // The returned id is the hash of the name, so an id computed elsewhere from the same name fits
    // too.
    EXPECT_EQ(anim->AddParameter("Hide", Type::Bool), Animator::StringToHash("Hide"));
    // A second declaration keeps the first type.
    anim->AddParameter("Hide", Type::Float);
    EXPECT_EQ(anim->parameterCount(), 1);
    EXPECT_EQ(anim->parameter(Animator::StringToHash("Hide"))->type, Type::Bool);
}

// A refused setter returns false and leaves the value as it was: Speed stays 2 after the int and
// bool attempts, and Run stays true after the float one. Reading an unknown bool gives false.
TEST_F(AnimatorTest, SettersRefuseUnknownNamesAndOtherTypes) {
    anim->AddParameter("Speed", Type::Float, 0.5f);
    anim->AddParameter("Run", Type::Bool);
    anim->AddParameter("MovementType", Type::Int);
    anim->AddParameter("Attack", Type::Trigger);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.5f);

    EXPECT_TRUE(anim->SetFloat("Speed", 2.0f));
    EXPECT_FALSE(anim->SetInteger("Speed", 3));
    EXPECT_FALSE(anim->SetBool("Speed", true));
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 2.0f);

    EXPECT_TRUE(anim->SetBool("Run", true));
    EXPECT_FALSE(anim->SetFloat("Run", 0.0f));
    EXPECT_TRUE(anim->GetBool("Run"));

    EXPECT_TRUE(anim->SetInteger("MovementType", 4));
    EXPECT_EQ(anim->GetInteger("MovementType"), 4);
    EXPECT_FALSE(anim->SetTrigger("MovementType"));

    EXPECT_FALSE(anim->SetBool("Missing", true));
    EXPECT_FALSE(anim->GetBool("Missing"));
    EXPECT_TRUE(anim->SetTrigger("Attack"));
    // A trigger that is set and not yet consumed reads as true through GetBool.
    EXPECT_TRUE(anim->GetBool("Attack"));
    EXPECT_TRUE(anim->ResetTrigger("Attack"));
    EXPECT_FALSE(anim->GetBool("Attack"));
}

TEST_F(AnimatorTest, BlendClipFollowsItsBoolAndComesBack) {
    const int hide = anim->AddParameter("Hide", Type::Bool);
    ProceduralClip c;
    c.bone = anim->AddBone(bone);
    c.parameter = hide;
    c.positionOffset = {0, -1, 0};
    // The blend moves by 4 per second, so 0 to 1 takes 0.25 s; each 0.5 s simulated below leaves
    // time to arrive. The rest (0, 1, 0) plus the offset (0, -1, 0) gives the origin.
    c.blendSpeed = 4.0f;  // a quarter second to hide
    anim->AddClip(c);

    Step(5);
    EXPECT_EQ(bone->localPosition(), Vector3(0, 1, 0));
    anim->SetBool(hide, true);
    Simulate(0.5f);
    EXPECT_TRUE(Approximately(bone->localPosition(), {0, 0, 0}));
    anim->SetBool(hide, false);
    Simulate(0.5f);
    EXPECT_TRUE(Approximately(bone->localPosition(), {0, 1, 0}));
}

TEST_F(AnimatorTest, TriggerPulseSwingsOnceAndIsConsumedByEveryClipOnIt) {
    const int attack = anim->AddParameter("Attack", Type::Trigger);
    Transform* other = GameObject::Create("other", root->transform())->transform();
    // Two clips share one trigger. If the first clip cleared it on reading, the second bone would
    // stay still, so it may be cleared only after both have seen it.
    for (Transform* t : {bone, other}) {
        ProceduralClip c;
        c.mode = ClipMode::Pulse;
        c.bone = anim->AddBone(t);
        c.parameter = attack;
        c.eulerOffset = {0, 0, 60};
        c.duration = 0.4f;
        anim->AddClip(c);
    }
    anim->SetTrigger(attack);
    Simulate(0.2f);  // the middle of the swing
    EXPECT_FALSE(anim->GetBool(attack));
    EXPECT_NEAR(Quaternion::Angle(bone->localRotation(), Quaternion::identity()), 60.0f, 3.0f);
    EXPECT_NEAR(Quaternion::Angle(other->localRotation(), Quaternion::identity()), 60.0f, 3.0f);
    // 0.6 s in total, past the 0.4 s duration. The trigger was consumed, so no second swing begins
    // and the bone is back at rest.
    Simulate(0.4f);
    EXPECT_NEAR(Quaternion::Angle(bone->localRotation(), Quaternion::identity()), 0.0f, 1e-3f);
}

TEST_F(AnimatorTest, CycleRunsOnlyWhileItsGateIsOnAndFasterWithItsRate) {
    const int run = anim->AddParameter("Run", Type::Bool);
    const int speed = anim->AddParameter("Speed", Type::Float);
    ProceduralClip c;
    c.mode = ClipMode::Cycle;
    c.bone = anim->AddBone(bone);
    c.parameter = run;
    c.rateParameter = speed;
    c.eulerOffset = {30, 0, 0};
    // A blend speed of 0 switches the clip fully on or off at once, with no ramp to lower the
    // measured peak.
    c.blendSpeed = 0.0f;
    const int index = anim->AddClip(c);

    anim->SetFloat(speed, 1.0f);
    Simulate(0.5f);
    EXPECT_TRUE(Approximately(bone->localRotation(), Quaternion::identity()));  // not running

    anim->SetBool(run, true);
    // The angle swings, so its largest value over one second is compared. The tolerance allows for
    // frames that fall beside the exact peak.
    float maxAngle = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Step();
        maxAngle = std::max(maxAngle, Quaternion::Angle(bone->localRotation(), Quaternion::identity()));
    }
    EXPECT_NEAR(maxAngle, 30.0f, 1.5f);

    // Phase speed follows the rate parameter.
    const float before = anim->clip(index).phase;
    // Evaluate is called directly with equal steps, so the two phase changes differ only by the
    // rate: doubling it from 1 to 2 must double the change.
    anim->Evaluate(0.05f);
    const float slow = anim->clip(index).phase - before;
    anim->SetFloat(speed, 2.0f);
    const float mid = anim->clip(index).phase;
    anim->Evaluate(0.05f);
    EXPECT_NEAR(anim->clip(index).phase - mid, 2.0f * slow, 1e-4f);
}

TEST_F(AnimatorTest, LayerWeightScalesAndDisabledAnimatorHoldsThePose) {
    // The default of 1 makes the bool true from the start, so the clip is active without a
    // SetBool.
    const int hide = anim->AddParameter("Hide", Type::Bool, 1.0f);
    const int layer = anim->AddLayer(0.5f);
    EXPECT_EQ(anim->layerCount(), 2);
    ProceduralClip c;
    c.bone = anim->AddBone(bone);
    c.layer = layer;
    c.parameter = hide;
    c.positionOffset = {0, 0, 2};
    c.blendSpeed = 0.0f;
    anim->AddClip(c);
    Step();
    // The offset of 2 at layer weight 0.5 adds 1 to z. At weight 0 it adds nothing, and at weight
    // 1 the full 2.
    EXPECT_TRUE(Approximately(bone->localPosition(), {0, 1, 1}));
    anim->SetLayerWeight(layer, 0.0f);
    anim->SetLayerWeight(7, 1.0f);  // no such layer: ignored
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(7), 0.0f);
    Step();
    EXPECT_TRUE(Approximately(bone->localPosition(), {0, 1, 0}));

    anim->SetLayerWeight(layer, 1.0f);
    // The new weight is stored while the animator is off, but the pose does not move until the
    // first step after it is enabled again.
    anim->set_enabled(false);
    Step(3);
    EXPECT_TRUE(Approximately(bone->localPosition(), {0, 1, 0}));
    anim->set_enabled(true);
    Step();
    EXPECT_TRUE(Approximately(bone->localPosition(), {0, 1, 2}));
}

// The clip was bound to the template's bone. Instantiate has to point it at the matching child of
// the clone; otherwise setting Close on the clone would move the template's bone to (1, 0, 0) and
// leave its own at the origin.
TEST_F(AnimatorTest, ACloneAnimatesItsOwnBones) {
    auto tpl = GameObject::CreateTemplate("tpl");
    Transform* tplBone = GameObject::Create("bone", tpl->transform())->transform();
    auto* a = tpl->AddComponent<Animator>();
    ProceduralClip c;
    c.bone = a->AddBone(tplBone);
    c.parameter = a->AddParameter("Close", Type::Bool);
    c.positionOffset = {1, 0, 0};
    c.blendSpeed = 0.0f;
    a->AddClip(c);

    GameObject* clone = Instantiate(*tpl);
    clone->GetComponent<Animator>()->SetBool("Close", true);
    Step();
    EXPECT_TRUE(Approximately(clone->transform()->GetChild(0)->localPosition(), {1, 0, 0}));
    EXPECT_TRUE(Approximately(tplBone->localPosition(), {0, 0, 0}));
}

}  // namespace
}  // namespace pulpline::test
