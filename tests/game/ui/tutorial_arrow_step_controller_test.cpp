// Step arrows: the reveal's values frame by frame, arrows revealed separately and side by side, the
// arrow without a renderer, and one advance per trigger volume for the player layer only.
#include "game/ui/tutorial_arrow_step_controller.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/text_resources.h"
#include "game/ui/tutorial_step_trigger.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

class TutorialArrowStepTest : public RuntimeTest {
  protected:
    // The arrows built by Arrow() start out on this one material, which lets a test see whether a
    // reveal writes to the shared material or to an arrow's own instance.
    TutorialArrowStepTest() { shared = Material::Create("ArrowShared"); }

    TutorialStepArrowModel Arrow(const char* name, float minValue, float maxValue, bool withRenderer = true,
                                 TutorialStepArrowType type = TutorialStepArrowType::Straight) {
        GameObject* g = GameObject::Create(name);
        // Without a renderer the arrow has no material to reveal, and Value() must not be used on
        // it because it dereferences the renderer unchecked.
        if (withRenderer) g->AddComponent<MeshRenderer>()->sharedMaterial = shared;
        TutorialStepArrowModel m;
        m.tutorialStepArrowType = type;
        m.obj = g;
        m.shaderParameterName = "_Reveal";
        m.minValue = minValue;
        m.maxValue = maxValue;
        return m;
    }
    TutorialArrowStepController* Make(std::vector<TutorialStepArrowModel> models, float speed) {
        GameObject* g = GameObject::Create("StepArrows");
        // The object stays inactive while the fields are filled, so the controller becomes active
        // with its arrows and speed already in place. Activating it earlier could start it on an
        // empty list.
        g->SetActive(false);
        auto* c = g->AddComponent<TutorialArrowStepController>();
        c->tutorialStepArrowModels = std::move(models);
        c->arrowRevealSpeed = speed;
        g->SetActive(true);
        return c;
    }
    // Reads the material that the renderer holds now. After the controller has set up its arrows
    // this is the arrow's own instance, no longer the fixture's shared one.
    static float Value(const TutorialArrowStepController* c, size_t i) {
        const GameObject* g = c->tutorialStepArrowModels[i].obj.get();
        return g->GetComponent<MeshRenderer>()->sharedMaterial->GetFloat("_Reveal");
    }

    std::shared_ptr<Material> shared;
};

TEST_F(TutorialArrowStepTest, RevealGivesThreeFourFiveSixInFourFramesThenEnds) {
    // Speed 0.5 with steps of 0.5 gives a progress of 0.25 per frame. Over the range 2 to 6 that
    // is 1 per frame, and because time is added before the write, the first value seen is 3 and
    // not 2.
    TutorialArrowStepController* c = Make({Arrow("First", 2, 6), Arrow("Second", 0, 1)}, 0.5f);
    EXPECT_EQ(MonoSingleton<TutorialArrowStepController>::persistOnSceneLoad, false) << "scene-bound";
    std::vector<float> seen;
    // Two frames more than the reveal needs, to show that the value holds at 6.
    for (int i = 0; i < 6; ++i) {
        Step(1, 0.5f);
        seen.push_back(Value(c, 0));
    }
    EXPECT_EQ(seen, (std::vector<float>{3, 4, 5, 6, 6, 6}));
    EXPECT_EQ(c->step(), 0);
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Reveal"), 0.0f) << "each arrow reveals its own instance";
    EXPECT_FLOAT_EQ(Value(c, 1), 0.0f) << "the next arrow waits for its trigger";
}

TEST_F(TutorialArrowStepTest, ANextStepDuringARevealRunsBothSideBySideAndEarlierOnesStay) {
    TutorialArrowStepController* c = Make({Arrow("A", 0, 1), Arrow("B", 10, 20), Arrow("C", 0, 1)}, 1.0f);
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(Value(c, 0), 0.25f);
    // The call uses the current frame time of 0.25 at once: 10 + 0.25 * 10 = 12.5. The first arrow
    // is not advanced by it and moves again only with the next frame.
    c->MoveToNextStep();  // the first step of the reveal runs in the call
    EXPECT_FLOAT_EQ(Value(c, 1), 12.5f);
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(Value(c, 0), 0.5f);
    EXPECT_FLOAT_EQ(Value(c, 1), 15.0f);
    Step(4, 0.25f);
    EXPECT_FLOAT_EQ(Value(c, 0), 1.0f);
    EXPECT_FLOAT_EQ(Value(c, 1), 20.0f);

    // This call reaches the third arrow as step 2. The two after it find no arrow, yet the counter
    // still goes on to 4.
    c->MoveToNextStep();
    c->MoveToNextStep();  // past the last arrow: nothing
    c->MoveToNextStep();
    EXPECT_EQ(c->step(), 4);
    // Two seconds, twice the length of a reveal at speed 1, so the third arrow has finished and a
    // disturbed first arrow would show.
    Step(8, 0.25f);
    EXPECT_FLOAT_EQ(Value(c, 2), 1.0f);
    EXPECT_FLOAT_EQ(Value(c, 0), 1.0f);
}

TEST_F(TutorialArrowStepTest, AnArrowWithoutRendererWarnsWithItsKindAndRevealsNothing) {
    LogCapture log;
    TutorialStepArrowModel bare = Arrow("Bare", 0, 1, false, TutorialStepArrowType::Rotate);
    TutorialStepArrowModel unnamed = Arrow("Unnamed", 0, 1);
    unnamed.shaderParameterName.clear();
    // The models are copied into the controller, so results are read from its list and not from
    // the local variables.
    TutorialArrowStepController* c = Make({bare, unnamed}, 1.0f);
    Step(1, 0.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "No Mesh Renderer found for this arrow model: Rotate"), 1);
    EXPECT_EQ(c->tutorialStepArrowModels[0].material(), nullptr);
    Step(3, 0.5f);  // its reveal runs and ends without effect

    c->MoveToNextStep();  // an empty property name: silent, nothing set
    Step(3, 0.5f);
    EXPECT_NE(c->tutorialStepArrowModels[1].material(), nullptr);
    EXPECT_FALSE(c->tutorialStepArrowModels[1].material()->HasProperty("_Reveal"));
    // Still only the warning of the first arrow, so the empty property name added none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(rt.scheduler().runningCount(), 0);

    // UpdateProgress clamps its progress.
    TutorialStepArrowModel m = Arrow("Clamped", 2, 6);
    // Here the model is used without a controller, so InitArrow has to come first to give it a
    // material. Unclamped, the range 2 to 6 would give -2 for a progress of -1, and 14 for 3.
    m.InitArrow();
    m.UpdateProgress(-1.0f);
    EXPECT_FLOAT_EQ(m.material()->GetFloat("_Reveal"), 2.0f);
    m.UpdateProgress(3.0f);
    EXPECT_FLOAT_EQ(m.material()->GetFloat("_Reveal"), 6.0f);
}

// Adds trigger volumes and moving bodies to the arrow fixture, so steps are advanced through
// physics contacts and not by calling the controller.
class TutorialStepTriggerTest : public TutorialArrowStepTest {
  protected:
    GameObject* Volume(Vector3 at) {
        GameObject* g = GameObject::Create("StepVolume");
        g->transform()->SetPosition(at);
        g->AddComponent<BoxCollider>()->isTrigger = true;
        g->AddComponent<TutorialStepTrigger>();
        return g;
    }
    GameObject* Walker(int layer) {
        GameObject* g = GameObject::Create("Walker");
        g->set_layer(layer);
        // Parked ten units away from the volumes, so creating a walker enters none of them.
        // Kinematic and without gravity, it stays where the test puts it.
        g->transform()->SetPosition({0, 0, -10});
        g->AddComponent<SphereCollider>()->radius = 0.25f;
        auto* body = g->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        return g;
    }
    // One physics step inside and one back at the parking place. Leaving again makes the following
    // visit a new entry, which the check for a repeated visit depends on.
    void Visit(GameObject* walker, Vector3 at) {
        walker->transform()->SetPosition(at);
        Step(1, 0.02f);
        walker->transform()->SetPosition({0, 0, -10});
        Step(1, 0.02f);
    }
};

TEST_F(TutorialStepTriggerTest, EachVolumeAdvancesOnceForThePlayerLayerOnly) {
    TutorialArrowStepController* c =
        Make({Arrow("A", 0, 1), Arrow("B", 0, 1), Arrow("C", 0, 1), Arrow("D", 0, 1)}, 1.0f);
    GameObject* first = Volume({0, 0, 0});
    GameObject* second = Volume({5, 0, 0});
    GameObject* player = Walker(TextResources::LAYER_PLAYER);
    GameObject* stranger = Walker(TextResources::LAYER_FRUIT);
    Step(1, 0.02f);
    EXPECT_EQ(c->step(), 0);

    Visit(stranger, {0, 0, 0});
    EXPECT_EQ(c->step(), 0) << "another layer does nothing";
    EXPECT_FALSE(first->GetComponent<TutorialStepTrigger>()->triggered());

    Visit(player, {0, 0, 0});
    EXPECT_EQ(c->step(), 1);
    Visit(player, {0, 0, 0});
    EXPECT_EQ(c->step(), 1) << "the same volume again does nothing";
    Visit(player, {5, 0, 0});
    EXPECT_EQ(c->step(), 2) << "another volume advances once more, whichever it is";
    EXPECT_TRUE(second->GetComponent<TutorialStepTrigger>()->triggered());
    // 1.2 seconds, longer than the one second a reveal takes at speed 1. The fourth arrow would
    // need step 3, which is not reached.
    Step(60, 0.02f);
    EXPECT_FLOAT_EQ(Value(c, 1), 1.0f);
    EXPECT_FLOAT_EQ(Value(c, 2), 1.0f);
    EXPECT_FLOAT_EQ(Value(c, 3), 0.0f);
}

}  // namespace
}  // namespace pulpline::test
