// Internal to engine/audio: the few building blocks the sound recipes are made of (noise, filters,
// envelopes, tone helpers). Everything is deterministic: the noise has its own seed, never the
// game's random stream.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_format.h"

namespace pulpline::synth {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = static_cast<float>(kAudioSampleRate);

inline int Samples(float seconds) { return static_cast<int>(seconds * kRate + 0.5f); }

// White noise in [-1, 1] and uniform draws, from a private xorshift state.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float operator()() { return Uniform() * 2.0f - 1.0f; }
    // [0, 1)
    float Uniform() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

  private:
    uint32_t state_;
};

// One-pole low-pass; cutoff may move per sample.
struct OnePole {
    float z = 0.0f;
    float Low(float x, float cutoffHz) {
        const float a = 1.0f - std::exp(-2.0f * kPi * cutoffHz / kRate);
        z += (x - z) * a;
        return z;
    }
    float High(float x, float cutoffHz) { return x - Low(x, cutoffHz); }
};

// RBJ biquad: band-pass (0 dB peak), low-pass, high-pass.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void BandPass(float hz, float q) {
        const float w = 2.0f * kPi * hz / kRate, alpha = std::sin(w) / (2.0f * q), a0 = 1.0f + alpha;
        Set(alpha / a0, 0.0f, -alpha / a0, -2.0f * std::cos(w) / a0, (1.0f - alpha) / a0);
    }
    void LowPass(float hz, float q = 0.7071f) {
        const float w = 2.0f * kPi * hz / kRate, alpha = std::sin(w) / (2.0f * q), c = std::cos(w);
        const float a0 = 1.0f + alpha;
        Set((1.0f - c) * 0.5f / a0, (1.0f - c) / a0, (1.0f - c) * 0.5f / a0, -2.0f * c / a0,
            (1.0f - alpha) / a0);
    }
    void HighPass(float hz, float q = 0.7071f) {
        const float w = 2.0f * kPi * hz / kRate, alpha = std::sin(w) / (2.0f * q), c = std::cos(w);
        const float a0 = 1.0f + alpha;
        Set((1.0f + c) * 0.5f / a0, -(1.0f + c) / a0, (1.0f + c) * 0.5f / a0, -2.0f * c / a0,
            (1.0f - alpha) / a0);
    }
    float operator()(float x) {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

  private:
    void Set(float nb0, float nb1, float nb2, float na1, float na2) {
        b0 = nb0;
        b1 = nb1;
        b2 = nb2;
        a1 = na1;
        a2 = na2;
    }
};

// A linear attack into an exponential decay (time constant `decay`), 0 before `t` = 0.
inline float Pluck(float t, float attack, float decay) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Adds a tone at `freq` Hz starting `start` seconds in: harmonics 1..n with amplitudes `partials`,
// each higher one decaying faster, and a gentle vibrato once the note has settled. Harmonics come
// from the fundamental by the sine recurrence and decays by a per-sample factor: baking stays cheap.
inline void AddNote(std::vector<float>& out, float start, float length, float freq, float amp, float attack,
                    float decay, const std::vector<float>& partials, float vibrato = 0.0f) {
    const int s0 = Samples(start), n = Samples(length);
    const int count = std::min<int>(static_cast<int>(partials.size()), 8);
    float env[8], fall[8];
    for (int k = 0; k < count; ++k) {
        env[k] = 1.0f;
        fall[k] = std::exp(-1.0f / (kRate * decay / (1.0f + 0.6f * static_cast<float>(k))));
    }
    // The fundamental as a unit phasor turned a step each sample (renormalised now and then).
    float re = 1.0f, im = 0.0f;
    const float step = 2.0f * kPi * freq / kRate;
    float stepCos = std::cos(step), stepSin = std::sin(step);
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        if (vibrato != 0.0f) {
            const float vib = 1.0f + vibrato * std::sin(2.0f * kPi * 5.5f * t) * std::min(1.0f, t * 4.0f);
            stepCos = std::cos(step * vib);
            stepSin = std::sin(step * vib);
        }
        const float nre = re * stepCos - im * stepSin;
        im = re * stepSin + im * stepCos;
        re = nre;
        if ((i & 1023) == 1023) {
            const float len = std::sqrt(re * re + im * im);
            re /= len;
            im /= len;
        }
        const float c = re;
        float below = 0.0f, sine = im;
        const bool rising = t < attack;
        float v = 0.0f;
        for (int k = 0; k < count; ++k) {
            v += partials[k] * sine * env[k];
            const float next = 2.0f * c * sine - below;
            below = sine;
            sine = next;
            if (!rising) env[k] *= fall[k];
        }
        // Every note ends at zero, whatever its decay.
        const float tail = std::min(1.0f, static_cast<float>(n - i) / (0.01f * kRate));
        out[s0 + i] += amp * v * (rising ? t / attack : 1.0f) * tail;
    }
}

// Scales so that the largest magnitude is `peak`.
inline void Normalize(std::vector<float>& out, float peak) {
    float m = 0.0f;
    for (float v : out) m = std::max(m, std::fabs(v));
    if (m <= 0.0f) return;
    const float g = peak / m;
    for (float& v : out) v *= g;
}

// Short linear fades at both ends, so a one-shot neither starts nor ends with a click.
inline void FadeEdges(std::vector<float>& out, float inSeconds, float outSeconds) {
    const int n = static_cast<int>(out.size());
    const int fi = std::min(n, Samples(inSeconds)), fo = std::min(n, Samples(outSeconds));
    for (int i = 0; i < fi; ++i) out[i] *= static_cast<float>(i) / static_cast<float>(fi);
    for (int i = 0; i < fo; ++i) out[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fo);
}

// Makes a seamless loop of `length` samples from a buffer rendered `crossfade` samples longer: the
// overhang is faded into the head, so the last sample flows into the first.
inline void CloseLoop(std::vector<float>& out, int length, int crossfade) {
    for (int i = 0; i < crossfade; ++i) {
        // Equal power: the two halves are unrelated noise more often than not.
        const float w = static_cast<float>(i) / static_cast<float>(crossfade);
        out[i] = out[i] * std::sqrt(w) + out[length + i] * std::sqrt(1.0f - w);
    }
    out.resize(length);
}

}  // namespace pulpline::synth
