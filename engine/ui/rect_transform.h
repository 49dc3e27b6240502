// RectTransform: the layout of an interface element inside its parent's rectangle, in canvas units
// (the canvas is 1080 x 1920 reference pixels, scaled to the screen). The element's rectangle comes from
// its anchors, pivot, anchored position and size; the object's own Transform then moves, turns and scales
// it on top of that (localPosition is an offset in canvas units, localScale scales about the pivot,
// rotation turns about the pivot), which is what interface tweens drive.
#pragma once

#include "engine/math/vector2.h"
#include "engine/object/component.h"

namespace pulpline {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectTransform : public Cloneable<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rectangle
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};      // 0..1 of this rectangle
    Vector2 anchoredPosition{};     // pivot offset from the anchor point, canvas units
    Vector2 sizeDelta{100, 100};    // size beyond the anchors' span, canvas units

    // Stretches over the whole parent.
    void Fill() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
};

}  // namespace pulpline
