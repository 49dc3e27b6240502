/*
 * Turns a fixed pool of voices into one mono stream. Play claims a slot and hands back a
 * slot-and-generation handle, which the later calls resolve through Find, so a stale handle does
 * nothing. Stops, volume changes and pauses only set a target gain; the fade itself advances
 * sample by sample inside Mix, or is completed by Skip. A voice's slot comes free when its sound
 * runs out, its stop fade ends, or Play takes it over. Mix sums the voices, then applies the
 * master gain, then the limiter.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace pulpline {

namespace {
// A ratchet alternates two slightly different clicks, as a real pawl on a two-sided gear does.
constexpr float kAltClickPitch = 0.94f;

// The finite test has to come first: std::clamp would let a NaN through. The setters pass the
// current value as fallback, so a bad number leaves the voice as it was.
float ClampFinite(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

Mixer::Mixer(const SoundBank& bank) : bank_(bank) {}

float Mixer::ClampVolume(float volume) { return ClampFinite(volume, 0.0f, kMaxVolume, 1.0f); }
float Mixer::ClampPitch(float pitch) { return ClampFinite(pitch, kMinPitch, kMaxPitch, 1.0f); }

// ---- voices ----------------------------------------------------------------------------------------

Mixer::Voice* Mixer::Find(SoundHandle h) {
    if (!h || h.slot >= kVoiceCount) return nullptr;
    Voice& v = voices_[h.slot];
    // A slot is reused, so the generation must match too; otherwise an old handle would control
    // the sound that took its place.
    return v.active && v.generation == h.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(SoundHandle h) const { return const_cast<Mixer*>(this)->Find(h); }

Mixer::Voice* Mixer::FreeSlot() {
    for (Voice& v : voices_)
        if (!v.active) return &v;
    // Full: a voice already fading out goes first, then the oldest one-shot. Loops are the game's
    // to stop, so they are never taken.
    Voice* best = nullptr;
    // Among fading voices the quietest is taken, since its remaining gain is cut off at once.
    for (Voice& v : voices_)
        if (v.stopping && (!best || v.gain < best->gain)) best = &v;
    if (best) return best;
    for (Voice& v : voices_)
        if (!v.loop && (!best || v.order < best->order)) best = &v;
    return best;
}

SoundHandle Mixer::Play(SoundId sound, float volume, float pitch) {
    if (static_cast<int>(sound) >= kSoundCount) return {};
    const SoundInfo& info = bank_.info(sound);
    const auto samples = bank_.samples(sound);
    // Interpolation reads pairs of neighbouring samples, so a shorter sound cannot be played.
    if (samples.size() < 2) return {};
    if (paused_ && !info.playsWhilePaused) return {};

    Voice* oldest = nullptr;
    int copies = 0;
    for (Voice& v : voices_) {
        if (!v.active || v.stopping || v.sound != sound) continue;
        ++copies;
        if (!oldest || v.order < oldest->order) oldest = &v;
    }
    // The oldest copy still holds its slot while it fades but no longer counts. With a cap of 3
    // and three sounding, one starts fading and the new one brings the count back to 3.
    if (copies >= info.maxCopies && oldest) BeginStop(*oldest);

    Voice* v = FreeSlot();
    if (!v) return {};
    // Generation 0 marks an empty handle, so the counter steps over it when it wraps.
    if (++nextGeneration_ == 0) nextGeneration_ = 1;
    *v = Voice{};
    v->data = samples.data();
    v->length = static_cast<int>(samples.size());
    v->volume = ClampVolume(volume);
    v->pitch = ClampPitch(pitch);
    // Sounds carry their own attack, so a voice starts at full gain.
    v->gain = v->target = v->volume;
    v->grainPeriod = info.grainPeriod;
    // A ratchet clicks as soon as it starts.
    v->grainClock = static_cast<double>(info.grainPeriod);
    // A ratchet's position starts at the end of its data, which is silent, until the full grain
    // clock triggers the first click and rewinds it.
    v->pos = info.grainPeriod > 0 ? static_cast<double>(v->length) : 0.0;
    v->order = nextOrder_++;
    v->generation = nextGeneration_;
    v->sound = sound;
    v->active = true;
    v->loop = info.loop;
    v->playsWhilePaused = info.playsWhilePaused;
    return SoundHandle{static_cast<uint32_t>(v - voices_.data()), v->generation};
}

// A frozen voice is passed over by Mix, so its fade would never finish; it is freed at once, as is
// one already at zero gain.
void Mixer::BeginStop(Voice& v) {
    if (v.frozen || v.gain <= 0.0f) {
        v.active = false;
        return;
    }
    v.stopping = true;
    Retarget(v);
}

void Mixer::Stop(SoundHandle handle) {
    if (Voice* v = Find(handle)) BeginStop(*v);
}

void Mixer::StopAll() {
    for (Voice& v : voices_)
        if (v.active) BeginStop(v);
}

void Mixer::StopMusic() {
    for (Voice& v : voices_)
        if (v.active && bank_.info(v.sound).music) BeginStop(v);
}

// A stopping voice ignores this, so its fade-out cannot be undone. A held voice stores the new
// volume but keeps its target at 0 until resumed.
void Mixer::SetVolume(SoundHandle handle, float volume) {
    Voice* v = Find(handle);
    if (!v || v->stopping) return;
    v->volume = ClampFinite(volume, 0.0f, kMaxVolume, v->volume);
    Retarget(*v);
}

void Mixer::SetPitch(SoundHandle handle, float pitch) {
    if (Voice* v = Find(handle)) v->pitch = ClampFinite(pitch, kMinPitch, kMaxPitch, v->pitch);
}

void Mixer::SetRate(SoundHandle handle, float rate) {
    if (Voice* v = Find(handle)) v->rate = ClampFinite(rate, 0.0f, kMaxRate, v->rate);
}

bool Mixer::IsPlaying(SoundHandle handle) const {
    const Voice* v = Find(handle);
    return v && !v->stopping;
}

int Mixer::activeVoices() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.active ? 1 : 0;
    return n;
}

int Mixer::copiesOf(SoundId sound) const {
    int n = 0;
    for (const Voice& v : voices_) n += v.active && !v.stopping && v.sound == sound ? 1 : 0;
    return n;
}

// The ramp starts from the present gain, so interrupting another ramp causes no jump. From 0.5 to
// 0 the step is -0.5 / 256, about -0.002 a sample.
void Mixer::Retarget(Voice& v) {
    v.target = v.stopping || v.held ? 0.0f : v.volume;
    v.gainStep = (v.target - v.gain) / static_cast<float>(kRampSamples);
    v.rampLeft = kRampSamples;
}

// Landing exactly on the target removes the rounding built up over the steps. Stopping is tested
// before held, so a voice stopped during a pause ends instead of freezing.
bool Mixer::StepRamp(Voice& v) {
    v.gain += v.gainStep;
    if (--v.rampLeft > 0) return true;
    v.gain = v.target;
    if (v.target > 0.0f) return true;
    if (v.stopping) {
        v.active = false;
        return false;
    }
    if (v.held) {
        v.frozen = true;
        return false;
    }
    return true;  // turned down to 0, still running
}

// ---- bus settings ----------------------------------------------------------------------------------

void Mixer::SetMasterVolume(float volume) {
    masterVolume_ = ClampFinite(volume, 0.0f, 1.0f, masterVolume_);
    RetargetMaster();
}

void Mixer::SetMuted(bool muted) {
    muted_ = muted;
    RetargetMaster();
}

void Mixer::RetargetMaster() {
    masterTarget_ = muted_ ? 0.0f : masterVolume_;
    masterStep_ = (masterTarget_ - master_) / static_cast<float>(kRampSamples);
    masterRamp_ = kRampSamples;
}

// Repeating the current state returns early, so ramps are not restarted. A frozen voice keeps its
// position and fades back in from there; one already stopping just carries on fading.
void Mixer::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    for (Voice& v : voices_) {
        if (!v.active || v.playsWhilePaused) continue;
        v.held = paused;
        if (!paused) v.frozen = false;
        if (!v.stopping) Retarget(v);
    }
}

// ---- mixing ----------------------------------------------------------------------------------------

void Mixer::MixSampled(Voice& v, float* out, int count) {
    const float* d = v.data;
    const int n = v.length;
    for (int i = 0; i < count; ++i) {
        int idx = static_cast<int>(v.pos);
        if (idx >= n - 1) {
            if (!v.loop) {
                v.active = false;
                return;
            }
            if (idx >= n) {
                v.pos -= n;
                idx -= n;
            }
        }
        const float frac = static_cast<float>(v.pos - idx);
        // A loop's last sample blends into its first: with 1000 samples and position 999.25, the
        // result is three quarters d[999] and one quarter d[0].
        const float a = d[idx], b = idx + 1 < n ? d[idx + 1] : d[0];
        out[i] += (a + (b - a) * frac) * v.gain;
        v.pos += v.pitch;
        if (v.rampLeft > 0 && !StepRamp(v)) return;
    }
}

void Mixer::MixGrains(Voice& v, float* out, int count) {
    const float* d = v.data;
    const int n = v.length;
    const double period = static_cast<double>(v.grainPeriod);
    for (int i = 0; i < count; ++i) {
        v.grainClock += v.rate;
        // The rate scales how fast the clock fills: a period of 3150 at rate 2 clicks every 1575
        // samples. Subtracting the period keeps the remainder, so the spacing does not drift. A
        // new click cuts off one still sounding.
        if (v.grainClock >= period) {
            v.grainClock -= period;
            v.pos = 0.0;
            v.altClick = !v.altClick;
        }
        const int idx = static_cast<int>(v.pos);
        // Past the end of a click the voice stays active and silent, waiting for the next.
        if (idx < n - 1) {
            const float frac = static_cast<float>(v.pos - idx);
            out[i] += (d[idx] + (d[idx + 1] - d[idx]) * frac) * v.gain;
            v.pos += v.pitch * (v.altClick ? kAltClickPitch : 1.0f);
        }
        if (v.rampLeft > 0 && !StepRamp(v)) return;
    }
}

void Mixer::Mix(float* out, int count) {
    if (count <= 0) return;
    std::fill(out, out + count, 0.0f);
    for (Voice& v : voices_) {
        if (!v.active || v.frozen) continue;
        if (v.grainPeriod > 0)
            MixGrains(v, out, count);
        else
            MixSampled(v, out, count);
    }
    for (int i = 0; i < count; ++i) {
        if (masterRamp_ > 0) {
            master_ += masterStep_;
            if (--masterRamp_ == 0) master_ = masterTarget_;
        }
        out[i] *= master_;
    }
    limiter_.Process(out, count);
}

void Mixer::Skip(long long count) {
    if (count <= 0) return;
    for (Voice& v : voices_) {
        if (!v.active || v.frozen) continue;
        if (v.rampLeft > 0) {
            // One zero step makes StepRamp land on the target at once, with its usual ending or
            // freezing.
            v.rampLeft = 1;
            v.gainStep = 0.0f;
            if (!StepRamp(v)) continue;
        }
        const double advance = static_cast<double>(v.pitch) * static_cast<double>(count);
        if (v.grainPeriod > 0) {
            // Between clicks once the stretch is over: the next one comes on its own time.
            v.grainClock = std::fmod(v.grainClock + v.rate * static_cast<double>(count), v.grainPeriod);
            v.pos = static_cast<double>(v.length);
        } else if (v.loop) {
            // Takes any number of whole loops off at once: position 900 plus 2500 in a 1000-sample
            // loop gives 400.
            v.pos = std::fmod(v.pos + advance, static_cast<double>(v.length));
        } else if (v.pos + advance >= v.length - 1) {
            v.active = false;
        } else {
            v.pos += advance;
        }
    }
    if (masterRamp_ > 0) {
        masterRamp_ = 0;
        master_ = masterTarget_;
    }
    limiter_.Reset();
}

}  // namespace pulpline
