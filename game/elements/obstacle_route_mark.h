// The floor mark of a moving obstacle's route: a faint banded strip in warning colours, as wide as the
// obstacle's reach (its footprint, carried ahead with its turn for the kinds that reach forward), from
// its start through every point of its route. The mark is a child of the obstacle named
// kRouteMarkName whose line is in world space, so it lies still on the floor while the obstacle walks
// it, and goes with the obstacle (a bomb that blows up takes it along). Like the reach marks it is on
// the decoration layer and has no collider.
#pragma once

#include <vector>

#include "engine/math/vector3.h"

namespace pulpline {

class GameObject;

inline constexpr const char* kRouteMarkName = "HazardRoute";
inline constexpr float kRouteMarkLift = 0.012f;       // above the floor, under the rope
inline constexpr float kRouteMarkBandLength = 0.45f;  // one red and one orange band along the route

// Shows the mark along `route` (world positions, the obstacle's start first), or hides it when the
// route has fewer than two points. Obstacles without the mark are left as they are.
void ShowRouteMark(GameObject& obstacle, const std::vector<Vector3>& route);

}  // namespace pulpline
