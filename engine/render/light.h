// Light: the scene's key light — a directional light along its transform's forward, with a colour and
// an intensity (usually 0.8 to 1.4). Enabled lights are listed in the RenderRegistry; Light::main() is the
// first of them, the one the renderer lights and shadows the scene with.
#pragma once

#include "engine/math/color.h"
#include "engine/object/component.h"

namespace pulpline {

class Light : public Cloneable<Light> {
  public:
    Color color = Color::white();
    float intensity = 1.0f;
    float shadowStrength = 0.6f;  // 0..1

    // The first enabled light of the live runtime, or nullptr.
    static Light* main();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace pulpline
