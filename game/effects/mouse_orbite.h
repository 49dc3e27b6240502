// MouseOrbite: keeps its object at the height of a target and cameraDistance away from it along the
// object's own bearing, facing the target, every frame after all updates. The bearing is the
// horizontal direction from the object (cylinder) to the target, so the object holds whichever side
// of the target it is on while the target moves; standing right above or below the target it has no
// bearing and only takes the target's height. While target is not set the frame is skipped.
#pragma once

#include "engine/object/ref.h"
#include "engine/object/transform.h"

namespace pulpline {

class MouseOrbite : public Cloneable<MouseOrbite> {
  public:
    Ref<Transform> target;      // the object followed
    Ref<Transform> cylinder;    // replaced before the first frame by this component's own transform
    float cameraDistance = 50;  // world units from the target, horizontally

    void Start() override;
    void LateUpdate() override;
};

}  // namespace pulpline
