/*
 * Turns the object's forward axis away from the main camera, which is cached at Start and fetched
 * again when the reference is empty.
 */
#include "game/effects/look_at_camera.h"

#include "engine/object/transform.h"

namespace pulpline {

void LookAtCamera::Start() { mainCamera = Camera::main(); }

void LookAtCamera::Update() {
    const Camera* cam = mainCamera.get();
    if (!cam) {
        mainCamera = Camera::main();
        return;
    }
    transform()->SetRotation(
        Quaternion::LookRotation(transform()->position() - cam->transform()->position(), Vector3::up()));
}

}  // namespace pulpline
