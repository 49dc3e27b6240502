// CameraController: the countdown's digits frame by frame at 60 Hz for each waitTime, the opening
// move's blend and end pose, the game started at "GO!", no countdown, a second start; the follow in
// physics steps or per frame by state and flags, its clamped goal (per axis, crossed bounds), looking
// at the target; the offset, the per-level placement and the device field of view at start.
#include "game/ui/camera_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/core/session_manager.h"
#include "support/menu_scene.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// At sixty frames per second a digit's full second spans sixty frames, which is the unit the run
// lengths in the countdown table are counted in.
constexpr float kFrame = 1.0f / 60.0f;

// Consecutive frames showing the same text: {"3", 60} is "3" for sixty frames.
using Runs = std::vector<std::pair<std::string, int>>;

// MakeRig sets `text` and `target`, so both are null until a test has called it. A test that
// builds several rigs sees the label and target of the latest one.
class CameraControllerTest : public RuntimeTest {
  protected:
    CameraControllerTest() {
        LoadMenuScene(rt);
        Step();  // the game is Started
    }

    // Builds the rig the way a scene does: fields set while inactive, then activated; runs a frame.
    template <class Setup>
    CameraController* MakeRig(Setup setup) {
        GameObject* rig = GameObject::Create("CameraRig");
        rig->SetActive(false);
        auto* c = rig->AddComponent<CameraController>();
        GameObject* cam = GameObject::Create("Main Camera", rig->transform());
        cam->set_tag("MainCamera");
        cam->AddComponent<Camera>();
        GameObject* label = GameObject::Create("CountDown");
        label->AddComponent<RectTransform>();
        text = label->AddComponent<Text>();
        // The label starts hidden, so when textShown() turns true it is the controller that has
        // shown it.
        label->SetActive(false);
        c->countDownText = text;
        target = GameObject::Create("Player")->transform();
        // A hundred units either way keeps the clamp out of play; tests about clamping narrow the
        // box in their setup.
        c->moveBoundaries = {-100, 100, -100, 100, -100, 100};
        // Setup runs after the defaults so that it can override them, and before activation
        // because the controller takes its current offset from cameraOffset at creation.
        setup(*c);
        rig->SetActive(true);
        Step();
        return c;
    }
    CameraController* MakeRig() {
        return MakeRig([](CameraController&) {});
    }
    // Start and end differ on all three position axes and on two of the three angles, so the
    // halfway pose, (1.5, 7, -8.5) at (45, 45, 0), cannot be mistaken for either end. The
    // signature lets it be passed straight to MakeRig as the setup.
    static void OpeningMove(CameraController& c) {
        c.startInitPos = {0, 10, -10};
        c.startEndPos = {3, 4, -7};
        c.startInitRot = {60, 0, 0};
        c.startEndRot = {30, 90, 0};
    }
    GameManager& game() { return *MenuObjects().game; }
    bool textShown() const { return text->gameObject()->activeSelf(); }

    // Frames until the text has read "GO!" once (the call's own first pass counts as a frame).
    Runs CountdownRuns(CameraController& c) {
        Runs runs;
        // Lengthens the last run while the text stays the same and opens a new run of one when it
        // changes: sixty calls reading "1" and then one reading "0" give {"1", 60}, {"0", 1}.
        auto note = [&] {
            if (runs.empty() || runs.back().first != text->text)
                runs.push_back({text->text, 1});
            else
                ++runs.back().second;
        };
        c.StartCountDown();
        // StartCountDown does its first pass inside the call, so this is noted before any Step.
        // The sixty frames of "1" for waitTime 1 are this one plus 59 steps.
        note();
        // The longest case needs 181 frames, so the limit of 400 matters only if "GO!" never
        // appears. The runs then lack their last entry and the comparison fails instead of the
        // test hanging.
        for (int frame = 0; frame < 400 && text->text != "GO!"; ++frame) {
            Step(1, kFrame);
            note();
        }
        return runs;
    }

    Text* text = nullptr;
    Transform* target = nullptr;
};

// Expected runs end with {"GO!", 1} because recording stops at the first frame that shows it.
struct CountdownCase {
    int waitTime;
    Runs runs;
};
// GoogleTest finds this overload through the argument's namespace and prints the wait time in
// failure messages, so it has to stay in the same namespace as CountdownCase.
void PrintTo(const CountdownCase& c, std::ostream* os) { *os << "waitTime " << c.waitTime; }

class CameraCountdownTest : public CameraControllerTest,
                            public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CameraCountdownTest, DigitsStepOncePerAccumulatedSecondThenGoStartsTheGame) {
    CameraController* c = MakeRig([](CameraController& r) {
        OpeningMove(r);
        // GetParam is a static member of WithParamInterface, which is why a lambda without
        // captures can call it.
        r.waitTime = GetParam().waitTime;
    });
    game().GameOver();  // so that the countdown's start is seen
    // Puts another panel up first, so that finding GamePlay shown afterwards proves the countdown
    // switched it.
    MenuObjects().menus->TogglePanel(PanelType::GameOver, true);
    const Runs runs = CountdownRuns(*c);
    EXPECT_EQ(runs, GetParam().runs);
    EXPECT_EQ(MenuObjects().menus->shownPanel(), PanelType::GamePlay);
    EXPECT_EQ(game().gameState(), GameState::Started);
    // Checked in the very frame that first shows "GO!": the move must have reached its end pose by
    // then.
    EXPECT_TRUE(Approximately(c->transform()->position(), c->startEndPos));
    EXPECT_TRUE(Approximately(c->transform()->eulerAngles(), c->startEndRot, 1e-3f));
    // The two waits bracket the half second: still shown 0.45 s after "GO!", gone at 0.55 s.
    Simulate(0.45f);
    EXPECT_TRUE(textShown());
    Simulate(0.1f);
    EXPECT_FALSE(textShown()) << "gone half a second after GO!";
}

// The runs add up to 62, 122 and 181 frames, so "GO!" comes one or two frames after the whole
// seconds. The lengths are exact, so a change in how the controller accumulates time or orders its
// checks shifts them even when the digits look the same.
INSTANTIATE_TEST_SUITE_P(WaitTimes, CameraCountdownTest,
                         ::testing::Values(
                             // The step to 0 falls into the move's last frame; GO! one frame later.
                             CountdownCase{1, {{"1", 60}, {"0", 1}, {"GO!", 1}}},
                             CountdownCase{2, {{"2", 60}, {"1", 61}, {"GO!", 1}}},
                             CountdownCase{3, {{"3", 60}, {"2", 61}, {"1", 59}, {"GO!", 1}}}),
                         [](const auto& info) { return "WaitTime" + std::to_string(info.param.waitTime); });

TEST_F(CameraControllerTest, TheOpeningMoveBlendsPositionAndEulerAnglesAndKeepsTheGameWaiting) {
    CameraController* c = MakeRig(OpeningMove);
    game().GameOver();
    c->StartCountDown();
    EXPECT_TRUE(textShown());
    // The call itself has done one pass, so 89 more frames make 90 of the 180 that the rig's
    // default wait time takes at this frame rate.
    Step(89, kFrame);  // 90 passes of 1/180: halfway
    EXPECT_TRUE(Approximately(c->transform()->position(), {1.5f, 7, -8.5f}, 1e-3f));
    // The angles are blended one by one: (60 + 30) / 2 and (0 + 90) / 2 both give 45.
    // Interpolating the rotation as a whole would pass through a different orientation.
    EXPECT_TRUE(Approximately(c->transform()->eulerAngles(), {45, 45, 0}, 0.05f));
    EXPECT_EQ(game().gameState(), GameState::GameOver) << "the game starts only at GO!";
}

TEST_F(CameraControllerTest, WithoutCountdownTheRigJumpsAndTheGameStartsAtOnce) {
    CameraController* c = MakeRig([](CameraController& r) {
        OpeningMove(r);
        r.hasCountdown = false;
    });
    // Shown and filled by hand, since the label starts hidden: unchanged text then proves that no
    // digit was written, and the later hiding has something to hide.
    text->gameObject()->SetActive(true);
    text->text = "ready";
    game().GameOver();
    c->StartCountDown();
    // No frame has run since the call, so both the jump and the start of the game happen inside
    // StartCountDown.
    EXPECT_TRUE(Approximately(c->transform()->position(), c->startEndPos));
    EXPECT_EQ(game().gameState(), GameState::Started);
    EXPECT_EQ(text->text, "ready") << "no digits";
    Simulate(0.45f);
    EXPECT_TRUE(textShown());
    Simulate(0.1f);
    EXPECT_FALSE(textShown());
}

TEST_F(CameraControllerTest, ASecondStartCountDownNeitherShowsThePanelNorRestarts) {
    CameraController* c = MakeRig(OpeningMove);
    c->StartCountDown();
    // One and a half seconds lie inside the "2" and halfway through the move, so a restart would
    // show up both as a "3" and as a pose back near the start.
    Simulate(1.5f);
    EXPECT_EQ(text->text, "2");
    const Vector3 at = c->transform()->position();
    // Replaces the panel the first call had shown; a second call that showed the gameplay panel
    // again would be noticed.
    MenuObjects().menus->TogglePanel(PanelType::GameOver, true);
    c->StartCountDown();
    EXPECT_EQ(MenuObjects().menus->shownPanel(), PanelType::GameOver);
    EXPECT_EQ(text->text, "2");
    EXPECT_TRUE(Approximately(c->transform()->position(), at));
    EXPECT_TRUE(c->countdownStarted());
    // Long enough for the rest of the countdown and for the half second after which the text is
    // hidden.
    Simulate(5.0f);
    c->StartCountDown();  // also after it has ended
    EXPECT_FALSE(textShown());
    EXPECT_EQ(text->text, "GO!");
}

// Which update follows, by state and flags: a frame without a physics step, then one with.
TEST_F(CameraControllerTest, FollowsPerPhysicsStepOrPerFrameByStateAndFlags) {
    CameraController* c = MakeRig();
    c->SetTarget(target);
    // Counts physics steps, which is how the loop below tells whether a given frame contained one.
    Recorder* steps = AddRecorder(GameObject::Create("StepCounter"), "steps");
    // `perFrame` expects movement in both kinds of frame, `inPhysicsStep` only in a frame that
    // contains a physics step; with both false the camera must stand still.
    struct Row {
        bool onlyOnLate, didFinish;
        GameState state;
        bool inPhysicsStep, perFrame;
    };
    // Without flags the follow runs in physics steps and stops at GameOver only. With either flag
    // set, the rows expect it once per frame and just while the game is Started.
    const Row rows[] = {
        {false, false, GameState::Started, true, false},
        {false, false, GameState::GameFinished, true, false},
        {false, false, GameState::GameOver, false, false},
        {true, false, GameState::Started, false, true},
        {true, false, GameState::GameFinished, false, false},
        {true, false, GameState::GameOver, false, false},
        {false, true, GameState::Started, false, true},
        {false, true, GameState::GameFinished, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(ToString(row.state)) + (row.onlyOnLate ? " onlyOnLate" : "") +
                     (row.didFinish ? " didFinish" : ""));
        // Each row reaches its state from Started, so the state left by the previous row does not
        // matter.
        game().StartGame();
        if (row.state == GameState::GameOver) game().GameOver();
        if (row.state == GameState::GameFinished) game().GameFinished(10.0f);
        c->onlyOnLate = row.onlyOnLate;
        c->didFinish = row.didFinish;
        // Moves the goal away again; a camera that had already settled would otherwise look like
        // one that does not follow.
        target->SetPosition(target->position() + Vector3{1, 0, 0});
        Vector3 before;
        int fixedBefore = 0;
        do {  // a frame too short for a physics step
            // Read anew on each try, so that movement made in a discarded frame, one that did
            // contain a physics step, is not counted.
            before = c->transform()->position();
            fixedBefore = steps->fixedUpdates;
            Step(1, 0.002f);
        } while (steps->fixedUpdates != fixedBefore);
        EXPECT_EQ(c->transform()->position() != before, row.perFrame) << "frame without a physics step";
        before = c->transform()->position();
        fixedBefore = steps->fixedUpdates;
        Step(1, 0.02f);
        // Without a physics step in this frame the next check would say nothing about following in
        // one.
        ASSERT_GT(steps->fixedUpdates, fixedBefore);
        EXPECT_EQ(c->transform()->position() != before, row.inPhysicsStep || row.perFrame)
            << "frame with a physics step";
    }
    // State and flags go back to those of the first row, which does follow, so the missing target
    // is the one reason left for standing still.
    c->SetTarget(nullptr);
    game().StartGame();
    c->onlyOnLate = c->didFinish = false;
    const Vector3 before = c->transform()->position();
    Simulate(0.2f);
    EXPECT_EQ(c->transform()->position(), before) << "no target, no follow";
}

TEST_F(CameraControllerTest, TheGoalIsClampedPerAxisAndTheMinimumWinsWhenBoundsCross) {
    struct Row {
        const char* what;
        // The order is minimum then maximum for x, y and z in turn. In the crossed row y has
        // minimum 7 and maximum 6, and the goal height of 5 settles at 7.
        WorldBoundaries box;
        Vector3 settled;
    };
    // Target at (10, 0, 0) with offset (0, 5, -5): the goal is (10, 5, -5).
    const Row rows[] = {
        {"inside", {-20, 20, 0, 10, -20, 20}, {10, 5, -5}},
        {"x above its maximum", {-20, 2, 0, 10, -20, 20}, {2, 5, -5}},
        {"z below its minimum", {-20, 20, 0, 10, -3, 20}, {10, 5, -3}},
        {"y bounds crossed", {-20, 20, 7, 6, -20, 20}, {10, 7, -5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CameraController* c = MakeRig([&](CameraController& r) {
            r.cameraOffset = {0, 5, -5};
            r.moveBoundaries = row.box;
            r.smoothFactor = 0.2f;
        });
        c->SetTarget(target);
        target->SetPosition({10, 0, 0});
        // The target lies along x, so the rig approaches its settled x from below and an overshoot
        // would show as a larger value on the way.
        float highestX = c->transform()->position().x;
        for (int i = 0; i < 180; ++i) {
            Step(1, kFrame);
            highestX = std::max(highestX, c->transform()->position().x);
        }
        EXPECT_TRUE(Approximately(c->transform()->position(), row.settled, 1e-3f));
        EXPECT_LE(highestX, row.settled.x + 1e-4f) << "no overshoot past the goal";
        // MakeRig builds a new rig for the next row; this one must not stay active beside it.
        c->gameObject()->SetActive(false);
    }
}

TEST_F(CameraControllerTest, LooksAtTheTargetAfterEachStep) {
    CameraController* c = MakeRig([](CameraController& r) {
        r.cameraOffset = {0, 6, -6};
        r.lookAtTarget = true;
    });
    c->SetTarget(target);
    target->SetPosition({2, 0, 3});
    Simulate(0.5f);
    // Measured from where the rig is now, so the check does not depend on the follow having
    // settled after half a second.
    const Vector3 toTarget = (target->position() - c->transform()->position()).normalized();
    EXPECT_TRUE(Approximately(c->transform()->forward(), toTarget, 1e-4f));
}

TEST_F(CameraControllerTest, OffsetsPlacementAndFieldOfView) {
    Ref<Light> light(GameObject::Create("Sun")->AddComponent<Light>());
    CameraController* c = MakeRig([&](CameraController& r) {
        r.cameraOffset = {0, 8, -4};
        // The narrow x range makes the difference between clamped and unclamped placement visible
        // further down.
        r.moveBoundaries = {-1, 1, 0, 20, -20, 20};
        r.mainLight = light;
    });
    EXPECT_EQ(c->currentOffset(), (Vector3{0, 8, -4})) << "taken at creation";
    ASSERT_NE(c->camera(), nullptr);
    EXPECT_EQ(CameraController::instance(), c);

    // With false the call leaves the rig where it is; with true it also places it at once, without
    // a frame in between.
    c->SetCurrentOffset({5, 9, -3}, false);
    EXPECT_EQ(c->transform()->position(), Vector3::zero());
    c->SetCurrentOffset({5, 9, -3}, true);
    EXPECT_EQ(c->transform()->position(), (Vector3{1, 9, -3})) << "the offset itself, clamped";
    // The stored offset is not clamped: x stays 5 although the rig was placed at 1.
    EXPECT_EQ(c->currentOffset(), (Vector3{5, 9, -3}));

    // A level's placement ignores moveBoundaries: x becomes 2 although the box ends at 1. The
    // second argument becomes the main light's intensity.
    c->UpdateCameraForLevel({{2, 12, -9}, {50, 10, 0}, 48.0f}, 1.4f);
    EXPECT_EQ(c->transform()->position(), (Vector3{2, 12, -9}));
    EXPECT_TRUE(Approximately(c->transform()->eulerAngles(), {50, 10, 0}, 1e-3f));
    EXPECT_FLOAT_EQ(c->camera()->fieldOfView, 48.0f);
    EXPECT_FLOAT_EQ(light->intensity, 1.4f);
}

TEST_F(CameraControllerTest, TheSessionAdaptsTheFieldOfViewBeforeTheFirstFrame) {
    rt.SetScreenSize(1080, 2400);  // taller than 9:16: 75 degrees, capped at 65
    for (bool adapt : {false, true}) {
        SCOPED_TRACE(adapt);
        // The session has to exist before MakeRig, which activates the rig and runs its first
        // frame, because the field of view is expected to be adapted by then.
        auto* session = GameObject::Create("Session")->AddComponent<SessionManager>();
        session->shouldAdaptCamera = adapt;
        CameraController* c = MakeRig();
        EXPECT_FLOAT_EQ(c->camera()->fieldOfView, adapt ? 65.0f : 60.0f);
        c->gameObject()->SetActive(false);
        // Removes the session at once, so that the next pass meets only its own and the last rig
        // below meets none.
        DestroyImmediate(session->gameObject());
    }
    CameraController* c = MakeRig();  // no session: nothing adapted
    EXPECT_FLOAT_EQ(c->camera()->fieldOfView, 60.0f);
}

}  // namespace
}  // namespace pulpline::test
