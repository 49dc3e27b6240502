/*
 * Feeds mixed sound to an OpenAL source by cycling a small fixed set of buffers. Open builds
 * device, context, source and buffers; Start renders and queues each buffer once; Pump then takes
 * back what has been played, renders anew and queues it again. Stop has to end the pumping before
 * the source is touched, and Close frees what Open made. running_ is the signal between the caller
 * and the pumping thread, while audio_ is set from Start to Stop.
 */
#include "backend/audio/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_format.h"
#include "engine/audio/wav_writer.h"

namespace pulpline {

// The two flags record which AL names were really generated, so Close deletes just those after a
// half-finished Open. mixed and pcm are scratch for one block, so FillBuffer needs no arrays of
// its own.
struct OpenAlAudioBackend::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    std::array<ALuint, kMaxQueuedBlocks> buffers{};
    int bufferCount = 0;
    std::array<float, kBlockSamples> mixed{};
    std::array<int16_t, kBlockSamples> pcm{};
    bool haveSource = false, haveBuffers = false;
};

// With a single buffer nothing would play while it is refilled, and above kMaxQueuedBlocks the
// buffers array would overflow: 1 becomes 2, 40 becomes 16.
OpenAlAudioBackend::OpenAlAudioBackend(bool threaded, int queuedBlocks)
    : threaded_(threaded), queuedBlocks_(std::clamp(queuedBlocks, 2, kMaxQueuedBlocks)) {}

// Stop joins the thread first, since it works on the device that Close frees.
OpenAlAudioBackend::~OpenAlAudioBackend() {
    Stop();
    Close();
}

bool OpenAlAudioBackend::isOpen() const { return device_ && device_->context; }

bool OpenAlAudioBackend::Open() {
    if (isOpen()) return true;
    auto d = std::make_unique<Device>();
    {
        // With no sound card, ALSA and OpenAL each print a screenful while failing; the game has
        // nothing to say about it, so standard error is closed over the attempt.
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (saved >= 0 && devnull >= 0) dup2(devnull, STDERR_FILENO);
        d->device = alcOpenDevice(nullptr);
        // At the mix's own rate, so nothing resamples it (a browser's Web Audio would resample
        // every block on its own); a device that refuses the rate gets its default.
        const ALCint attributes[] = {ALC_FREQUENCY, kAudioSampleRate, 0};
        if (d->device) d->context = alcCreateContext(d->device, attributes);
        if (d->device && !d->context) d->context = alcCreateContext(d->device, nullptr);
        std::fflush(stderr);
        if (saved >= 0 && devnull >= 0) dup2(saved, STDERR_FILENO);
        if (devnull >= 0) ::close(devnull);
        if (saved >= 0) ::close(saved);
    }
    if (!d->device || !d->context || !alcMakeContextCurrent(d->context)) {
        if (d->context) alcDestroyContext(d->context);
        if (d->device) alcCloseDevice(d->device);
        return false;
    }
    // Reading the error also resets it, so the checks below see just their own call's failure.
    alGetError();
    alGenSources(1, &d->source);
    d->haveSource = alGetError() == AL_NO_ERROR;
    d->bufferCount = queuedBlocks_;
    alGenBuffers(d->bufferCount, d->buffers.data());
    d->haveBuffers = alGetError() == AL_NO_ERROR;
    // Handed over before the check, because Close works on device_ and cleans up a partial result
    // by its flags.
    device_ = std::move(d);
    if (!device_->haveSource || !device_->haveBuffers) {
        Close();
        return false;
    }
    return true;
}

void OpenAlAudioBackend::Close() {
    if (!device_) return;
    Device& d = *device_;
    if (d.haveSource) {
        alSourceStop(d.source);
        // Detaching releases the queued buffers; OpenAL refuses to delete one still attached to a
        // source.
        alSourcei(d.source, AL_BUFFER, 0);
        alDeleteSources(1, &d.source);
    }
    if (d.haveBuffers) alDeleteBuffers(d.bufferCount, d.buffers.data());
    alcMakeContextCurrent(nullptr);
    if (d.context) alcDestroyContext(d.context);
    if (d.device) alcCloseDevice(d.device);
    device_.reset();
}

void OpenAlAudioBackend::FillBuffer(unsigned buffer) {
    Device& d = *device_;
    audio_->Render(d.mixed.data(), kBlockSamples);
    float peak = 0.0f;
    for (int i = 0; i < kBlockSamples; ++i) {
        d.pcm[i] = WavWriter::ToPcm(d.mixed[i]);
        peak = std::max(peak, std::fabs(d.mixed[i]));
    }
    alBufferData(buffer, AL_FORMAT_MONO16, d.pcm.data(), kBlockSamples * 2, kAudioSampleRate);
    samplesQueued_ += kBlockSamples;
    if (peak > peakQueued_) peakQueued_ = peak;
}

void OpenAlAudioBackend::Start(Audio& audio) {
    if (!isOpen() || running_) return;
    audio_ = &audio;
    Device& d = *device_;
    // Prime the queue; Pump keeps it full.
    for (int i = 0; i < d.bufferCount; ++i) FillBuffer(d.buffers[i]);
    alSourceQueueBuffers(d.source, d.bufferCount, d.buffers.data());
    alSourcePlay(d.source);
    // Set before the thread starts, or its loop would see false and end at once.
    running_ = true;
    if (threaded_)
        thread_ = std::thread([this] {
            while (running_) {
                Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        });
}

void OpenAlAudioBackend::Stop() {
    if (!running_) return;
    running_ = false;
    // Once joined, no Pump of that thread can queue a buffer behind the clearing below, which
    // empties the source for a later Start.
    if (thread_.joinable()) thread_.join();
    if (device_ && device_->haveSource) {
        alSourceStop(device_->source);
        alSourcei(device_->source, AL_BUFFER, 0);
    }
    audio_ = nullptr;
}

void OpenAlAudioBackend::Pump() {
    if (!running_ || !audio_) return;
    Device& d = *device_;
    ALint processed = 0;
    alGetSourcei(d.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        // Buffers come back oldest first and go to the end of the queue, so the sound keeps its
        // order.
        alSourceUnqueueBuffers(d.source, 1, &buffer);
        FillBuffer(buffer);
        alSourceQueueBuffers(d.source, 1, &buffer);
    }
    // Starved (the machine stalled): start again from the refilled queue.
    ALint state = 0;
    alGetSourcei(d.source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(d.source);
}

}  // namespace pulpline
