// Scene decorations: tree lights blinking on their own clocks, camera-facing objects, the texture
// offset scrolling only in play and wrapping past 1, the orbiting follower, and the Alt-held free camera.
#include <gtest/gtest.h>

#include <functional>

#include "engine/object/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/billboard.h"
#include "game/effects/camera_movement.h"
#include "game/effects/christmas_tree_controller.h"
#include "game/effects/look_at_camera.h"
#include "game/effects/mouse_orbite.h"
#include "game/effects/parallax_scrolling_controller.h"
#include "support/menu_scene.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Scripted scenes are stepped frame by frame, and poses, material state or task counts are
// compared after each batch of frames. Most checks run on a bare runtime with objects built by
// hand, while the scrolling checks first load the menu scene, because the offset moves only while
// the game state is Started. Configuration comes before the frame that reads it, so several
// objects are built inactive and switched on once their fields are filled. Vectors are compared
// component by component within 1e-4, and a mismatch is reported without ending the test.
void ExpectNear(Vector3 a, Vector3 b, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class SceneDecorationsTest : public RuntimeTest {
  protected:
    // The tag is set before the Camera component goes on; the waiting test later gets this same
    // object back through Camera::main().
    Camera* MainCamera(Vector3 at) {
        GameObject* g = GameObject::Create("Main Camera");
        g->set_tag("MainCamera");
        g->transform()->SetPosition(at);
        return g->AddComponent<Camera>();
    }
};

TEST_F(SceneDecorationsTest, TreeLightsSwitchOffFirstThenBlinkWithinTheirWaitBounds) {
    auto shared = Material::Create("Bulb");
    shared->EnableKeyword("_EMISSION");
    GameObject* tree = GameObject::Create("Tree");
    // The tree stays inactive while lightTrs is filled, so the controller comes alive with the
    // complete list instead of an empty one.
    tree->SetActive(false);
    auto* lights = tree->AddComponent<ChristmasTreeController>();
    std::vector<Material*> mats;
    for (const char* name : {"Red", "Gold"}) {
        GameObject* bulb = GameObject::Create(name, tree->transform());
        auto* r = bulb->AddComponent<MeshRenderer>();
        r->sharedMaterial = shared;
        lights->lightTrs.emplace_back(bulb->transform());
    }
    // An entry with no MeshRenderer must be tolerated; the task count of 2 further down shows that
    // it gets no blinking task.
    lights->lightTrs.emplace_back(GameObject::Create("NoRenderer", tree->transform())->transform());
    tree->SetActive(true);
    for (int i = 0; i < 2; ++i) {
        auto* r = lights->lightTrs[static_cast<size_t>(i)]->GetComponent<MeshRenderer>();
        // material() hands out the renderer's own copy, so the pointer is kept here and read on
        // later frames while the shared material keeps its keyword.
        mats.push_back(r->material());
        EXPECT_NE(mats.back(), shared.get());
        EXPECT_FALSE(mats.back()->IsKeywordEnabled("_EMISSION")) << "first switch: off, at once";
    }
    EXPECT_TRUE(shared->IsKeywordEnabled("_EMISSION")) << "each light blinks its own copy";

    constexpr float kDt = 0.01f;
    std::vector<float> lastSwitch(2, 0.0f);
    // Both lights start as off, matching the switch at activation, so the first change counted is
    // a switch on, measured from time 0.
    std::vector<bool> state(2, false);
    int switches = 0, apart = 0;
    for (int frame = 1; frame <= 1000; ++frame) {
        Step(1, kDt);
        // Time is computed from the frame number rather than summed, so rounding errors do not
        // build up over 1000 frames.
        const float now = frame * kDt;
        for (size_t i = 0; i < 2; ++i) {
            const bool on = mats[i]->IsKeywordEnabled("_EMISSION");
            if (on == state[i]) continue;
            const float wait = now - lastSwitch[i];
            EXPECT_GE(wait, 0.1f - 1e-3f) << "light " << i << " at " << now;
            // A switch shows only at a frame boundary, so a wait of just under 0.5 s may be seen
            // up to one frame late, at about 0.51 s. The extra 1e-3 covers float rounding.
            EXPECT_LE(wait, 0.5f + kDt + 1e-3f) << "light " << i << " at " << now;
            state[i] = on;
            lastSwitch[i] = now;
            ++switches;
        }
        if (state[0] != state[1]) ++apart;
    }
    // With the longest wait each light would switch 10 / 0.5 = 20 times, 40 for the pair; random
    // shorter waits must bring the total above that.
    EXPECT_GT(switches, 2 * 10 / 0.5);  // ten seconds of waits of at most half a second
    EXPECT_GT(apart, 0) << "the two lights keep clocks of their own";

    // A light that goes takes its task with it; the others blink on.
    const int tasks = rt.scheduler().runningCount();
    EXPECT_EQ(tasks, 2);
    DestroyImmediate(lights->lightTrs[0]->gameObject());
    // The task ends during the frame after its light is destroyed, so one step is needed before
    // counting again.
    Step(1, kDt);
    EXPECT_EQ(rt.scheduler().runningCount(), 1);
}

TEST_F(SceneDecorationsTest, BillboardAndLookAtCameraPointAwayFromTheCamera) {
    MainCamera({0, 0, -10});
    GameObject* sign = GameObject::Create("Sign");
    sign->transform()->SetPosition({3, 4, 2});
    auto* billboard = sign->AddComponent<Billboard>();
    GameObject* label = GameObject::Create("Label");
    label->transform()->SetPosition({-3, 0, 6});
    label->AddComponent<LookAtCamera>();
    Step();
    EXPECT_EQ(billboard->ogPos, (Vector3{3, 4, 2}));
    // Forward is the object's position minus the camera's: (3,4,2) - (0,0,-10) = (3,4,12), of
    // length 13. The label gives (-3,0,6) - (0,0,-10) = (-3,0,16) in the same way.
    ExpectNear(sign->transform()->forward(), Vector3{3, 4, 12}.normalized());
    ExpectNear(label->transform()->forward(), Vector3{-3, 0, 16}.normalized());
    ExpectNear(label->transform()->up(), Vector3::up());

    sign->transform()->SetPosition({0, 0, 5});  // follows the object's moves, every frame
    Step();
    ExpectNear(sign->transform()->forward(), {0, 0, 1});
}

TEST_F(SceneDecorationsTest, LookAtCameraWaitsForACameraAndFindsItAgain) {
    GameObject* label = GameObject::Create("Label");
    label->transform()->SetPosition({0, 0, 5});
    // A yaw of 90 degrees points forward along +x, a direction that facing the camera would not
    // give, so an untouched object can be told from a turned one.
    label->transform()->SetEulerAngles({0, 90, 0});
    label->AddComponent<LookAtCamera>();
    Step(3);
    ExpectNear(label->transform()->forward(), {1, 0, 0});  // no camera: left alone

    MainCamera({0, 0, -5});
    Step();  // this frame only finds the camera
    ExpectNear(label->transform()->forward(), {1, 0, 0});
    Step();
    // With the label at z = 5 and the camera at z = -5, the direction away from the camera is +z.
    ExpectNear(label->transform()->forward(), {0, 0, 1});

    // Billboard without a camera leaves its object alone.
    DestroyImmediate(Camera::main()->gameObject());
    GameObject* sign = GameObject::Create("Sign");
    sign->transform()->SetEulerAngles({0, 90, 0});
    sign->AddComponent<Billboard>();
    Step(2);
    ExpectNear(sign->transform()->forward(), {1, 0, 0});
}

class ParallaxTest : public SceneDecorationsTest {
  protected:
    ParallaxTest() {
        // The menu scene has to be loaded and stepped first: it supplies the GameManager, and the
        // scroller needs the Started state to move at all.
        LoadMenuScene(rt);
        Step();
        EXPECT_EQ(GameManager::instance()->gameState(), GameState::Started);
        shared = Material::Create("Stripes");
        GameObject* strip = GameObject::Create("Background");
        // The strip stays inactive until Run switches it on, so no frame scrolls the offset before
        // the speed is set.
        strip->SetActive(false);
        strip->AddComponent<MeshRenderer>()->sharedMaterial = shared;
        scroll = strip->AddComponent<ParallaxScrollingController>();
    }
    // Sets the speed, switches the strip on and returns the x offset after each frame. A second
    // call continues from the offset reached, since activating an active object changes nothing.
    // The y offset must read -0.4 throughout.
    std::vector<float> Run(float speed, float dt, int frames) {
        scroll->scrollSpeed = speed;
        scroll->gameObject()->SetActive(true);
        std::vector<float> xs;
        for (int i = 0; i < frames; ++i) {
            Step(1, dt);
            xs.push_back(scroll->material()->baseMapOffset().x);
            EXPECT_FLOAT_EQ(scroll->material()->baseMapOffset().y, -0.4f);
        }
        return xs;
    }
    std::shared_ptr<Material> shared;
    ParallaxScrollingController* scroll;
};

TEST_F(ParallaxTest, OffsetRunsWithFrameTimeAndWrapsOncePastOne) {
    const std::vector<float> xs = Run(1.0f, 0.3f, 5);
    // The fourth frame reaches 0.9 + 0.3 = 1.2, which is past 1 and drops by 1 to 0.2; the fifth
    // goes on from there to 0.5.
    const float want[] = {0.3f, 0.6f, 0.9f, 0.2f, 0.5f};
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], want[i], 1e-5f) << i;
    EXPECT_EQ(shared->baseMapOffset(), Vector2{}) << "the shared material stays still";
}

TEST_F(ParallaxTest, AnOffsetOfExactlyOneStaysForThatFrame) {
    const std::vector<float> xs = Run(1.0f, 0.5f, 3);
    // The wrap needs an offset greater than 1, so 1.0 is kept and the next frame turns 1.5 into
    // 0.5. These steps are exact in binary, which allows an exact comparison.
    EXPECT_EQ(xs, (std::vector<float>{0.5f, 1.0f, 0.5f}));
}

TEST_F(ParallaxTest, HoldsItsOffsetOutsidePlay) {
    Run(1.0f, 0.25f, 1);
    GameManager::instance()->GameOver();
    const std::vector<float> xs = Run(1.0f, 0.25f, 4);
    // If scrolling went on after the game ended, the first of these samples would be 0.5 instead
    // of the 0.25 left by the earlier run.
    EXPECT_EQ(xs, (std::vector<float>(4, 0.25f)));
}

TEST_F(SceneDecorationsTest, MouseOrbiteHoldsItsBearingAtDistanceAndTheTargetsHeight) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({0, 2, 0});
    GameObject* eye = GameObject::Create("Eye");
    eye->transform()->SetPosition({10, 0, 0});
    auto* orbit = eye->AddComponent<MouseOrbite>();
    orbit->cameraDistance = 5.0f;
    Step();  // no target yet: skipped
    ExpectNear(eye->transform()->position(), {10, 0, 0});

    orbit->target = target->transform();
    Step();
    // The cylinder field was never set, so the component has filled in its own transform as the
    // object to move.
    EXPECT_EQ(orbit->cylinder.get(), eye->transform());
    // The bearing is horizontal: from the target at (0,2,0) the eye lies along +x, so it goes 5
    // units out that way and takes the target's height of 2.
    ExpectNear(eye->transform()->position(), {5, 2, 0});
    ExpectNear(eye->transform()->forward(), {-1, 0, 0}, "faces the target");

    target->transform()->SetPosition({5, 3, 4});  // straight "ahead" of the eye now: bearing +z
    Step();
    // From the eye at (5,2,0) the target now lies 4 units along +z. Keeping 5 units behind it
    // gives z = 4 - 5 = -1, at height 3.
    ExpectNear(eye->transform()->position(), {5, 3, -1});
    ExpectNear(eye->transform()->forward(), {0, 0, 1});

    // Right above the target there is no bearing: only the height is taken.
    eye->transform()->SetPosition({5, 10, 4});
    Step();
    // The horizontal offset is zero and cannot be normalised, so x and z stay and the eye ends at
    // the target's own position; the distance of 5 is not kept here.
    ExpectNear(eye->transform()->position(), {5, 3, 4});
}

// Feeds a fixed mouse and key state into every frame.
struct FixedInput : InputSource {
    std::function<void(InputState&)> fill;
    void Sample(InputState& state, int, float) override {
        // Calling an empty std::function throws, so frames run before a test sets fill leave the
        // input state as it came.
        if (fill) fill(state);
    }
};

TEST_F(SceneDecorationsTest, CameraMovementOnlyWhileAltIsHeld) {
    FixedInput input;
    // The runtime keeps a pointer to this local object, so the source has to be reset before the
    // test body ends.
    rt.SetInputSource(&input);
    GameObject* g = GameObject::Create("FreeCam");
    g->transform()->SetEulerAngles({10, 30, 0});
    auto* cam = g->AddComponent<CameraMovement>();
    Step();
    // The first frame takes yaw and pitch from the object's starting rotation, so a later turn
    // continues from there without a jump.
    EXPECT_NEAR(cam->yaw, 30.0f, 1e-3f);
    EXPECT_NEAR(cam->pitch, 10.0f, 1e-3f);

    bool alt = false;
    std::array<bool, 3> buttons{};
    // alt and buttons are captured by reference, so assigning them between steps changes what the
    // next frame sees.
    input.fill = [&](InputState& s) {
        s.SetKey(CameraMovement::kHoldKey, alt);
        s.mouseHeld = buttons;
        s.mouseDelta = {10, 5};  // "Mouse X" 1, "Mouse Y" 0.5
        s.scrollDelta = 10;      // "Mouse ScrollWheel" 1
    };
    buttons = {true, true, true};
    Step(5);
    ExpectNear(g->transform()->position(), {0, 0, 0}, "nothing without Alt, wheel included");
    EXPECT_NEAR(cam->yaw, 30.0f, 1e-3f);

    alt = true;
    buttons = {true, false, false};  // turn: yaw + 2, pitch - 1
    // The old function is copied into base before fill is replaced; capturing it by reference
    // would make the new function call itself without end. The wheel is zeroed so that only the
    // buttons act.
    input.fill = [&, base = input.fill](InputState& s) {
        base(s);
        s.scrollDelta = 0;
    };
    Step();
    // Yaw goes from 30 to 30 + 1 * 2 = 32, and pitch from 10 to 10 - 0.5 * 2 = 9.
    EXPECT_NEAR(cam->yaw, 32.0f, 1e-3f);
    EXPECT_NEAR(cam->pitch, 9.0f, 1e-3f);
    ExpectNear(g->transform()->forward(), Quaternion::Euler(9, 32, 0) * Vector3::forward());
    ExpectNear(g->transform()->position(), {0, 0, 0});

    // Clearing the rotation lines the camera's axes up with the world's, so the moves below can be
    // checked as plain x, y and z offsets.
    g->transform()->SetEulerAngles({0, 0, 0});
    buttons = {false, false, true};  // middle: drag by -axis * dt * dragSpeed
    Step(1, 0.5f);
    // With axes of 1 and 0.5 and a frame of 0.5 s, these offsets correspond to a dragSpeed of 3:
    // -1 * 0.5 * 3 = -1.5 and -0.5 * 0.5 * 3 = -0.75.
    ExpectNear(g->transform()->position(), {-1.5f, -0.75f, 0});
    buttons = {false, true, false};  // right: forward by "Mouse X" * zoomSpeed * 0.07
    Step();
    // Here 1 * 2 * 0.07 = 0.14 with a zoomSpeed of 2. The wheel below lacks the 0.07 factor, so
    // one notch adds a full 2 and z becomes 2.14.
    ExpectNear(g->transform()->position(), {-1.5f, -0.75f, 0.14f});
    buttons = {};
    input.fill = [&](InputState& s) {
        s.SetKey(CameraMovement::kHoldKey, true);
        s.scrollDelta = 10;  // wheel: forward by its axis * zoomSpeed
    };
    Step();
    ExpectNear(g->transform()->position(), {-1.5f, -0.75f, 2.14f});
    // Detaches the local input source while it still exists; the runtime belongs to the fixture
    // and outlives this test body.
    rt.SetInputSource(nullptr);
}

}  // namespace
}  // namespace pulpline::test
