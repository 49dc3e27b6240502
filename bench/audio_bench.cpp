// Cost of the sound system per frame: mixing 16 voices for one 60 Hz frame's worth of samples (735),
// and a headless frame that plays a sound and hands the mix to a backend; allocations counted in both
// (none are expected once running).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_format.h"
#include "engine/audio/mixer.h"
#include "engine/scene/runtime.h"

namespace pulpline {
namespace {

constexpr int kFrameSamples = kAudioSampleRate / 60;

// Wants every sample, keeps none: the cost of producing them, not of storing them.
class DiscardBackend : public AudioBackend {
  public:
    bool wantsSamples() const override { return true; }
    void Write(const float* samples, int count) override {
        for (int i = 0; i < count; ++i) sum += samples[i];
    }
    float sum = 0.0f;
};

void BM_AudioMix(benchmark::State& state) {
    Mixer m;
    // Every effect loop up to its cap (12 voices) and four long one-shots, replayed as they end (a
    // level plays one music loop besides: AudioFrame has it).
    for (int s = 0; s < kSoundCount; ++s) {
        const SoundId id = static_cast<SoundId>(s);
        if (!m.bank().info(id).loop || m.bank().info(id).music) continue;
        for (int k = 0; k < m.bank().info(id).maxCopies; ++k) m.SetPitch(m.Play(id, 0.7f), 1.1f);
    }
    const SoundId shots[4] = {SoundId::WinFanfare, SoundId::BombBlast, SoundId::FailSting, SoundId::GiftOpen};
    std::array<SoundHandle, 4> handles{};
    std::array<float, kFrameSamples> out{};
    double voices = 0.0;
    const long long before = bench::AllocationCount();
    for (auto _ : state) {
        bench::CountAllocations(true);
        for (int i = 0; i < 4; ++i)
            if (!m.IsPlaying(handles[i])) handles[i] = m.Play(shots[i], 0.8f, 0.9f);
        voices += m.activeVoices();
        m.Mix(out.data(), kFrameSamples);
        bench::CountAllocations(false);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = benchmark::Counter(voices, benchmark::Counter::kAvgIterations);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AudioMix)->Name("AudioMix/16voices");

// A headless frame with sound: the frame, a pop, the creak following the strain, the music ducking,
// and the mix.
void BM_AudioFrame(benchmark::State& state) {
    Runtime rt;
    Audio& audio = rt.Service<Audio>();
    audio.SetBackend(std::make_unique<DiscardBackend>());
    const SoundHandle creak = audio.Play(SoundId::RopeCreak);
    const SoundHandle ratchet = audio.Play(SoundId::RopePayOut);
    const SoundHandle music = audio.Play(MusicLoop(0), 0.6f);
    rt.Frame(1.0f / 60.0f);
    audio.Update();
    int frame = 0;
    const long long before = bench::AllocationCount();
    for (auto _ : state) {
        bench::CountAllocations(true);
        rt.Frame(1.0f / 60.0f);
        const float strain = static_cast<float>(frame++ % 60) / 60.0f;
        audio.SetVolume(creak, strain);
        audio.SetPitch(creak, 0.8f + 0.4f * strain);
        audio.SetRate(ratchet, 1.0f + strain);
        audio.SetVolume(music, 0.6f - 0.3f * strain);  // ducked and coming back
        if (frame % 10 == 0) audio.Play(SoundId::BurstPop, 1.0f, 0.8f + strain * 0.4f);
        audio.Update();
        bench::CountAllocations(false);
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AudioFrame)->Name("AudioFrame");

}  // namespace
}  // namespace pulpline
