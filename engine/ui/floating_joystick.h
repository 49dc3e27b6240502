// FloatingJoystick: an on-screen stick that appears where the thumb lands. A press anywhere in the
// element's rect (its "area") places the base there; while the pointer is held, Direction() is the drag
// from the base divided by `radius`, clamped to length 1; release gives (0, 0). With no pointer held,
// the desktop steering axes (InputState.horizontal / vertical) drive Direction() instead.
//
// Units: `radius` is in canvas units; basePosition() / knobPosition() / radiusPixels() are screen
// pixels for the drawer. When `background` and `handle` are set, the joystick also moves those
// elements (background: a child of the joystick area, anchored at the area's bottom-left corner; handle:
// a child of the background, anchored at its centre) and, with hideWhenIdle, shows the background only
// while pressed. The interface input pass (ui_input.h) feeds it; buttons take a press first.
#pragma once

#include "engine/math/vector2.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/ui/rect_transform.h"

namespace pulpline {

class FloatingJoystick : public Cloneable<FloatingJoystick> {
  public:
    float radius = 150.0f;  // canvas units: a drag this long is full deflection
    float deadZone = 0.0f;  // deflections shorter than this (0..1) read as 0
    bool hideWhenIdle = true;
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    // The stick's deflection, length 0..1 (x right, y up). Brings the input pass up to date first.
    Vector2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }

    // Held by the pointer.
    bool isPressed() const { return pressed_; }
    Vector2 basePosition() const { return base_; }  // pixels; where the press landed
    Vector2 knobPosition() const;                   // pixels; base + deflection x radiusPixels()
    float radiusPixels() const;

    // Pointer calls, in screen pixels (from the input pass; tests and the autopilot may call them).
    void PointerDown(Vector2 screen);
    void Drag(Vector2 screen);
    void PointerUp();

    void OnEnable() override { RefreshVisuals(); }
    void Start() override { RefreshVisuals(); }
    void OnDisable() override;

  private:
    Vector2 PointerDeflection() const;
    void RefreshVisuals();

    bool pressed_ = false;
    Vector2 base_{};     // pixels
    Vector2 pointer_{};  // pixels
};

}  // namespace pulpline
