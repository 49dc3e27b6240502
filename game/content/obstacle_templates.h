// Obstacle templates: one per ObstacleType, in warning colours (reds, dark metal, hazard stripes) so
// danger reads at a glance. Modeled y-up standing on the floor at their origin (a level places them with
// obstacleRotation (0, yaw, 0)); every collider lies on LAYER_OBSTACLE and reaches down to the floor, so
// a rope lying there touches it. Kinds with parts have them: the bomb's fuse spark (flameFXHolder) and
// hide animation; the cutter's and spike rotator's spinner (SpinObj) with a mount that sinks when the
// level is won (movableTransform); the flamethrower's flame (a trigger volume inside it) and retracting
// nozzle; the scissors' blades ("Close", "Hide"); the crab hand's strike ("Attack") and "Hide".
#pragma once

#include <memory>

#include "game/core/obstacle_type.h"

namespace pulpline {

class GameObject;

std::unique_ptr<GameObject> BuildObstacleTemplate(ObstacleType type);

}  // namespace pulpline
