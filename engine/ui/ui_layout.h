// UiLayout: resolves interface elements into screen pixels and walks a canvas in draw order.
//
// How an element is placed (all in its parent's frame, canvas units):
//   1. rect = RectTransform::RectIn(parent's rect) from anchors, pivot, anchoredPosition and sizeDelta
//      (an object without a RectTransform fills its parent's rect, pivot at its centre);
//   2. the pivot point moves by the Transform's localPosition (x, y);
//   3. the Transform's localScale (x, y) scales and its z rotation (degrees, counter-clockwise) turns
//      the element about that pivot point;
//   4. children are laid out inside the element's rect and follow its move, scale and turn.
// The canvas itself is the rect (0, 0) .. Canvas::size() scaled by Canvas::scaleFactor() to pixels.
#pragma once

#include <array>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/ui/rect_transform.h"

namespace pulpline {

class Canvas;
class GameObject;
class Image;
class TextLabel;
class Button;
class Slider;
class FloatingJoystick;

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct UiMatrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    UiMatrix operator*(const UiMatrix& o) const;  // this after o
    UiMatrix Inverse() const;                     // identity when not invertible
    static UiMatrix Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static UiMatrix Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static UiMatrix Rotate(float degreesCcw);
};

// Where an element ends up on screen, in pixels (origin bottom-left).
struct UiQuad {
    std::array<Vector2, 4> corners{};  // bottom-left, top-left, top-right, bottom-right of the rect
    Rect bounds;                       // axis-aligned box around the corners
    Vector2 center;
    Vector2 size;           // edge lengths: width and height in pixels after every scale
    float rotation = 0.0f;  // degrees counter-clockwise of the rect's bottom edge
};

// One element of a canvas in draw order. Pointers are valid until the tree changes: use them in the
// frame they were collected in, never keep them.
struct UiNode {
    GameObject* object = nullptr;
    int depth = 0;      // 0 for the canvas's direct children
    int parent = -1;    // index of the parent element in the same list, -1 under the canvas
    Rect localRect;     // the rect in the parent's frame, canvas units (before step 2)
    UiMatrix toScreen;  // this element's frame -> screen pixels (the rect maps to `quad`)
    UiQuad quad;
    float pixelsPerUnit = 1.0f;  // canvas units -> pixels here (canvas scale x this element's scale)
    // The interface components on the object (null when absent or disabled).
    const Image* image = nullptr;
    const TextLabel* text = nullptr;
    const Button* button = nullptr;
    const Slider* slider = nullptr;
    const FloatingJoystick* joystick = nullptr;

    // True when the screen point lies inside the element's (possibly turned) rect.
    bool Contains(Vector2 screen) const;
};

class UiLayout {
  public:
    // Every active element under `canvas` in draw order, appended to `out` after clearing it (reuse
    // the vector between frames: no allocation once it has grown).
    static void Collect(const Canvas& canvas, std::vector<UiNode>& out);
    // The same for every enabled root canvas of the live runtime, canvases in draw order.
    static void CollectAll(std::vector<UiNode>& out);

    // One element, resolved up to its root canvas (nullptr when it has none). `out` gets the element's
    // node (without `parent`); returns false when the object is under no canvas.
    static bool Resolve(const GameObject& element, UiNode& out);
    // The element's screen rectangle in pixels (its bounds; empty when it is under no canvas).
    static Rect ScreenRect(const GameObject& element);
    // The root canvas above an element, or nullptr.
    static Canvas* CanvasOf(const GameObject& element);
};

}  // namespace pulpline
