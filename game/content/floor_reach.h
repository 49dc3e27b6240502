// FloorReach: the floor area an obstacle's colliders can reach, measured on a private template of its
// kind: every collider at rest, through every pose its animator's clips reach (a strike, blades
// closing, hiding) and swept once round by a spinner. The result is the convex outline of all of it
// seen from above, in the template's own floor plane (x, z), counter-clockwise from above.
#pragma once

#include <vector>

#include "engine/math/vector2.h"

namespace pulpline {

class GameObject;

// `probe` is played through and left in whatever pose its clips end in: pass a copy made for this.
std::vector<Vector2> MeasureFloorReach(GameObject& probe);

// The convex hull of `points` (x, z), counter-clockwise seen from above; fewer than three distinct
// points give what there is.
std::vector<Vector2> ConvexOutline(std::vector<Vector2> points);

}  // namespace pulpline
