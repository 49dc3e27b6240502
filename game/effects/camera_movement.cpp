#include "game/effects/camera_movement.h"

#include "engine/object/transform.h"
#include "engine/scene/time.h"

namespace pulpline {

void CameraMovement::Start() {
    const Vector3 e = transform()->eulerAngles();
    yaw = e.y;
    pitch = e.x;
}

// Our input has one reading per axis; the mouse axes are not smoothed, so the "smoothed" and the raw
// readings are the same value here.
void CameraMovement::Update() {
    if (!Input::GetKey(kHoldKey)) return;
    Transform* t = transform();
    if (Input::GetMouseButton(0)) {
        yaw += lookSpeedH * Input::GetAxis("Mouse X");
        pitch -= lookSpeedV * Input::GetAxis("Mouse Y");
        t->SetEulerAngles({pitch, yaw, 0.0f});
    }
    if (Input::GetMouseButton(2))
        t->Translate({-Input::GetAxis("Mouse X") * Time::deltaTime() * dragSpeed,
                      -Input::GetAxis("Mouse Y") * Time::deltaTime() * dragSpeed, 0.0f},
                     Space::Self);
    if (Input::GetMouseButton(1))
        t->Translate({0.0f, 0.0f, Input::GetAxis("Mouse X") * zoomSpeed * 0.07f}, Space::Self);
    t->Translate({0.0f, 0.0f, Input::GetAxis("Mouse ScrollWheel") * zoomSpeed}, Space::Self);
}

}  // namespace pulpline
