/*
 * Blends the parent's pose from the last fixed step towards its present one and writes the result
 * to this object's transform. Awake saves the resting offset, FixedUpdate the parent's pose, and
 * LateUpdate combines them.
 */
#include "engine/render/interpolated_pose.h"

#include "engine/object/transform.h"
#include "engine/scene/time.h"

namespace pulpline {

void InterpolatedPose::Awake() {
    // The first rest pose is kept, because LateUpdate overwrites the local transform it was read
    // from.
    if (hasRest_) return;
    restLocalPosition_ = transform()->localPosition();
    restLocalRotation_ = transform()->localRotation();
    hasRest_ = true;
}

// Without this, re-enabling would blend from wherever the parent stood before the pause.
void InterpolatedPose::OnEnable() { hasPrevious_ = false; }

void InterpolatedPose::FixedUpdate() {
    const Transform* parent = transform()->parent();
    if (!parent) return;
    previousPosition_ = parent->position();
    previousRotation_ = parent->rotation();
    hasPrevious_ = true;
}

void InterpolatedPose::LateUpdate() {
    Transform* t = transform();
    const Transform* parent = t->parent();
    if (!parent) return;
    if (!hasPrevious_) {
        t->SetLocalPosition(restLocalPosition_);
        t->SetLocalRotation(restLocalRotation_);
        return;
    }
    const float blend = Time::fixedStepBlend();
    const Vector3 position = Vector3::Lerp(previousPosition_, parent->position(), blend);
    const Quaternion rotation = Quaternion::Slerp(previousRotation_, parent->rotation(), blend);
    // The parent's scale is kept: only its pose is blended.
    const Vector3 scale = parent->lossyScale();
    // A rest offset of (0, 1, 0) under a parent scaled by 2 becomes 2 units, then turns with the
    // blended rotation.
    const Vector3 offset = rotation * Vector3::Scale(restLocalPosition_, scale);
    t->SetPositionAndRotation(position + offset, rotation * restLocalRotation_);
}

}  // namespace pulpline
