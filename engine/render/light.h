// Light: the scene's key light — a directional light along its transform's forward, with a colour and
// an intensity (usually 0.8 to 1.4).
#pragma once

#include "engine/math/color.h"
#include "engine/object/component.h"

namespace pulpline {

class Light : public Cloneable<Light> {
public:
    Color color = Color::white();
    float intensity = 1.0f;
    float shadowStrength = 0.6f;  // 0..1
};

}  // namespace pulpline
