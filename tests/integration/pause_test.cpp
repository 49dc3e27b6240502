// Pausing a played level: game time stands still (positions, timers, tweens, particles), steering is
// ignored, resuming carries on the very same run, restarting replays the level without saving, and a
// level that has ended cannot be paused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/random/random.h"
#include "engine/render/particle_system.h"
#include "game/core/level_controller.h"
#include "game/elements/crab_hand_controller.h"
#include "game/elements/spin_obj.h"
#include "game/ui/menu_manager.h"
#include "game/utils/coroutine_utils.h"
#include "integration/level_files.h"
#include "support/game_harness.h"
#include "support/moves.h"

namespace pulpline::test {
namespace {

// A fruit to squeeze in front of the player and running obstacles out of the way.
std::string BusyLevel(int id = 0) {
    // The fruit and the obstacles go in as two JSON arrays. The tests rely on the Orange standing
    // at (0, 0, 1.5), which they repeat as the point to walk round, so moving it here means moving
    // it there too.
    return LevelJson(id, R"([{"type": "Orange", "position": [0, 0, 1.5], "scale": 1.0}])",
                     R"([{"type": "Cutter", "position": [-5, 0, 7], "scale": 1.0},
                         {"type": "Flamethrower", "position": [2.5, 0, 7], "scale": 1.0},
                         {"type": "CrabHand", "position": [5.5, 0, 6], "scale": 1.0}])",
                     9.0f);
}

template <class T>
T* Find() {
    return FindObjectOfType<T>();
}

// Everything that moves with game time, as it stands.
struct Snapshot {
    Vector3 player, fruitMesh, tween;
    std::vector<Vector3> rope;
    float squeezeTime = 0, crabTimer = 0, cutterAngle = 0, gameTime = 0, levelSeconds = 0;
    int flameParticles = 0;
    Vector3 firstFlame;
    bool timedCallRan = false;

    // Memberwise, so a field added above is compared without further work. The float members must
    // match exactly: one frame of game time slipping through a pause is enough to make two
    // snapshots differ.
    bool operator==(const Snapshot&) const = default;
};

// A component that hosts a timed call: the callback given to Invoke sets ran on this same object,
// so the object has to outlive the call.
struct TimedFlag : Cloneable<TimedFlag> {
    bool ran = false;
};

// Reads the scene without stepping it. Objects that are not found leave their fields at zero, so
// two snapshots can be equal merely because both found nothing; the tests therefore also check
// that some values are above zero. tweened and flag are dereferenced unchecked and must be alive.
Snapshot Take(GameHarness& game, Transform* tweened, const TimedFlag* flag) {
    Snapshot s;
    s.player = game.playerPosition();
    const Fruit* fruit = Find<Fruit>();
    if (fruit) {
        s.squeezeTime = fruit->squeezeTime();
        s.fruitMesh = fruit->meshHolderTr->position();
    }
    if (const Rope* rope = Find<Rope>())
        s.rope.assign(rope->particlePositions().begin(), rope->particlePositions().end());
    if (const CrabHandController* crab = Find<CrabHandController>()) s.crabTimer = crab->timer();
    for (SpinObj* spin : game.rt().scenes().FindObjectsOfType<SpinObj>())
        if (spin->gameObject()->name() == "Blade") s.cutterAngle = spin->transform()->eulerAngles().y;
    for (ParticleSystem* ps : game.rt().scenes().FindObjectsOfType<ParticleSystem>())
        if (ps->gameObject()->name() == "Flame") {
            s.flameParticles = ps->particleCount();
            if (ps->particleCount() > 0) s.firstFlame = ps->particlePosition(0);
        }
    s.gameTime = game.rt().time().time;
    if (!game.history().empty()) s.levelSeconds = game.history().back().seconds;
    s.tween = tweened->position();
    s.timedCallRan = flag->ran;
    return s;
}

TEST(PauseTest, A100FramePauseFreezesGameTimeAndIgnoresSteering) {
    GameHarness game({{"000.json", BusyLevel()}});
    ASSERT_TRUE(game.WaitForPlay());
    // Round the fruit, then pull until it is well into its squeeze.
    const Fruit* fruit = Find<Fruit>();
    const Vector3 center{0, 0, 1.5f};
    // Zero pull frames: the helper only lays the rope round the fruit, and the pull is steered by
    // hand below so that it can be stopped part-way.
    WrapAndPull(game, center, 1.35f, 1.3f, 0);
    const Vector3 away = (game.playerPosition() - center).normalized();
    game.thumb().direction = Vector2{away.x, away.z}.normalized();
    ASSERT_TRUE(game.RunUntil([&] { return fruit->squeezeProgress() > 0.3f; }, 300));
    ASSERT_EQ(game.state(), GameState::Started);

    // A tween and a timed call under way.
    GameObject* moved = GameObject::Create("Tweened");
    // Two seconds is longer than all the unpaused frames this test runs from here on, so the tween
    // is still moving at both snapshots.
    CoroutineUtils::instance()->MoveTransformToTargetPosition(moved->transform(), {0, 0, 10}, 2.0f, false);
    auto* flag = moved->AddComponent<TimedFlag>();
    // Due at 0.3 s: later than the 2 frames run before the pause (about 0.03 s at 60 Hz), and
    // earlier than the end of the 30 frames run after the resume (0.5 s).
    flag->Invoke("Flag", 0.3f, [flag] { flag->ran = true; });
    game.Run(2);

    ASSERT_TRUE(game.TapButton("PauseButton"));
    GameManager* gm = Find<GameManager>();
    ASSERT_TRUE(gm->paused());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    const Snapshot before = Take(game, moved->transform(), flag);
    EXPECT_GT(before.flameParticles, 0);
    EXPECT_GT(before.squeezeTime, 0.0f);
    // The thumb keeps pushing on the screen: nothing steers.
    game.thumb().direction = {-1, 0};
    game.Run(100);
    EXPECT_EQ(Take(game, moved->transform(), flag), before);
    EXPECT_EQ(game.state(), GameState::Started);
    const MenuManager* menus = Find<MenuManager>();
    EXPECT_TRUE(menus->pausePanel->activeSelf());
    EXPECT_FALSE(menus->floatingJoystick->gameObject()->activeSelf());

    ASSERT_TRUE(game.TapButton("ResumeButton"));
    EXPECT_FALSE(gm->paused());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(menus->pausePanel->activeSelf());
    game.Run(30);
    const Snapshot after = Take(game, moved->transform(), flag);
    EXPECT_GT(after.gameTime, before.gameTime + 0.45f);
    EXPECT_TRUE(after.timedCallRan);
    EXPECT_GT(after.tween.z, before.tween.z);
    // Only a difference is asked for, as an angle can wrap past a full turn and come out smaller.
    EXPECT_NE(after.cutterAngle, before.cutterAngle);
}

// The same input, once with a pause in the middle and once without: one run after the other, as each
// runtime seeds the game's one random source.
Snapshot PlayedRun(bool pause, float& nextRandom) {
    GameHarness game({{"000.json", BusyLevel()}}, pause ? "pause_resume_a" : "pause_resume_b");
    // Resets the thumb after the last frame without running another, so the game sees the release
    // only on the next frame that is run.
    auto walk = [&](Vector2 direction, int frames) {
        game.thumb().direction = direction;
        game.Run(frames);
        game.thumb().direction = {};
    };
    // EXPECT and not ASSERT throughout this function, because ASSERT needs a function returning
    // void.
    EXPECT_TRUE(game.WaitForPlay());
    // Round the fruit and pull: paused in the middle of the squeeze.
    const Vector3 center{0, 0, 1.5f};
    WrapAndPull(game, center, 1.35f, 1.3f, 0);
    const Vector3 away = (game.playerPosition() - center).normalized();
    walk(Vector2{away.x, away.z}.normalized(), 25);
    game.Run(1);  // the thumb lifts
    if (pause) {
        // The pause's tap (press, then release: paused from the release on), 100 paused frames and
        // the resume's tap (its release frame still paused).
        EXPECT_TRUE(game.TapButton("PauseButton"));
        // Both branches must spend the same number of unpaused frames, three; if TapButton took
        // more or fewer frames, the count in the other branch would have to change with it.
        game.Run(100);
        EXPECT_TRUE(game.TapButton("ResumeButton"));
    } else {
        // The two frames before the pause took hold, and the one after the resume.
        game.Run(3);
    }
    walk(Vector2{away.x, away.z}.normalized(), 12);
    EXPECT_EQ(game.state(), GameState::Started);
    // Take needs a transform and a flag, so idle ones are made here, after the last frame, where
    // they cannot affect the run.
    GameObject* moved = GameObject::Create("Tweened");
    auto* flag = moved->AddComponent<TimedFlag>();
    Snapshot s = Take(game, moved->transform(), flag);
    // Drawing a number here exposes how far the random source has advanced, so an extra draw
    // during the pause would show up as a different value.
    nextRandom = Random::value();
    return s;
}

TEST(PauseTest, ResumingCarriesOnTheVeryRunThatWasPaused) {
    float randomA = 0.0f, randomB = 0.0f;
    const Snapshot a = PlayedRun(true, randomA);
    const Snapshot b = PlayedRun(false, randomB);
    EXPECT_GT(a.squeezeTime, 0.0f) << "the walk squeezes the fruit";
    // The sum shows that at least one of the two obstacles had moved, not both.
    EXPECT_GT(a.crabTimer + a.cutterAngle, 0.0f);
    EXPECT_EQ(a.player, b.player);
    EXPECT_EQ(a.rope, b.rope);
    EXPECT_EQ(a.squeezeTime, b.squeezeTime);
    EXPECT_EQ(a.crabTimer, b.crabTimer);
    EXPECT_EQ(a.flameParticles, b.flameParticles);
    EXPECT_EQ(a.firstFlame, b.firstFlame);
    // Exact equality on summed floats relies on the paused frames adding nothing and the played
    // ones adding the same steps in the same order.
    EXPECT_EQ(a.gameTime, b.gameTime);
    EXPECT_EQ(randomA, randomB) << "a pause draws no random number";
}

TEST(PauseTest, RestartReloadsTheSameLevelIdAndNumberAndSavesNothing) {
    GameHarness game({{"000.json", OneOrange(0)}, {"001.json", BusyLevel(1)}});
    // Id 1 and number 7 do not follow from each other (a fresh game reaches id 1 as number 2), so
    // a restart that worked out one from the other would be caught. Relaunch comes after both are
    // set so that the game starts from these values.
    game.prefs().SetInt("key_game_levl_index", 1);
    game.prefs().SetInt("key_game_lvl", 7);
    game.Relaunch();
    ASSERT_TRUE(game.WaitForPlay());
    ASSERT_EQ(game.levels()->currentLevelIndexValue(), 1);
    const Vector3 start = game.playerPosition();
    game.thumb().direction = {1, 0};
    game.Run(40);
    auto stored = [&] {
        std::ifstream in(game.dataDir() / "prefs.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = stored();
    const size_t loads = game.rt().scenes().loads().size();
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(game.TapButton("RestartButton"));
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_EQ(game.rt().scenes().loads().size(), loads + 1);
    EXPECT_EQ(game.levels()->currentLevelIndexValue(), 1);
    EXPECT_EQ(game.levels()->GetCurrentLevel(), 7);
    EXPECT_FALSE(Find<GameManager>()->paused());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_LT(Vector3::Distance(game.playerPosition(), start), 0.01f) << "from the level's start";
    EXPECT_EQ(stored(), before) << "nothing saved";
    ASSERT_EQ(game.history().size(), 2u);
    EXPECT_FALSE(game.history()[0].won.has_value()) << "the restarted play neither won nor lost";
    EXPECT_EQ(game.history()[1].id, 1);
    EXPECT_EQ(game.history()[1].number, 7);
}

// The platform hiding the game (a hidden browser tab, lost graphics) pauses it as the pause button
// does, and showing it again leaves it paused until the player resumes.
TEST(PauseTest, AHiddenGameIsPausedAndStaysPausedWhenShownAgain) {
    GameHarness game({{"000.json", BusyLevel()}});
    ASSERT_TRUE(game.WaitForPlay());
    game.Run(10);
    game.rt().SetApplicationPaused(true);
    GameManager* gm = Find<GameManager>();
    EXPECT_TRUE(gm->paused());
    MenuManager* menus = Find<MenuManager>();
    ASSERT_NE(menus, nullptr);
    EXPECT_TRUE(menus->pausePanel->activeSelf());
    EXPECT_FALSE(menus->pauseButton->activeSelf());
    game.rt().SetApplicationPaused(false);
    game.Run(10);
    EXPECT_TRUE(gm->paused()) << "the player resumes, not the platform";
    ASSERT_TRUE(game.TapButton("ResumeButton"));
    EXPECT_FALSE(gm->paused());
    EXPECT_FALSE(menus->pausePanel->activeSelf());
    // Hidden again while paused by the player, or twice over: still one pause.
    game.rt().SetApplicationPaused(true);
    game.rt().SetApplicationPaused(true);
    EXPECT_TRUE(gm->paused());
}

TEST(PauseTest, ALevelThatHasEndedStaysEnded) {
    // around and radius say where to lay the rope; after is the state expected at the end. The
    // gift row ends in Started, so the state alone cannot tell that its level is over; finished()
    // can.
    struct Case {
        const char* name;
        std::string level;
        Vector3 around;
        float radius;
        GameState after;
    } cases[] = {
        {"won", OneOrange(0), {0, 0, 1.5f}, 1.35f, GameState::GameFinished},
        {"lost",
         LevelJson(0, R"([{"type": "Orange", "position": [3, 0, 4], "scale": 1.0}])",
                   R"([{"type": "Bomb", "position": [0, 0, 1], "scale": 1.0}])"),
         {0, 0, 1},
         1.0f,
         GameState::GameOver},
        {"gift opened",
         LevelJson(0, R"([{"type": "Gift", "position": [0, 0, 1.5], "scale": 1.0}])", "[]", 9.0f, true),
         {0, 0, 1.5f},
         1.35f,
         GameState::Started},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game({{"000.json", c.level}},
                         std::string("pause_ended_") + (c.name[0] == 'g' ? "gift" : c.name));
        ASSERT_TRUE(game.WaitForPlay());
        GameManager* gm = Find<GameManager>();
        EXPECT_TRUE(gm->CanPause());
        WrapAndPull(game, c.around, c.radius, 1.3f, 300);
        ASSERT_EQ(game.state(), c.after);
        ASSERT_TRUE(game.levels()->finished());
        game.Run(1);
        EXPECT_FALSE(gm->CanPause());
        EXPECT_FALSE(gm->Pause());
        EXPECT_FALSE(gm->paused());
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(Find<MenuManager>()->pauseButton->activeSelf()) << "no pause button to press";
        const size_t loads = game.rt().scenes().loads().size();
        // Called directly, as no button leads here; the frames after it give a requested load time
        // to show up in the count.
        gm->RestartLevel();
        game.Run(2);
        EXPECT_EQ(game.rt().scenes().loads().size(), loads) << "no restart out of an ended level";
        EXPECT_EQ(game.state(), c.after);
    }
}

}  // namespace
}  // namespace pulpline::test
