// The game's sounds by name. Every sound is synthesised by SoundBank at start-up; the id indexes it.
#pragma once

#include <cstdint>

namespace pulpline {

enum class SoundId : uint8_t {
    RopePayOut,     // loop: a soft ratchet; SetRate follows the spool's spin (1 = 14 clicks a second)
    RopeCreak,      // loop: stretched rope; volume and pitch follow strain
    FruitSquish,    // loop: wet squelch while a fruit is squeezed
    BurstPop,       // one-shot: the fruit breaks; pitch by fruit size (big fruit: lower)
    BurstSplash,    // one-shot: juice spraying after the pop
    DebrisPatter,   // one-shot: bits landing on the floor
    RopeSnap,       // one-shot: the rope is cut
    BombFuse,       // loop: hissing fuse
    BombBlast,      // one-shot: the bomb goes off
    ScissorsSnip,   // one-shot: two blades closing
    CrabClaw,       // one-shot: a claw clacking shut
    CutterWhirr,    // loop: a spinning blade
    Flame,          // loop: a flamethrower's roar
    CountdownBeep,  // one-shot: 3, 2, 1
    GoBeep,         // one-shot: "GO!"
    WinFanfare,     // one-shot: the level is won (with the fireworks)
    FailSting,      // one-shot: the level is lost
    GiftOpen,       // one-shot: a gift box opens
    ButtonClick,    // one-shot: any interface button
    MusicSunny,     // music loops: a few bars each, in a key and tempo of their own
    MusicBreezy,
    MusicDreamy,
    MusicFrosty,
    MusicSandy,
    Count
};

constexpr int kSoundCount = static_cast<int>(SoundId::Count);

// The music loops, in SoundId order.
constexpr int kMusicLoopCount = 5;
constexpr SoundId kFirstMusicLoop = SoundId::MusicSunny;
// Loop `index` of the music, for any index (wrapped, negative ones too).
SoundId MusicLoop(int index);
static_assert(static_cast<int>(kFirstMusicLoop) + kMusicLoopCount == kSoundCount, "music comes last");

// "BurstPop" and so on; "?" for an id out of range.
const char* SoundName(SoundId id);

// Light on a burst, strong on a cut.
enum class HapticPulse : uint8_t { Light, Strong };

// How long a pulse buzzes, in milliseconds (what a phone's vibrate call takes).
int HapticMilliseconds(HapticPulse pulse);

}  // namespace pulpline
