/*
 * Keeps colour and alpha keys in two independent lists and blends each on its own. SetKeys
 * establishes the time order that the shared Sample template relies on to find the pair of keys
 * around a time.
 */
#include "engine/math/gradient.h"

#include <algorithm>

namespace pulpline {

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // The stable sort keeps keys with equal times in the order given, which decides the colour on
    // each side of a hard step.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

template <class Key, class Value, class Get>
static Value Sample(const std::vector<Key>& keys, float t, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    // Times outside the keys hold the nearest end value, which also covers a list with one key.
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            // With keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
            const float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
        }
    }
    return get(keys.back());
}

Color Gradient::Evaluate(float t) const {
    t = Mathf::Clamp01(t);
    // Gives Sample the arithmetic it needs on three channels, leaving out the key colour's own
    // alpha.
    struct Rgb {
        float r, g, b;
        Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
        Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
        Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
    };
    const Rgb rgb = Sample(colorKeys_, t, Rgb{1, 1, 1}, [](const GradientColorKey& k) {
        return Rgb{k.color.r, k.color.g, k.color.b};
    });
    const float alpha = Sample(alphaKeys_, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace pulpline
