/*
 * Keeps enabled cameras listed in the current runtime and converts between world space and screen
 * pixels. Enabling appends to the list and disabling removes, so its order decides which tagged
 * camera main() picks. A point goes through view space and device coordinates to pixels, while the
 * ray is built straight from the field of view without inverting a matrix.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"

namespace pulpline {

Camera* Camera::main() {
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    for (Camera* c : rt->Service<CameraList>().cameras)
        if (c->isActiveAndEnabled() && c->gameObject()->tag() == "MainCamera") return c;
    return nullptr;
}

void Camera::OnEnable() { Runtime::Current()->Service<CameraList>().cameras.push_back(this); }

void Camera::OnDisable() {
    auto& list = Runtime::Current()->Service<CameraList>().cameras;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

float Camera::aspect() const {
    Runtime* rt = Runtime::Current();
    return static_cast<float>(rt->screenWidth()) / static_cast<float>(rt->screenHeight());
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // Scale is fixed at one so that a scaled object does not distort the view.
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector3 ndc = projectionMatrix().MultiplyPoint(view);
    Runtime* rt = Runtime::Current();
    // Device coordinates -1..1 map to the full screen: x = 0 on a width of 800 lands at 400.
    return {(ndc.x * 0.5f + 0.5f) * rt->screenWidth(), (ndc.y * 0.5f + 0.5f) * rt->screenHeight(), view.z};
}

void Camera::ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const {
    Runtime* rt = Runtime::Current();
    const float nx = screen.x / rt->screenWidth() * 2.0f - 1.0f;
    const float ny = screen.y / rt->screenHeight() * 2.0f - 1.0f;
    const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // One unit ahead, the view's half height is the tangent of half the angle: about 0.577 at 60
    // degrees.
    const Vector3 local{nx * tanHalf * aspect(), ny * tanHalf, 1.0f};
    origin = transform()->position();
    direction = (transform()->rotation() * local).normalized();
}

}  // namespace pulpline
