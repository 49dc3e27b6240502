// What the sound system reports to its backend as it happens: every sound that started and every
// haptic pulse that was sent, stamped with the frame and the audio clock (unscaled seconds).
#pragma once

#include "engine/audio/sound_id.h"

namespace pulpline {

struct PlayEvent {
    SoundId sound = SoundId::Count;
    int frame = 0;        // the runtime's frame count when it was played
    float time = 0.0f;    // unscaled seconds since start
    float volume = 1.0f;  // as played (clamped)
    float pitch = 1.0f;
};

struct HapticEvent {
    HapticPulse pulse = HapticPulse::Light;
    int milliseconds = 0;
    int frame = 0;
    float time = 0.0f;
};

}  // namespace pulpline
