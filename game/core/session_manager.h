// SessionManager: the one component that lives for the whole run. It sits in the start-up scene, keeps
// itself alive across scene loads and loads the main scene 1.1 seconds after it starts. While the game
// runs it adapts the main camera's field of view to the screen's aspect ratio, reports the start and
// end of every level to the analytics SDK (only when shouldUseSDK is set), and at quit writes the
// "first_game" marker into the preferences store. It is not a MonoSingleton: it keeps its own Instance.
#pragma once

#include <optional>

#include "engine/analytics/analytics_events.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/scene/runtime_local.h"

namespace pulpline {

class SessionManager : public Cloneable<SessionManager> {
  public:
    // The live session object, or null when the start-up scene never loaded.
    static SessionManager* Instance() { return instance->get(); }

    bool shouldUseSDK = false;  // off: the analytics calls do nothing at all
    bool shouldAdaptCamera = true;
    float baseAndroidCameraSize = 60.0f;  // field of view (degrees) at the 9:16 reference aspect
    float minAndroidCameraSize = 60.0f;   // applied last, so it wins over the maximum
    float maxAndroidCameraSize = 65.0f;

    // Progression start for level number `lvl`; `startingMoney` is not used.
    void LogGameStarted(int lvl, int startingMoney);
    // Progression end (complete when didWin, else fail) for the level started last; `lvl` is not used.
    void LogGameEnded(int lvl, bool didWin, float score, float finalMoney);
    // Adapts the main camera's field of view when shouldAdaptCamera is set.
    void AdaptCameraToDevice();

    // The handle of the level whose start was reported last; none before the first.
    const std::optional<AnalyticsLevel>& currentAnalyticsLevel() const { return currentAnalyticsLevel_; }

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

  private:
    void AdaptCameraForAndroid();
    void LoadMainScene();

    static inline RuntimeLocal<Ref<SessionManager>> instance;  // one per runtime

    std::optional<AnalyticsLevel> currentAnalyticsLevel_;
};

}  // namespace pulpline
