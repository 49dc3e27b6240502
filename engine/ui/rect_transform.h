// RectTransform: the layout of an interface element inside its parent's rectangle, in canvas units
// (the canvas is 1080 x 1920 reference pixels, scaled to the screen). The element's rectangle comes from
// its anchors, pivot, anchored position and size; the object's own Transform then moves, turns and scales
// it on top of that (localPosition is an offset in canvas units, localScale scales about the pivot,
// rotation turns about the pivot), which is what interface tweens drive.
// UiLayout (ui_layout.h) resolves these into screen rectangles.
#pragma once

#include "engine/math/vector2.h"
#include "engine/object/component.h"

namespace pulpline {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    constexpr bool operator==(const Rect&) const = default;
};

class RectTransform : public Cloneable<RectTransform> {
  public:
    Vector2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rectangle
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};    // 0..1 of this rectangle
    Vector2 anchoredPosition{};   // pivot offset from the anchor point, canvas units
    Vector2 sizeDelta{100, 100};  // size beyond the anchors' span, canvas units

    // Stretches over the whole parent.
    void Fill() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
    // Pins to one point of the parent (0..1 each way, e.g. {0.5, 1} = top centre) with a fixed size;
    // the pivot moves to the same point so `offset` is measured from it.
    void Anchor(Vector2 point, Vector2 size, Vector2 offset = {}) {
        anchorMin = anchorMax = pivot = point;
        sizeDelta = size;
        anchoredPosition = offset;
    }
    // Stretches between two anchor points of the parent, inset by nothing.
    void Stretch(Vector2 minPoint, Vector2 maxPoint) {
        anchorMin = minPoint;
        anchorMax = maxPoint;
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }

    // This element's rectangle inside `parent` (both in the parent's canvas-unit frame), before the
    // Transform's offset, scale and rotation.
    Rect RectIn(const Rect& parent) const {
        const Vector2 aMin{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
        const Vector2 aMax{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
        const Vector2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
        // The anchored position is measured from the point of the anchor span under the pivot.
        const Vector2 ref{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
        const Vector2 p = ref + anchoredPosition;
        return {p.x - size.x * pivot.x, p.y - size.y * pivot.y, size.x, size.y};
    }
};

}  // namespace pulpline
