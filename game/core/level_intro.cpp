#include "game/core/level_intro.h"

#include "engine/object/transform.h"
#include "game/core/game_manager.h"
#include "game/core/level_controller.h"
#include "game/core/level_history.h"
#include "game/core/levels_manager.h"
#include "game/ui/camera_controller.h"

namespace pulpline {

void LevelIntro::Awake() {
    // Looked up without the singleton's lookup: a scene without a game manager needs none.
    if (GameManager* game = FindObjectOfType<GameManager>()) game->startOnFirstFrame = false;
}

bool LevelIntro::FirstAttempt() const {
    // The level progression started before us (it made this level), so its entry for this go is open.
    const LevelsManager* levels = FindObjectOfType<LevelsManager>();
    LevelHistory* history = Runtime::Current()->FindService<LevelHistory>();
    if (!levels || !history || !history->current()) return true;
    return history->Attempt(levels->currentLevelIndexValue()) == 0;
}

void LevelIntro::Start() {
    CameraController* camera = CameraController::instance();
    if (!camera) {
        if (GameManager* game = GameManager::instance()) game->StartGame();
        return;
    }
    // The level's own pose, as written: blending Euler angles read back from a rotation could wrap.
    if (const LevelController* level = GetComponent<LevelController>()) {
        camera->startEndPos = level->cameraLevelConfig.cameraPos;
        camera->startEndRot = level->cameraLevelConfig.cameraRot;
    } else {
        camera->startEndPos = camera->transform()->position();
        camera->startEndRot = camera->transform()->eulerAngles();
    }
    camera->startInitPos = camera->startEndPos + startOffset;
    camera->startInitRot = camera->startEndRot + startTilt;
    // A retry starts at once, so the next touch walks: the move and the digits belong to the first go.
    camera->hasCountdown = FirstAttempt();
    camera->StartCountDown();
}

}  // namespace pulpline
