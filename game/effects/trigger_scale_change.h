// TriggerScaleChange: scales a container object to targetScale while a collider on physics layer 7 is
// inside this object's trigger volume, and back to its initial scale when that collider leaves.
//
// Each change runs as a frame task on this component: it reads the container's scale at its first
// step and lasts (distance to the target) / scaleSpeed seconds, so a change interrupted halfway goes
// on from the scale reached at the same speed. Each step adds the frame time before it writes, so the
// first written scale is already one frame along; the last write is the target exactly. A second
// layer-7 collider entering while one is inside, an exit while none is, and other layers change
// nothing. Without a container nothing happens.
#pragma once

#include "engine/math/vector3.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/tasks/task.h"

namespace pulpline {

class TriggerScaleChange : public Cloneable<TriggerScaleChange> {
  public:
    // The layer whose colliders grow the container (a fixed number, whatever the layer is named).
    static constexpr int kTriggerLayer = 7;

    Vector3 targetScale{2.0f, 2.0f, 2.0f};  // container's local scale while inside
    float scaleSpeed = 2.0f;                // scale units per second
    Ref<GameObject> container;              // the object whose local scale changes

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    bool isPlayerInside() const { return playerInside; }
    Vector3 initialContainerScale() const { return initialScale; }

  private:
    void ScaleTowards(Vector3 target);
    Task ScaleRoutine(Vector3 target);

    Vector3 initialScale{1.0f, 1.0f, 1.0f};
    bool playerInside = false;
    TaskHandle scaleTask;
};

}  // namespace pulpline
