/*
 * Maps sound ids to printable names, any integer to a music loop and a haptic pulse to a buzz
 * length, without keeping state.
 */
#include "engine/audio/sound_id.h"

namespace pulpline {

const char* SoundName(SoundId id) {
    // Names must follow SoundId's order, as the id is the index.
    static constexpr const char* kNames[kSoundCount] = {
        "RopePayOut",  "RopeCreak",     "FruitSquish", "BurstPop",     "BurstSplash", "DebrisPatter",
        "RopeSnap",    "BombFuse",      "BombBlast",   "ScissorsSnip", "CrabClaw",    "CutterWhirr",
        "Flame",       "CountdownBeep", "GoBeep",      "WinFanfare",   "FailSting",   "GiftOpen",
        "ButtonClick", "MusicSunny",    "MusicBreezy", "MusicDreamy",  "MusicFrosty", "MusicSandy",
    };
    const int i = static_cast<int>(id);
    return i >= 0 && i < kSoundCount ? kNames[i] : "?";
}

SoundId MusicLoop(int index) {
    // % keeps the dividend's sign: index -1 gives -1, plus 5 is 4, the last loop.
    const int wrapped = ((index % kMusicLoopCount) + kMusicLoopCount) % kMusicLoopCount;
    return static_cast<SoundId>(static_cast<int>(kFirstMusicLoop) + wrapped);
}

int HapticMilliseconds(HapticPulse pulse) { return pulse == HapticPulse::Strong ? 45 : 15; }

}  // namespace pulpline
