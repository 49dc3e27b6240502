#include "engine/audio/music_recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/synth_kit.h"

namespace pulpline {

namespace {

using namespace synth;

constexpr int R = -100;  // a rest in a melody
constexpr int kBars = 4, kEighthsPerBar = 8, kSteps = kBars * kEighthsPerBar;
constexpr float kTailSeconds = 2.0f;  // what still rings past the loop's end is carried to its start

enum class Backing { Arpeggio, Offbeat, Pad };
enum class Beat { Kick, Bells, Soft };

// One loop as a player would write it down: four bars of a chord progression, a bass note a bar, and
// an eighth-note melody over it. Pitches are semitones from the key's root.
struct Tune {
    float bpm;
    int root;  // MIDI note the melody is written from
    int chords[kBars][3];
    int bass[kBars];
    int melody[kSteps];
    Backing backing;
    Beat beat;
    float leadDecay;  // seconds
    float lead[5];    // the lead's harmonics
    uint32_t seed;
};

// clang-format off
constexpr Tune kTunes[] = {
    // Sunny: C major, I-V-vi-IV, a marimba over off-beat chords and a bouncing bass.
    {120.0f, 72, {{0, 4, 7}, {-1, 2, 7}, {0, 4, 9}, {0, 5, 9}}, {0, -5, -3, -7},
     {12, R, 7, R, 9, 7, 4, R,   11, R, 7, R, 2, 4, 2, R,
      9, R, 12, R, 11, 9, 7, R,  5, R, 9, R, 7, 4, 2, R},
     Backing::Offbeat, Beat::Kick, 0.22f, {1.0f, 0.0f, 0.0f, 0.28f, 0.0f}, 211},
    // Breezy: G major pentatonic, I-IV-I-V, bells over a rolling arpeggio.
    {128.0f, 67, {{0, 4, 7}, {0, 5, 9}, {0, 4, 7}, {-1, 2, 7}}, {0, 5, 0, -5},
     {4, 7, 9, R, 7, 4, R, 2,    4, R, 9, 12, R, 9, 7, R,
      4, 7, 9, R, 12, 14, R, 12, 9, R, 7, R, 2, R, R, R},
     Backing::Arpeggio, Beat::Soft, 0.35f, {1.0f, 0.0f, 0.35f, 0.0f, 0.12f}, 223},
    // Dreamy: F major, vi-IV-I-V, a slow flute over soft pads.
    {100.0f, 65, {{2, 5, 9}, {0, 5, 9}, {0, 4, 7}, {-1, 2, 7}}, {2, -7, 0, -5},
     {9, R, R, R, 12, R, 9, R,   5, R, R, R, 7, R, 5, R,
      4, R, R, R, 7, R, 12, R,   11, R, R, R, 7, R, R, R},
     Backing::Pad, Beat::Soft, 0.7f, {1.0f, 0.15f, 0.06f, 0.0f, 0.0f}, 227},
    // Frosty: A major, I-vi-IV-V, a celesta and sleigh bells.
    {136.0f, 69, {{0, 4, 7}, {0, 4, 9}, {0, 5, 9}, {-1, 2, 7}}, {0, -3, -7, -5},
     {16, 14, 12, 14, 16, R, 16, R,  12, R, 9, R, 12, 14, 12, R,
      12, R, 9, R, 5, 9, 12, R,      11, R, 14, R, 16, R, R, R},
     Backing::Arpeggio, Beat::Bells, 0.45f, {1.0f, 0.0f, 0.3f, 0.0f, 0.1f}, 229},
    // Sandy: D major, I-IV-V-IV, a steel-drum lead over off-beat chords.
    {116.0f, 62, {{0, 4, 7}, {0, 5, 9}, {-1, 2, 7}, {0, 5, 9}}, {0, 5, 7, 5},
     {12, R, 9, 12, R, 14, 12, R,   9, R, 7, R, 9, R, R, R,
      11, R, 7, 11, R, 14, 11, R,   9, R, 12, R, 9, 7, 4, R},
     Backing::Offbeat, Beat::Kick, 0.3f, {1.0f, 0.0f, 0.45f, 0.0f, 0.2f}, 233},
};
// clang-format on

float Hz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

void AddKick(std::vector<float>& out, float start, float amp) {
    const int s0 = Samples(start), n = Samples(0.25f);
    float phase = 0.0f;
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        phase += 2.0f * kPi * (55.0f + 90.0f * std::exp(-t / 0.03f)) / kRate;
        out[s0 + i] += amp * std::sin(phase) * Pluck(t, 0.002f, 0.07f);
    }
}

void AddShaker(std::vector<float>& out, float start, float amp, Noise& noise) {
    Biquad bright;
    bright.HighPass(5000.0f);
    const int s0 = Samples(start), n = Samples(0.08f);
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        out[s0 + i] += amp * bright(noise()) * Pluck(t, 0.004f, 0.016f);
    }
}

// A shake of sleigh bells: a bright jingle of noise with a few small inharmonic rings.
void AddBells(std::vector<float>& out, float start, float amp, Noise& noise) {
    Biquad jingle;
    jingle.BandPass(7200.0f, 2.5f);
    const float tune = noise.Range(0.97f, 1.03f);
    const int s0 = Samples(start), n = Samples(0.12f);
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float ring =
            std::sin(2.0f * kPi * 5230.0f * tune * t) + 0.7f * std::sin(2.0f * kPi * 6870.0f * tune * t);
        out[s0 + i] +=
            amp * (1.6f * jingle(noise()) * Pluck(t, 0.002f, 0.03f) + 0.25f * ring * Pluck(t, 0.001f, 0.04f));
    }
}

std::vector<float> Render(const Tune& tune) {
    const float beat = 60.0f / tune.bpm, eighth = beat * 0.5f, bar = beat * 4.0f;
    const int length = Samples(bar * kBars);
    std::vector<float> out(length + Samples(kTailSeconds));
    Noise noise(tune.seed);
    const std::vector<float> lead(std::begin(tune.lead), std::end(tune.lead));
    const std::vector<float> bass = {1.0f, 0.45f, 0.15f};
    const std::vector<float> keys = {1.0f, 0.1f, 0.05f, 0.2f};
    const std::vector<float> pad = {1.0f, 0.5f, 0.25f, 0.12f};

    for (int b = 0; b < kBars; ++b) {
        const float at = bar * static_cast<float>(b);
        const int* chord = tune.chords[b];
        // Bass: the bar's root on beats one and three, each ringing into the next, and a pickup an
        // octave up before beat one where the tune bounces.
        const float bassHz = Hz(tune.root - 24 + tune.bass[b]);
        AddNote(out, at, beat * 2.0f + 0.02f, bassHz, 0.42f, 0.006f, 0.45f, bass);
        AddNote(out, at + 2.0f * beat, beat * 2.0f + 0.02f, bassHz, 0.38f, 0.006f, 0.45f, bass);
        if (tune.beat != Beat::Soft)
            AddNote(out, at + 3.5f * beat, eighth, bassHz * 2.0f, 0.22f, 0.006f, 0.12f, bass);

        // A soft held chord under every tune, so it never drops out between notes; the dreamy one
        // is mostly that.
        const float padAmp = tune.backing == Backing::Pad ? 0.12f : 0.045f;
        for (int v = 0; v < 3; ++v)
            AddNote(out, at, bar + 0.3f, Hz(tune.root - 12 + chord[v]), padAmp, 0.35f, 1.6f, pad);

        switch (tune.backing) {
            case Backing::Offbeat:
                for (int k = 1; k < kEighthsPerBar; k += 2)
                    for (int v = 0; v < 3; ++v)
                        AddNote(out, at + eighth * static_cast<float>(k), eighth,
                                Hz(tune.root - 12 + chord[v]), 0.11f, 0.003f, 0.07f, keys);
                break;
            case Backing::Arpeggio: {
                static constexpr int kPattern[kEighthsPerBar] = {0, 1, 2, 1, 0, 1, 2, 1};
                for (int k = 0; k < kEighthsPerBar; ++k)
                    AddNote(out, at + eighth * static_cast<float>(k), eighth * 1.5f,
                            Hz(tune.root - 12 + chord[kPattern[k]] + (k >= 4 && kPattern[k] == 2 ? 12 : 0)),
                            0.2f, 0.003f, 0.13f, keys);
                break;
            }
            case Backing::Pad:
                // A few soft plucks to keep the time.
                for (int k = 0; k < kEighthsPerBar; k += 2)
                    AddNote(out, at + eighth * static_cast<float>(k), eighth,
                            Hz(tune.root + chord[(k / 2) % 3]), 0.08f, 0.003f, 0.1f, keys);
                break;
        }

        for (int k = 0; k < kEighthsPerBar; ++k) {
            const float t = at + eighth * static_cast<float>(k);
            switch (tune.beat) {
                case Beat::Kick:
                    if (k == 0 || k == 4) AddKick(out, t, 0.45f);
                    if (k % 2 == 1) AddShaker(out, t, 0.1f, noise);
                    break;
                case Beat::Bells:
                    if (k == 0 || k == 4) AddKick(out, t, 0.3f);
                    AddBells(out, t, k % 2 == 0 ? 0.12f : 0.07f, noise);
                    break;
                case Beat::Soft:
                    if (k % 2 == 1) AddShaker(out, t, 0.06f, noise);
                    break;
            }
        }
    }

    // The melody: each note holds until the next one (at most two beats).
    for (int s = 0; s < kSteps; ++s) {
        if (tune.melody[s] == R) continue;
        int hold = 1;
        while (hold < 4 && tune.melody[(s + hold) % kSteps] == R) ++hold;
        AddNote(out, eighth * static_cast<float>(s), eighth * static_cast<float>(hold) + 0.05f,
                Hz(tune.root + tune.melody[s]), 0.34f, 0.005f, tune.leadDecay, lead,
                tune.backing == Backing::Pad ? 0.004f : 0.0f);
    }

    // What rings past the end sounds again at the start, as it would when the loop comes round.
    for (int i = length; i < static_cast<int>(out.size()); ++i) out[i - length] += out[i];
    out.resize(length);
    return out;
}

}  // namespace

std::vector<float> BakeMusic(int index) {
    constexpr int kCount = static_cast<int>(sizeof(kTunes) / sizeof(kTunes[0]));
    std::vector<float> out = Render(kTunes[std::clamp(index, 0, kCount - 1)]);
    Normalize(out, 1.0f);
    return out;
}

}  // namespace pulpline
