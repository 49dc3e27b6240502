/*
 * Keeps a mixer and its sample counter, mixed_, in step with a clock. Without a pulling backend,
 * calls that change the mixer first run CatchUp, which mixes or skips the samples owed, so the
 * change lands at the current game time. With a pulling backend CatchUp does nothing and Render
 * advances the mixer instead. mutex_ guards the mixer and the counter between the game and the
 * device's thread; OnPlay, Start and Stop on the backend are called with it released.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_format.h"

namespace pulpline {

Audio::Audio() : runtime_(Runtime::Current()), mixer_(SoundBank::Shared()) {}

// Removing the backend here delivers the samples still owed and stops it while the mixer and
// mutex_ still exist.
Audio::~Audio() { SetBackend(nullptr); }

// Works from the whole elapsed time, not a sum of per-frame amounts, so rounding errors do not add
// up. Without a runtime it returns mixed_, which leaves nothing owed.
long long Audio::ClockTarget() const {
    if (!runtime_) return mixed_;
    return std::llround(static_cast<double>(runtime_->time().unscaledTime) * kAudioSampleRate);
}

void Audio::CatchUp() {
    if (pulling_) return;
    long long owed = ClockTarget() - mixed_;
    if (owed <= 0) return;
    const bool writing = backend_ && backend_->wantsSamples();
    if (!writing) {
        // Nobody hears it: only voice lifetimes matter, and Skip keeps those.
        mixer_.Skip(owed);
        mixed_ += owed;
        return;
    }
    // Split to fit chunk_: 2500 owed samples go out as 1024, 1024 and 452.
    while (owed > 0) {
        const int n = static_cast<int>(std::min<long long>(owed, kChunkSamples));
        mixer_.Mix(chunk_.data(), n);
        backend_->Write(chunk_.data(), n);
        mixed_ += n;
        owed -= n;
    }
}

// ---- sounds ----------------------------------------------------------------------------------------

SoundHandle Audio::Play(SoundId sound, float volume, float pitch) {
    PlayEvent event;
    AudioBackend* told = nullptr;
    SoundHandle handle;
    {
        std::lock_guard lock(mutex_);
        if (!soundEnabled_) return {};
        if (!musicEnabled_ && mixer_.bank().info(sound).music) return {};
        CatchUp();
        handle = mixer_.Play(sound, volume, pitch);
        if (!handle) return {};
        event.sound = sound;
        // The backend is told the clamped volume and pitch, not the raw arguments.
        event.volume = Mixer::ClampVolume(volume);
        event.pitch = Mixer::ClampPitch(pitch);
        if (runtime_) {
            event.frame = runtime_->time().frameCount;
            event.time = runtime_->time().unscaledTime;
        }
        told = backend_.get();
    }
    // Outside the lock: a backend may take its time recording.
    if (told) told->OnPlay(event);
    return handle;
}

void Audio::Stop(SoundHandle handle) {
    std::lock_guard lock(mutex_);
    CatchUp();
    mixer_.Stop(handle);
}

void Audio::LeaveMusic(SoundHandle handle, SoundId tune) {
    // Leaving the same handle twice must not stop it. Stop takes mutex_ itself, so this method
    // must run without the lock.
    if (leftMusic_ && !(leftMusic_ == handle)) Stop(leftMusic_);
    leftMusic_ = handle;
    leftTune_ = tune;
}

SoundHandle Audio::TakeMusic(SoundId tune) {
    SoundHandle left = leftMusic_;
    const bool same = leftTune_ == tune;
    // The slot is emptied before the outcome is decided, so a left tune can be taken only once. If
    // it has already ended, the caller gets an empty handle.
    leftMusic_ = {};
    leftTune_ = SoundId::Count;
    if (!left) return {};
    if (same && IsPlaying(left)) return left;
    Stop(left);
    return {};
}

void Audio::StopAll() {
    std::lock_guard lock(mutex_);
    CatchUp();
    mixer_.StopAll();
}

void Audio::SetVolume(SoundHandle handle, float volume) {
    std::lock_guard lock(mutex_);
    CatchUp();
    mixer_.SetVolume(handle, volume);
}

void Audio::SetPitch(SoundHandle handle, float pitch) {
    std::lock_guard lock(mutex_);
    CatchUp();
    mixer_.SetPitch(handle, pitch);
}

void Audio::SetRate(SoundHandle handle, float rate) {
    std::lock_guard lock(mutex_);
    CatchUp();
    mixer_.SetRate(handle, rate);
}

bool Audio::IsPlaying(SoundHandle handle) const {
    std::lock_guard lock(mutex_);
    // Even a query has to catch up, because a sound may have run out since the last call.
    const_cast<Audio*>(this)->CatchUp();
    return mixer_.IsPlaying(handle);
}

// ---- haptics ---------------------------------------------------------------------------------------

void Audio::Haptic(HapticPulse pulse) {
    if (!hapticsEnabled_ || !backend_) return;
    HapticEvent event;
    event.pulse = pulse;
    event.milliseconds = HapticMilliseconds(pulse);
    if (runtime_) {
        event.frame = runtime_->time().frameCount;
        event.time = runtime_->time().unscaledTime;
    }
    backend_->OnHaptic(event);
}

// ---- settings --------------------------------------------------------------------------------------

void Audio::SetSoundEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    CatchUp();
    soundEnabled_ = enabled;
    mixer_.SetMuted(!enabled);
}

void Audio::SetMusicEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    CatchUp();
    musicEnabled_ = enabled;
    // Switching music on again only lets Play accept it; loops stopped here have to be started
    // anew.
    if (!enabled) mixer_.StopMusic();
}

void Audio::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    CatchUp();
    mixer_.SetMasterVolume(volume);
}

float Audio::masterVolume() const {
    std::lock_guard lock(mutex_);
    return mixer_.masterVolume();
}

void Audio::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    CatchUp();
    mixer_.SetPaused(paused);
}

bool Audio::paused() const {
    std::lock_guard lock(mutex_);
    return mixer_.paused();
}

// ---- output ----------------------------------------------------------------------------------------

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    {
        // The old backend gets everything up to now before it goes.
        std::lock_guard lock(mutex_);
        CatchUp();
    }
    // Unlocked: a device's thread may be waiting for the lock to finish its last block.
    if (backend_) backend_->Stop();
    // Declared outside the block so that the previous backend is destroyed after the lock is
    // released.
    std::unique_ptr<AudioBackend> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(backend_);
        backend_ = std::move(backend);
        // Read before pulling_ changes. Without the reset below, a device that had pulled 50000
        // samples against a clock at 48000 would leave CatchUp idle until the clock passed 50000.
        const bool wasPulling = pulling_;
        pulling_ = backend_ && backend_->pullsSamples();
        // A device ran on its own clock; the game clock takes over from now.
        if (wasPulling && !pulling_) mixed_ = ClockTarget();
    }
    // Started last and unlocked, since a device may call Render at once and that takes mutex_.
    if (backend_) backend_->Start(*this);
}

void Audio::Update() {
    std::lock_guard lock(mutex_);
    CatchUp();
}

void Audio::Render(float* out, int count) {
    std::lock_guard lock(mutex_);
    mixer_.Mix(out, count);
    // A negative count adds nothing, so the counter cannot run backwards here.
    mixed_ += std::max(0, count);
}

long long Audio::samplesMixed() const {
    std::lock_guard lock(mutex_);
    return mixed_;
}

}  // namespace pulpline
