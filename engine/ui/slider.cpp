/*
 * Keeps a value inside its range and moves the fill element's right anchor to match.
 */
#include "engine/ui/slider.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace pulpline {

void Slider::SetValue(float v) {
    // The limits may be reversed: with minValue 10 and maxValue 0, a value of 4 is kept and
    // normalises to 0.6.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value_ = Mathf::Clamp(v, lo, hi);
    UpdateFill();
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    if (Mathf::Approximately(range, 0.0f)) return 0.0f;
    return Mathf::Clamp01((value_ - minValue) / range);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(t)); }

void Slider::UpdateFill() {
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin.x = 0.0f;
        fill->anchorMax.x = normalizedValue();
    }
}

}  // namespace pulpline
