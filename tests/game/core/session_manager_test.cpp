/*
 * Runs a session object inside a test runtime and checks its launch delay, its uniqueness, the
 * camera's field of view, the analytics reports and the marker written on quit. The fixture's
 * helpers build the session, a tagged camera and an in-memory event sink without advancing a
 * frame, so a test calls Step itself when the session has to start or a destruction has to take
 * effect. The camera and report tests call the session's methods directly, then read the outcome
 * from the camera, the sink or the captured log.
 */
#include "game/core/session_manager.h"

#include <gtest/gtest.h>

#include "engine/analytics/analytics.h"
#include "engine/analytics/memory_transport.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "game/content/game_scenes.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class SessionManagerTest : public RuntimeTest {
  protected:
    // The flag is set once AddComponent has returned, so a creation step run inside that call
    // still sees the default value.
    SessionManager* MakeSession(bool useSdk) {
        auto* s = GameObject::Create("SessionManager")->AddComponent<SessionManager>();
        s->shouldUseSDK = useSdk;
        return s;
    }
    // The tag goes on the object, not on the Camera component, and it is what makes the session
    // adapt this camera: an untagged one is left alone.
    Camera* MakeMainCamera() {
        GameObject* g = GameObject::Create("Main Camera");
        g->set_tag("MainCamera");
        return g->AddComponent<Camera>();
    }
    // Ownership of the transport moves to the Analytics service; the test keeps only a reference,
    // which it must not use after the service is gone.
    MemoryTransport& Sink() {
        return rt.Service<Analytics>().AddTransport(std::make_unique<MemoryTransport>());
    }
};

TEST_F(SessionManagerTest, LaunchLoadsTheMainSceneOnePointOneSecondsAfterTheSessionStarts) {
    RegisterGameScenes(rt.scenes(), GamePaths{});
    rt.scenes().LoadScene(0);
    Step();  // frame 1: scene 0 is built and the session starts
    ASSERT_NE(SessionManager::Instance(), nullptr);
    // Taken before the scene change, so that the check after the load can tell a surviving session
    // from a destroyed one.
    Ref<SessionManager> session(SessionManager::Instance());
    const float startedAt = rt.time().time;

    while (rt.scenes().activeSceneNumber() != 1 && rt.time().frameCount < 200) Step();
    ASSERT_EQ(rt.scenes().activeSceneNumber(), 1);
    const auto& loads = rt.scenes().loads();
    ASSERT_EQ(loads.size(), 2u);
    // The timed call fires in the first frame at or past 1.1 s; the load itself is carried out at the
    // start of the next frame.
    EXPECT_NEAR(loads[1].at - startedAt, 1.1f + kFrame, 1e-4f);
    // The session starts in frame 1, 1.1 s is 66 frames of 1/60 s, so the call fires in frame 67
    // and the load follows in frame 68.
    EXPECT_EQ(rt.time().frameCount, 68);

    ASSERT_TRUE(session);
    EXPECT_EQ(SessionManager::Instance(), session.get());
    EXPECT_EQ(session->gameObject()->scene(), &rt.scenes().persistentScene());
    // Two more seconds exceed the 1.1 s delay, so a timer that repeated would show up here as a
    // third load.
    Simulate(2.0f);
    EXPECT_EQ(rt.scenes().loads().size(), 2u);  // loaded once
}

// The duplicate is watched through Ref handles because raw pointers to it would dangle after the
// Step that removes it. Both the component and its object must go, while the first session stays
// registered.
TEST_F(SessionManagerTest, SecondSessionObjectDestroysItsWholeObject) {
    SessionManager* first = MakeSession(false);
    Step();
    GameObject* dupObject = GameObject::Create("Another session");
    Ref<GameObject> dup(dupObject);
    Ref<SessionManager> dupSession(dupObject->AddComponent<SessionManager>());
    Step();
    EXPECT_FALSE(dup);
    EXPECT_FALSE(dupSession);
    EXPECT_EQ(SessionManager::Instance(), first);
}

struct FovCase {
    int width, height;
    float base, min, max;
    float expected;
};

// The expected values follow base * (height / width) / (16 / 9), then the bounds. For 1080x2340
// and base 60 that is 60 * 2.16667 / 1.77778 = 73.125. With crossed bounds 70 and 50 the upper
// bound has to be applied first and the lower one last, which gives 70 for every screen.
TEST_F(SessionManagerTest, FieldOfViewFollowsTheAspectRatioWithinItsBounds) {
    const FovCase cases[] = {
        {1080, 1920, 60, 60, 65, 60.0f},  // the reference aspect gives the base exactly
        {1080, 2340, 60, 60, 65, 65.0f},  // 73.125, clamped to the maximum
        {1536, 2048, 60, 60, 65, 60.0f},  // 45, clamped to the minimum
        {1080, 1920, 57.3f, 0, 100, 57.3f}, {1080, 2340, 60, 0, 100, 73.125f},
        {1080, 1920, 60, 70, 50, 70.0f},  // crossed bounds: the minimum wins
        {1536, 2048, 60, 70, 50, 70.0f},    {1080, 2340, 60, 70, 50, 70.0f},
    };
    Camera* cam = MakeMainCamera();
    SessionManager* s = MakeSession(false);
    for (const FovCase& c : cases) {
        rt.SetScreenSize(c.width, c.height);
        s->baseAndroidCameraSize = c.base;
        s->minAndroidCameraSize = c.min;
        s->maxAndroidCameraSize = c.max;
        // An impossible angle replaces the previous case's result, so a call that writes nothing
        // cannot pass on a leftover value.
        cam->fieldOfView = -1.0f;
        s->AdaptCameraToDevice();
        EXPECT_FLOAT_EQ(cam->fieldOfView, c.expected) << c.width << "x" << c.height << " base " << c.base;
    }
    rt.SetScreenSize(1080, 1920);
    s->baseAndroidCameraSize = 60.0f;
    s->minAndroidCameraSize = 60.0f;
    s->maxAndroidCameraSize = 65.0f;
    // Still the last case's 70: changing the screen and the settings has no effect until
    // AdaptCameraToDevice is called.
    EXPECT_EQ(cam->fieldOfView, 70.0f);
    s->AdaptCameraToDevice();
    EXPECT_EQ(cam->fieldOfView, 60.0f);  // exact, not just close

    s->shouldAdaptCamera = false;
    cam->fieldOfView = 33.0f;
    s->AdaptCameraToDevice();
    EXPECT_EQ(cam->fieldOfView, 33.0f);
}

TEST_F(SessionManagerTest, NoMainCameraSkipsTheAdaptationSilently) {
    GameObject* g = GameObject::Create("Untagged camera");
    Camera* other = g->AddComponent<Camera>();
    other->fieldOfView = 40.0f;
    LogCapture log;
    MakeSession(false)->AdaptCameraToDevice();
    EXPECT_EQ(other->fieldOfView, 40.0f);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SessionManagerTest, WithoutTheSdkFlagNothingReachesTheSdk) {
    MemoryTransport& sink = Sink();
    SessionManager* s = MakeSession(false);
    // With the flag off a start is not even remembered, which is why currentAnalyticsLevel stays
    // empty below.
    s->LogGameStarted(4, 100);
    s->LogGameEnded(4, true, 3.0f, 0.0f);
    s->LogGameEnded(4, false, 1.0f, 0.0f);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(rt.Service<Analytics>().sentCount(), 0);
    EXPECT_FALSE(s->currentAnalyticsLevel().has_value());
}

TEST_F(SessionManagerTest, ProgressionReportsCarryLevelScoreMoneyAndOutcome) {
    MemoryTransport& sink = Sink();
    SessionManager* s = MakeSession(true);
    s->LogGameStarted(7, 250);
    ASSERT_TRUE(s->currentAnalyticsLevel().has_value());
    EXPECT_EQ(s->currentAnalyticsLevel()->number, 7);
    s->LogGameEnded(99, true, 5.0f, 0.0f);  // the level comes from the last start, not this argument
    s->LogGameStarted(8, 0);
    s->LogGameEnded(8, false, 2.0f, 0.0f);

    // The order is start 7, complete 7, start 8, fail 8, so the loss is at index 3.
    ASSERT_EQ(sink.events.size(), 4u);
    const AnalyticsEvent& start = sink.events[0];
    EXPECT_EQ(start.kind, AnalyticsEventKind::Start);
    EXPECT_EQ(start.level, 7);
    // A start carries a values container that is present but empty, whereas a completion carries
    // none at all.
    ASSERT_TRUE(start.values.has_value());
    EXPECT_TRUE(start.values->empty());

    const AnalyticsEvent& win = sink.events[1];
    EXPECT_EQ(win.kind, AnalyticsEventKind::Complete);
    EXPECT_EQ(win.level, 7);
    EXPECT_EQ(win.score, 5.0f);
    EXPECT_EQ(win.money, 0.0f);
    EXPECT_EQ(win.value, 1.0f);
    EXPECT_FALSE(win.values.has_value());

    const AnalyticsEvent& loss = sink.events[3];
    EXPECT_EQ(loss.kind, AnalyticsEventKind::Fail);
    EXPECT_EQ(loss.level, 8);
    EXPECT_EQ(loss.score, 2.0f);
    EXPECT_EQ(loss.value, 0.0f);
}

TEST_F(SessionManagerTest, EndWithoutAStartSendsNothingAndOnlyTheSdkWarns) {
    MemoryTransport& sink = Sink();
    SessionManager* s = MakeSession(true);
    LogCapture log;
    s->LogGameEnded(1, true, 1.0f, 0.0f);
    s->LogGameEnded(1, false, 0.0f, 0.0f);
    EXPECT_TRUE(sink.events.empty());
    ASSERT_EQ(log.lines().size(), 2u);
    // Searching backwards from position 0 can match only at the very beginning, so this is a
    // prefix test.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.rfind("Analytics: ", 0), 0u) << line.text;
}

TEST_F(SessionManagerTest, QuitAlwaysWritesTheFirstGameMarker) {
    // A nonzero value stored beforehand shows that quitting overwrites an existing marker; the -1
    // default below keeps a missing key from reading as the expected 0.
    rt.prefs().SetInt("first_game", 7);
    MakeSession(false);
    Step();
    rt.Quit();
    ASSERT_TRUE(rt.prefs().HasKey("first_game"));
    EXPECT_EQ(rt.prefs().GetInt("first_game", -1), 0);
}

}  // namespace
}  // namespace pulpline::test
