// Camera: what the scene is seen through — a perspective field of view (vertical, degrees), clip
// planes and a background colour, posed by its transform. Camera::main() is the first enabled camera
// on an active object tagged "MainCamera".
#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/object/component.h"
#include "engine/scene/runtime.h"

namespace pulpline {

class Camera : public Cloneable<Camera> {
  public:
    float fieldOfView = 60.0f;  // degrees, vertical
    float nearClipPlane = 0.3f;
    float farClipPlane = 500.0f;
    Color backgroundColor = Color::Rgb(200, 225, 245);

    static Camera* main();

    // Screen width / height of the live runtime.
    float aspect() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    // Pixels from the bottom-left corner; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // A world-space ray through a screen pixel: origin and unit direction.
    void ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const;

    void OnEnable() override;
    void OnDisable() override;
};

// The enabled cameras of a runtime, in the order they were enabled.
class CameraList : public Service {
  public:
    std::vector<Camera*> cameras;
};

}  // namespace pulpline
