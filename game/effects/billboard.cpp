/*
 * Looks the camera up once in Start, then turns the object along the camera-to-object direction in
 * each Update.
 */
#include "game/effects/billboard.h"

#include "engine/object/transform.h"

namespace pulpline {

void Billboard::Start() {
    Cam = Camera::main();
    ogPos = transform()->position();
}

void Billboard::Update() {
    const Camera* cam = Cam.get();
    if (!cam) return;
    const Vector3 d = transform()->position() - cam->transform()->position();
    const float length = d.magnitude();
    // Dividing by a near-zero length would blow up.
    transform()->SetForward(length > 0.00001f ? d / length : Vector3::zero());
}

}  // namespace pulpline
