// Colour gradient with separate colour and alpha keys, evaluated by linear blending.
#pragma once

#include <vector>

#include "engine/math/color.h"

namespace pulpline {

struct GradientColorKey {
    Color color;
    float time = 0.0f;  // 0..1
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;  // 0..1
};

class Gradient {
  public:
    // Keys are kept sorted by time.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    // Colour at time t (clamped to 0..1). With no keys: white, opaque.
    Color Evaluate(float t) const;

  private:
    std::vector<GradientColorKey> colorKeys_{{Color::white(), 0.0f}, {Color::white(), 1.0f}};
    std::vector<GradientAlphaKey> alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}};
};

}  // namespace pulpline
