/*
 * Each frame follows the chain from the levels manager, looked up once at start, to the current
 * level, and turns its rope, fruit and dead-end state into what the widgets show. Each widget is
 * optional and skipped when unset.
 */
#include "game/ui/gameplay_hud.h"

#include <algorithm>
#include <string>

#include "engine/object/game_object.h"
#include "engine/rope/rope.h"
#include "game/core/dead_end_watch.h"
#include "game/core/level_controller.h"
#include "game/core/levels_manager.h"
#include "game/player/player_controller.h"

namespace pulpline {

void GameplayHud::Start() {
    // Looked up without the singleton's lookup: a scene without levels shows an empty HUD.
    levels_ = FindObjectOfType<LevelsManager>();
    if (GameObject* banner = stuckBanner.get()) banner->SetActive(false);
}

void GameplayHud::Update() {
    const LevelsManager* levels = levels_.get();
    const LevelController* level =
        levels && levels->currentLevelModel ? levels->currentLevelModel->levelController.get() : nullptr;
    // Between levels the widgets keep what they last showed.
    if (!level) return;

    if (Image* gauge = ropeGauge.get()) {
        // Stays full without a player, a rope or a positive maximum, which also rules out dividing
        // by zero. With 8 of 10 units out, left is 0.2, within the default lowShare of 0.25, so
        // the low colour shows.
        float left = 1.0f;
        if (const PlayerController* player = level->playerController.get())
            if (const Rope* rope = player->rope.get(); rope && player->maxRopeLength > 0.0f)
                left = std::clamp(1.0f - rope->restLength() / player->maxRopeLength, 0.0f, 1.0f);
        gauge->fillAmount = left;
        gauge->color = left <= lowShare ? gaugeLowColor : gaugeColor;
    }

    // Never negative, so the initial shownFruits_ of -1 always differs and even a first count of 0
    // is written.
    const int fruits = std::max(level->fruitsLeft(), 0);
    if (fruits != shownFruits_) {
        shownFruits_ = fruits;
        if (TextLabel* count = fruitCount.get()) count->text = std::to_string(fruits);
    }

    if (GameObject* banner = stuckBanner.get()) {
        const DeadEndWatch* watch = level->GetComponent<DeadEndWatch>();
        // A finished level hides the banner even if the watch still reports a dead end.
        const bool stuck = watch && watch->stuckSince() && !levels->finished();
        if (banner->activeSelf() != stuck) banner->SetActive(stuck);
    }
}

}  // namespace pulpline
