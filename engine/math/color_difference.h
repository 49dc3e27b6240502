// How far apart two colours look: CIELAB (D65) and the CIE76 and CIEDE2000 colour differences. A Color
// is taken as the display (sRGB-encoded) value a material holds, as the renderer reads it; alpha is
// ignored. Use it to check that a colour reads against the colours it is drawn over.
#pragma once

#include "engine/math/color.h"

namespace pulpline {

struct Lab {
    float L = 0.0f, a = 0.0f, b = 0.0f;
};

// CIELAB of a display colour (sRGB transfer curve, D65 white); channels are clamped to 0..1 first.
Lab ToLab(Color c);

// Euclidean distance in CIELAB (CIE76): simple, but overstates differences between saturated colours.
float DeltaE76(Lab x, Lab y);
float DeltaE76(Color x, Color y);

// CIEDE2000 (kL = kC = kH = 1): closer to what people see; about 1 is a just-noticeable difference
// between two large patches side by side.
float DeltaE2000(Lab x, Lab y);
float DeltaE2000(Color x, Color y);

}  // namespace pulpline
