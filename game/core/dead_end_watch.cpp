#include "game/core/dead_end_watch.h"

#include "engine/object/transform.h"
#include "engine/rope/rope.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/core/level_controller.h"
#include "game/core/level_history.h"
#include "game/core/levels_manager.h"
#include "game/player/player_controller.h"

namespace pulpline {

void DeadEndWatch::Start() {
    level_ = GetComponent<LevelController>();
    // Looked up without the singletons' lookups: a level on its own needs neither.
    levels_ = FindObjectOfType<LevelsManager>();
    game_ = FindObjectOfType<GameManager>();
    startTime_ = Time::timeAsDouble();
}

void DeadEndWatch::Update() {
    if (ended_) return;
    const GameManager* game = game_.get();
    const LevelController* level = level_.get();
    if (!game || !level) return;
    const LevelsManager* levels = levels_.get();
    if ((levels && levels->finished()) || game->gameState() == GameState::GameOver ||
        game->gameState() == GameState::GameFinished) {
        // An ended level is won or lost, not stuck.
        ended_ = true;
        stuck_.reset();
        Record();
        return;
    }
    if (game->gameState() != GameState::Started || game->paused()) return;
    const PlayerController* player = level->playerController.get();
    if (!player) return;
    const Rope* rope = player->rope.get();
    const bool atCap = rope && rope->restLength() >= player->maxRopeLength - capTolerance;
    // Winding the rope tighter round a fruit is headway too, though nothing squeezes until it is
    // tight enough: each fall of the strain by tightenStep from its highest since the last fall counts
    // along with the squeezes (a burst slackens the rope, and the next fruit is wound tight again).
    const float strain = player->lastRopeStrain();
    if (!atCap || strain > strainMark_) {
        strainMark_ = strain;
    } else if (strain < strainMark_ - tightenStep) {
        strainMark_ = strain;
        ++headway_;
    }
    // So is walking on: a rope at its cap that still lets the character go where it likes (it slides
    // round what it has caught) is no dead end yet.
    const Vector3 at = player->transform()->position();
    if (!atCap) {
        walkMark_ = at;
    } else if (Vector3::Distance(at, walkMark_) > walkStep) {
        walkMark_ = at;
        ++headway_;
    }
    const std::optional<float> before = stuck_;
    Observe(static_cast<float>(Time::timeAsDouble() - startTime_), atCap,
            level->SqueezeProgress() + static_cast<float>(headway_));
    if (stuck_ != before) Record();
}

void DeadEndWatch::Observe(float levelSeconds, bool atCap, float headway) {
    const bool moved = headway != lastHeadway_;
    lastHeadway_ = headway;
    if (!atCap) {
        quietFrom_.reset();
        stuck_.reset();
        return;
    }
    if (!quietFrom_ || moved) {
        quietFrom_ = levelSeconds;
        stuck_.reset();
    }
    if (!stuck_ && levelSeconds - *quietFrom_ >= quietSeconds) stuck_ = levelSeconds;
}

void DeadEndWatch::Record() const {
    if (LevelHistory* history = Runtime::Current()->FindService<LevelHistory>())
        if (LevelRecord* record = history->current()) record->stuck = stuck_;
}

}  // namespace pulpline
