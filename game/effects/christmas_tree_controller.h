// ChristmasTreeController: makes each light of a decorated tree blink on and off at its own random
// intervals by switching the "_EMISSION" keyword of the light's own material instance.
//
// On creation every light gets one endless frame task on the scheduler. Its first switch turns the
// light off at once; then it waits a uniform random time in [minWaitTime, maxWaitTime] (drawn anew
// for every wait) and flips again. The wait bounds are read when the task starts. A light's task ends
// when its light object is destroyed; nothing else stops it, not even the tree controller going.
// Lights without a mesh renderer are skipped.
#pragma once

#include <vector>

#include "engine/object/ref.h"
#include "engine/object/transform.h"

namespace pulpline {

class ChristmasTreeController : public Cloneable<ChristmasTreeController> {
  public:
    std::vector<Ref<Transform>> lightTrs;  // the tree's lights, each with a MeshRenderer
    float minWaitTime = 0.1f;              // seconds between two switches of one light, at least
    float maxWaitTime = 0.5f;              // and at most

    void Awake() override;
};

}  // namespace pulpline
