/*
 * Runs timed changes as frame tasks. A public method rejects null objects, builds a task from one
 * of the coroutines in the unnamed namespace and passes it to Launch, which ties it to an object
 * on the scheduler. Simple moves, turns, scales and blend-shape fades share TimedChange, while
 * paths, curves, pulses, shakes, alignment and colour fades have loops of their own. Tasks keep
 * their progress in their own locals and know nothing of each other, so two tasks driving the same
 * property overwrite each other's writes.
 */
#include "game/utils/coroutine_utils.h"

#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/object/transform.h"
#include "engine/random/random.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/time.h"
#include "engine/ui/rect_transform.h"
#include "game/utils/my_math_utils.h"

namespace pulpline {

namespace {

constexpr const char* kTooFewWaypoints = "At least 2 waypoints are required for a path.";
constexpr const char* kTooFewBezierPoints = "At least 4 points are required for a Bezier curve.";

// Starts `task` with `target` as the object whose destruction ends it. Nothing is started without a
// live target: an untargeted task would run on into whatever replaced it.
TaskHandle Launch(Task task, Ref<Object> target) {
    Runtime* rt = Runtime::Current();
    // The empty handle is the caller's sign that nothing was started.
    if (!rt || !target) return {};
    return rt->scheduler().Run(std::move(task), std::move(target));
}

// The reading and writing helpers must get the same flag within one task; otherwise a start taken
// in one space would be mixed with a target in the other.
Vector3 ReadPosition(const Transform& t, bool local) { return local ? t.localPosition() : t.position(); }
void WritePosition(Transform& t, bool local, Vector3 p) {
    if (local)
        t.SetLocalPosition(p);
    else
        t.SetPosition(p);
}

// The shared timed change toward a target: write start + (target - start) * fraction, then add the
// frame time; the last write is the target itself. read/write/mix are small lambdas over one property.
template <class Value, class Read, class Write, class Mix>
Task TimedChange(Read read, Write write, Mix mix, Value target, float duration) {
    // Read once, before the first write. Changes made by other code during the run are overwritten
    // at the next write, not blended in.
    const Value start = read();
    float elapsed = 0.0f;
    // From 0 to 10 over 1 second with 0.4-second frames, the loop writes 0, 4 and 8, then leaves
    // at 1.2 and the closing write gives 10.
    while (elapsed < duration) {
        write(mix(start, target, Mathf::Clamp01(elapsed / duration)));
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
    // The loop stops before the fraction reaches 1, so this write is what lands on the exact
    // target. With a duration of 0 or less it is the sole write, and the division above is never
    // reached.
    write(target);
}

// Does not clamp f itself; TimedChange passes a fraction already held to 0..1.
Vector3 MixVector(Vector3 a, Vector3 b, float f) { return a + (b - a) * f; }

// Not a coroutine itself: it builds the lambdas and returns the task made by TimedChange. They
// capture by value because they are stored in that task and run long after this function has
// returned; a reference to t or local would dangle.
Task MoveTask(Ref<Transform> t, Vector3 target, float duration, bool local) {
    return TimedChange([t, local] { return ReadPosition(*t, local); },
                       [t, local](Vector3 p) { WritePosition(*t, local, p); }, MixVector, target, duration);
}

Task RotateTask(Ref<Transform> t, Quaternion target, float duration, bool local) {
    // Same scheme as MoveTask, but mixed with Slerp, because blending two rotations component by
    // component would not give an even turn.
    return TimedChange([t, local] { return local ? t->localRotation() : t->rotation(); },
                       [t, local](Quaternion q) {
                           if (local)
                               t->SetLocalRotation(q);
                           else
                               t->SetRotation(q);
                       },
                       Quaternion::Slerp, target, duration);
}

Task ScaleTask(Ref<Transform> t, Vector3 target, float duration) {
    return TimedChange([t] { return t->localScale(); }, [t](Vector3 s) { t->SetLocalScale(s); }, MixVector,
                       target, duration);
}

Task PathTask(Ref<Transform> t, std::vector<Vector3> waypoints, float duration, bool lookAtTheTarget,
              bool local) {
    // Also protects the arithmetic below: one waypoint would divide by zero, and an empty list
    // would wrap the unsigned size() - 1 to a huge number.
    if (waypoints.size() < 2) {
        Log::Error(kTooFewWaypoints);
        co_return;
    }
    // Four waypoints over 6 seconds give 2 seconds to each of the three segments whatever their
    // length, so the transform moves faster along the longer ones.
    const float timePerSegment = duration / static_cast<float>(waypoints.size() - 1);
    for (size_t i = 0; i + 1 < waypoints.size(); ++i) {
        const Vector3 start = waypoints[i];
        const Vector3 end = waypoints[i + 1];
        // Each segment restarts its clock; time left over from the last one is dropped.
        float elapsed = 0.0f;
        // With 1-second segments and 0.4-second frames, a segment writes at 0, 0.4 and 0.8 and
        // hands over at 1.2, so the whole path can take longer than its duration.
        while (elapsed < timePerSegment) {
            WritePosition(*t, local, Vector3::Lerp(start, end, elapsed / timePerSegment));
            // Comes after the position write, so the direction is taken from where the transform
            // stands in this frame.
            if (lookAtTheTarget) t->LookAt(end, Vector3::up());
            elapsed += Time::deltaTime();
            co_await NextFrame{};
        }
    }
    // The segment loop stops short of each end point, so the last waypoint needs its own write. It
    // is also the sole write when the duration is 0 or less.
    WritePosition(*t, local, waypoints.back());
}

Task BezierTask(Ref<Transform> t, std::vector<Vector3> points, float duration, float curveHeight,
                bool local) {
    if (points.size() < 4) {
        Log::Error(kTooFewBezierPoints);
        co_return;
    }
    const Vector3 startPoint = points[0], pointA = points[1], pointB = points[2], endPoint = points[3];
    float elapsed = 0.0f;
    while (elapsed < duration) {
        // The fraction stays below 1 inside the loop. That matters because the lift follows the
        // unclamped value and would change sign beyond 1.
        WritePosition(*t, local,
                      MyMathStuff::MyMathUtils::CalculateBezierPoint(startPoint, pointA, pointB, endPoint,
                                                                     elapsed / duration, curveHeight));
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
    // The lift has faded to about zero by the end of the curve, so landing on the plain end point
    // causes no jump in height.
    WritePosition(*t, local, endPoint);
}

// 0 -> 1 -> 0 over 2 * duration. A duration of 0 or less sits at the top instead of dividing by zero.
float PulseFraction(float elapsed, float duration) {
    if (duration <= 0.0f) return 1.0f;
    // With a duration of 2, elapsed times of 1, 2, 3 and 4 give 0.5, 1, 0.5 and 0.
    return Mathf::Clamp01(Mathf::PingPong(elapsed, duration) / duration);
}

Task PulseTask(Ref<Transform> t, Vector3 minScale, Vector3 maxScale, float duration) {
    float elapsed = 0.0f;
    for (;;) {
        // Time is added before the write, so the first scale shown is already one frame into the
        // rise, not minScale itself.
        elapsed += Time::deltaTime();
        t->SetLocalScale(Vector3::Lerp(minScale, maxScale, PulseFraction(elapsed, duration)));
        co_await NextFrame{};
    }
}

Task RiseOnceTask(Ref<Transform> t, Vector3 minScale, Vector3 maxScale, float duration) {
    float elapsed = 0.0f;
    // The last pass begins at or below the duration and steps beyond it, where the pulse has
    // already turned back. With a duration of 1 and 0.3-second frames the fractions are 0.3, 0.6,
    // 0.9 and then 0.8, for an elapsed time of 1.2.
    while (elapsed <= duration) {
        elapsed += Time::deltaTime();
        t->SetLocalScale(Vector3::Lerp(minScale, maxScale, PulseFraction(elapsed, duration)));
        co_await NextFrame{};
    }
}

Task ShakeTask(Ref<Transform> t, float startIntensity, float maxIntensity, float duration) {
    // Each offset is added to this stored position and not to the current one, so the jitter
    // cannot drift. Movement by other code during the shake is lost, since the last write returns
    // here.
    const Vector3 rest = t->position();
    float elapsed = 0.0f;
    bool first = true;
    while (elapsed < duration) {
        // A frame in which no game time passes (a pause) leaves the shake where it stands.
        if (!first && Time::deltaTime() <= 0.0f) {
            co_await NextFrame{};
            continue;
        }
        first = false;
        const float x = Random::Range(-1.0f, 1.0f);
        const float y = Random::Range(-1.0f, 1.0f);
        const float z = Random::Range(-1.0f, 1.0f);
        const float f = elapsed / duration;
        // The square keeps the shake strong early and drops it quickly near the end. Halfway
        // through, k is 1 - 0.25 = 0.75, so going from a maximum of 2 to a start value of 0 the
        // intensity is still 1.5.
        const float k = Mathf::Clamp01(1.0f - f * f);
        const float intensity = startIntensity + (maxIntensity - startIntensity) * k;
        t->SetPosition(rest + Vector3{x, y, z} * intensity);
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
    // Removes the last random offset, which is not zero even when the intensity has nearly faded.
    t->SetPosition(rest);
}

Task AlignTask(Ref<Transform> source, Ref<Transform> target, float duration, bool local, bool alignPosition,
               bool alignRotation, bool alignScale) {
    float elapsed = 0.0f;
    while (elapsed < duration) {
        // The scheduler watches the source; the target may go on its own.
        if (!target) co_return;
        // Copies outright instead of blending: the source jumps to the target in the first pass,
        // and the duration sets how long it goes on following.
        if (alignPosition) WritePosition(*source, local, ReadPosition(*target, local));
        if (alignRotation) {
            if (local)
                source->SetLocalRotation(target->localRotation());
            else
                source->SetRotation(target->rotation());
        }
        if (alignScale) source->SetLocalScale(target->localScale());
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
}

// The action is held by value inside the task until the delay is over, so whatever it captured by
// reference or raw pointer must stay valid until then.
Task DelayTask(std::function<void()> action, float delay) {
    co_await WaitSeconds{delay};
    // Calling an empty std::function would throw, hence the test.
    if (action) action();
}

Task BlendShapeTask(Ref<SkinnedMeshRenderer> r, int index, float target, float duration) {
    // The weight takes the same straight-line path as a position: from 20 to 80, a fraction of
    // 0.25 gives 35.
    return TimedChange([r, index] { return r->GetBlendShapeWeight(index); },
                       [r, index](float w) { r->SetBlendShapeWeight(index, w); },
                       [](float a, float b, float f) { return a + (b - a) * f; }, target, duration);
}

Task ColorTask(std::weak_ptr<Material> material, std::string property, Color target, float duration) {
    // The property is looked up by name at every write, as a material's properties may be replaced.
    std::shared_ptr<Material> m = material.lock();
    if (!m) co_return;
    // The start colour is read once, so the fade runs from the colour at launch even if other code
    // sets the property later.
    const Color start = m->GetColor(property);
    m.reset();  // hold it only while writing
    float elapsed = 0.0f;
    while (elapsed < duration) {
        m = material.lock();
        if (!m) co_return;
        m->SetColor(property, Color::LerpUnclamped(start, target, Mathf::Clamp01(elapsed / duration)));
        // Must come before the wait. A local kept across co_await lives on in the suspended task,
        // and would keep the material alive for the whole fade.
        m.reset();
        elapsed += Time::deltaTime();
        co_await NextFrame{};
    }
    // The material may have gone during the last wait, so it is locked once more before the exact
    // target colour is written.
    if ((m = material.lock())) m->SetColor(property, target);
}

Ref<Transform> TransformOf(RectTransform* rt) {
    return rt ? Ref<Transform>(rt->transform()) : Ref<Transform>();
}

}  // namespace

void CoroutineUtils::Init() {
    // Set before the base Init, so the scene-bound choice is in place by the time that runs.
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

TaskHandle CoroutineUtils::MoveTransformToTargetPosition(Transform* transform, Vector3 targetPosition,
                                                         float duration, bool useLocalSpace) {
    // Null is refused here because the task bodies use their transform without checking it; the
    // same guard opens the other methods that take a raw object pointer.
    if (!transform) return {};
    return Launch(MoveTask(transform, targetPosition, duration, useLocalSpace), transform);
}

TaskHandle CoroutineUtils::RotateTransformToTargetRotation(Transform* transform, Quaternion targetRotation,
                                                           float duration, bool useLocalSpace) {
    if (!transform) return {};
    return Launch(RotateTask(transform, targetRotation, duration, useLocalSpace), transform);
}

TaskHandle CoroutineUtils::ScaleTransformToTargetScale(Transform* transform, Vector3 targetScale,
                                                       float duration) {
    if (!transform) return {};
    return Launch(ScaleTask(transform, targetScale, duration), transform);
}

TaskHandle CoroutineUtils::MoveTransformAlongPath(Transform* transform, std::vector<Vector3> waypoints,
                                                  float duration, bool lookAtTheTarget, bool useLocalSpace) {
    if (!transform) return {};
    // The waypoints were received by value and move into the task, so callers may change or
    // destroy their own vector while the path runs.
    return Launch(PathTask(transform, std::move(waypoints), duration, lookAtTheTarget, useLocalSpace),
                  transform);
}

TaskHandle CoroutineUtils::MoveTransformAlongBezierCurve(Transform* transform, std::vector<Vector3> points,
                                                         float duration, float curveHeight,
                                                         bool useLocalSpace) {
    if (!transform) return {};
    return Launch(BezierTask(transform, std::move(points), duration, curveHeight, useLocalSpace), transform);
}

TaskHandle CoroutineUtils::PingPongTransformScale(Transform* transform, Vector3 minScale, Vector3 maxScale,
                                                  float duration) {
    if (!transform) return {};
    // This task has no end of its own, so callers who want to stop the pulse while the transform
    // lives must keep the handle.
    return Launch(PulseTask(transform, minScale, maxScale, duration), transform);
}

TaskHandle CoroutineUtils::PingPonOnceTransformScale(Transform* transform, Vector3 minScale, Vector3 maxScale,
                                                     float duration) {
    if (!transform) return {};
    return Launch(RiseOnceTask(transform, minScale, maxScale, duration), transform);
}

TaskHandle CoroutineUtils::DynamicTransformShake(Transform* targetTransform, float startShakeIntensity,
                                                 float maxShakeIntensity, float shakeDuration) {
    if (!targetTransform) return {};
    return Launch(ShakeTask(targetTransform, startShakeIntensity, maxShakeIntensity, shakeDuration),
                  targetTransform);
}

TaskHandle CoroutineUtils::MoveRectTransformToTargetPosition(RectTransform* rectTransform,
                                                             Vector3 targetPosition, float duration,
                                                             bool useLocalSpace) {
    if (!rectTransform) return {};
    // Two objects are involved: the task writes to the Transform, while the scheduler watches the
    // RectTransform, so removing the latter ends the move.
    return Launch(MoveTask(TransformOf(rectTransform), targetPosition, duration, useLocalSpace),
                  rectTransform);
}

TaskHandle CoroutineUtils::RotateRectTransformToTargetRotation(RectTransform* rectTransform,
                                                               Quaternion targetRotation, float duration,
                                                               bool useLocalSpace) {
    if (!rectTransform) return {};
    return Launch(RotateTask(TransformOf(rectTransform), targetRotation, duration, useLocalSpace),
                  rectTransform);
}

TaskHandle CoroutineUtils::MoveRectTransformAlongPath(RectTransform* rectTransform,
                                                      std::vector<Vector3> waypoints, float duration,
                                                      bool useLocalSpace) {
    if (!rectTransform) return {};
    // The fixed false is the look-at choice: an interface element is moved along the path without
    // being turned toward its waypoints.
    return Launch(PathTask(TransformOf(rectTransform), std::move(waypoints), duration, false, useLocalSpace),
                  rectTransform);
}

TaskHandle CoroutineUtils::ScaleRectTransformToTargetScale(RectTransform* rectTransform, Vector3 targetScale,
                                                           float duration) {
    if (!rectTransform) return {};
    return Launch(ScaleTask(TransformOf(rectTransform), targetScale, duration), rectTransform);
}

TaskHandle CoroutineUtils::MoveRectTransformAlongBezierCurve(RectTransform* rectTransform,
                                                             std::vector<Vector3> points, float duration,
                                                             float curveHeight, bool useLocalSpace) {
    if (!rectTransform) return {};
    return Launch(
        BezierTask(TransformOf(rectTransform), std::move(points), duration, curveHeight, useLocalSpace),
        rectTransform);
}

TaskHandle CoroutineUtils::AlignTransformWithTarget(Transform* sourceTransform, Transform* targetTransform,
                                                    float duration, bool useLocalSpace, bool alignPosition,
                                                    bool alignRotation, bool alignScale) {
    // Both are needed at the start, but the scheduler is given the source to watch; AlignTask
    // checks the target itself on each pass.
    if (!sourceTransform || !targetTransform) return {};
    return Launch(AlignTask(sourceTransform, targetTransform, duration, useLocalSpace, alignPosition,
                            alignRotation, alignScale),
                  sourceTransform);
}

TaskHandle CoroutineUtils::DelayedAction(std::function<void()> action, float delay) {
    // Passing this object as the target is what ties the pending action to the scene.
    return Launch(DelayTask(std::move(action), delay), Ref<Object>(this));
}

TaskHandle CoroutineUtils::DelayedAction(std::function<void()> action, float delay, Ref<Object> owner) {
    // Use this form when the action touches a particular object: with that object as owner, the
    // action cannot run after it is destroyed.
    return Launch(DelayTask(std::move(action), delay), std::move(owner));
}

TaskHandle CoroutineUtils::ChangeBlendShapeKey(SkinnedMeshRenderer* skinnedMeshRenderer, int blendShapeIndex,
                                               float targetWeight, float duration) {
    if (!skinnedMeshRenderer) return {};
    return Launch(BlendShapeTask(skinnedMeshRenderer, blendShapeIndex, targetWeight, duration),
                  skinnedMeshRenderer);
}

TaskHandle CoroutineUtils::LerpShaderColor(const std::shared_ptr<Material>& material,
                                           std::string colorPropertyName, Color targetColor, float duration) {
    // Launch refuses tasks without a target, so this overload goes to the scheduler directly and
    // has to repeat the runtime check.
    Runtime* rt = Runtime::Current();
    if (!rt || !material) return {};
    // No scene object to watch: the task checks its weak hold on the material at every step.
    return rt->scheduler().Run(ColorTask(material, std::move(colorPropertyName), targetColor, duration));
}

TaskHandle CoroutineUtils::LerpShaderColor(Renderer* renderer, std::string colorPropertyName,
                                           Color targetColor, float duration) {
    if (!renderer) return {};
    renderer->material();  // make sure it is the renderer's own instance that changes
    // ColorTask keeps a weak hold on the material assigned now. If the renderer is given another
    // one during the fade, the task goes on with the old one and does not switch.
    return Launch(ColorTask(renderer->sharedMaterial, std::move(colorPropertyName), targetColor, duration),
                  renderer);
}

}  // namespace pulpline
