// MyMathUtils: static math helpers any component may call — random rotations, the lifted cubic Bezier
// point the Bezier tweens follow, a look-at rotation, a triangle's area, and turning a point about a
// pivot in 2D (radians) and 3D (degrees). Random draws come from the engine's seeded global stream.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace pulpline::MyMathStuff {

class MyMathUtils {
  public:
    MyMathUtils() = delete;

    // Euler angles in degrees, each uniform in [-360, 360], drawn x, y, z.
    static Vector3 GetRandomRotation();
    // Each component uniform in [0, 1], drawn x, y, z.
    static Vector3 GetRandomRotationNormalized();
    // The cubic Bezier point at t clamped to [0, 1], lifted along world up by
    // curveHeight * sin(t * pi) with the unclamped t.
    static Vector3 CalculateBezierPoint(Vector3 startPoint, Vector3 pointA, Vector3 pointB, Vector3 endPoint,
                                        float t, float curveHeight);
    // Forward along targetPosition - objPosition, world up as the hint.
    static Quaternion GetLookAtRotation(Vector3 objPosition, Vector3 targetPosition);
    // Never negative; independent of the winding.
    static float TriangleArea(Vector3 vertexA, Vector3 vertexB, Vector3 vertexC);
    // Counter-clockwise for positive `angle` (radians), x right and y up.
    static Vector2 RotatePoint2D(Vector2 point, Vector2 pivot, float angle);
    // About the line through `pivot` along `axis`, by `angle` degrees.
    static Vector3 RotatePoint3D(Vector3 point, Vector3 pivot, Vector3 axis, float angle);
};

}  // namespace pulpline::MyMathStuff
