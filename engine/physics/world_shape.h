// A collider's shape placed in the world with its transform's scale already applied, and the
// axis-aligned bounds records built from it. The rigid-body step and the rope both test against
// these plain records, so neither touches a component in its inner loops.
#pragma once

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace pulpline {

enum class ShapeKind : std::uint8_t { Sphere, Box, Capsule };

struct Bounds {
    Vector3 min, max;

    bool Overlaps(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    Bounds Expanded(float amount) const {
        const Vector3 e{amount, amount, amount};
        return {min - e, max + e};
    }
};

struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vector3 center;                                       // world units
    Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box: its rotated local axes
    Vector3 halfExtents;                                  // box: half size along each local axis
    float radius = 0.0f;                                  // sphere and capsule
    Vector3 segmentA, segmentB;  // capsule: ends of its inner segment (caps excluded)

    static WorldShape Sphere(Vector3 center, float radius);
    static WorldShape Box(Vector3 center, Quaternion rotation, Vector3 halfExtents);
    // height counts the caps, as a capsule collider's does; axis is the local axis 0, 1 or 2.
    static WorldShape Capsule(Vector3 center, Quaternion rotation, float radius, float height, int axis);

    Bounds bounds() const;
};

}  // namespace pulpline
