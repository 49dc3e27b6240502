// WorldBoundaries: a box in world units, xMin, xMax, yMin, yMax, zMin, zMax in this order. The player
// is held in one (x and z clamped, height pinned to yMin); the camera rig's follow goal in another.
#pragma once

namespace pulpline {

struct WorldBoundaries {
    float xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f, zMin = 0.0f, zMax = 0.0f;
};

}  // namespace pulpline
