#include "game/effects/game_sounds.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/core/level_controller.h"

namespace pulpline {

namespace {

constexpr float kReferenceSize = 0.55f;  // outline radius of a fruit whose pop plays as baked
constexpr float kSilent = 0.02f;         // a fading loop this quiet is stopped
// How far below the baked strain of 1 a rope at its cap has to be before it creaks: a rope just
// reaching its cap is not yet pulled.
constexpr float kTautStrain = 0.995f;

// Ducking: how far the music drops and for how long it stays down before coming back.
constexpr float kBurstDuck = 0.7f, kBurstHold = 0.35f;
constexpr float kCutDuck = 0.7f, kCutHold = 0.5f;
constexpr float kStingDuck = 0.6f, kFanfareHold = 1.4f, kFailHold = 0.9f;

// Pitch falls with the square root of the size: 0.55 gives 1, 1.1 gives about 0.71, and 2.2 would
// give 0.5 but is held at 0.6. The negated test also catches NaN, which gets the baked pitch like
// zero and negative sizes.
float PitchForSize(float size) {
    if (!(size > 0.0f)) return 1.0f;
    return std::clamp(std::sqrt(kReferenceSize / size), 0.6f, 1.6f);
}

}  // namespace

GameSounds* GameSounds::Live() { return live_->get(); }

SoundId GameSounds::MusicForTheme(int themeID) { return MusicLoop(themeID); }

Audio* GameSounds::AudioService() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->Service<Audio>() : nullptr;
}

// ---- what happens ----------------------------------------------------------------------------------

void GameSounds::RopeFrame(float payOutSpeed, float strain, float squeezeTension, bool squeezing,
                           bool atCap) {
    GameSounds* s = Live();
    if (!s) return;
    s->ropeReported_ = true;
    s->payOut_ = std::isfinite(payOutSpeed) ? payOutSpeed : 0.0f;
    s->squeezing_ = squeezing;
    // How far below the squeeze tension the strain is, over the usual squeezing range.
    s->strainExcess_ =
        std::isfinite(strain) ? std::clamp((squeezeTension - strain) / 0.25f, 0.0f, 1.0f) : 0.0f;
    // Held at its cap, the rope strains before it squeezes: from just taut (0) to the squeeze (1).
    s->taut_ = atCap && std::isfinite(strain) && squeezeTension < kTautStrain
                   ? std::clamp((kTautStrain - strain) / (kTautStrain - squeezeTension), 0.0f, 1.0f)
                   : 0.0f;
}

void GameSounds::FruitSqueezed(float progress) {
    // Several fruits may report in one frame, and the furthest squeezed wins. Progress 0 still
    // counts as a squeeze, because a frame without a report leaves squish_ at -1.
    if (GameSounds* s = Live()) s->squish_ = std::max(s->squish_, std::clamp(progress, 0.0f, 1.0f));
}

void GameSounds::FruitBurst(float size, bool gift) {
    GameSounds* s = Live();
    if (!s) return;
    if (gift) {
        s->PlayNow(SoundId::GiftOpen);
    } else {
        const float pitch = PitchForSize(size);
        s->PlayNow(SoundId::BurstPop, 1.0f, pitch);
        s->PlayLater(SoundId::BurstSplash, s->splashDelay, 0.9f, pitch);
        s->PlayLater(SoundId::DebrisPatter, s->patterDelay, 0.8f, 1.0f);
    }
    s->Duck(kBurstDuck, kBurstHold);
    if (Audio* a = AudioService()) a->Haptic(HapticPulse::Light);
}

void GameSounds::RopeCut() {
    GameSounds* s = Live();
    if (!s) return;
    s->PlayNow(SoundId::RopeSnap);
    s->Duck(kCutDuck, kCutHold);
    if (Audio* a = AudioService()) a->Haptic(HapticPulse::Strong);
}

void GameSounds::ObstacleRunning(ObstacleType type) {
    GameSounds* s = Live();
    const int i = static_cast<int>(type);
    // The value indexes running_, so one outside the array's range is ignored.
    if (s && i >= 0 && i < kObstacleTypeCount) ++s->running_[i];
}

void GameSounds::ObstacleReaction(ObstacleType type) {
    GameSounds* s = Live();
    if (!s) return;
    switch (type) {
        case ObstacleType::Bomb:
            s->PlayNow(SoundId::BombBlast);
            break;
        case ObstacleType::Scissors:
            s->PlayNow(SoundId::ScissorsSnip);
            break;
        case ObstacleType::CrabHand:
            s->PlayNow(SoundId::CrabClaw, 1.0f, 0.9f);
            break;
        default:
            break;
    }
}

void GameSounds::CrabStrike() {
    if (GameSounds* s = Live()) s->PlayNow(SoundId::CrabClaw, 0.7f);
}

void GameSounds::Countdown(bool go) {
    if (GameSounds* s = Live()) s->PlayNow(go ? SoundId::GoBeep : SoundId::CountdownBeep);
}

void GameSounds::LevelWon() {
    GameSounds* s = Live();
    if (!s) return;
    s->PlayNow(SoundId::WinFanfare);
    // A fanfare in its own key over the tune would clash: the music steps back until it is over.
    s->Duck(kStingDuck, kFanfareHold);
}

void GameSounds::LevelLost() {
    GameSounds* s = Live();
    if (!s) return;
    s->PlayNow(SoundId::FailSting);
    s->Duck(kStingDuck, kFailHold);
}

void GameSounds::ButtonClick() {
    if (GameSounds* s = Live()) s->PlayNow(SoundId::ButtonClick);
}

// ---- playing ---------------------------------------------------------------------------------------

void GameSounds::PlayNow(SoundId sound, float volume, float pitch) {
    if (Audio* a = AudioService()) a->Play(sound, volume, pitch);
}

void GameSounds::PlayLater(SoundId sound, float delay, float volume, float pitch) {
    // A full queue drops the sound: a dozen bursts in one instant need not all patter.
    for (Pending& p : pending_)
        if (!p.used) {
            p = {sound, volume, pitch, Time::time() + delay, true};
            return;
        }
}

void GameSounds::OnEnable() {
    static constexpr SoundId kLoopSounds[kLoopCount] = {
        SoundId::RopePayOut,  SoundId::RopeCreak,   SoundId::FruitSquish, SoundId::BombFuse,
        SoundId::CutterWhirr, SoundId::CutterWhirr, SoundId::Flame};
    for (int i = 0; i < kLoopCount; ++i) {
        loops_[i] = Loop{};
        loops_[i].sound = kLoopSounds[i];
    }
    music_ = Loop{};
    musicFade_ = duck_ = duckHold_ = 0.0f;
    *live_ = this;
}

void GameSounds::OnDisable() {
    StopLoops();
    // The tune plays on for the next scene: a retry or the next level of the same theme keeps it.
    if (Audio* a = AudioService(); a && music_.handle) a->LeaveMusic(music_.handle, music_.sound);
    music_.handle = {};
    for (Pending& p : pending_) p.used = false;
    if (live_->get() == this) *live_ = {};
}

bool GameSounds::LoopHeld(SoundId sound) const {
    for (const Loop& l : loops_)
        if (l.sound == sound && l.handle) return true;
    return false;
}

void GameSounds::StopLoops() {
    Audio* a = AudioService();
    for (Loop& l : loops_) {
        if (l.handle && a) a->Stop(l.handle);
        l.handle = {};
        l.volume = l.target = 0.0f;
    }
}

void GameSounds::DriveLoop(Loop& loop, float dt) {
    Audio* a = AudioService();
    if (!a) return;
    // Covers a share of the remaining gap: at 60 frames a second and a speed of 12, a fifth of it
    // each frame. The cap of 1 keeps a frame longer than 1/12 second from overshooting the target.
    loop.volume += (loop.target - loop.volume) * std::min(1.0f, dt * loopFadeSpeed);
    // The fade only approaches zero, so it is cut off below kSilent. The target is tested too, or
    // a loop just starting from a low volume would be stopped.
    if (loop.target <= 0.0f && loop.volume < kSilent) {
        if (loop.handle) a->Stop(loop.handle);
        loop.handle = {};
        loop.volume = 0.0f;
        return;
    }
    if (!a->IsPlaying(loop.handle)) {
        // Refused while sound is off: asked again next frame, so the loop returns with the sound.
        loop.handle = a->Play(loop.sound, loop.volume, loop.pitch);
    } else {
        a->SetVolume(loop.handle, loop.volume);
        a->SetPitch(loop.handle, loop.pitch);
    }
    // Set after both branches, so a ratchet started in this frame gets its rate as well.
    if (loop.sound == SoundId::RopePayOut && loop.handle) a->SetRate(loop.handle, loop.rate);
}

void GameSounds::Duck(float depth, float hold) {
    duck_ = std::max(duck_, std::clamp(depth, 0.0f, 1.0f));
    duckHold_ = std::max(duckHold_, hold);
    // At once, not at the end of the frame: the burst starts now.
    if (Audio* a = AudioService(); a && music_.handle) a->SetVolume(music_.handle, MusicTarget());
}

void GameSounds::DriveMusic() {
    Audio* a = AudioService();
    if (!a) return;
    if (music_.sound == SoundId::Count) {
        // The level is built with the scene; its theme picks the tune once.
        const LevelController* level = FindObjectOfType<LevelController>();
        if (!level) return;
        music_.sound = MusicForTheme(level->themeID);
        music_.handle = a->TakeMusic(music_.sound);
        if (music_.handle) musicFade_ = 1.0f;  // carried on from the scene before, already eased in
    }
    // Unscaled: the music and its ducking go on while the game is paused.
    const float dt = Time::unscaledDeltaTime();
    if (duckHold_ > 0.0f)
        duckHold_ = std::max(0.0f, duckHold_ - dt);
    else if (duckRelease > 0.0f)
        duck_ = std::max(0.0f, duck_ - dt / duckRelease);
    else
        duck_ = 0.0f;
    if (!a->musicEnabled()) {
        // Audio has faded it out; switched on again, it eases back in from the start of its loop.
        music_.handle = {};
        musicFade_ = 0.0f;
        return;
    }
    musicFade_ = musicFadeIn > 0.0f ? std::min(1.0f, musicFade_ + dt / musicFadeIn) : 1.0f;
    if (!a->IsPlaying(music_.handle))
        music_.handle = a->Play(music_.sound, MusicTarget());
    else
        a->SetVolume(music_.handle, MusicTarget());
}

void GameSounds::LateUpdate() {
    DriveMusic();
    if (!game_) game_ = FindObjectOfType<GameManager>();
    const GameManager* game = game_.get();
    auto clearReports = [this] {
        ropeReported_ = squeezing_ = false;
        payOut_ = strainExcess_ = taut_ = 0.0f;
        squish_ = -1.0f;
        running_.fill(0);
    };
    // Paused: the Audio service holds every gameplay voice where it is, and game time stands still.
    if (game && game->paused()) {
        clearReports();
        return;
    }
    // Sounds already on their way play out, also after the level has ended (the last pieces land).
    const float now = Time::time();
    for (Pending& p : pending_)
        if (p.used && now + 1e-6f >= p.due) {
            p.used = false;
            PlayNow(p.sound, p.volume, p.pitch);
        }
    if (!game || game->gameState() != GameState::Started) {
        StopLoops();
        clearReports();
        return;
    }

    Loop& ratchet = loops_[kRatchet];
    ratchet.rate = std::clamp(std::fabs(payOut_) / ratchetSpeedPerRate, 0.0f, Mixer::kMaxRate);
    ratchet.target = ropeReported_ && ratchet.rate > 0.05f ? 1.0f : 0.0f;
    Loop& creak = loops_[kCreak];
    // The creak starts as soon as the rope is pulled taut at its cap, low and soft, and grows into
    // the squeeze without a gap.
    if (squeezing_) {
        creak.target = 0.35f + 0.65f * strainExcess_;
        creak.pitch = 0.85f + 0.5f * strainExcess_;
    } else if (taut_ > 0.0f) {
        creak.target = 0.25f + 0.1f * taut_;
        creak.pitch = 0.75f + 0.1f * taut_;
    } else {
        creak.target = 0.0f;
    }
    Loop& squish = loops_[kSquish];
    squish.target = squish_ >= 0.0f ? 0.55f + 0.45f * squish_ : 0.0f;
    squish.pitch = 0.9f + 0.35f * std::max(squish_, 0.0f);
    // One loop per kind, a little louder for each more of them.
    auto byCount = [](int n) {
        return n > 0 ? std::min(1.0f, 0.7f + 0.15f * static_cast<float>(n - 1)) : 0.0f;
    };
    loops_[kFuse].target = byCount(running_[static_cast<int>(ObstacleType::Bomb)]);
    loops_[kWhirr].target = byCount(running_[static_cast<int>(ObstacleType::Cutter)]);
    loops_[kSpikes].target = byCount(running_[static_cast<int>(ObstacleType::SpikeRotator)]) * 0.8f;
    loops_[kSpikes].pitch = 0.6f;  // a slower, heavier rotor
    loops_[kFlame].target = byCount(running_[static_cast<int>(ObstacleType::Flamethrower)]);

    const float dt = Time::deltaTime();
    for (Loop& l : loops_) DriveLoop(l, dt);
    clearReports();
}

}  // namespace pulpline
