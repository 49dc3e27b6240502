/*
 * Measures how far a point lies from a sphere, capsule or box surface, and how deeply two such
 * shapes overlap. Spheres and capsules are both treated as a core segment with a radius, a
 * sphere's core being one point, so one path serves every round pair. A round shape against a box
 * samples the point-to-box distance along that core, and two boxes go through a separating-axis
 * test. No state is kept between calls; the box code relies on unit, perpendicular axes and
 * non-negative half extents.
 */
#include "engine/physics/shape_queries.h"

#include <algorithm>
#include <cmath>

namespace pulpline {

namespace {

// Below this a direction is taken as undefined and up is used, so a point at a centre still gets a
// usable normal.
constexpr float kTiny = 1e-7f;

SurfacePoint AroundPoint(Vector3 c, float r, Vector3 p) {
    const Vector3 d = p - c;
    const float len = d.magnitude();
    SurfacePoint s;
    s.normal = len > kTiny ? d / len : Vector3::up();
    s.distance = len - r;
    s.point = c + s.normal * r;
    return s;
}

Vector3 OnSegment(Vector3 a, Vector3 b, Vector3 p) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // A segment of almost no length counts as the point a, which avoids dividing by a length near
    // zero.
    if (len2 < kTiny) return a;
    return a + ab * Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
}

SurfacePoint BoxSurface(const WorldShape& b, Vector3 p) {
    const Vector3 d = p - b.center;
    float local[3], clamped[3];
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        local[i] = Vector3::Dot(d, b.axes[i]);
        clamped[i] = Mathf::Clamp(local[i], -b.halfExtents[i], b.halfExtents[i]);
        // Clamping leaves an in-range coordinate unchanged, so exact comparison works; a point
        // right on a face counts as inside and gets distance 0.
        inside = inside && clamped[i] == local[i];
    }
    SurfacePoint s;
    if (!inside) {
        Vector3 diff;
        for (int i = 0; i < 3; ++i) diff += b.axes[i] * (local[i] - clamped[i]);
        s.distance = diff.magnitude();
        s.normal = diff / s.distance;
        s.point = b.center + b.axes[0] * clamped[0] + b.axes[1] * clamped[1] + b.axes[2] * clamped[2];
        return s;
    }
    // Inside: leave through the nearest face.
    int best = 0;
    // The gap is the distance left to a face pair. With half extents 1, 2, 3 and local (0.9, 0, 0)
    // the gaps are 0.1, 2 and 3, so the result is distance -0.1 along the first axis.
    float bestGap = b.halfExtents[0] - std::fabs(local[0]);
    for (int i = 1; i < 3; ++i) {
        const float gap = b.halfExtents[i] - std::fabs(local[i]);
        if (gap < bestGap) bestGap = gap, best = i;
    }
    s.distance = -bestGap;
    s.normal = b.axes[best] * (local[best] >= 0.0f ? 1.0f : -1.0f);
    s.point = p + s.normal * bestGap;
    return s;
}

bool IsRound(const WorldShape& s) { return s.kind != ShapeKind::Box; }
// A sphere's segment ends are never filled in by its factory, so its centre stands for both.
Vector3 CoreA(const WorldShape& s) { return s.kind == ShapeKind::Sphere ? s.center : s.segmentA; }
Vector3 CoreB(const WorldShape& s) { return s.kind == ShapeKind::Sphere ? s.center : s.segmentB; }

// A round shape against a box: the box's distance field is convex, so its minimum along the core
// segment is found by golden-section search.
bool RoundInBox(const WorldShape& round, const WorldShape& box, Vector3& normal, float& depth) {
    const Vector3 a = CoreA(round), b = CoreB(round);
    SurfacePoint best;
    if ((b - a).sqrMagnitude() < kTiny) {
        best = BoxSurface(box, a);
    } else {
        // With this ratio one of the two probes lands where the next pass needs it, so each pass
        // measures only one new distance. After 24 passes the bracket is about 0.00001 of the
        // segment.
        constexpr float kRatio = 0.618034f;
        float lo = 0.0f, hi = 1.0f;
        float t1 = hi - (hi - lo) * kRatio, t2 = lo + (hi - lo) * kRatio;
        float f1 = BoxSurface(box, Vector3::LerpUnclamped(a, b, t1)).distance;
        float f2 = BoxSurface(box, Vector3::LerpUnclamped(a, b, t2)).distance;
        for (int i = 0; i < 24; ++i) {
            // On a convex curve a lower value at t1 means a minimum lies before t2, so the part
            // beyond t2 can be dropped.
            if (f1 < f2) {
                hi = t2, t2 = t1, f2 = f1;
                t1 = hi - (hi - lo) * kRatio;
                f1 = BoxSurface(box, Vector3::LerpUnclamped(a, b, t1)).distance;
            } else {
                lo = t1, t1 = t2, f1 = f2;
                t2 = lo + (hi - lo) * kRatio;
                f2 = BoxSurface(box, Vector3::LerpUnclamped(a, b, t2)).distance;
            }
        }
        best = BoxSurface(box, Vector3::LerpUnclamped(a, b, 0.5f * (lo + hi)));
        // The ends are checked too: the search brackets an interior minimum only.
        for (const Vector3 end : {a, b}) {
            const SurfacePoint e = BoxSurface(box, end);
            if (e.distance < best.distance) best = e;
        }
    }
    // The surface lies one radius out from the core: with radius 0.5, a core 0.2 outside the box
    // gives depth 0.3, and one 0.1 inside gives 0.6.
    const float d = round.radius - best.distance;
    if (d <= 0.0f) return false;
    normal = best.normal;
    depth = d;
    return true;
}

bool BoxInBox(const WorldShape& a, const WorldShape& b, Vector3& normal, float& depth) {
    const Vector3 t = a.center - b.center;
    float bestDepth = Mathf::Infinity;
    Vector3 bestAxis;
    // Returns false when the axis separates the boxes, which ends the whole query; otherwise it
    // records the axis if its biased overlap is the smallest so far.
    auto test = [&](Vector3 axis, float bias) {
        const float len = axis.magnitude();
        if (len < 1e-5f) return true;  // parallel edges: covered by the face axes
        axis /= len;
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += a.halfExtents[i] * std::fabs(Vector3::Dot(a.axes[i], axis));
            rb += b.halfExtents[i] * std::fabs(Vector3::Dot(b.axes[i], axis));
        }
        const float dist = Vector3::Dot(t, axis);
        // Each box casts a half-width on the axis, so half-widths 1 and 1 with centres 1.5 apart
        // overlap by 0.5.
        const float overlap = ra + rb - std::fabs(dist);
        if (overlap <= 0.0f) return false;
        // Face axes are preferred over edge axes of nearly the same depth: steadier resting contacts.
        if (overlap * bias < bestDepth) {
            bestDepth = overlap * bias;
            // Flipped where needed so that it points from b toward a, as the caller expects of the
            // normal.
            bestAxis = dist >= 0.0f ? axis : -axis;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(a.axes[i], 1.0f) || !test(b.axes[i], 1.0f)) return false;
    // The nine edge pairs catch boxes that no face axis separates. With the 1.05 bias, an edge
    // overlap of 0.097 counts as about 0.102 and loses to a face overlap of 0.1.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(Vector3::Cross(a.axes[i], b.axes[j]), 1.05f)) return false;
    // Undo the bias to report the true depth along the chosen axis.
    float ra = 0.0f, rb = 0.0f;
    for (int i = 0; i < 3; ++i) {
        ra += a.halfExtents[i] * std::fabs(Vector3::Dot(a.axes[i], bestAxis));
        rb += b.halfExtents[i] * std::fabs(Vector3::Dot(b.axes[i], bestAxis));
    }
    normal = bestAxis;
    depth = ra + rb - std::fabs(Vector3::Dot(t, bestAxis));
    return true;
}

}  // namespace

SurfacePoint ClosestSurfacePoint(const WorldShape& shape, Vector3 p) {
    switch (shape.kind) {
        case ShapeKind::Sphere:
            return AroundPoint(shape.center, shape.radius, p);
        case ShapeKind::Capsule:
            return AroundPoint(OnSegment(shape.segmentA, shape.segmentB, p), shape.radius, p);
        case ShapeKind::Box:
            return BoxSurface(shape, p);
    }
    return {};
}

// Solves for s on the unbounded lines, derives t from it, and when t leaves [0, 1] clamps it and
// solves s again for that end. Segments of almost no length are handled first because a and e are
// divisors.
void ClosestSegmentParameters(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, float& s, float& t) {
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Vector3::Dot(d2, r);
    if (a <= kTiny && e <= kTiny) {
        s = t = 0.0f;
        return;
    }
    if (a <= kTiny) {
        s = 0.0f;
        t = Mathf::Clamp01(f / e);
        return;
    }
    const float c = Vector3::Dot(d1, r);
    if (e <= kTiny) {
        t = 0.0f;
        s = Mathf::Clamp01(-c / a);
        return;
    }
    const float b = Vector3::Dot(d1, d2);
    const float denom = a * e - b * b;
    // Parallel segments make denom vanish; s then starts at 0 and the t step below still corrects
    // it if needed.
    s = denom > kTiny ? Mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
    t = (b * s + f) / e;
    if (t < 0.0f) {
        t = 0.0f;
        s = Mathf::Clamp01(-c / a);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = Mathf::Clamp01((b - c) / a);
    }
}

bool ShapesPenetrate(const WorldShape& a, const WorldShape& b, Vector3& normal, float& depth) {
    if (IsRound(a) && IsRound(b)) {
        float s, t;
        ClosestSegmentParameters(CoreA(a), CoreB(a), CoreA(b), CoreB(b), s, t);
        const Vector3 pa = Vector3::LerpUnclamped(CoreA(a), CoreB(a), s);
        const Vector3 pb = Vector3::LerpUnclamped(CoreA(b), CoreB(b), t);
        const Vector3 d = pa - pb;
        const float len = d.magnitude();
        const float overlap = a.radius + b.radius - len;
        if (overlap <= 0.0f) return false;
        // Cores that touch or cross give no direction, so the push is upward with the sum of the
        // radii as depth.
        normal = len > kTiny ? d / len : Vector3::up();
        depth = overlap;
        return true;
    }
    if (IsRound(a)) return RoundInBox(a, b, normal, depth);
    if (IsRound(b)) {
        if (!RoundInBox(b, a, normal, depth)) return false;
        // The arguments were swapped, so the normal came back pointing from a toward b.
        normal = -normal;
        return true;
    }
    return BoxInBox(a, b, normal, depth);
}

}  // namespace pulpline
