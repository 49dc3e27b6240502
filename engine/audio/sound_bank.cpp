#include "engine/audio/sound_bank.h"

#include "engine/audio/audio_format.h"
#include "engine/audio/sound_recipes.h"

namespace pulpline {

namespace {

// Every music loop plays the same way; it goes on under the pause panel.
constexpr SoundInfo kMusic = {
    .loop = true, .maxCopies = 1, .playsWhilePaused = true, .level = 0.2f, .music = true};

// In SoundId order. The pop of a burst sits highest: the squeeze ends in the game's loudest moment,
// and a cut (the snap with the obstacle's own sound on top, then the sting) stays well below it, a
// lost level sounding sorry rather than explosive. The music sits far below the effects.
// clang-format off
constexpr SoundInfo kInfo[kSoundCount] = {
    /* RopePayOut    */ {.loop = true, .maxCopies = 1, .grainPeriod = kAudioSampleRate / 14, .level = 0.25f},
    /* RopeCreak     */ {.loop = true, .maxCopies = 1, .level = 0.3f},
    /* FruitSquish   */ {.loop = true, .maxCopies = 3, .level = 0.32f},
    /* BurstPop      */ {.maxCopies = 4, .level = 0.85f},
    /* BurstSplash   */ {.maxCopies = 3, .level = 0.55f},
    /* DebrisPatter  */ {.maxCopies = 3, .level = 0.35f},
    /* RopeSnap      */ {.maxCopies = 2, .level = 0.28f},
    /* BombFuse      */ {.loop = true, .maxCopies = 2, .level = 0.22f},
    /* BombBlast     */ {.maxCopies = 2, .level = 0.28f},
    /* ScissorsSnip  */ {.maxCopies = 2, .level = 0.3f},
    /* CrabClaw      */ {.maxCopies = 2, .level = 0.32f},
    /* CutterWhirr   */ {.loop = true, .maxCopies = 3, .level = 0.26f},
    /* Flame         */ {.loop = true, .maxCopies = 2, .level = 0.3f},
    /* CountdownBeep */ {.maxCopies = 2, .level = 0.45f},
    /* GoBeep        */ {.maxCopies = 1, .level = 0.5f},
    /* WinFanfare    */ {.maxCopies = 1, .level = 0.55f},
    /* FailSting     */ {.maxCopies = 1, .level = 0.4f},
    /* GiftOpen      */ {.maxCopies = 1, .level = 0.5f},
    /* ButtonClick   */ {.maxCopies = 3, .playsWhilePaused = true, .level = 0.35f},
    /* MusicSunny    */ kMusic,
    /* MusicBreezy   */ kMusic,
    /* MusicDreamy   */ kMusic,
    /* MusicFrosty   */ kMusic,
    /* MusicSandy    */ kMusic,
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
