/*
 * Moves the camera rig in two phases: an opening task that can blend it from a start pose to an
 * end pose under a countdown, then a smoothed follow of the target. StartCountDown launches the
 * task, which calls StartGame once the rig is in its end pose. The follow runs in the fixed step
 * or in LateUpdate, chosen by onlyOnLate and didFinish, and both share curOffset and followVel.
 */
#include "game/ui/camera_controller.h"

#include <algorithm>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/scene/time.h"
#include "engine/ui/text_label.h"
#include "game/core/game_manager.h"
#include "game/core/session_manager.h"
#include "game/effects/game_sounds.h"
#include "game/ui/menu_manager.h"

namespace pulpline {

namespace {
constexpr float kGoShownSeconds = 0.5f;
constexpr float kAfterCountdownSeconds = 3.0f;
}  // namespace

void CameraController::Init() {
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

void CameraController::Awake() {
    curOffset = cameraOffset;
    mainCam = GetComponentInChildren<Camera>();
}

void CameraController::Start() {
    gameManager = GameManager::instance();
    if (SessionManager* session = SessionManager::Instance())
        if (session->shouldAdaptCamera) session->AdaptCameraToDevice();
}

bool CameraController::InState(bool finishedToo) const {
    const GameManager* gm = gameManager.get();
    if (!gm) return false;
    const GameState state = gm->gameState();
    return state == GameState::Started || (finishedToo && state == GameState::GameFinished);
}

void CameraController::FixedUpdate() {
    if (onlyOnLate || didFinish || !target || !InState(true)) return;
    Follow(Time::deltaTime());  // the physics step inside a fixed step
}

void CameraController::LateUpdate() {
    // The flag test is the opposite of the one in FixedUpdate, so for given flags only one of the
    // two moves the rig. A finished game stops the follow here but not there.
    if (!(onlyOnLate || didFinish) || !target || !InState(false)) return;
    Follow(Time::deltaTime());
}

Vector3 CameraController::Clamp(Vector3 p) const {
    // Maximum first, then minimum: with crossed bounds the minimum wins.
    const WorldBoundaries& b = moveBoundaries;
    auto axis = [](float v, float lo, float hi) {
        if (v > hi) v = hi;
        if (v < lo) v = lo;
        return v;
    };
    return {axis(p.x, b.xMin, b.xMax), axis(p.y, b.yMin, b.yMax), axis(p.z, b.zMin, b.zMax)};
}

void CameraController::Follow(float deltaTime) {
    const Transform* followed = target.get();
    Transform* rig = transform();
    const Vector3 goal = Clamp(followed->position() + curOffset);
    // The goal is clamped, not the result, so the rig eases up to a boundary. followVel carries
    // the speed from call to call and must persist for smooth motion.
    rig->SetPosition(Vector3::SmoothDamp(rig->position(), goal, followVel, smoothFactor, deltaTime));
    // Aims at the target's unclamped position, so a rig held at a boundary still turns after it.
    if (lookAtTarget) rig->LookAt(followed->position());
}

void CameraController::SetTarget(Transform* _target) { target = _target; }

void CameraController::SetCurrentOffset(Vector3 newOffset, bool isInit) {
    curOffset = newOffset;
    // The offset itself is the position here, as if the target stood at the origin.
    if (isInit) transform()->SetPosition(Clamp(newOffset));
}

void CameraController::UpdateCameraForLevel(const CameraLevelConfig& cameraLevelConfig,
                                            float mainLightIntensity) {
    transform()->SetPosition(cameraLevelConfig.cameraPos);
    transform()->SetEulerAngles(cameraLevelConfig.cameraRot);
    if (Camera* cam = mainCam.get()) cam->fieldOfView = cameraLevelConfig.cameraFOV;
    if (Light* light = mainLight.get()) light->intensity = mainLightIntensity;
}

void CameraController::StartCountDown() {
    // While the handle is set, a repeated call neither opens the panel nor starts a second task.
    if (countDownCor) return;
    if (MenuManager* menus = MenuManager::instance()) menus->TogglePanel(PanelType::GamePlay, true);
    countDownCor = StartTask(CountDown());
}

void CameraController::ShowCount(std::string text) {
    if (TextLabel* label = countDownText.get()) label->text = std::move(text);
}

Task CameraController::CountDown() {
    // The task belongs to this component, so it never outlives the rig it moves.
    if (hasCountdown) {
        int seconds = waitTime;
        ShowCount(std::to_string(seconds));
        GameSounds::Countdown(false);
        if (TextLabel* label = countDownText.get()) label->gameObject()->SetActive(true);
        float elapsed = 0.0f, t = 0.0f;
        // A waitTime of 0 or less gives a one-second blend instead of a division by zero.
        const float speed = 1.0f / static_cast<float>(std::max(waitTime, 1));
        do {
            const float dt = Time::deltaTime();
            t += dt * speed;
            const float k = Mathf::Clamp01(t);
            transform()->SetPosition(Vector3::LerpUnclamped(startInitPos, startEndPos, k));
            // Euler angles blended component by component, not as rotations.
            transform()->SetEulerAngles(Vector3::LerpUnclamped(startInitRot, startEndRot, k));
            elapsed += dt;
            // The excess over a second is dropped: each digit shows for at least a whole second.
            if (elapsed >= 1.0f) {
                // Digits and blend keep separate clocks. With waitTime 3 and frames of 0.4 s,
                // digits change at 1.2 s and 2.4 s and the blend ends at 3.2 s, so 0 never shows.
                --seconds;
                elapsed = 0.0f;
                ShowCount(std::to_string(seconds));
                if (seconds > 0) GameSounds::Countdown(false);
            }
            co_await NextFrame{};
        } while (t < 1.0f);
        ShowCount("GO!");
        GameSounds::Countdown(true);
    }
    // Without a countdown, this is the task's only placement of the rig.
    transform()->SetPosition(startEndPos);
    transform()->SetEulerAngles(startEndRot);
    // Called before the waits, so play begins while the label is still up.
    if (GameManager* gm = GameManager::instance()) gm->StartGame();
    co_await WaitSeconds{kGoShownSeconds};
    if (TextLabel* label = countDownText.get()) label->gameObject()->SetActive(false);
    co_await WaitSeconds{kAfterCountdownSeconds};
}

}  // namespace pulpline
