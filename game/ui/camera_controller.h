// CameraController: the camera rig of the main scene. It places the rig, the field of view and the
// main light for each level; follows a target with critically damped smoothing, its goal kept inside
// moveBoundaries, optionally turning to look at it; and plays the opening move: the rig glides from
// its start pose to its end pose over waitTime seconds while a label counts down ("3", "2", "1",
// "GO!"), then the game starts.
//
// The follow runs in every physics step (in Started and, so the view settles after a win, in
// GameFinished) unless onlyOnLate or didFinish is set; then it runs once per frame after all updates,
// in Started only. Nothing follows in NotStarted or GameOver, or without a target.
//
// A scene-bound singleton with its own creation step: creation takes the offset and the rig's camera,
// and registration happens at the first instance() lookup. Build it on an inactive object, set its
// fields, then activate it, so creation sees the scene's values.
#pragma once

#include <string>

#include "engine/math/vector3.h"
#include "engine/object/ref.h"
#include "engine/render/camera.h"
#include "engine/tasks/task.h"
#include "game/core/mono_singleton.h"
#include "game/core/world_boundaries.h"

#include "game/core/level_controller.h"

namespace pulpline {

class Camera;
class GameManager;
class Light;
class TextLabel;
class Transform;

class CameraController : public Cloneable<CameraController, MonoSingleton<CameraController>> {
  public:
    Ref<Transform> target;
    Vector3 cameraOffset;               // wanted offset of the rig from the target
    float smoothFactor = 0.5f;          // 0.01..1: smooth time of the follow, seconds
    bool lookAtTarget = false;          // turn to the target after each follow step
    bool onlyOnLate = false;            // follow once per frame after all updates, not per physics step
    WorldBoundaries moveBoundaries;     // the follow goal stays inside
    bool didFinish = false;             // hidden: hands the follow to the per-frame step
    Vector3 startInitPos, startEndPos;  // world positions at the opening move's start and end
    Vector3 startInitRot, startEndRot;  // world Euler angles, degrees
    int waitTime = 3;                   // 1..3 seconds: the countdown and the move
    Ref<TextLabel> countDownText;
    bool hasCountdown = true;  // off: the rig jumps to its end pose and the game starts at once
    Ref<Light> mainLight;

    void Init() override;
    // Own creation step: no singleton registration here.
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    void SetTarget(Transform* _target);
    // With isInit the rig also goes to newOffset itself (clamped into moveBoundaries).
    void SetCurrentOffset(Vector3 newOffset, bool isInit);
    // The opening move and countdown, once per controller; shows the gameplay panel.
    void StartCountDown();
    void UpdateCameraForLevel(const CameraLevelConfig& cameraLevelConfig, float mainLightIntensity);

    Vector3 currentOffset() const { return curOffset; }
    Camera* camera() const { return mainCam.get(); }
    bool countdownStarted() const { return static_cast<bool>(countDownCor); }

  private:
    bool InState(bool finishedToo) const;
    void Follow(float deltaTime);
    Vector3 Clamp(Vector3 p) const;
    void ShowCount(std::string text);
    Task CountDown();

    Vector3 followVel;
    Vector3 curOffset;
    TaskHandle countDownCor;
    Ref<Camera> mainCam;
    Ref<GameManager> gameManager;
};

}  // namespace pulpline
