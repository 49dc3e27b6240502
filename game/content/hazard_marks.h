// Hazard reach marks: the floor area a hazard can cut, drawn faintly in warning colours (a striped
// red-orange fill inside a stronger red rim) so its reach reads before the rope gets there. They are
// decals on the decoration layer with no collider: the rope and the character never meet them, and
// the rope draws over them. They hang from the part that hides, sinks or goes out when the level is
// won, placed back in the obstacle's own floor plane, so they follow its placement, rotation and scale.
#pragma once

#include <vector>

#include "engine/math/vector2.h"
#include "game/core/obstacle_type.h"

namespace pulpline {

class GameObject;

inline constexpr const char* kHazardFillName = "HazardReachFill";
inline constexpr const char* kHazardRimName = "HazardReachRim";

// The name of the part of a kind's template its marks hang from, or nullptr for kinds that cut
// nothing beyond what they show (the props).
const char* HazardMarkHolder(ObstacleType type);

// Adds the (hidden) floor mark of a route the obstacle may be given (obstacle_route_mark.h).
void AddRouteMark(GameObject& root);

// Adds the marks of `outline` (the root's floor plane, convex, counter-clockwise from above) under
// `holder`, a part of the template `root`. Call after the template's layers are set.
void AddHazardMarks(GameObject& root, GameObject& holder, const std::vector<Vector2>& outline);

}  // namespace pulpline
