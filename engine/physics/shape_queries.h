// Distance and overlap queries on world shapes: the signed distance from a point to a shape's
// surface (used by the rope for every particle) and the penetration of one shape into another
// (used by the rigid-body step for contacts and triggers).
#pragma once

#include "engine/physics/world_shape.h"

namespace pulpline {

// Nearest point of a shape's surface to a point. distance is negative inside the shape; normal is the
// outward surface normal there (from the shape toward the point).
struct SurfacePoint {
    float distance = 0.0f;
    Vector3 normal{0, 1, 0};
    Vector3 point;
};

SurfacePoint ClosestSurfacePoint(const WorldShape& shape, Vector3 p);

// How far a overlaps b. normal points from b toward a (the way to push a out); depth is positive when
// they overlap. Returns false, leaving the outputs alone, when they do not.
bool ShapesPenetrate(const WorldShape& a, const WorldShape& b, Vector3& normal, float& depth);

// Closest points between segments p1-q1 and p2-q2, as parameters s and t in [0, 1].
void ClosestSegmentParameters(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, float& s, float& t);

}  // namespace pulpline
