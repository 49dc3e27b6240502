// Canvas: the root of an interface. Every object under a canvas's object is an interface element laid
// out by its RectTransform (rect_transform.h) and drawn in tree order: parent before children, children
// in sibling order, so later siblings draw on top. Inactive objects and their children are skipped.
//
// Units: the canvas is `referenceResolution` (1080 x 1920) canvas units at the reference screen size.
// On another screen it is scaled uniformly by scaleFactor() pixels per canvas unit, blended in log space
// between matching the width (matchWidthOrHeight = 0, the default: the full 1080 units always span the
// screen's width, taller phones get more canvas height) and matching the height (1). The canvas's own
// rectangle therefore is (0, 0) .. size() in canvas units, which maps to (0, 0) .. screen size in
// pixels, origin bottom-left, the same as the pointer in InputState.
//
// With screenMatchMode Expand the whole reference always fits instead: the scale is the smaller of the
// width's and the height's, so on a screen wider than the reference the canvas is 1920 units tall and
// wider than 1080, and on a narrower one 1080 wide and taller than 1920.
//
// Canvases do not nest: a Canvas below another canvas's object is an ordinary element of that canvas.
// CanvasList holds the enabled root canvases for the drawer and the interface input pass, in draw
// order (ascending sortingOrder, then enabling order).
#pragma once

#include <vector>

#include "engine/math/vector2.h"
#include "engine/object/component.h"
#include "engine/scene/runtime.h"
#include "engine/ui/rect_transform.h"

namespace pulpline {

enum class CanvasScaleMode { MatchWidthOrHeight, Expand };

class Canvas : public Cloneable<Canvas> {
  public:
    Vector2 referenceResolution{1080, 1920};  // canvas units at scale 1
    CanvasScaleMode screenMatchMode = CanvasScaleMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0 = match width, 1 = match height
    int sortingOrder = 0;             // higher draws later (on top) and takes the pointer first

    // Pixels per canvas unit on a screen of the given size in pixels.
    static float ScaleFor(Vector2 screenPixels, Vector2 reference, float match);
    static float ScaleFor(Vector2 screenPixels, Vector2 reference, CanvasScaleMode mode, float match);
    // Pixels per canvas unit on the live runtime's screen.
    float scaleFactor() const;
    // The canvas rectangle's size in canvas units (screen size / scaleFactor()).
    Vector2 size() const;
    // (0, 0, size()) in canvas units.
    Rect rect() const;
    // False when another Canvas sits above this one's object (it is then a plain element).
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;
    // Runs the interface input pass for this frame (once, whichever canvas gets there first) and
    // delivers the button clicks it found.
    void Update() override;
};

// The enabled root canvases of a runtime, in draw order.
class CanvasList : public Service {
  public:
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    void Add(Canvas* c);
    void Remove(Canvas* c);

  private:
    std::vector<Canvas*> canvases_;
};

}  // namespace pulpline
