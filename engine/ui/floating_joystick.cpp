/*
 * Turns a held pointer's drag from its landing point into a steering vector and moves the optional
 * background and handle to match. The pointer calls and OnDisable update the pressed flag and the
 * pixel positions first, then call RefreshVisuals, which reads them. Direction() runs the input
 * pass before it looks at that state, so a press or release from this frame already counts.
 */
#include "engine/ui/floating_joystick.h"

#include "engine/object/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_layout.h"

namespace pulpline {

Vector2 FloatingJoystick::Direction() const {
    Runtime* rt = Runtime::Current();
    if (rt) UiInput::Current().Process();
    if (!isActiveAndEnabled()) return {};
    Vector2 d;
    if (pressed_) {
        d = PointerDeflection();
    } else if (rt) {
        d = Vector2::ClampMagnitude({rt->input().horizontal, rt->input().vertical}, 1.0f);
    }
    // The dead zone cuts without rescaling: at deadZone 0.2 a deflection of 0.15 reads as (0, 0),
    // while 0.25 stays 0.25.
    if (deadZone > 0.0f && d.magnitude() < deadZone) return {};
    return d;
}

float FloatingJoystick::radiusPixels() const {
    UiNode node;
    // An element under no canvas takes its radius as pixels; at 0.5 pixels per unit, 150 gives 75.
    const float ppu = gameObject() && UiLayout::Resolve(*gameObject(), node) ? node.pixelsPerUnit : 1.0f;
    return radius * ppu;
}

Vector2 FloatingJoystick::PointerDeflection() const {
    const float r = radiusPixels();
    if (r <= 0.0f) return {};
    return Vector2::ClampMagnitude((pointer_ - base_) / r, 1.0f);
}

Vector2 FloatingJoystick::knobPosition() const {
    return pressed_ ? base_ + PointerDeflection() * radiusPixels() : base_;
}

void FloatingJoystick::PointerDown(Vector2 screen) {
    pressed_ = true;
    base_ = pointer_ = screen;
    RefreshVisuals();
}

void FloatingJoystick::Drag(Vector2 screen) {
    if (!pressed_) return;
    pointer_ = screen;
    RefreshVisuals();
}

void FloatingJoystick::PointerUp() {
    if (!pressed_) return;
    pressed_ = false;
    pointer_ = base_;
    RefreshVisuals();
}

void FloatingJoystick::OnDisable() {
    // A joystick switched off mid-drag must not keep steering when it comes back.
    pressed_ = false;
    pointer_ = base_;
    RefreshVisuals();
}

void FloatingJoystick::RefreshVisuals() {
    RectTransform* bg = background.get();
    if (bg) {
        // A background on the joystick's own object is left alone, since switching that object off
        // would disable the joystick too.
        if (hideWhenIdle && bg->gameObject() != gameObject()) bg->gameObject()->SetActive(pressed_);
        if (pressed_ && gameObject()) {
            UiNode area;
            if (UiLayout::Resolve(*gameObject(), area) && area.pixelsPerUnit > 0.0f) {
                // The background hangs from the area's bottom-left corner, in canvas units.
                const Vector2 local = area.toScreen.Inverse().Apply(base_);
                bg->anchorMin = bg->anchorMax = {0, 0};
                bg->anchoredPosition = {local.x - area.localRect.x, local.y - area.localRect.y};
            }
        }
    }
    if (RectTransform* knob = handle.get()) {
        knob->anchorMin = knob->anchorMax = {0.5f, 0.5f};
        // Half deflection at radius 150 puts the knob 75 canvas units from the centre.
        knob->anchoredPosition = pressed_ ? PointerDeflection() * radius : Vector2{};
    }
}

}  // namespace pulpline
