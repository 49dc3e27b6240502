// What a played level sounds like and buzzes like, as the recording backend hears it: which sounds and
// haptic pulses the game's events give, in which frame; silence while paused or with sound off; the
// settings kept across a relaunch.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/rope/rope.h"
#include "game/core/game_settings.h"
#include "game/core/level_controller.h"
#include "game/effects/game_sounds.h"
#include "game/player/player_controller.h"
#include "game/ui/menu_manager.h"
#include "integration/level_files.h"
#include "support/game_harness.h"
#include "support/moves.h"

namespace pulpline::test {
namespace {

// The recording backend on a harness's runtime.
RecordingAudioBackend& Record(GameHarness& game) {
    // Audio takes ownership of the backend, so the reference is taken before the move. It is good
    // only while that Audio keeps this backend; after a relaunch a test must call Record again.
    auto backend = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend& rec = *backend;
    game.rt().Service<Audio>().SetBackend(std::move(backend));
    return rec;
}

// Gives the frames in the order of the plays and keeps repeats, so the size is the number of
// starts. Comparing with a one-element list therefore checks both the frame and that the sound was
// started exactly once.
std::vector<int> FramesOf(const RecordingAudioBackend& rec, SoundId sound) {
    std::vector<int> frames;
    for (const PlayEvent& e : rec.plays)
        if (e.sound == sound) frames.push_back(e.frame);
    return frames;
}

// Returns -1 for a sound that never played. Callers check for a value above 0 first, as -1 would
// also pass a test for "before the burst".
int FirstFrameOf(const RecordingAudioBackend& rec, SoundId sound) {
    const std::vector<int> f = FramesOf(rec, sound);
    return f.empty() ? -1 : f.front();
}

// Asks the game's side which loops it wants held. With no live GameSounds the answer is false too,
// so false alone does not prove that the object exists.
bool AnyLoopHeld() {
    const GameSounds* s = GameSounds::Live();
    for (SoundId id : {SoundId::RopePayOut, SoundId::RopeCreak, SoundId::FruitSquish, SoundId::BombFuse,
                       SoundId::CutterWhirr, SoundId::Flame})
        if (s && s->LoopHeld(id)) return true;
    return false;
}

// Counts the copies in the mixer, the other end of what AnyLoopHeld asks: a loop the game has let
// go of could still have a voice here. Both functions list the same loops by hand, so a new loop
// has to be added to both. Music is left out on purpose of the count, as a tune may play on after
// the level.
int LoopVoices(const Audio& audio) {
    int n = 0;
    for (SoundId id : {SoundId::RopePayOut, SoundId::RopeCreak, SoundId::FruitSquish, SoundId::BombFuse,
                       SoundId::CutterWhirr, SoundId::Flame})
        n += audio.mixer().copiesOf(id);
    return n;
}

// The hook notes the first frame in which the game is seen as started, and the GO! beep is then
// compared with that very frame. The digits are compared with one another, 60 frames to the
// second, with one frame of slack.
TEST(GameSoundsTest, CountdownBeepsOnEachDigitAndGoStartsTheGame) {
    GameHarness game({{"000.json", OneOrange()}});
    RecordingAudioBackend& rec = Record(game);
    int startedAt = -1;
    game.afterFrame = [&] {
        if (startedAt < 0 && game.state() == GameState::Started) startedAt = game.rt().time().frameCount;
    };
    ASSERT_TRUE(game.WaitForPlay());
    const std::vector<int> beeps = FramesOf(rec, SoundId::CountdownBeep);
    ASSERT_EQ(beeps.size(), 3u) << "3, 2, 1";
    EXPECT_NEAR(beeps[1] - beeps[0], 60, 1) << "a second apart";
    EXPECT_NEAR(beeps[2] - beeps[1], 60, 1);
    EXPECT_EQ(FramesOf(rec, SoundId::GoBeep), std::vector<int>{startedAt}) << "GO! as the game starts";
    EXPECT_TRUE(rec.haptics.empty());
}

// The hook watches each frame for the first squeezed object, and the recorded sounds are then
// placed before, in or after that frame. The loops that lead up to the burst are tested for order,
// the one-shots for their exact frame or a small window.
TEST(GameSoundsTest, AWonLevelRatchetsCreaksSquishesThenPopsSplashesPattersAndPlaysTheFanfare) {
    GameHarness game({{"000.json", OneOrange()}});
    RecordingAudioBackend& rec = Record(game);
    ASSERT_TRUE(game.WaitForPlay());
    const LevelController* level = FindObjectOfType<LevelController>();
    ASSERT_NE(level, nullptr);
    int burstAt = -1;
    bool ratchetHeldWhileWalking = false;
    game.afterFrame = [&] {
        // The count stays above zero after the burst, so the check on burstAt keeps the first
        // frame and not the last.
        if (burstAt < 0 && level->squeezedObjectCount > 0) burstAt = game.rt().time().frameCount;
        const PlayerController* p = game.player();
        if (p && p->moving() && p->payOutSpeed() > 0.5f && GameSounds::Live()->LoopHeld(SoundId::RopePayOut))
            ratchetHeldWhileWalking = true;
    };
    // Walks round the point (0, 0, 1.5), where the orange lies, at a radius of 1.35.
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::GameFinished);
    // Everything below is measured from this frame. If it had stayed -1, the comparisons would
    // mean nothing, so the test stops here.
    ASSERT_GT(burstAt, 0);
    game.Run(60);  // the pieces land

    EXPECT_TRUE(ratchetHeldWhileWalking) << "the spool clicks as the rope pays out";
    const int creak = FirstFrameOf(rec, SoundId::RopeCreak), squish = FirstFrameOf(rec, SoundId::FruitSquish);
    // Rules out the -1 of a sound that never played, which the next check would accept as earlier
    // than the burst.
    EXPECT_GT(creak, 0);
    EXPECT_LT(creak, burstAt) << "the rope creaks while it squeezes";
    EXPECT_GT(squish, 0);
    EXPECT_LT(squish, burstAt) << "the fruit squishes before it bursts";
    // The pop in the very frame of the burst, with a light buzz and the fanfare of the win.
    EXPECT_EQ(FramesOf(rec, SoundId::BurstPop), std::vector<int>{burstAt});
    // The whole level may give one pulse. The size is asserted before the first element is read.
    ASSERT_EQ(rec.haptics.size(), 1u);
    EXPECT_EQ(rec.haptics[0].pulse, HapticPulse::Light);
    EXPECT_EQ(rec.haptics[0].frame, burstAt);
    EXPECT_EQ(FramesOf(rec, SoundId::WinFanfare), std::vector<int>{burstAt});
    const std::vector<int> splash = FramesOf(rec, SoundId::BurstSplash),
                           patter = FramesOf(rec, SoundId::DebrisPatter);
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_LE(splash[0] - burstAt, 3) << "the splash follows the pop";
    ASSERT_EQ(patter.size(), 1u);
    // At 60 frames a second 0.45 s is 27 frames, so a patter from 25 to 29 frames after the burst
    // passes.
    EXPECT_NEAR(patter[0] - burstAt, 27, 2) << "the pieces land about 0.45 s later";
    EXPECT_TRUE(FramesOf(rec, SoundId::RopeSnap).empty());
    // Once the level is won its loops stop.
    EXPECT_FALSE(AnyLoopHeld());
    // The game has let go of its loops, and the mixer must hold no copy of them either.
    EXPECT_EQ(LoopVoices(game.rt().Service<Audio>()), 0);
}

// Three things are noted frame by frame: when the pull first has the rope at its cap, when the
// squeeze begins, and how many frames at the cap pass without the creak. The last must be zero,
// which ties the creak to the pull and not to the squeeze.
TEST(GameSoundsTest, TheCreakStartsAsSoonAsThePullHoldsTheRopeAtItsCap) {
    GameHarness game({{"000.json", OneOrange()}});
    Record(game);
    ASSERT_TRUE(game.WaitForPlay());
    const LevelController* level = FindObjectOfType<LevelController>();
    int capAt = -1, squeezeAt = -1, silentAtCap = 0;
    game.afterFrame = [&] {
        const PlayerController* p = game.player();
        // Skips frames before the start and from the burst on, where the creak is not expected to
        // hold.
        if (!p || level->squeezedObjectCount > 0 || game.state() != GameState::Started) return;
        const Rope* rope = p->rope.get();
        // At the cap means that the rest length has reached the maximum and the player still
        // moves. A player standing still with a fully paid-out rope does not count, so silence
        // then is no failure.
        const bool pulledAtCap = rope && rope->restLength() >= p->maxRopeLength && p->moving();
        const int frame = game.rt().time().frameCount;
        if (pulledAtCap && capAt < 0) capAt = frame;
        // Looked for only once the cap has been reached, so squeezeAt can't come before capAt.
        if (capAt >= 0 && squeezeAt < 0 && p->squeezing()) squeezeAt = frame;
        // A frame for the report to arrive and one for the loop to start.
        if (capAt >= 0 && frame > capAt + 1 && pulledAtCap &&
            !GameSounds::Live()->LoopHeld(SoundId::RopeCreak))
            ++silentAtCap;
    };
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::GameFinished);
    ASSERT_GT(capAt, 0);
    // More than ten frames must lie between the two. This gives the silence count below frames to
    // judge before the squeeze; a squeeze that never came leaves -1 and fails here.
    EXPECT_GT(squeezeAt, capAt + 10) << "the rope strains a while at its cap before it squeezes";
    EXPECT_EQ(silentAtCap, 0) << "the creak holds from the cap to the burst";
}

// The level file of OneOrange with another theme.
std::string OneOrangeThemed(int theme, int id = 0) {
    // Swaps the theme in the level's text, so the searched string must match what OneOrange writes
    // down to the space after the colon. If it were not found, replace would get npos as its
    // position and throw. Only the first match is changed.
    std::string level = OneOrange(id);
    const std::string from = R"("theme": 0)";
    level.replace(level.find(from), from.size(), R"("theme": )" + std::to_string(theme));
    return level;
}

// Plays one theme through a restart and then moves on to a level with another. A tune that goes on
// leaves a single start in the record, whereas stopping and starting it again would leave two,
// even if the same tune is playing in the end.
TEST(GameSoundsTest, TheTunePlaysOnThroughARestartAndChangesWithTheTheme) {
    GameHarness game({{"000.json", OneOrange()}, {"001.json", OneOrangeThemed(1, 1)}});
    RecordingAudioBackend& rec = Record(game);
    const Audio& audio = game.rt().Service<Audio>();
    ASSERT_TRUE(game.WaitForPlay());
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(game.TapButton("RestartButton"));
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_EQ(GameSounds::Live()->musicPlaying(), SoundId::MusicSunny);
    EXPECT_EQ(FramesOf(rec, SoundId::MusicSunny).size(), 1u) << "not started over by the restart";
    // The record shows starts and the mixer shows what plays now; both are needed, since a second
    // copy or a stopped tune would show up in just one of them.
    EXPECT_EQ(audio.mixer().copiesOf(SoundId::MusicSunny), 1);
    EXPECT_FLOAT_EQ(GameSounds::Live()->musicLevel(), GameSounds::Live()->musicVolume) << "no dip";

    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::GameFinished);
    // The finished panel comes some time after the win, so the test waits for it, for at most 400
    // frames, before it looks for the Next button.
    ASSERT_TRUE(game.RunUntil([&] { return game.panel() == PanelType::GameFinished; }, 400));
    ASSERT_TRUE(game.TapButton("NextButton"));
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_EQ(GameSounds::Live()->musicPlaying(), SoundId::MusicBreezy) << "the next theme's tune";
    EXPECT_EQ(audio.mixer().copiesOf(SoundId::MusicSunny), 0) << "the old tune stopped";
    EXPECT_EQ(audio.mixer().copiesOf(SoundId::MusicBreezy), 1);
}

TEST(GameSoundsTest, EveryThemeHasItsLoopAndAnUnknownThemeStillGetsMusic) {
    // Themes 0 to 4 have a tune each, and numbers outside that range wrap round the five: 41
    // leaves 1 and gets the tune of theme 1, while -1 counts back from the end to theme 4.
    struct Case {
        int theme;
        SoundId music;
    } cases[] = {{0, SoundId::MusicSunny},  {1, SoundId::MusicBreezy}, {2, SoundId::MusicDreamy},
                 {3, SoundId::MusicFrosty}, {4, SoundId::MusicSandy},  {41, SoundId::MusicBreezy},
                 {-1, SoundId::MusicSandy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        // The mapping is checked by itself first, then through a real level, so a failure shows
        // whether the table or the playing is at fault.
        EXPECT_EQ(GameSounds::MusicForTheme(c.theme), c.music);
        // Adding 10 keeps the minus sign out of the name and the names distinct: theme -1 gives
        // music_9, theme 41 gives music_51.
        GameHarness game({{"000.json", OneOrangeThemed(c.theme)}}, "music_" + std::to_string(c.theme + 10));
        RecordingAudioBackend& rec = Record(game);
        game.Run(90);  // into the countdown
        ASSERT_NE(GameSounds::Live(), nullptr);
        EXPECT_EQ(GameSounds::Live()->musicPlaying(), c.music);
        EXPECT_EQ(FramesOf(rec, c.music).size(), 1u) << "started once, with the scene";
        EXPECT_EQ(game.rt().Service<Audio>().mixer().copiesOf(c.music), 1);
    }
}

// Samples the music level around the burst and then at two later times: about one second on it
// must still be low, and two seconds after that it must be back at full.
TEST(GameSoundsTest, TheMusicDucksUnderABurstAndTheFanfareAndComesBackAfter) {
    GameHarness game({{"000.json", OneOrange()}});
    Record(game);
    ASSERT_TRUE(game.WaitForPlay());
    const GameSounds* sounds = GameSounds::Live();
    const LevelController* level = FindObjectOfType<LevelController>();
    const float full = sounds->musicVolume;
    EXPECT_FLOAT_EQ(sounds->musicLevel(), full) << "eased in during the countdown";
    // -1 marks "no burst yet", as no music level is negative.
    float beforeBurst = 0.0f, atBurst = -1.0f;
    game.afterFrame = [&] {
        // The order of these two lines matters. In the burst's frame atBurst is set first, which
        // stops the next line, so beforeBurst keeps the level of the frame before. The other way
        // round it would take the lowered level.
        if (atBurst < 0.0f && level->squeezedObjectCount > 0) atBurst = sounds->musicLevel();
        if (atBurst < 0.0f) beforeBurst = sounds->musicLevel();
    };
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_GE(atBurst, 0.0f);
    EXPECT_FLOAT_EQ(beforeBurst, full) << "the play itself leaves the music alone";
    EXPECT_LT(atBurst, 0.5f * full) << "down at once, in the burst's frame";
    game.afterFrame = nullptr;
    game.Run(60);
    EXPECT_LT(sounds->musicLevel(), 0.5f * full) << "held down under the fanfare";
    game.Run(120);
    // An exact match with the starting level: the music returns all the way and does not settle a
    // little below it.
    EXPECT_FLOAT_EQ(sounds->musicLevel(), full) << "back once the fanfare is over";
    EXPECT_EQ(sounds->musicPlaying(), SoundId::MusicSunny) << "playing on under the finished panel";
}

// Switches music off through the settings panel, shows that the effects still run, then relaunches
// to see the choice kept and finally switches it on again while paused.
TEST(GameSoundsTest, MusicOffStopsOnlyTheMusicAndHoldsAcrossARelaunch) {
    GameHarness game({{"000.json", OneOrange()}});
    RecordingAudioBackend& rec = Record(game);
    Audio& audio = game.rt().Service<Audio>();
    ASSERT_TRUE(game.WaitForPlay());
    ASSERT_EQ(GameSounds::Live()->musicPlaying(), SoundId::MusicSunny);
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(game.TapButton("SettingsButton"));
    const MenuManager* menus = FindObjectOfType<MenuManager>();
    EXPECT_EQ(menus->musicText->text, "Music: On");
    ASSERT_TRUE(game.TapButton("MusicButton"));
    EXPECT_EQ(menus->musicText->text, "Music: Off");
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(game.prefs().GetInt(GameSettings::KEY_MUSIC_ON, -1), 0);
    EXPECT_FALSE(audio.musicEnabled());
    EXPECT_TRUE(audio.soundEnabled());
    ASSERT_TRUE(game.TapButton("BackButton"));
    ASSERT_TRUE(game.TapButton("ResumeButton"));
    // Steers to one side so that the rope pays out and the ratchet has a reason to run; without a
    // sounding effect the test could not tell music off from sound off.
    game.thumb().direction = {1, 0};
    game.Run(40);
    // SoundId::Count is what musicPlaying gives when there is no tune.
    EXPECT_EQ(GameSounds::Live()->musicPlaying(), SoundId::Count);
    EXPECT_EQ(audio.mixer().copiesOf(SoundId::MusicSunny), 0);
    EXPECT_TRUE(GameSounds::Live()->LoopHeld(SoundId::RopePayOut)) << "the effects play on";
    // The one start is from before the switch; nothing started the tune again on resuming.
    EXPECT_EQ(FramesOf(rec, SoundId::MusicSunny).size(), 1u);

    game.Relaunch();
    // A new recorder for the relaunched game, and Audio is fetched anew below for the same reason:
    // rec and audio belong to the session before.
    RecordingAudioBackend& again = Record(game);
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_FALSE(game.rt().Service<Audio>().musicEnabled());
    EXPECT_TRUE(FramesOf(again, SoundId::MusicSunny).empty());
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(game.TapButton("SettingsButton"));
    EXPECT_EQ(FindObjectOfType<MenuManager>()->musicText->text, "Music: Off");
    ASSERT_TRUE(game.TapButton("MusicButton"));
    // Two frames are enough for the tune to start, with the game still paused.
    game.Run(2);
    EXPECT_EQ(FramesOf(again, SoundId::MusicSunny).size(), 1u) << "back at once, over the pause";
    EXPECT_EQ(game.prefs().GetInt(GameSettings::KEY_MUSIC_ON, -1), 1);
}

// The same walk as for a fruit, but round a gift. The opening takes the place of the pop, while
// the fanfare and the light pulse stay as for a burst, in the same frame.
TEST(GameSoundsTest, AGiftOpensWithItsOwnSoundAndTheFanfare) {
    const std::string gift =
        LevelJson(0, R"([{"type": "Gift", "position": [0, 0, 1.5], "scale": 1.0}])", "[]", 9.0f, true);
    GameHarness game({{"000.json", gift}});
    RecordingAudioBackend& rec = Record(game);
    ASSERT_TRUE(game.WaitForPlay());
    const LevelController* level = FindObjectOfType<LevelController>();
    int openedAt = -1;
    game.afterFrame = [&] {
        if (openedAt < 0 && level->squeezedObjectCount > 0) openedAt = game.rt().time().frameCount;
    };
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    game.Run(60);
    // Without this an unopened gift would leave -1 in openedAt and the frame checks would fail
    // with a misleading message.
    ASSERT_GT(openedAt, 0);
    EXPECT_EQ(FramesOf(rec, SoundId::GiftOpen), std::vector<int>{openedAt});
    EXPECT_EQ(FramesOf(rec, SoundId::WinFanfare), std::vector<int>{openedAt});
    EXPECT_TRUE(FramesOf(rec, SoundId::BurstPop).empty()) << "a gift opens, it does not burst";
    ASSERT_EQ(rec.haptics.size(), 1u);
    EXPECT_EQ(rec.haptics[0].pulse, HapticPulse::Light);
    EXPECT_FALSE(AnyLoopHeld()) << "the level has ended, though the game stays started";
}

// Walks the rope round an obstacle until the game is lost, then checks that the snap, the
// obstacle's own sound and the strong pulse share the frame of the loss.
TEST(GameSoundsTest, ACutSnapsTheRopeWithAStrongPulseAndTheObstacleAnswers) {
    struct Case {
        const char* type;
        SoundId reaction;
        Vector3 around;  // where to walk round it
        float radius;
    } cases[] = {{"Bomb", SoundId::BombBlast, {0, 0, 1}, 1.0f},
                 {"Scissors", SoundId::ScissorsSnip, {0, 0, 1.5f}, 1.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The orange is there as the level's goal but out of the way: it lies about 3.9 units from
        // the centre of the walk round the scissors and 4.2 from that round the bomb, far beyond
        // both radii.
        const std::string level =
            LevelJson(0, R"([{"type": "Orange", "position": [3, 0, 4], "scale": 1.0}])",
                      std::string(R"([{"type": ")") + c.type + R"(", "position": [0, 0, 1], "scale": 1.0}])");
        GameHarness game({{"000.json", level}}, std::string("cut_") + c.type);
        RecordingAudioBackend& rec = Record(game);
        ASSERT_TRUE(game.WaitForPlay());
        int lostAt = -1;
        game.afterFrame = [&] {
            if (lostAt < 0 && game.state() == GameState::GameOver) lostAt = game.rt().time().frameCount;
        };
        WrapAndPull(game, c.around, c.radius, 1.0f, 240);
        ASSERT_EQ(game.state(), GameState::GameOver);
        EXPECT_EQ(FramesOf(rec, SoundId::RopeSnap), std::vector<int>{lostAt});
        EXPECT_EQ(FramesOf(rec, c.reaction), std::vector<int>{lostAt});
        // back() on an empty list is undefined, so an empty one must end the test here.
        ASSERT_FALSE(rec.haptics.empty());
        // Just the last pulse is checked, so earlier ones would not fail the test.
        EXPECT_EQ(rec.haptics.back().pulse, HapticPulse::Strong);
        EXPECT_EQ(rec.haptics.back().frame, lostAt);
        // The recorded length must be the one the pulse kind defines, not a number repeated in
        // this test.
        EXPECT_EQ(rec.haptics.back().milliseconds, HapticMilliseconds(HapticPulse::Strong));
        EXPECT_FALSE(AnyLoopHeld()) << "a lost level falls quiet";
        // The sting comes with the game-over panel.
        EXPECT_TRUE(FramesOf(rec, SoundId::FailSting).empty());
        ASSERT_TRUE(game.RunUntil([&] { return game.panel() == PanelType::GameOver; }, 400));
        // RunUntil stops in the frame in which the panel is found open, so the current frame count
        // is that frame, and the sting must have started in it, once.
        EXPECT_EQ(FramesOf(rec, SoundId::FailSting), std::vector<int>{game.rt().time().frameCount});
    }
}

// The player is never steered, so what is heard comes from the obstacles alone, each set well
// apart from the others.
TEST(GameSoundsTest, RunningObstaclesHoldTheirLoopsAndACrabClacksAsItStrikes) {
    const std::string level = LevelJson(0, R"([{"type": "Orange", "position": [0, 0, 1.5], "scale": 1.0}])",
                                        R"([{"type": "Bomb", "position": [-5.5, 0, 6], "scale": 1.0},
                                             {"type": "Cutter", "position": [-2.5, 0, 7], "scale": 1.0},
                                             {"type": "Flamethrower", "position": [2.5, 0, 7], "scale": 1.0},
                                             {"type": "CrabHand", "position": [5.5, 0, 6], "scale": 1.0}])");
    GameHarness game({{"000.json", level}});
    RecordingAudioBackend& rec = Record(game);
    ASSERT_TRUE(game.WaitForPlay());
    EXPECT_TRUE(FramesOf(rec, SoundId::BombFuse).empty()) << "nothing runs before GO!";
    game.Run(240);  // four seconds: a crab strikes every 0.5 to 3 s
    const GameSounds* sounds = GameSounds::Live();
    ASSERT_NE(sounds, nullptr);
    for (SoundId id : {SoundId::BombFuse, SoundId::CutterWhirr, SoundId::Flame}) {
        EXPECT_TRUE(sounds->LoopHeld(id)) << SoundName(id);
        EXPECT_EQ(FramesOf(rec, id).size(), 1u) << SoundName(id) << ": one loop, started once";
    }
    // 240 frames are four seconds and the longest wait for a strike is three, so at least one must
    // fall inside the run; how many more is left open.
    EXPECT_GE(FramesOf(rec, SoundId::CrabClaw).size(), 1u);
    // No rope was cut and nothing burst, so running obstacles alone must not buzz.
    EXPECT_TRUE(rec.haptics.empty());
}

// Pauses with the ratchet running, lets 100 frames pass and compares the record before and after.
// A held loop must wait in the mixer and continue on resuming, without a new start.
TEST(GameSoundsTest, NothingSoundsWhilePausedAndTheLoopsGoOnAfter) {
    GameHarness game({{"000.json", OneOrange()}});
    RecordingAudioBackend& rec = Record(game);
    Audio& audio = game.rt().Service<Audio>();
    ASSERT_TRUE(game.WaitForPlay());
    game.thumb().direction = {1, 0};
    game.Run(40);  // paying out: the ratchet runs
    ASSERT_TRUE(GameSounds::Live()->LoopHeld(SoundId::RopePayOut));
    game.thumb().direction = {};
    game.Run(1);  // the thumb comes off the joystick to tap
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(FindObjectOfType<GameManager>()->paused());
    // Taken after the pause button was tapped, so that its click is already counted.
    const size_t played = rec.plays.size();
    const int ratchets = audio.mixer().copiesOf(SoundId::RopePayOut);
    EXPECT_EQ(ratchets, 1);
    // The thumb pushes on: it steers nothing, and nothing sounds.
    game.thumb().direction = {0, 1};
    game.Run(100);
    EXPECT_EQ(rec.plays.size(), played);
    EXPECT_TRUE(rec.haptics.empty());
    EXPECT_TRUE(audio.paused());
    // The held loop is still there; interface clicks still sound.
    EXPECT_EQ(audio.mixer().copiesOf(SoundId::RopePayOut), ratchets);
    ASSERT_TRUE(game.TapButton("ResumeButton"));
    EXPECT_FALSE(audio.paused());
    // The one new entry is the click of the resume button. Had the ratchet been started again,
    // there would be two.
    ASSERT_EQ(rec.plays.size(), played + 1);
    EXPECT_EQ(rec.plays.back().sound, SoundId::ButtonClick);
    EXPECT_EQ(FramesOf(rec, SoundId::RopePayOut).size(), 1u) << "the ratchet went on, not started again";
}

// Sound and haptics are switched off by tapping the buttons in the settings, then a whole level is
// won. The record must not grow, though the burst, fanfare and pulse of a normal win all had their
// occasion.
TEST(GameSoundsTest, SoundOffSilencesAWholeLevelAndHapticsOffStopsThePulses) {
    GameHarness game({{"000.json", OneOrange()}});
    RecordingAudioBackend& rec = Record(game);
    ASSERT_TRUE(game.WaitForPlay());
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(game.TapButton("SettingsButton"));
    ASSERT_TRUE(game.TapButton("SoundButton"));
    ASSERT_TRUE(game.TapButton("HapticsButton"));
    ASSERT_TRUE(game.TapButton("BackButton"));
    ASSERT_TRUE(game.TapButton("ResumeButton"));
    // The taps on Haptics, Back and Resume came after sound was off and left no click, so the last
    // entry is still the one from the sound button.
    const size_t played = rec.plays.size();
    EXPECT_EQ(rec.plays.back().sound, SoundId::ButtonClick) << "the click that switched sound off";
    EXPECT_FALSE(game.rt().Service<Audio>().soundEnabled());
    EXPECT_EQ(game.prefs().GetInt(GameSettings::KEY_SOUND_ON, -1), 0);
    EXPECT_EQ(game.prefs().GetInt(GameSettings::KEY_HAPTICS_ON, -1), 0);
    WrapAndPull(game, {0, 0, 1.5f}, 1.35f);
    ASSERT_EQ(game.state(), GameState::GameFinished) << "the level plays the same without sound";
    game.Run(60);
    EXPECT_EQ(rec.plays.size(), played);
    // Unlike the sounds this is checked against empty, not against a count: nothing had buzzed
    // before haptics were switched off either.
    EXPECT_TRUE(rec.haptics.empty());
}

TEST(GameSoundsTest, TheSettingsSurviveARelaunchAndLeaveTheProgressKeysAlone) {
    GameHarness game({{"000.json", OneOrange()}});
    ASSERT_TRUE(game.WaitForPlay());
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(game.TapButton("SettingsButton"));
    ASSERT_TRUE(game.TapButton("SoundButton"));
    game.Relaunch();
    ASSERT_TRUE(game.WaitForPlay());
    // Fetched after the relaunch, so it shows what was read back from storage. Being a reference
    // it also follows the change made through the panel at the end.
    const Audio& audio = game.rt().Service<Audio>();
    EXPECT_FALSE(audio.soundEnabled());
    EXPECT_TRUE(audio.hapticsEnabled());
    // The stored file holds the new key beside the session's own marker; no progress key was written.
    std::ifstream in(game.dataDir() / "prefs.json");
    // Read before the sound is switched on again below, which would change the stored value.
    const nlohmann::json stored = nlohmann::json::parse(in);
    // The whole object is compared, so a key too many fails as well as a wrong value. The settings
    // that were not touched, music and haptics, must not appear either.
    EXPECT_EQ(stored, (nlohmann::json{{"first_game", 0}, {GameSettings::KEY_SOUND_ON, 0}}));
    // The panel shows the stored choice, and turning sound on holds at once.
    ASSERT_TRUE(game.TapButton("PauseButton"));
    ASSERT_TRUE(game.TapButton("SettingsButton"));
    const MenuManager* menus = FindObjectOfType<MenuManager>();
    EXPECT_EQ(menus->soundText->text, "Sound: Off");
    EXPECT_EQ(menus->hapticsText->text, "Haptics: On");
    ASSERT_TRUE(game.TapButton("SoundButton"));
    EXPECT_TRUE(audio.soundEnabled());
    EXPECT_EQ(menus->soundText->text, "Sound: On");
}

// Opens the settings from the menu panel instead of the pause panel. The two panels take turns:
// opening one hides the other, and Back must lead to the panel the player came from.
TEST(GameSoundsTest, TheMenuPanelOpensTheSettingsAndBackReturnsToIt) {
    GameHarness game({{"000.json", OneOrange()}});
    ASSERT_TRUE(game.WaitForPlay());
    MenuManager* menus = FindObjectOfType<MenuManager>();
    menus->TogglePanel(PanelType::Menu, true);
    // A frame with the panel open before the tap looks for a button on it.
    game.Run(1);
    ASSERT_TRUE(game.TapButton("MenuSettingsButton"));
    EXPECT_TRUE(menus->settingsPanel->activeSelf());
    EXPECT_FALSE(menus->menuPanel->activeSelf());
    ASSERT_TRUE(game.TapButton("HapticsButton"));
    EXPECT_FALSE(game.rt().Service<Audio>().hapticsEnabled());
    ASSERT_TRUE(game.TapButton("BackButton"));
    EXPECT_FALSE(menus->settingsPanel->activeSelf());
    EXPECT_TRUE(menus->menuPanel->activeSelf());
}

}  // namespace
}  // namespace pulpline::test
