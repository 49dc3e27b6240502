/*
 * Builds world-space shape records from placement values and computes the axis-aligned box round
 * each. The factories fill only the fields their kind uses, so readers must check kind first.
 */
#include "engine/physics/world_shape.h"

#include <algorithm>
#include <cmath>

namespace pulpline {

WorldShape WorldShape::Sphere(Vector3 center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

WorldShape WorldShape::Box(Vector3 center, Quaternion rotation, Vector3 halfExtents) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.axes[0] = rotation * Vector3::right();
    s.axes[1] = rotation * Vector3::up();
    s.axes[2] = rotation * Vector3::forward();
    // A mirrored scale can make these negative; the box queries clamp between minus and plus the
    // extent and need it non-negative.
    s.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    return s;
}

WorldShape WorldShape::Capsule(Vector3 center, Quaternion rotation, float radius, float height, int axis) {
    static constexpr Vector3 kLocalAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = center;
    s.radius = std::fabs(radius);
    const Vector3 dir = rotation * kLocalAxes[std::clamp(axis, 0, 2)];
    // A capsule shorter than its diameter is a sphere.
    const float half = std::max(0.0f, std::fabs(height) * 0.5f - s.radius);
    // With height 2 and radius 0.5, half is 0.5, so the ends lie 0.5 either side of the centre;
    // with height 0.6 it is 0 and both ends meet there.
    s.segmentA = center - dir * half;
    s.segmentB = center + dir * half;
    return s;
}

Bounds WorldShape::bounds() const {
    switch (kind) {
        case ShapeKind::Sphere: {
            const Vector3 r{radius, radius, radius};
            return {center - r, center + r};
        }
        case ShapeKind::Capsule: {
            const Vector3 r{radius, radius, radius};
            return {Vector3::Min(segmentA, segmentB) - r, Vector3::Max(segmentA, segmentB) + r};
        }
        case ShapeKind::Box: {
            // Sums what each rotated axis contributes along each world axis. A cube of half size 1
            // turned 45 degrees about z reaches 0.707 + 0.707, about 1.414, in x and y.
            Vector3 e;
            for (int i = 0; i < 3; ++i) {
                e.x += std::fabs(axes[i].x) * halfExtents[i];
                e.y += std::fabs(axes[i].y) * halfExtents[i];
                e.z += std::fabs(axes[i].z) * halfExtents[i];
            }
            return {center - e, center + e};
        }
    }
    return {center, center};
}

}  // namespace pulpline
