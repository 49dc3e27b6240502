// Route: the walk the autopilot has planned, as a dense polyline on the floor with its length along
// the way and the fruits it wraps in order. It ends by winding: once the last fruit is wrapped the
// character keeps circling it, so the rope grows ever tighter round every wrapped fruit (a cap reached,
// rings shrinking as they squeeze, a burst fruit's loop let go: each is wound up again) until all have
// burst. The points from cycleFrom to the end are one whole turn of that circle, walked again and again.
#pragma once

#include <vector>

#include "game/autopilot/plane_geometry.h"

namespace pulpline::autopilot {

// What brings the rope closest to a danger on a route, as the check found.
enum class RouteRisk { None, Walk, Rope, EarlyBurst, Bursts };

struct Route {
    std::vector<Vector2> points;       // about kRouteSpacing apart, from where the character stands
    std::vector<float> along;          // length walked at each point
    std::vector<int> order;            // fruits wrapped, in order
    std::vector<int> sides;            // +1 counter-clockwise, -1 clockwise
    std::vector<float> turns;          // walked turns round each
    std::vector<float> wrapEnds;       // length walked when each wrap is done
    float windFrom = 0.0f;             // the last wrap is done here; from here on the character winds
    size_t cycleFrom = 0;              // first point of the repeated turn (0: none)
    bool valid = false;                // the check found every part of the rope clear and every fruit wrapped
    bool held = false;                 // the rope would hold the character back before the last wrap
    bool arcsShort = false;            // some fruit would not be wrapped enough to squeeze
    float clearance = 0.0f;            // smallest distance of rope or walk to a danger zone in the check
    RouteRisk risk = RouteRisk::None;  // where that distance was found
    float ropeAtWind = 0.0f;           // the taut rope's length where the winding begins
    float cost = 0.0f;

    float length() const { return along.empty() ? 0.0f : along.back(); }
    bool empty() const { return points.size() < 2; }
    void Clear() { *this = Route{}; }
    // Appends a point (skipped when it would repeat the last).
    void Add(Vector2 p);
};

inline constexpr float kRouteSpacing = 0.1f;  // world units between route points

}  // namespace pulpline::autopilot
