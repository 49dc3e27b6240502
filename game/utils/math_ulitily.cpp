#include "game/utils/math_ulitily.h"

#include "game/utils/my_math_utils.h"

namespace pulpline::MyMathStuff {

// One implementation behind both names, so the two can never drift apart.
Vector3 MathUlitily::GetRandomRotation() { return MyMathUtils::GetRandomRotation(); }

Vector3 MathUlitily::GetRandomRotationNormalized() { return MyMathUtils::GetRandomRotationNormalized(); }

Vector3 MathUlitily::CalculateBezierPoint(Vector3 startPoint, Vector3 pointA, Vector3 pointB,
                                          Vector3 endPoint, float t, float curveHeight) {
    return MyMathUtils::CalculateBezierPoint(startPoint, pointA, pointB, endPoint, t, curveHeight);
}

}  // namespace pulpline::MyMathStuff
