/*
 * Works out which part of an image's rect a partial fill leaves visible, as fractions of its width
 * and height.
 */
#include "engine/ui/image.h"

#include "engine/math/mathf.h"

namespace pulpline {

float Image::fill() const { return type == Type::Filled ? Mathf::Clamp01(fillAmount) : 1.0f; }

void Image::VisibleRange(float& u0, float& v0, float& u1, float& v1) const {
    u0 = v0 = 0.0f;
    u1 = v1 = 1.0f;
    if (type != Type::Filled) return;
    const float f = fill();
    float& lo = fillMethod == FillMethod::Horizontal ? u0 : v0;
    float& hi = fillMethod == FillMethod::Horizontal ? u1 : v1;
    // A fill of 0.3 gives 0.7 to 1 here and 0 to 0.3 otherwise.
    if (fillOrigin == 1)
        lo = 1.0f - f;
    else
        hi = f;
}

}  // namespace pulpline
