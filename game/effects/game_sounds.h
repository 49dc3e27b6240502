// GameSounds: what the game sounds like and how it buzzes. One per main scene; the game's components
// tell it what happens (static calls that do nothing when no instance is live, so a component tested
// on its own stays silent) and it plays the Audio service's sounds:
// - one-shots at once: the burst's pop (lower for a bigger fruit) with its splash and, when the pieces
//   land, their patter, plus a light buzz; the rope's snap and a strong buzz on a cut; the obstacles'
//   reactions (the bomb's blast, the scissors' snip, each strike of a crab's claw); countdown beeps and
//   "GO!"; the win fanfare with the fireworks; the fail sting with the game-over panel; a gift opening;
//   button clicks;
// - loops that follow the play, each started when first wanted and held in a handle: the spool's
//   ratchet clicking as fast as the rope pays out, the rope's creak from the moment the rope is held
//   taut at its cap and rising with its strain as it squeezes, the squish while a fruit is squeezed,
//   and the bomb fuses, cutter whirrs and flames of the obstacles that run (one loop per kind, louder
//   with more of them);
// - the level's music: the loop its theme picks, easing in with the scene and playing through the
//   panels, ducked under a burst, the cut and the win and loss stings; the music setting switches it.
// Loops fade out when the level stops being played and stop when the scene unloads; while the game is
// paused the Audio service holds them where they are (the music plays on). Nothing here allocates
// once the scene runs.
#pragma once

#include <array>

#include "engine/audio/mixer.h"
#include "engine/audio/sound_id.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/scene/runtime_local.h"
#include "game/core/obstacle_type.h"

namespace pulpline {

class Audio;
class GameManager;

class GameSounds : public Cloneable<GameSounds> {
  public:
    // Rope units a second of pay-out that click at the ratchet's baked rate (14 a second).
    float ratchetSpeedPerRate = 2.4f;
    float splashDelay = 0.04f;    // seconds after the pop
    float patterDelay = 0.45f;    // seconds after the pop: the pieces land
    float loopFadeSpeed = 12.0f;  // loop volumes follow their targets at this rate (per second)
    float musicVolume = 0.6f;     // of the loops' baked level
    float musicFadeIn = 1.0f;     // seconds from silence to full at the scene's start
    float duckRelease = 0.8f;     // seconds for ducked music to come back up

    // The music of a theme: themes take the loops in turn, so every id, even an unknown one, has one.
    static SoundId MusicForTheme(int themeID);

    // The live instance of the loaded scene, or null.
    static GameSounds* Live();

    // ---- what happens (each ignored without a live instance) ----
    // Every frame the player adapts the rope: pay-out speed (rope units a second, negative when rope
    // comes back), strain (rest / actual length), whether it squeezes this frame and whether its rest
    // length is held at the level's cap while the character pulls.
    static void RopeFrame(float payOutSpeed, float strain, float squeezeTension, bool squeezing, bool atCap);
    // A squeeze step of a fruit at `progress` (0 to 1).
    static void FruitSqueezed(float progress);
    // A fruit burst; `size` is its outline radius in world units. A gift opens instead.
    static void FruitBurst(float size, bool gift);
    static void RopeCut();
    // An obstacle that runs this frame (fuse burning, blade spinning, flame on).
    static void ObstacleRunning(ObstacleType type);
    // The rope was cut on an obstacle: its own sound.
    static void ObstacleReaction(ObstacleType type);
    // A crab hand strikes.
    static void CrabStrike();
    // The countdown shows a digit, or "GO!".
    static void Countdown(bool go);
    static void LevelWon();
    static void LevelLost();
    static void ButtonClick();

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // For tests: whether a loop of `sound` is held right now.
    bool LoopHeld(SoundId sound) const;
    // For tests: the music loop playing (SoundId::Count when none) and the volume it was last given.
    SoundId musicPlaying() const { return music_.handle ? music_.sound : SoundId::Count; }
    float musicLevel() const { return MusicTarget(); }

  private:
    struct Loop {
        SoundId sound = SoundId::Count;
        SoundHandle handle;
        float volume = 0.0f, target = 0.0f, pitch = 1.0f, rate = 1.0f;
    };
    struct Pending {
        SoundId sound = SoundId::Count;
        float volume = 1.0f, pitch = 1.0f, due = 0.0f;
        bool used = false;
    };
    enum LoopIndex { kRatchet, kCreak, kSquish, kFuse, kWhirr, kSpikes, kFlame, kLoopCount };

    static Audio* AudioService();
    void PlayNow(SoundId sound, float volume = 1.0f, float pitch = 1.0f);
    void PlayLater(SoundId sound, float delay, float volume = 1.0f, float pitch = 1.0f);
    void DriveLoop(Loop& loop, float dt);
    void StopLoops();
    void DriveMusic();
    float MusicTarget() const { return musicVolume * musicFade_ * (1.0f - duck_); }
    // Drops the music by `depth` (0 to 1) at once, for `hold` seconds before it comes back.
    void Duck(float depth, float hold);

    std::array<Loop, kLoopCount> loops_{};
    std::array<Pending, 8> pending_{};
    // This frame's reports, cleared after each LateUpdate.
    float payOut_ = 0.0f, strainExcess_ = 0.0f, taut_ = 0.0f, squish_ = -1.0f;
    bool ropeReported_ = false, squeezing_ = false;
    std::array<int, kObstacleTypeCount> running_{};
    Ref<GameManager> game_;
    Loop music_;
    float musicFade_ = 0.0f, duck_ = 0.0f, duckHold_ = 0.0f;

    static inline RuntimeLocal<Ref<GameSounds>> live_;  // one per runtime
};

}  // namespace pulpline
