// CoroutineUtils: the game's shared library of timed changes, a scene-bound singleton. Each operation
// starts one frame task on the runtime's scheduler and returns its handle (kill it with KillTask):
// moves, rotations and scales toward a target, waypoint paths, lifted Bezier curves, scale pulses, a
// shake, an alignment, blend-shape and material-colour fades, and a delayed action.
//
// Every task takes its first step inside the call (start values are read there), writes once per
// frame after that, adds the frame time after each write, and ends on the exact target. A duration of 0
// or less writes the target at once and takes no frame. A killed task stops where it stands. A task
// ends without touching anything once its target is destroyed: the transform (or rect transform,
// renderer, material) it drives; a delayed action ends with its owner, by default this object, so a
// scene reload drops every pending action of the old scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/tasks/scheduler.h"
#include "game/core/mono_singleton.h"

namespace pulpline {

class Material;
class RectTransform;
class Renderer;
class SkinnedMeshRenderer;
class Transform;

class CoroutineUtils : public Cloneable<CoroutineUtils, MonoSingleton<CoroutineUtils>> {
  public:
    // Scene-bound: destroyed with its scene.
    void Init() override;

    // Linear move to targetPosition over `duration` seconds (local or world position).
    TaskHandle MoveTransformToTargetPosition(Transform* transform, Vector3 targetPosition, float duration,
                                             bool useLocalSpace);
    // Spherical interpolation to targetRotation (local or world rotation).
    TaskHandle RotateTransformToTargetRotation(Transform* transform, Quaternion targetRotation,
                                               float duration, bool useLocalSpace);
    // Linear change of the local scale.
    TaskHandle ScaleTransformToTargetScale(Transform* transform, Vector3 targetScale, float duration);
    // Through the waypoints with equal time per segment, starting at the first; optionally facing each
    // segment's end (a world position). Fewer than 2 waypoints: error line, nothing moves.
    TaskHandle MoveTransformAlongPath(Transform* transform, std::vector<Vector3> waypoints, float duration,
                                      bool lookAtTheTarget, bool useLocalSpace);
    // Along the lifted cubic Bezier curve of the first four points (copied at the call); ends on the
    // fourth. Fewer than 4 points: error line, nothing moves.
    TaskHandle MoveTransformAlongBezierCurve(Transform* transform, std::vector<Vector3> points,
                                             float duration, float curveHeight, bool useLocalSpace);
    // Endless pulse of the local scale, `duration` seconds each way; only a kill ends it.
    TaskHandle PingPongTransformScale(Transform* transform, Vector3 minScale, Vector3 maxScale,
                                      float duration);
    // One rise of the local scale from minScale toward maxScale; ends a little below maxScale.
    TaskHandle PingPonOnceTransformScale(Transform* transform, Vector3 minScale, Vector3 maxScale,
                                         float duration);
    // Random jitter of the world position around where it stood, fading from maxShakeIntensity to
    // startShakeIntensity over shakeDuration; back at rest exactly at the end.
    TaskHandle DynamicTransformShake(Transform* targetTransform, float startShakeIntensity,
                                     float maxShakeIntensity, float shakeDuration);

    // The interface twins drive the element's Transform (offset, turn and scale on top of its layout),
    // exactly as the operations above; they end if the RectTransform is removed.
    TaskHandle MoveRectTransformToTargetPosition(RectTransform* rectTransform, Vector3 targetPosition,
                                                 float duration, bool useLocalSpace);
    TaskHandle RotateRectTransformToTargetRotation(RectTransform* rectTransform, Quaternion targetRotation,
                                                   float duration, bool useLocalSpace);
    TaskHandle MoveRectTransformAlongPath(RectTransform* rectTransform, std::vector<Vector3> waypoints,
                                          float duration, bool useLocalSpace);
    TaskHandle ScaleRectTransformToTargetScale(RectTransform* rectTransform, Vector3 targetScale,
                                               float duration);
    TaskHandle MoveRectTransformAlongBezierCurve(RectTransform* rectTransform, std::vector<Vector3> points,
                                                 float duration, float curveHeight, bool useLocalSpace);

    // For `duration` seconds copies the chosen properties from targetTransform to sourceTransform every
    // frame (position and rotation local or world, scale always local); ends early if either goes.
    TaskHandle AlignTransformWithTarget(Transform* sourceTransform, Transform* targetTransform,
                                        float duration, bool useLocalSpace, bool alignPosition,
                                        bool alignRotation, bool alignScale);

    // Calls `action` once after `delay` seconds (scaled), from the frame's task phase, never inside this
    // call. A null action waits and does nothing. Dropped if this object goes first (a scene reload).
    TaskHandle DelayedAction(std::function<void()> action, float delay);
    // The same, dropped instead when `owner` is destroyed first (nothing is started for an empty owner).
    TaskHandle DelayedAction(std::function<void()> action, float delay, Ref<Object> owner);

    // Linear change of blend shape `blendShapeIndex` (weights 0..100) to targetWeight.
    TaskHandle ChangeBlendShapeKey(SkinnedMeshRenderer* skinnedMeshRenderer, int blendShapeIndex,
                                   float targetWeight, float duration);
    // Linear change of the named colour property, all four channels. The task holds the material
    // weakly and ends once nobody else holds it.
    TaskHandle LerpShaderColor(const std::shared_ptr<Material>& material, std::string colorPropertyName,
                               Color targetColor, float duration);
    // The same on the renderer's own material instance; ends with the renderer.
    TaskHandle LerpShaderColor(Renderer* renderer, std::string colorPropertyName, Color targetColor,
                               float duration);
};

}  // namespace pulpline
