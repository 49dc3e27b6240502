#include "game/effects/moving_object_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/random/random.h"
#include "engine/scene/time.h"

namespace pulpline::QuorvaneUtilities {

namespace {

constexpr float kArrivedDistance = 0.1f;

// Holds only Refs: the finish callback may destroy this controller (or the moved object) while the
// task is running, and nothing may be touched after that.
Task RouteTask(Ref<Transform> turner, Ref<Transform> objTransform, std::vector<Vector3> movingPoints,
               float movementSpeed, float /*rotationSpeed*/, std::function<void()> _OnMovementFinish,
               float randomRadius, bool canReverseRoute) {
    while (true) {
        bool waited = false;
        for (size_t i = 0; i < movingPoints.size(); ++i) {
            if (!objTransform) co_return;
            const Vector3 endPosition =
                MovingObjectController::GetRandomPositionInRadius(movingPoints[i], randomRadius);
            const Vector3 d = endPosition - objTransform->localPosition();
            const float length = d.magnitude();
            if (Transform* t = turner.get(); t && length > 0.00001f)
                t->SetRotation(Quaternion::LookRotation(d / length));
            while (Vector3::Distance(objTransform->localPosition(), endPosition) > kArrivedDistance) {
                objTransform->SetLocalPosition(Vector3::MoveTowards(
                    objTransform->localPosition(), endPosition, Time::deltaTime() * movementSpeed));
                co_await NextFrame{};
                waited = true;
                if (!objTransform) co_return;
            }
        }
        if (_OnMovementFinish) _OnMovementFinish();
        if (!canReverseRoute || !objTransform || !turner) co_return;
        // The way back, from the last point; the same list turned round, so a lap allocates nothing.
        std::reverse(movingPoints.begin(), movingPoints.end());
        objTransform->SetPosition(movingPoints.front());
        // A route whose points all lie within reach of each other never waits: give each lap a frame.
        if (!waited) co_await NextFrame{};
    }
}

}  // namespace

void MovingObjectController::StartMovingObject(Transform* objTransform, std::vector<Vector3> transforms,
                                               float movementSpeed, float rotationSpeed,
                                               std::function<void()> _OnMovementFinish, float randomPosRadius,
                                               bool canReverseRoute) {
    if (!objTransform || transforms.empty()) return;
    objTransform->SetPosition(transforms.front());
    StartTask(RouteTask(Ref<Transform>(transform()), Ref<Transform>(objTransform), std::move(transforms),
                        movementSpeed, rotationSpeed, std::move(_OnMovementFinish), randomPosRadius,
                        canReverseRoute));
}

Vector3 MovingObjectController::GetRandomPositionInRadius(Vector3 position, float radius) {
    const float angle = Random::Range(0.0f, 6.2831855f);
    const float r = Random::Range(0.0f, radius);
    return {position.x + std::cos(angle) * r, position.y, position.z + std::sin(angle) * r};
}

}  // namespace pulpline::QuorvaneUtilities
