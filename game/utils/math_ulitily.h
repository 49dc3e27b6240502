// MathUlitily: a second home for three MyMathUtils operations (random rotations and the lifted Bezier
// point), with the same draws in the same order and the same results.
#pragma once

#include "engine/math/vector3.h"

namespace pulpline::MyMathStuff {

class MathUlitily {
  public:
    MathUlitily() = delete;

    static Vector3 GetRandomRotation();
    static Vector3 GetRandomRotationNormalized();
    static Vector3 CalculateBezierPoint(Vector3 startPoint, Vector3 pointA, Vector3 pointB, Vector3 endPoint,
                                        float t, float curveHeight);
};

}  // namespace pulpline::MyMathStuff
