#include "engine/audio/sound_bank.h"

#include "engine/audio/audio_format.h"
#include "engine/audio/sound_recipes.h"

namespace pulpline {

namespace {

// In SoundId order. Levels leave room for a pop, a splash and the patter on top of the loops before
// the limiter has to act; the loudest single events (blast, snap) sit highest.
// clang-format off
constexpr SoundInfo kInfo[kSoundCount] = {
    /* RopePayOut    */ {.loop = true, .maxCopies = 1, .grainPeriod = kAudioSampleRate / 14, .level = 0.25f},
    /* RopeCreak     */ {.loop = true, .maxCopies = 1, .level = 0.3f},
    /* FruitSquish   */ {.loop = true, .maxCopies = 3, .level = 0.32f},
    /* BurstPop      */ {.maxCopies = 4, .level = 0.6f},
    /* BurstSplash   */ {.maxCopies = 3, .level = 0.45f},
    /* DebrisPatter  */ {.maxCopies = 3, .level = 0.35f},
    /* RopeSnap      */ {.maxCopies = 2, .level = 0.7f},
    /* BombFuse      */ {.loop = true, .maxCopies = 2, .level = 0.22f},
    /* BombBlast     */ {.maxCopies = 2, .level = 0.85f},
    /* ScissorsSnip  */ {.maxCopies = 2, .level = 0.5f},
    /* CrabClaw      */ {.maxCopies = 2, .level = 0.5f},
    /* CutterWhirr   */ {.loop = true, .maxCopies = 3, .level = 0.26f},
    /* Flame         */ {.loop = true, .maxCopies = 2, .level = 0.3f},
    /* CountdownBeep */ {.maxCopies = 2, .level = 0.45f},
    /* GoBeep        */ {.maxCopies = 1, .level = 0.5f},
    /* WinFanfare    */ {.maxCopies = 1, .level = 0.55f},
    /* FailSting     */ {.maxCopies = 1, .level = 0.55f},
    /* GiftOpen      */ {.maxCopies = 1, .level = 0.5f},
    /* ButtonClick   */ {.maxCopies = 3, .playsWhilePaused = true, .level = 0.35f},
};
// clang-format on

}  // namespace

SoundBank::SoundBank() {
    for (int i = 0; i < kSoundCount; ++i) {
        const SoundId id = static_cast<SoundId>(i);
        info_[i] = kInfo[i];
        samples_[i] = BakeSound(id);
        for (float& v : samples_[i]) v *= info_[i].level;
    }
}

const SoundBank& SoundBank::Shared() {
    static const SoundBank bank;
    return bank;
}

float SoundBank::duration(SoundId id) const {
    return static_cast<float>(samples(id).size()) / static_cast<float>(kAudioSampleRate);
}

}  // namespace pulpline
