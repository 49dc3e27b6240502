/*
 * Stateless geometry helpers plus two random vector makers that draw from the game's shared random
 * source. Each call to a random maker uses up three draws, so adding or removing one shifts the
 * numbers later callers get. The rest depend on their arguments alone.
 */
#include "game/utils/my_math_utils.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/random/random.h"

namespace pulpline::MyMathStuff {

namespace {
// Unclamped: u outside 0..1 would run past the end points, so the caller limits it first.
Vector3 Lerp(Vector3 p, Vector3 q, float u) { return p + (q - p) * u; }
}  // namespace

Vector3 MyMathUtils::GetRandomRotation() {
    // Separate statements keep the draw order x, y, z.
    const float x = Random::Range(-360.0f, 360.0f);
    const float y = Random::Range(-360.0f, 360.0f);
    const float z = Random::Range(-360.0f, 360.0f);
    return {x, y, z};
}

Vector3 MyMathUtils::GetRandomRotationNormalized() {
    // Each component falls between 0 and 1 on its own; the vector is not scaled to unit length.
    const float x = Random::Range(0.0f, 1.0f);
    const float y = Random::Range(0.0f, 1.0f);
    const float z = Random::Range(0.0f, 1.0f);
    return {x, y, z};
}

Vector3 MyMathUtils::CalculateBezierPoint(Vector3 startPoint, Vector3 pointA, Vector3 pointB,
                                          Vector3 endPoint, float t, float curveHeight) {
    const float u = Mathf::Clamp01(t);
    // Repeated blending turns four points into three, then two, then one. For one coordinate with
    // values 0, 0, 10, 10 at u = 0.5: 0, 5, 10, then 2.5 and 7.5, then 5.
    const Vector3 p01 = Lerp(startPoint, pointA, u);
    const Vector3 p12 = Lerp(pointA, pointB, u);
    const Vector3 p23 = Lerp(pointB, endPoint, u);
    const Vector3 q0 = Lerp(p01, p12, u);
    const Vector3 q1 = Lerp(p12, p23, u);
    const Vector3 r = Lerp(q0, q1, u);
    // The lift follows the raw t, so past the ends it dips below the curve.
    return r + Vector3::up() * curveHeight * std::sin(t * 3.1415927f);
}

Quaternion MyMathUtils::GetLookAtRotation(Vector3 objPosition, Vector3 targetPosition) {
    return Quaternion::LookRotation(targetPosition - objPosition, Vector3::up());
}

float MyMathUtils::TriangleArea(Vector3 vertexA, Vector3 vertexB, Vector3 vertexC) {
    const Vector3 ab = vertexB - vertexA;
    const Vector3 ac = vertexC - vertexA;
    // The cross product's length is the area of the parallelogram on both edges, and half of it is
    // the triangle. Perpendicular edges of 3 and 4 give 12, so 6; points on one line give 0.
    const float cx = ab.y * ac.z - ab.z * ac.y;
    const float cy = ab.z * ac.x - ab.x * ac.z;
    const float cz = ab.x * ac.y - ab.y * ac.x;
    return std::sqrt(cx * cx + cy * cy + cz * cz) * 0.5f;
}

Vector2 MyMathUtils::RotatePoint2D(Vector2 point, Vector2 pivot, float angle) {
    const Vector2 d = point - pivot;
    // The angle is in radians, and positive values turn from +x toward +y: (2, 1) about (1, 1) by
    // a quarter turn lands on (1, 2).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
}

Vector3 MyMathUtils::RotatePoint3D(Vector3 point, Vector3 pivot, Vector3 axis, float angle) {
    // The rotation acts about the origin, so the pivot is subtracted first and added back
    // afterwards.
    return pivot + Quaternion::AngleAxis(angle, axis) * (point - pivot);
}

}  // namespace pulpline::MyMathStuff
