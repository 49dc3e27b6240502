// Plane geometry for the autopilot: the floor seen from above as 2D points (x, z), circles the rope
// wraps, convex shapes it must keep away from, and the tangents a taut rope takes between them.
// A direction of travel around a circle is +1 (counter-clockwise in x-z: the circle on the left of the
// rope) or -1 (clockwise). Plain functions over plain records, with no engine objects.
#pragma once

#include <cmath>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace pulpline::autopilot {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;

// The floor point under a world position.
inline Vector2 Flat(Vector3 p) { return {p.x, p.z}; }
inline Vector3 Lift(Vector2 p, float y = 0.0f) { return {p.x, y, p.y}; }

inline float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
inline Vector2 Perp(Vector2 v) { return {-v.y, v.x}; }  // a quarter turn counter-clockwise
inline Vector2 Rotate(Vector2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
inline Vector2 FromAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }
inline float AngleOf(Vector2 v) { return std::atan2(v.y, v.x); }
// Into [0, 2 pi).
float WrapTwoPi(float radians);
// Into (-pi, pi].
float WrapPi(float radians);

// Nearest point of segment ab to p.
Vector2 ClosestOnSegment(Vector2 p, Vector2 a, Vector2 b);
float PointSegmentDistance(Vector2 p, Vector2 a, Vector2 b);
bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d);
float SegmentSegmentDistance(Vector2 a, Vector2 b, Vector2 c, Vector2 d);

struct Circle {
    Vector2 center;
    float radius = 0.0f;
};

// A tangent line of a rope leaving `from` (a circle travelled in direction fromSide, or a point when its
// radius is 0) and arriving on `to` (travelled in toSide). False when the circles are too close for it.
bool Tangent(const Circle& from, int fromSide, const Circle& to, int toSide, Vector2& leave, Vector2& arrive);

// A convex region of the floor grown by a radius: the set of points within `radius` of the convex hull
// of `points` (one point: a disc; two: a stadium). The rope keeps away from these.
struct ConvexZone {
    std::vector<Vector2> hull;  // counter-clockwise, no repeats
    float radius = 0.0f;
    // Bounding circle, for cheap rejection.
    Vector2 center;
    float reach = 0.0f;

    // Replaces the hull by the convex hull of `points` and refreshes the bounding circle.
    void SetPoints(std::vector<Vector2> points);
    // Distance from p to the zone, 0 inside it.
    float Distance(Vector2 p) const;
    // Distance from segment ab to the zone, 0 when they meet (beyond 2 units, a lower bound).
    float Distance(Vector2 a, Vector2 b) const;
};

// How many times the closed polygon `ring` (last point joined to the first) winds round p.
int WindingNumber(const std::vector<Vector2>& ring, Vector2 p);

// The convex hull of `points`, counter-clockwise (Andrew's monotone chain); degenerate sets give one
// or two points.
std::vector<Vector2> ConvexHull(std::vector<Vector2> points);

}  // namespace pulpline::autopilot
