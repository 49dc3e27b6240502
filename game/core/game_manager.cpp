#include "game/core/game_manager.h"

#include "engine/audio/audio.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "game/core/levels_manager.h"
#include "game/effects/game_sounds.h"
#include "game/ui/menu_manager.h"
#include "game/utils/coroutine_utils.h"

namespace pulpline {

void GameManager::Init() {
    persistOnSceneLoad = false;
    MonoSingleton::Init();
}

void GameManager::Awake() {
    // Own creation step: no registration here, the first lookup does it.
    if (deleteData) Runtime::Current()->prefs().DeleteAll();
}

void GameManager::Start() {
    if (startOnFirstFrame) StartGame();
}

void GameManager::StartGame() {
    if (gameState_ == GameState::Started) return;
    gameState_ = GameState::Started;
    // Play begins in step with the fixed clock, however long the menus and the countdown took.
    Runtime::Current()->RestartFixedClock();
    if (MenuManager* menus = MenuManager::instance()) menus->TogglePanel(PanelType::GamePlay, true);
}

void GameManager::GameOver() {
    if (gameState_ != GameState::Started) return;
    gameState_ = GameState::GameOver;
    Invoke("DelayedGameOverUI", uiDelayTime, [this] { DelayedGameOverUI(); });
}

void GameManager::DelayedGameOverUI() {
    if (MenuManager* menus = MenuManager::instance()) menus->TogglePanel(PanelType::GameOver, true);
    GameSounds::LevelLost();
}

void GameManager::GameFinished(float levelMenuDelay) {
    if (gameState_ != GameState::Started) return;
    gameState_ = GameState::GameFinished;
    if (CoroutineUtils* utils = CoroutineUtils::instance())
        utils->DelayedAction(
            [] {
                if (MenuManager* menus = MenuManager::instance())
                    menus->TogglePanel(PanelType::GameFinished, true);
            },
            levelMenuDelay);
}

void GameManager::PlayNextLevel() {
    Runtime* rt = Runtime::Current();
    // Every task, not only ours: a pending panel switch or meter animation must not outlive the level.
    rt->scheduler().KillAll();
    rt->scenes().LoadScene(mainSceneId);
}

bool GameManager::CanPause() const {
    if (paused_) return false;
    if (gameState_ != GameState::Started && gameState_ != GameState::NotStarted) return false;
    // Looked up once, without the singleton's lookup: a scene without levels needs none.
    if (!levelsLookedUp_) {
        levels_ = FindObjectOfType<LevelsManager>();
        levelsLookedUp_ = true;
    }
    const LevelsManager* levels = levels_.get();
    return !(levels && levels->finished());
}

bool GameManager::Pause() {
    if (!CanPause()) return false;
    paused_ = true;
    timeScaleBeforePause_ = Time::timeScale();
    Time::SetTimeScale(0.0f);
    Runtime::Current()->Service<Audio>().SetPaused(true);
    return true;
}

void GameManager::Resume() {
    if (!paused_) return;
    paused_ = false;
    Time::SetTimeScale(timeScaleBeforePause_);
    Runtime::Current()->Service<Audio>().SetPaused(false);
}

void GameManager::RestartLevel() {
    // Only from a pause, so only a level still being played: an ended one goes on as it ended.
    if (!paused_) return;
    Resume();
    PlayNextLevel();
}

void GameManager::OnDestroy() { Resume(); }

}  // namespace pulpline
