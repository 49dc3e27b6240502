/*
 * Synthesises the sound effects from noise, filters, sines and envelopes, and passes the music ids
 * on to BakeMusic. BakeSound is the way in: it picks a recipe by id and scales the returned buffer
 * to peak 1, so a recipe may sum its layers past 1. One-shots end in a fade or in AddNote's own
 * taper; loops, apart from the single ratchet click, are rendered too long and folded by
 * CloseLoop. Recipes that need randomness seed their own Noise, so a bake is repeatable, but
 * adding, removing or reordering draws changes the later random values in that recipe.
 */
#include "engine/audio/sound_recipes.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/music_recipes.h"
#include "engine/audio/synth_kit.h"

namespace pulpline {

namespace {

using namespace synth;

// One ratchet click: a bright tick on a small wooden knock.
std::vector<float> RatchetClick() {
    std::vector<float> out(Samples(0.022f));
    Noise noise(11);
    Biquad band;
    band.BandPass(3200.0f, 1.4f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The three layers die at different speeds (1.5, 4 and 6 ms), so the click opens bright
        // and ends on the 420 Hz knock.
        const float tick = band(noise()) * std::exp(-t / 0.0015f);
        const float ping = std::sin(2.0f * kPi * 1850.0f * t) * std::exp(-t / 0.004f);
        const float knock = std::sin(2.0f * kPi * 420.0f * t) * std::exp(-t / 0.006f);
        out[i] = 1.6f * tick + 0.45f * ping + 0.35f * knock;
    }
    // This loop skips CloseLoop because it is restarted click by click; both ends must therefore
    // reach zero on their own.
    FadeEdges(out, 0.0003f, 0.004f);
    return out;
}

// Stick-slip: irregular pulses ringing two wooden resonances, swelling and easing over the loop
// (never down to nothing: a rope under strain keeps groaning).
std::vector<float> Creak() {
    // The extra 0.1 s is overhang: CloseLoop needs length + fade samples and cuts the buffer back
    // to length.
    const int length = Samples(1.2f), fade = Samples(0.1f);
    std::vector<float> out(length + fade);
    Noise noise(23);
    Biquad body, upper, floorCut;
    body.BandPass(540.0f, 9.0f);
    upper.BandPass(1180.0f, 11.0f);
    floorCut.HighPass(180.0f);
    float nextPulse = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float impulse = 0.0f;
        // A pulse lasts one sample; the filters' ringing gives it its body. The gap to the next is
        // redrawn each time, about 10.5 to 18.2 ms, which keeps the groan from settling on a
        // steady pitch.
        if (t >= nextPulse) {
            impulse = noise.Range(0.6f, 1.0f);
            // 55 to 95 pulses a second: a groan rather than a buzz.
            nextPulse = t + noise.Range(1.0f / 95.0f, 1.0f / 55.0f);
        }
        // Two full swells fit into 1.2 s, so the gain has the same value at both sides of the loop
        // seam. It moves between 0.3 and 1.
        const float swell = 0.65f + 0.35f * std::sin(2.0f * kPi * t / 1.2f * 2.0f + 0.7f);
        const float grit = 0.04f * noise();
        out[i] = floorCut((body(impulse + grit) * 1.0f + upper(impulse) * 0.6f) * swell);
    }
    // Sample 0 becomes the old sample `length`, the one rendered right after the last sample kept,
    // so the wrap is continuous.
    CloseLoop(out, length, fade);
    return out;
}

// Wet squelch: low noise through a wandering filter, bumped by irregular pressure, with small
// bubbles sinking in pitch.
std::vector<float> Squish() {
    const int length = Samples(0.9f), fade = Samples(0.1f);
    std::vector<float> out(length + fade);
    Noise noise(37);
    Biquad wet;
    OnePole wander, smooth;
    float bumpAt = 0.0f, bumpAmp = 0.0f;
    float bubbleStart = -1.0f, nextBubble = 0.05f, bubbleFreq = 200.0f, bubblePhase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Bumps peak 160 to 210 ms apart: 160 ms after one peak the next is placed up to 50 ms
        // ahead. bumpAmp starts at 0, so the loop's first 160 ms have no bump.
        if (t >= bumpAt + 0.16f) {
            bumpAt = t + noise.Range(0.0f, 0.05f);
            bumpAmp = noise.Range(0.5f, 1.0f);
        }
        const float dt = t - bumpAt;
        // Only the falling half of the bell curve is used, so a bump begins with a jump; the 40 Hz
        // low-pass below rounds it off.
        const float bump = dt > 0.0f ? bumpAmp * std::exp(-dt * dt / (2.0f * 0.03f * 0.03f)) : 0.0f;
        // White noise through a 3 Hz low-pass comes out tiny, hence the gain of 30 before clamping
        // to 0..1.
        const float open = std::clamp(0.5f + 30.0f * wander.Low(noise(), 3.0f), 0.0f, 1.0f);
        // Coefficients cost a sine and a cosine, so they are refreshed every 16 samples only.
        // Sample 0 is included, which sets the filter before its first use. Retuning leaves the
        // filter's history alone, so the centre can glide between 350 and 1250 Hz.
        if (i % 16 == 0) wet.BandPass(350.0f + 900.0f * open, 2.5f);
        float v = wet(noise()) * (0.25f + 0.9f * smooth.Low(bump, 40.0f));
        // One bubble sounds at a time. A new one comes after 80 ms at the earliest, when the old
        // one, with its 20 ms decay, is down to about 2 percent, so resetting the phase is hardly
        // heard.
        if (t >= nextBubble) {
            bubbleStart = t;
            nextBubble = t + noise.Range(0.08f, 0.2f);
            bubbleFreq = noise.Range(160.0f, 320.0f);
            bubblePhase = 0.0f;
        }
        bubblePhase += 2.0f * kPi * bubbleFreq / kRate;
        // Applied per sample, so the speed of the sinking depends on the sample rate.
        bubbleFreq *= 0.99995f;
        // A negative bubbleStart means that no bubble has begun yet.
        if (bubbleStart >= 0.0f) v += 0.35f * std::sin(bubblePhase) * Pluck(t - bubbleStart, 0.002f, 0.02f);
        out[i] = v;
    }
    CloseLoop(out, length, fade);
    return out;
}

// The fruit breaks: a round pop falling in pitch over a short wet transient.
std::vector<float> Pop() {
    std::vector<float> out(Samples(0.16f));
    Noise noise(41);
    OnePole soft;
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Falls from 690 Hz towards 170 Hz. The phase is summed step by step because sin(2 * pi *
        // f * t) with a moving f would not sound at f.
        const float f = 170.0f + 520.0f * std::exp(-t / 0.012f);
        phase += 2.0f * kPi * f / kRate;
        const float body = std::sin(phase) * Pluck(t, 0.001f, 0.038f);
        const float snap = soft.Low(noise(), 4500.0f) * std::exp(-t / 0.003f);
        out[i] = body + 0.9f * snap;
    }
    FadeEdges(out, 0.0002f, 0.01f);
    return out;
}

// Juice spraying: a filtered wash closing down, sprinkled with droplets rising in pitch.
std::vector<float> Splash() {
    std::vector<float> out(Samples(0.6f));
    Noise noise(53);
    Biquad wash;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The centre closes from 3000 Hz towards 700 Hz, updated in steps of 16 samples to save
        // work.
        if (i % 16 == 0) wash.BandPass(700.0f + 2300.0f * std::exp(-t / 0.12f), 0.8f);
        out[i] = wash(noise()) * Pluck(t, 0.008f, 0.11f) * 1.3f;
    }
    for (int d = 0; d < 11; ++d) {
        // The exponent above 1 crowds the droplets towards the start. The latest begins just
        // before 0.35 s and lasts 35 ms, so all of them fit into the 0.6 s buffer.
        const float start = 0.01f + 0.34f * std::pow(noise.Uniform(), 1.4f);
        const float base = noise.Range(550.0f, 1100.0f), amp = noise.Range(0.25f, 0.5f);
        const int s0 = Samples(start), n = Samples(0.035f);
        float phase = 0.0f;
        for (int i = 0; i < n && s0 + i < static_cast<int>(out.size()); ++i) {
            const float t = static_cast<float>(i) / kRate;
            // The pitch climbs to 2.6 times its base over the 35 ms: 1000 Hz ends near 2600 Hz.
            phase += 2.0f * kPi * base * (1.0f + 1.6f * t / 0.035f) / kRate;
            out[s0 + i] += amp * std::sin(phase) * Pluck(t, 0.002f, 0.01f);
        }
    }
    FadeEdges(out, 0.0005f, 0.05f);
    return out;
}

// Bits landing: small bright ticks, thick at first and thinning out.
std::vector<float> Patter() {
    std::vector<float> out(Samples(0.5f));
    Noise noise(67);
    for (int k = 0; k < 16; ++k) {
        // A draw of 0.5 lands at about 0.14 s rather than halfway, which packs the early part.
        // Later ticks are also quieter: at 0.45 s the factor below is 0.37.
        const float start = 0.45f * std::pow(noise.Uniform(), 1.7f);
        const float amp = noise.Range(0.35f, 1.0f) * (1.0f - start * 1.4f);
        // A new filter for each tick starts with no history, so one tick's ringing cannot leak
        // into the next.
        Biquad band;
        band.BandPass(noise.Range(1400.0f, 4200.0f), 2.0f);
        const int s0 = Samples(start), n = Samples(0.02f);
        for (int i = 0; i < n && s0 + i < static_cast<int>(out.size()); ++i) {
            const float t = static_cast<float>(i) / kRate;
            out[s0 + i] += amp * band(noise()) * std::exp(-t / 0.0025f) * 3.0f;
        }
    }
    FadeEdges(out, 0.0002f, 0.03f);
    return out;
}

// The rope is cut: a crack, a whip falling in pitch and a low thump.
std::vector<float> Snap() {
    std::vector<float> out(Samples(0.4f));
    Noise noise(71);
    Biquad tail;
    tail.BandPass(850.0f, 1.2f);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float crack = noise() * std::exp(-t / 0.004f);
        // The whip sweeps from 2200 Hz down towards 300 Hz, with the phase summed so that the
        // glide stays smooth.
        phase += 2.0f * kPi * (300.0f + 1900.0f * std::exp(-t / 0.03f)) / kRate;
        const float whip = std::sin(phase) * Pluck(t, 0.001f, 0.045f);
        const float thump = std::sin(2.0f * kPi * 92.0f * t) * Pluck(t, 0.002f, 0.06f);
        const float rest = tail(noise()) * Pluck(t, 0.003f, 0.08f);
        out[i] = crack + 0.5f * whip + 0.6f * thump + 0.6f * rest;
    }
    // The crack starts at full strength; the 0.2 ms fade-in takes the first sample to zero.
    FadeEdges(out, 0.0002f, 0.04f);
    return out;
}

// A burning fuse: bright hiss that flickers, with crackles.
std::vector<float> Fuse() {
    const int length = Samples(1.0f), fade = Samples(0.06f);
    std::vector<float> out(length + fade);
    Noise noise(83);
    Biquad hiss;
    hiss.HighPass(3200.0f);
    OnePole flicker;
    for (size_t i = 0; i < out.size(); ++i) {
        // tanh bounds the flicker, so the hiss gain stays between 0.4 and 1 however far the
        // filtered noise strays.
        const float f = 0.7f + 0.3f * std::tanh(flicker.Low(noise(), 30.0f) * 12.0f);
        out[i] = 0.45f * hiss(noise()) * f;
    }
    // Crackles: tiny decaying sparks at random times.
    for (int k = 0; k < 28; ++k) {
        // Crackles start within the first second and must be added before CloseLoop, so that one
        // running over the seam is carried into the head.
        const int s0 = Samples(noise.Range(0.0f, 1.0f));
        const float amp = noise.Range(0.4f, 1.0f);
        for (int i = 0; i < Samples(0.004f) && s0 + i < static_cast<int>(out.size()); ++i)
            out[s0 + i] += amp * noise() * std::exp(-static_cast<float>(i) / (0.0008f * kRate));
    }
    CloseLoop(out, length, fade);
    return out;
}

// The bomb goes off: a deep boom falling in pitch under a noise burst that darkens as it fades.
std::vector<float> Blast() {
    std::vector<float> out(Samples(1.4f));
    Noise noise(97);
    Biquad dark;
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The boom drops from 113 Hz towards 38 Hz.
        phase += 2.0f * kPi * (38.0f + 75.0f * std::exp(-t / 0.08f)) / kRate;
        const float boom = std::sin(phase) * Pluck(t, 0.002f, 0.32f);
        if (i % 16 == 0) dark.LowPass(160.0f + 4200.0f * std::exp(-t / 0.12f));
        const float rumble = dark(noise()) * Pluck(t, 0.003f, 0.38f);
        const float crack = noise() * std::exp(-t / 0.008f);
        // tanh squeezes the summed layers into -1..1, which thickens the loud start while the
        // quiet tail passes almost unchanged. Unlike in the other recipes, the overall level here
        // changes the tone, not just the volume.
        out[i] = std::tanh(1.6f * (boom + 0.9f * rumble + 0.5f * crack));
    }
    FadeEdges(out, 0.0002f, 0.15f);
    return out;
}

// Adds one metallic snip: a bright scrape of noise and a few inharmonic rings.
void AddSnip(std::vector<float>& out, float start, float tune, float amp, Noise& noise) {
    Biquad bright;
    bright.HighPass(4000.0f);
    // Mixes into what is already there, and the loop bound drops whatever would run past the end
    // of the buffer.
    const int s0 = Samples(start), n = Samples(0.06f);
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float ring = 0.45f * std::sin(2.0f * kPi * 3150.0f * tune * t) +
                           0.3f * std::sin(2.0f * kPi * 4730.0f * tune * t) +
                           0.18f * std::sin(2.0f * kPi * 6280.0f * tune * t);
        out[s0 + i] +=
            amp * (0.7f * bright(noise()) * std::exp(-t / 0.006f) + ring * Pluck(t, 0.0005f, 0.018f));
    }
}

// Two snips 70 ms apart, the second louder and tuned 7 percent lower (3150 Hz becomes about 2930
// Hz). They share one Noise, so the second scrape differs from the first.
std::vector<float> Snip() {
    std::vector<float> out(Samples(0.2f));
    Noise noise(101);
    // The blades sliding between the two clicks.
    Biquad slide;
    slide.BandPass(5200.0f, 1.5f);
    for (int i = 0; i < Samples(0.07f); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The scrape grows in a straight line and stops where the second snip starts, leading the
        // ear into it.
        out[i] += 0.12f * slide(noise()) * (t / 0.07f);
    }
    AddSnip(out, 0.0f, 1.0f, 0.8f, noise);
    AddSnip(out, 0.07f, 0.93f, 1.0f, noise);
    FadeEdges(out, 0.0002f, 0.03f);
    return out;
}

// Adds one hollow clack: two shell resonances over a click and a low knock.
void AddClack(std::vector<float>& out, float start, float amp, Noise& noise) {
    Biquad click;
    click.BandPass(2600.0f, 1.5f);
    const int s0 = Samples(start), n = Samples(0.09f);
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float shell = std::sin(2.0f * kPi * 640.0f * t) * std::exp(-t / 0.018f) +
                            0.6f * std::sin(2.0f * kPi * 1490.0f * t) * std::exp(-t / 0.01f);
        const float knock = 0.5f * std::sin(2.0f * kPi * 185.0f * t) * Pluck(t, 0.001f, 0.025f);
        out[s0 + i] += amp * (shell + knock + 1.5f * click(noise()) * std::exp(-t / 0.0015f));
    }
}

// A soft clack, then a full one 90 ms later, just as the first, also 90 ms long, runs out.
std::vector<float> Claw() {
    std::vector<float> out(Samples(0.25f));
    Noise noise(113);
    AddClack(out, 0.0f, 0.65f, noise);
    AddClack(out, 0.09f, 1.0f, noise);
    FadeEdges(out, 0.0002f, 0.04f);
    return out;
}

// A spinning blade: a soft buzz beating 30 times a second with a whoosh on each pass. Every tone is
// a whole number of hertz, so the tonal part repeats exactly over the one-second loop.
std::vector<float> Whirr() {
    const int length = Samples(1.0f), fade = Samples(0.08f);
    std::vector<float> out(length + fade);
    Noise noise(127);
    Biquad whoosh, soften;
    whoosh.BandPass(1500.0f, 1.2f);
    soften.LowPass(2500.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Harmonics 1 to 8 of 120 Hz by the sine recurrence.
        const float x = 2.0f * kPi * 120.0f * t, c = std::cos(x);
        // sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x), starting from sin(0) = 0 and sin(x). This
        // gives eight harmonics for one sine and one cosine per sample.
        float below = 0.0f, sine = std::sin(x), buzz = 0.0f;
        for (int k = 1; k <= 8; ++k) {
            buzz += sine / static_cast<float>(k);
            const float next = 2.0f * c * sine - below;
            below = sine;
            sine = next;
        }
        // Squaring a 15 Hz sine gives 30 beats a second between 0 and 1. The whoosh vanishes
        // between passes, while the buzz never drops below 0.55 of its gain.
        const float s = std::sin(kPi * 30.0f * t);
        const float pass = s * s;
        out[i] = soften(0.35f * buzz * (0.55f + 0.45f * pass) + 0.8f * whoosh(noise()) * pass);
    }
    CloseLoop(out, length, fade);
    return out;
}

// A flamethrower: dark roaring noise that breathes, with a few crackles.
std::vector<float> Fire() {
    const int length = Samples(1.0f), fade = Samples(0.1f);
    std::vector<float> out(length + fade);
    Noise noise(131);
    Biquad roar, body;
    roar.LowPass(750.0f, 0.9f);
    body.BandPass(280.0f, 1.3f);
    OnePole breath;
    for (size_t i = 0; i < out.size(); ++i) {
        // Both filters get the same draw, so roar and body are two colourings of one noise; the
        // breathing uses a draw of its own.
        const float n = noise();
        // Slow noise, amplified and bounded by tanh, keeps this gain between 0.5 and 1.
        const float b = 0.75f + 0.25f * std::tanh(breath.Low(noise(), 4.0f) * 25.0f);
        out[i] = (roar(n) * 1.4f + body(n) * 1.2f) * b;
    }
    for (int k = 0; k < 9; ++k) {
        const int s0 = Samples(noise.Range(0.0f, 1.0f));
        for (int i = 0; i < Samples(0.006f) && s0 + i < static_cast<int>(out.size()); ++i)
            out[s0 + i] += 0.5f * noise() * std::exp(-static_cast<float>(i) / (0.0012f * kRate));
    }
    CloseLoop(out, length, fade);
    return out;
}

// Needs no FadeEdges: AddNote ramps up over 4 ms and tapers its last 10 ms to zero. That holds
// only while the note fits the buffer, so change both 0.16 s lengths together.
std::vector<float> CountdownTone() {
    std::vector<float> out(Samples(0.16f));
    AddNote(out, 0.0f, 0.16f, 880.0f, 1.0f, 0.004f, 0.06f, {1.0f, 0.18f, 0.06f});
    return out;
}

std::vector<float> GoTone() {
    // C6, E6 and G6 together: brighter and longer than the countdown's A5.
    std::vector<float> out(Samples(0.5f));
    const std::vector<float> partials = {1.0f, 0.25f, 0.08f};
    AddNote(out, 0.0f, 0.5f, 1046.5f, 0.6f, 0.004f, 0.16f, partials);
    AddNote(out, 0.0f, 0.5f, 1318.5f, 0.45f, 0.004f, 0.16f, partials);
    AddNote(out, 0.0f, 0.5f, 1568.0f, 0.4f, 0.004f, 0.16f, partials);
    return out;
}

// A rising C major arpeggio into a held chord, bell-like, with a sprinkle of sparkle on top.
std::vector<float> Fanfare() {
    std::vector<float> out(Samples(1.7f));
    const std::vector<float> bell = {1.0f, 0.35f, 0.15f, 0.06f};
    const float arp[4] = {523.25f, 659.26f, 783.99f, 1046.5f};
    // Notes start at 0, 0.12, 0.24 and 0.36 s; the last one rings until 0.76 s, well into the
    // chord that enters at 0.5 s.
    for (int k = 0; k < 4; ++k) AddNote(out, 0.12f * k, 0.4f, arp[k], 0.7f, 0.005f, 0.14f, bell);
    const float chord[4] = {523.25f, 659.26f, 783.99f, 1046.5f};
    // The chord ends at 0.5 + 1.2 = 1.7 s, exactly the buffer's length, so its closing taper is
    // kept.
    for (int k = 0; k < 4; ++k) AddNote(out, 0.5f, 1.2f, chord[k], 0.42f, 0.02f, 0.45f, bell, 0.004f);
    Noise noise(139);
    for (int k = 0; k < 10; ++k)
        AddNote(out, 0.5f + 0.08f * k, 0.15f, noise.Range(2000.0f, 3200.0f), 0.12f, 0.002f, 0.04f, {1.0f});
    return out;
}

// Three sagging notes and a long falling last one: soft, rounded brass.
std::vector<float> Sting() {
    std::vector<float> out(Samples(1.05f));
    const std::vector<float> brass = {1.0f, 0.5f, 0.3f, 0.18f, 0.1f, 0.05f};
    const float notes[3] = {392.0f, 370.0f, 349.2f};
    // Each note overlaps the next by 10 ms, the length of AddNote's closing taper, which avoids
    // gaps.
    for (int k = 0; k < 3; ++k) AddNote(out, 0.19f * k, 0.2f, notes[k], 0.7f, 0.012f, 0.12f, brass);
    // Runs from 0.57 s to the buffer's end at 1.05 s, with a vibrato of up to 1.2 percent around
    // 329.6 Hz.
    AddNote(out, 0.57f, 0.48f, 329.6f, 0.75f, 0.015f, 0.3f, brass, 0.012f);
    // Darken it: a sting should sound sorry, not harsh.
    Biquad dark;
    dark.LowPass(2200.0f);
    // Filters the finished mix in place; the filter remembers earlier samples, so they must go
    // through in order.
    for (float& v : out) v = dark(v);
    return out;
}

// A lid popping off, then sparkles climbing a pentatonic scale.
std::vector<float> Gift() {
    std::vector<float> out(Samples(0.95f));
    Noise noise(149);
    OnePole soft;
    float phase = 0.0f;
    for (int i = 0; i < Samples(0.08f); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The lid's pop rises from 280 to 540 Hz over its 80 ms.
        phase += 2.0f * kPi * (280.0f + 260.0f * t / 0.08f) / kRate;
        out[i] += 0.7f * std::sin(phase) * Pluck(t, 0.002f, 0.025f) +
                  0.5f * soft.Low(noise(), 2500.0f) * std::exp(-t / 0.004f);
    }
    // The sparkles start 75 ms apart from 0.08 s on; the eighth begins at 0.605 s and ends at
    // 0.905 s, inside the buffer. In their partials the 0 holds the second harmonic's place, so
    // that 0.2 applies to the third.
    const float scale[8] = {1046.5f, 1174.7f, 1318.5f, 1568.0f, 1760.0f, 2093.0f, 2349.3f, 2637.0f};
    for (int k = 0; k < 8; ++k)
        AddNote(out, 0.08f + 0.075f * k, 0.3f, scale[k], 0.45f, 0.002f, 0.09f, {1.0f, 0.0f, 0.2f});
    Biquad shimmer;
    shimmer.HighPass(6500.0f);
    for (int i = Samples(0.08f); i < static_cast<int>(out.size()); ++i) {
        // Time is counted from the end of the lid's pop. The shimmer swells for 0.2 s and still
        // has about 3 percent left at the buffer's end, which the closing fade removes.
        const float t = static_cast<float>(i) / kRate - 0.08f;
        out[i] += 0.12f * shimmer(noise()) * Pluck(t, 0.2f, 0.2f);
    }
    FadeEdges(out, 0.0002f, 0.05f);
    return out;
}

// A 1400 Hz blip with a 7 ms decay under an even shorter burst of bright noise.
std::vector<float> Click() {
    std::vector<float> out(Samples(0.045f));
    Noise noise(151);
    Biquad bright;
    bright.HighPass(2500.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        out[i] = std::sin(2.0f * kPi * 1400.0f * t) * Pluck(t, 0.0005f, 0.007f) +
                 0.5f * bright(noise()) * std::exp(-t / 0.0015f);
    }
    FadeEdges(out, 0.0002f, 0.01f);
    return out;
}

}  // namespace

// Picks the recipe for `id` and normalises its result. There is no default case: an id without a
// recipe, Count included, yields an empty buffer.
std::vector<float> BakeSound(SoundId id) {
    std::vector<float> out;
    switch (id) {
        case SoundId::RopePayOut:
            out = RatchetClick();
            break;
        case SoundId::RopeCreak:
            out = Creak();
            break;
        case SoundId::FruitSquish:
            out = Squish();
            break;
        case SoundId::BurstPop:
            out = Pop();
            break;
        case SoundId::BurstSplash:
            out = Splash();
            break;
        case SoundId::DebrisPatter:
            out = Patter();
            break;
        case SoundId::RopeSnap:
            out = Snap();
            break;
        case SoundId::BombFuse:
            out = Fuse();
            break;
        case SoundId::BombBlast:
            out = Blast();
            break;
        case SoundId::ScissorsSnip:
            out = Snip();
            break;
        case SoundId::CrabClaw:
            out = Claw();
            break;
        case SoundId::CutterWhirr:
            out = Whirr();
            break;
        case SoundId::Flame:
            out = Fire();
            break;
        case SoundId::CountdownBeep:
            out = CountdownTone();
            break;
        case SoundId::GoBeep:
            out = GoTone();
            break;
        case SoundId::WinFanfare:
            out = Fanfare();
            break;
        case SoundId::FailSting:
            out = Sting();
            break;
        case SoundId::GiftOpen:
            out = Gift();
            break;
        case SoundId::ButtonClick:
            out = Click();
            break;
        case SoundId::MusicSunny:
        case SoundId::MusicBreezy:
        case SoundId::MusicDreamy:
        case SoundId::MusicFrosty:
        case SoundId::MusicSandy:
            // BakeMusic counts from 0 at the first music loop: MusicDreamy is 21 - 19 = 2.
            out = BakeMusic(static_cast<int>(id) - static_cast<int>(kFirstMusicLoop));
            break;
        case SoundId::Count:
            break;
    }
    // Comes last because fades, loop folding and filtering can all move the peak. An empty or
    // silent buffer is left as it is, which avoids a division by zero.
    Normalize(out, 1.0f);
    return out;
}

}  // namespace pulpline
