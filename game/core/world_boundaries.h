// WorldBoundaries: a box in world units, set with the scene, that keeps the player (its walking area)
// and the camera rig (its follow goal) inside. Plain values, no operations: each user clamps its own
// way.
#pragma once

namespace pulpline {

struct WorldBoundaries {
    float xMin = 0.0f;
    float xMax = 0.0f;
    float yMin = 0.0f;
    float yMax = 0.0f;
    float zMin = 0.0f;
    float zMax = 0.0f;
};

}  // namespace pulpline
