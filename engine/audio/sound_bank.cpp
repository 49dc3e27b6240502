#include "engine/audio/sound_bank.h"

#include "engine/audio/audio_format.h"
#include "engine/audio/sound_recipes.h"

namespace pulpline {

namespace {

// Levels leave room for a pop, a splash and the patter on top of the loops before the limiter has
// to act; the loudest single events (blast, snap) sit highest.
SoundInfo InfoFor(SoundId id) {
    SoundInfo s;
    switch (id) {
        case SoundId::RopePayOut:
            s = {.loop = true, .maxCopies = 1, .grainPeriod = kAudioSampleRate / 14, .level = 0.25f};
            break;
        case SoundId::RopeCreak: s = {.loop = true, .maxCopies = 1, .level = 0.3f}; break;
        case SoundId::FruitSquish: s = {.loop = true, .maxCopies = 3, .level = 0.32f}; break;
        case SoundId::BurstPop: s = {.maxCopies = 4, .level = 0.6f}; break;
        case SoundId::BurstSplash: s = {.maxCopies = 3, .level = 0.45f}; break;
        case SoundId::DebrisPatter: s = {.maxCopies = 3, .level = 0.35f}; break;
        case SoundId::RopeSnap: s = {.maxCopies = 2, .level = 0.7f}; break;
        case SoundId::BombFuse: s = {.loop = true, .maxCopies = 2, .level = 0.22f}; break;
        case SoundId::BombBlast: s = {.maxCopies = 2, .level = 0.85f}; break;
        case SoundId::ScissorsSnip: s = {.maxCopies = 2, .level = 0.5f}; break;
        case SoundId::CrabClaw: s = {.maxCopies = 2, .level = 0.5f}; break;
        case SoundId::CutterWhirr: s = {.loop = true, .maxCopies = 3, .level = 0.26f}; break;
        case SoundId::Flame: s = {.loop = true, .maxCopies = 2, .level = 0.3f}; break;
        case SoundId::CountdownBeep: s = {.maxCopies = 2, .level = 0.45f}; break;
        case SoundId::GoBeep: s = {.maxCopies = 1, .level = 0.5f}; break;
        case SoundId::WinFanfare: s = {.maxCopies = 1, .level = 0.55f}; break;
        case SoundId::FailSting: s = {.maxCopies = 1, .level = 0.55f}; break;
        case SoundId::GiftOpen: s = {.maxCopies = 1, .level = 0.5f}; break;
        case SoundId::ButtonClick: s = {.maxCopies = 3, .interface = true, .level = 0.35f}; break;
        case SoundId::Count: break;
    }
    return s;
}

}  // namespace

SoundBank::SoundBank() {
    for (int i = 0; i < kSoundCount; ++i) {
        const SoundId id = static_cast<SoundId>(i);
        info_[i] = InfoFor(id);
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
