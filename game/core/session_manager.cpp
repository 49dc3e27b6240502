#include "game/core/session_manager.h"

#include "engine/analytics/analytics.h"
#include "engine/object/game_object.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"

namespace pulpline {

namespace {
constexpr float kLoadMainSceneDelay = 1.1f;  // seconds after the session object starts
constexpr int kMainScene = 1;
constexpr float kReferenceAspect = 0.5625f;  // 9:16
}  // namespace

void SessionManager::Awake() {
    if (*instance && instance->get() != this) {
        // Deferred: whoever is building the start-up scene still holds this object.
        Destroy(gameObject());
        return;
    }
    *instance = this;
    Runtime::Current()->scenes().KeepAlive(gameObject());
}

void SessionManager::Start() {
    // A duplicate waiting for its end-of-frame destruction must not load anything.
    if (instance->get() != this) return;
    Invoke("LoadMainScene", kLoadMainSceneDelay, [this] { LoadMainScene(); });
}

void SessionManager::LoadMainScene() { Runtime::Current()->scenes().LoadScene(kMainScene); }

void SessionManager::AdaptCameraToDevice() {
    if (shouldAdaptCamera) AdaptCameraForAndroid();
}

void SessionManager::AdaptCameraForAndroid() {
    const Runtime* rt = Runtime::Current();
    if (!rt || rt->screenWidth() <= 0 || rt->screenHeight() <= 0) return;
    const float aspect = static_cast<float>(rt->screenWidth()) / static_cast<float>(rt->screenHeight());
    float fov = baseAndroidCameraSize * (kReferenceAspect / aspect);
    if (fov > maxAndroidCameraSize) fov = maxAndroidCameraSize;
    if (fov < minAndroidCameraSize) fov = minAndroidCameraSize;
    if (Camera* cam = Camera::main()) cam->fieldOfView = fov;
}

void SessionManager::LogGameStarted(int lvl, int /*startingMoney*/) {
    if (!shouldUseSDK) return;
    Analytics& sdk = Runtime::Current()->Service<Analytics>();
    ProgressionStartEvent start;  // a new, empty event-values record
    currentAnalyticsLevel_ = sdk.Level(lvl);
    sdk.ProgressionStart(*currentAnalyticsLevel_, start);
}

void SessionManager::LogGameEnded(int /*lvl*/, bool didWin, float score, float finalMoney) {
    if (!shouldUseSDK) return;
    Analytics& sdk = Runtime::Current()->Service<Analytics>();
    ProgressionEndEvent end;
    end.score = score;
    end.money = finalMoney;
    end.progressionValue = didWin ? 1.0f : 0.0f;
    // With no start reported there is no level handle; the SDK refuses the end and says so itself.
    const AnalyticsLevel level = currentAnalyticsLevel_.value_or(AnalyticsLevel{});
    if (didWin)
        sdk.ProgressionComplete(level, end);
    else
        sdk.ProgressionFail(level, end);
}

void SessionManager::OnApplicationQuit() { Runtime::Current()->prefs().SetInt("first_game", 0); }

}  // namespace pulpline
