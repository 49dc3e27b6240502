// RoutePlanner: chooses how to play a level from where the character stands. Each fruit still to wrap
// gets a walk circle (its ring plus a gap the character fits in); the walk goes from circle to circle
// along their tangents, round each one in a chosen direction for somewhat more than a turn, and ends
// winding round the last one (see Route) until every fruit has burst. When every fruit left is wrapped
// already, the plan is to wind onto the one the rope ends on.
//
// The search runs over orders and directions (depth first, pruned by the best costs found) on
// cheap per-leg measures: the walked tangent, the taut rope's tangent between the rings and the lines
// the rope sweeps from one to the other, each against every danger zone; the rope's length is
// predicted from the taut tangents and arcs. The few cheapest complete plans are then checked by
// walking them with a TautRope: every position of the rope along the way, the rope as it swings when
// any wrapped fruit bursts, and the contact arc on each fruit once wrapped. The first plan that keeps
// the rope clear (and not held back before the last wrap) wins; when none does, the one with the
// most room is returned marked invalid. Without a safe whole plan, the first few fruits may be squeezed
// on their own (inParts).
#pragma once

#include "game/autopilot/level_snapshot.h"
#include "game/autopilot/route.h"
#include "game/autopilot/taut_rope.h"

namespace pulpline::autopilot {

struct PlannerSettings {
    float walkGaps[3] = {0.75f, 0.55f, 0.42f};  // walk circle = ring + gap; the largest that fits is used
    float safeClearance = 0.3f;                 // closer than this to a danger zone, a plan is refused
    float wantClearance = 1.0f;                 // more room than this earns nothing
    float wrapTurns = 0.85f;  // walked turns round each fruit, at least (more when the check finds it short)
    int candidates = 8;       // complete plans walked through by the check
    bool inParts = true;      // when no plan works whole, try squeezing the first few fruits on their own
    int skip = 0;  // plans passed over before one is taken (a retry, or a plan that stuck, tries another):
                   // the valid ones in the order found, then the others by their room, round again
};

class RoutePlanner {
  public:
    // Plans the rest of the level: the fruits not yet gone whose rope arc is still short are wrapped,
    // then the rope is pulled. `rope` is the rope as it lies now (the model the autopilot keeps).
    static Route Plan(const LevelSnapshot& level, const TautRope& rope, Vector2 player,
                      const PlannerSettings& settings = {});
    // Walks a route with a copy of `rope` and fills its valid, clearance and rope lengths.
    static void Check(const LevelSnapshot& level, const TautRope& rope, Route& route,
                      const PlannerSettings& settings = {});
    // The contact arc a fruit needs for a squeeze (radians), with a margin.
    static float RequiredArc(const FruitInfo& fruit);
    // Whether a fruit held by `arc` radians of rope needs no more wrapping.
    static bool Wrapped(const FruitInfo& fruit, float arc);
};

}  // namespace pulpline::autopilot
