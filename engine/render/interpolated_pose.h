// InterpolatedPose: draws fixed-step motion smoothly on any display rate. Put it on the visual child of
// an object that physics moves: each fixed step it notes where its parent stood before the step, and
// after the frame's updates it places itself between that pose and the parent's present one by
// Time::fixedStepBlend, keeping its own offset from the parent. The parent itself (and everything that
// reads its transform) stays on the fixed-step pose.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"

namespace pulpline {

class InterpolatedPose : public Cloneable<InterpolatedPose> {
  public:
    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void LateUpdate() override;

  private:
    Vector3 restLocalPosition_;
    Quaternion restLocalRotation_;
    Vector3 previousPosition_;
    Quaternion previousRotation_;
    bool hasRest_ = false;
    bool hasPrevious_ = false;
};

}  // namespace pulpline
