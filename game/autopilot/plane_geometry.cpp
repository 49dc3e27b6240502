/*
 * Measures distances, crossings and tangents on the floor plane for the rope and the shapes it
 * must avoid. Segment distances are built from point distances plus a crossing test, and
 * ConvexZone applies them to each hull edge before taking off its radius. SetPoints must run
 * before either Distance, and after radius is set, because it bakes the radius into reach. The
 * inside tests rely on the counter-clockwise order ConvexHull produces.
 */
#include "game/autopilot/plane_geometry.h"

#include <algorithm>

namespace pulpline::autopilot {

namespace {
constexpr float kExactWithin = 2.0f;  // world units: segment distances are exact up to here
}  // namespace

float WrapTwoPi(float radians) {
    float r = std::fmod(radians, kTwoPi);
    if (r < 0.0f) r += kTwoPi;
    // Adding a full turn to a tiny negative remainder can round up to exactly kTwoPi, which would
    // break the half-open range.
    return r >= kTwoPi ? 0.0f : r;
}

float WrapPi(float radians) {
    // Shifting by half a turn reuses the [0, 2 pi) wrap: 3 pi / 2 becomes pi / 2 after the wrap,
    // then -pi / 2.
    const float r = WrapTwoPi(radians + kPi) - kPi;
    return r <= -kPi ? kPi : r;
}

Vector2 ClosestOnSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // A segment of almost no length counts as the point a, which avoids dividing by zero.
    if (len2 <= 1e-12f) return a;
    const float t = std::clamp(Vector2::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

float PointSegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    return Vector2::Distance(p, ClosestOnSegment(p, a, b));
}

bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    const float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
    const float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
    // Touching ends and collinear overlaps are not crossings here; SegmentSegmentDistance still
    // gets 0 for them from its endpoint distances.
    return ((d1 > 0.0f) != (d2 > 0.0f)) && ((d3 > 0.0f) != (d4 > 0.0f)) && d1 != 0.0f && d2 != 0.0f &&
           d3 != 0.0f && d4 != 0.0f;
}

float SegmentSegmentDistance(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    if (SegmentsCross(a, b, c, d)) return 0.0f;
    return std::min(std::min(PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d)),
                    std::min(PointSegmentDistance(c, a, b), PointSegmentDistance(d, a, b)));
}

bool Tangent(const Circle& from, int fromSide, const Circle& to, int toSide, Vector2& leave,
             Vector2& arrive) {
    const Vector2 d = to.center - from.center;
    const float distance = d.magnitude();
    // Equal sides and radii give k = 0, a line parallel to the centres. Opposite sides +1 and -1
    // with radii 1 give k = -2, so the centres must be more than 2 apart; at 4 apart the direction
    // turns by 30 degrees.
    const float k = static_cast<float>(toSide) * to.radius - static_cast<float>(fromSide) * from.radius;
    if (distance < 1e-5f || std::fabs(k) >= distance) return false;
    // The line's left normal n satisfies n . d = k; the travel direction is d turned by -asin(k / D).
    const Vector2 u = Rotate(d / distance, -std::asin(k / distance));
    const Vector2 n = Perp(u);
    leave = from.center - n * (static_cast<float>(fromSide) * from.radius);
    arrive = to.center - n * (static_cast<float>(toSide) * to.radius);
    return true;
}

int WindingNumber(const std::vector<Vector2>& ring, Vector2 p) {
    int winding = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = ring[i], b = ring[(i + 1) % n];
        // Each edge includes its lower end and excludes its upper one, so a vertex level with p is
        // not counted twice.
        if (a.y <= p.y) {
            if (b.y > p.y && Cross(b - a, p - a) > 0.0f) ++winding;
        } else if (b.y <= p.y && Cross(b - a, p - a) < 0.0f) {
            --winding;
        }
    }
    return winding;
}

std::vector<Vector2> ConvexHull(std::vector<Vector2> points) {
    std::sort(points.begin(), points.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    std::vector<Vector2> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], points[i] - hull[k - 2]) <= 0.0f) --k;
        hull[k++] = points[i];
    }
    // The upper chain runs back from right to left; `lower` stops it from popping points of the
    // finished lower chain.
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], points[i - 1] - hull[k - 2]) <= 0.0f) --k;
        hull[k++] = points[i - 1];
    }
    // The walk back ends on the starting point again, so that repeat is dropped. Three collinear
    // points leave just the two extremes.
    hull.resize(k - 1);
    return hull;
}

void ConvexZone::SetPoints(std::vector<Vector2> points) {
    hull = ConvexHull(std::move(points));
    center = {};
    for (Vector2 p : hull) center += p;
    if (!hull.empty()) center = center / static_cast<float>(hull.size());
    float far = 0.0f;
    for (Vector2 p : hull) far = std::max(far, Vector2::Distance(p, center));
    reach = far + radius;
}

float ConvexZone::Distance(Vector2 p) const {
    if (hull.empty()) return 1e9f;
    float best = 1e9f;
    const size_t n = hull.size();
    if (n == 1) return std::max(0.0f, Vector2::Distance(p, hull[0]) - radius);
    bool inside = n >= 3;
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = hull[i], b = hull[(i + 1) % n];
        if (Cross(b - a, p - a) < 0.0f) inside = false;
        best = std::min(best, PointSegmentDistance(p, a, b));
        // With two points the second edge is the first one reversed.
        if (n == 2) break;
    }
    if (inside) return 0.0f;
    return std::max(0.0f, best - radius);
}

float ConvexZone::Distance(Vector2 a, Vector2 b) const {
    if (hull.empty()) return 1e9f;
    // Far away, the bounding circle's distance is enough (a lower bound, never more than the truth).
    const float coarse = PointSegmentDistance(center, a, b) - reach;
    if (coarse > kExactWithin) return coarse;
    const size_t n = hull.size();
    if (n == 1) return std::max(0.0f, PointSegmentDistance(hull[0], a, b) - radius);
    float best = 1e9f;
    for (size_t i = 0; i < n; ++i) {
        best = std::min(best, SegmentSegmentDistance(a, b, hull[i], hull[(i + 1) % n]));
        if (n == 2) break;
    }
    // A segment wholly inside crosses no edge, so the edge distances miss it. Testing a alone
    // suffices: if only b were inside, the segment would cross the outline and best would already
    // be 0.
    if (n >= 3) {
        bool inside = true;
        for (size_t i = 0; i < n; ++i)
            if (Cross(hull[(i + 1) % n] - hull[i], a - hull[i]) < 0.0f) inside = false;
        if (inside) return 0.0f;
    }
    return std::max(0.0f, best - radius);
}

}  // namespace pulpline::autopilot
