// Slider: a bar showing `value` between minValue and maxValue (the health bar). It only displays: the
// pointer does not drag it. When `fillRect` is set, SetValue stretches that child from the bar's
// left edge to the value's point (anchorMin.x = 0, anchorMax.x = normalised value), so the fill image
// on it draws the filled part.
#pragma once

#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/ui/rect_transform.h"

namespace pulpline {

class Slider : public Cloneable<Slider> {
  public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    Ref<RectTransform> fillRect;

    float value() const { return value_; }
    // Clamped to [minValue, maxValue]; updates the fill.
    void SetValue(float v);
    // The value mapped to 0..1 (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnEnable() override { UpdateFill(); }

  private:
    void UpdateFill();
    float value_ = 0.0f;
};

}  // namespace pulpline
