// MovingObjectController: moves an object through a list of points at a steady speed, with an optional
// random horizontal scatter round each point, an optional callback at the end of the route and an
// optional endless back-and-forth. Each route is a frame task on this component (it stops with it);
// one controller may run routes for several objects at once.
//
// A route: the object is put on the first point (world position), then for each point in turn the
// end position is the point scattered by randomRadius; the controller's own object turns at once to
// face it from where the moved object stands, and the moved object's local position goes toward it by
// movementSpeed per second until it is within 0.1 of it (it is not snapped onto it); in that same step
// the next point is taken. At the end the callback runs; a reversible route then jumps to its last
// point and runs backwards, for ever. rotationSpeed is carried along and used by no step.
//
// Turning: where the end position is right where the object stands (the first point, where the route
// put it) there is no way to face, and the controller keeps the rotation it has; so a route's first
// orientation is the one the object had, until the first point it actually has to walk to.
#pragma once

#include <functional>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/object/ref.h"
#include "engine/object/transform.h"
#include "engine/tasks/task.h"

namespace pulpline::QuorvaneUtilities {

class MovingObjectController : public Cloneable<MovingObjectController> {
  public:
    // `transforms` needs at least one point; an empty list starts nothing. Speeds in units per second.
    void StartMovingObject(Transform* objTransform, std::vector<Vector3> transforms, float movementSpeed,
                           float rotationSpeed, std::function<void()> _OnMovementFinish,
                           float randomPosRadius, bool canReverseRoute);

    // `position` moved horizontally by a distance uniform in [0, radius] at a uniform angle; y unchanged.
    static Vector3 GetRandomPositionInRadius(Vector3 position, float radius);
};

}  // namespace pulpline::QuorvaneUtilities
