// CameraMovement: a free camera for looking round a scene with the mouse, only while the left Alt key
// is held: the left button turns it (yaw and pitch), the middle button drags it sideways and up, the
// right button and the wheel move it forward. Without Alt it does nothing at all, wheel included.
#pragma once

#include "engine/input/input.h"
#include "engine/object/component.h"

namespace pulpline {

namespace detail {
// The left Alt key, for as long as the input module names it; until then no key, so the camera stays
// still rather than answering to some other key.
template <class K>
constexpr K LeftAltKey() {
    if constexpr (requires { K::LeftAlt; })
        return K::LeftAlt;
    else
        return K::None;
}
}  // namespace detail

class CameraMovement : public Cloneable<CameraMovement> {
  public:
    static constexpr KeyCode kHoldKey = detail::LeftAltKey<KeyCode>();

    float lookSpeedH = 2.0f;  // degrees of yaw per unit of horizontal mouse movement
    float lookSpeedV = 2.0f;  // degrees of pitch per unit of vertical mouse movement
    float zoomSpeed = 2.0f;   // forward movement per unit of wheel or right-button drag
    float dragSpeed = 3.0f;   // sideways and vertical movement per unit of middle-button drag and second
    float yaw = 0.0f;         // degrees, from the transform before the first frame
    float pitch = 0.0f;

    void Start() override;
    void Update() override;
};

}  // namespace pulpline
