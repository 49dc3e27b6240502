#include "game/core/game_manager.h"

#include "engine/prefs/prefs.h"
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
    if (MenuManager* menus = MenuManager::instance()) menus->TogglePanel(PanelType::GamePlay, true);
}

void GameManager::GameOver() {
    if (gameState_ != GameState::Started) return;
    gameState_ = GameState::GameOver;
    Invoke("DelayedGameOverUI", uiDelayTime, [this] { DelayedGameOverUI(); });
}

void GameManager::DelayedGameOverUI() {
    if (MenuManager* menus = MenuManager::instance()) menus->TogglePanel(PanelType::GameOver, true);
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

}  // namespace pulpline
