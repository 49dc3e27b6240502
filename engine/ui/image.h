// Image: an interface element's picture — a sprite (sprite.h; none draws a plain rectangle) tinted by
// `color`, drawn over the element's rect. A Filled image shows only part of its rect: with the
// Horizontal method the left `fillAmount` of it (from the right when fillOrigin is 1), with Vertical
// the bottom part (from the top when fillOrigin is 1) — the gift meter and health bar fills.
#pragma once

#include "engine/math/color.h"
#include "engine/object/component.h"
#include "engine/ui/sprite.h"

namespace pulpline {

class Image : public Cloneable<Image> {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };

    Sprite sprite;  // empty: plain colour
    Color color = Color::white();
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;       // 0: left / bottom, 1: right / top
    float fillAmount = 1.0f;  // 0..1, read through fill() which clamps it
    bool preserveAspect = false;
    // Whether the image counts as part of the hit area of a Button above it (or on the same object).
    bool raycastTarget = true;

    // The fill amount clamped to 0..1; 1 for a Simple image.
    float fill() const;
    // The visible part of the rect as fractions of it: u along its width, v along its height, each
    // 0..1 (a Simple image: 0, 0, 1, 1).
    void VisibleRange(float& u0, float& v0, float& u1, float& v1) const;
};

}  // namespace pulpline
