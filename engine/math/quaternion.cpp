/*
 * Builds, blends, measures and applies rotations stored as quaternions with w as the scalar part.
 * Rotating a vector and reading Euler angles both assume unit length, so the builders and blends
 * here produce normalised results. Since q and -q are the same rotation, Angle ignores the sign of
 * the dot product and the blends flip one input when it is negative.
 */
#include "engine/math/quaternion.h"

#include <cmath>

namespace pulpline {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    // A quaternion holds half the angle: 90 degrees about (0, 1, 0) gives (0, 0.7071, 0, 0.7071).
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    // The rightmost factor acts first: z, then x, then y. eulerAngles undoes exactly this order,
    // so the two must change together.
    return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
}

// Expects perpendicular unit axes. Each branch solves first for a component known to be large,
// which keeps the divisor s well away from zero. A half turn about y has diagonal (-1, 1, -1) and
// trace -1, so the m11 branch runs with s = 4 and yields (0, 1, 0, 0).
static Quaternion FromBasis(Vector3 xa, Vector3 ya, Vector3 za) {
    // Columns of the rotation matrix are the basis vectors.
    const float m00 = xa.x, m01 = ya.x, m02 = za.x;
    const float m10 = xa.y, m11 = ya.y, m12 = za.y;
    const float m20 = xa.z, m21 = ya.z, m22 = za.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 za = forward.normalized();
    if (za.sqrMagnitude() == 0.0f) return identity();
    Vector3 xa = Vector3::Cross(up, za).normalized();
    if (xa.sqrMagnitude() == 0.0f) {
        // Forward parallel to up: any perpendicular right axis will do.
        xa = Vector3::Cross(std::fabs(za.y) < 0.9f ? Vector3::up() : Vector3::right(), za).normalized();
    }
    // Recomputed rather than taken from up, so the basis stays perpendicular when up leans towards
    // forward: forward (0, 0, 1) with up (0, 1, 1) gives ya = (0, 1, 0).
    const Vector3 ya = Vector3::Cross(za, xa);
    return FromBasis(xa, ya, za);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized(), b = to.normalized();
    const float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    // For opposite vectors the cross product and 1 + d both vanish, so the general formula has no
    // axis. Any axis perpendicular to a serves for the half turn; the second choice covers a lying
    // along right.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // Normalising the cross product with 1 + d yields the half angle without trigonometry: x to y
    // gives (0, 0, 1, 1), which becomes 90 degrees about z.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
    // Rotations closer than about 0.16 degrees count as equal, where acos near 1 loses precision
    // in floats.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(Quaternion q) {
    const float m = std::sqrt(Dot(q, q));
    if (m < 1e-12f) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // Flipping one end makes the blend take the shorter arc.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Here sin(theta) is too close to zero to divide by. Lerp does not clamp t, so extrapolation
    // still works.
    if (d > 0.9995f) return Lerp(a, b, t);
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Snaps to the target and avoids dividing by zero below. Otherwise 90 degrees apart with a
    // limit of 30 gives t = 1/3.
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegreesDelta / angle));
}

// Equals q * v * conjugate(q) for a unit quaternion, with two cross products instead of two full
// quaternion products.
Vector3 Quaternion::operator*(Vector3 v) const {
    const Vector3 u{x, y, z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which must become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vector3 Quaternion::eulerAngles() const {
    const float m12 = 2.0f * (y * z - w * x);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    const float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // Gimbal lock: fold z into y.
        ex = sx > 0 ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0.0f;
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

bool Approximately(Quaternion a, Quaternion b, float toleranceDegrees) {
    return Quaternion::Angle(a, b) <= toleranceDegrees;
}

}  // namespace pulpline
