#include "game/ui/ground_arrow_tutorial_controller.h"

#include <algorithm>

#include "engine/object/game_object.h"
#include "engine/scene/runtime.h"

#if __has_include("game/core/levels_manager.h")
#include "game/core/levels_manager.h"
#define PULPLINE_HAS_LEVELS_MANAGER 1
#else
#define PULPLINE_HAS_LEVELS_MANAGER 0
#endif

namespace pulpline {

void GroundArrowTutorialController::Awake() {
    // Own creation step: the singleton registers at its first lookup instead.
    pathLR = GetComponentInChildren<LineRenderer>(true);
    ClearPath();
    playerGhostTr = GameObject::Create("PlayerGhost")->transform();
}

void GroundArrowTutorialController::Start() {
    if (!baseTutorialPoints.empty()) SetPathTarget(std::make_shared<ArrowPointList>(baseTutorialPoints));
}

void GroundArrowTutorialController::SetPathTarget(std::shared_ptr<ArrowPointList> arrowPoints) {
    StopPathTarget();
    if (!arrowPoints) return;
    pathPoints_ = arrowPoints;
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    moveToTargetCor = rt->scheduler().Run(PathRoutine(std::move(arrowPoints)), Ref<Object>(this));
}

void GroundArrowTutorialController::StopPathTarget() {
    if (Runtime* rt = Runtime::Current(); rt && moveToTargetCor) rt->scheduler().Kill(moveToTargetCor);
    moveToTargetCor = {};
    ClearPath();
}

bool GroundArrowTutorialController::isPathRunning() const {
    Runtime* rt = Runtime::Current();
    return rt && moveToTargetCor && rt->scheduler().IsRunning(moveToTargetCor);
}

Ref<Transform> GroundArrowTutorialController::FindPlayer() const {
    if (playerTarget) return playerTarget;
#if PULPLINE_HAS_LEVELS_MANAGER
    if (LevelsManager* levels = LevelsManager::instance()) {
        Ref<Transform> player = levels->GetCurrentLevelPlayerTransform();
        return player;
    }
#endif
    return {};
}

// A line on this very object is hidden by its renderer: switching the object off would switch this
// controller off with it.
void GroundArrowTutorialController::ShowLine(bool show) {
    LineRenderer* line = pathLR.get();
    if (!line) return;
    if (line->gameObject() == gameObject())
        line->set_enabled(show);
    else
        line->gameObject()->SetActive(show);
}

void GroundArrowTutorialController::ClearPath() {
    if (LineRenderer* line = pathLR.get()) line->set_positionCount(0);
    ShowLine(false);
}

// Run with this controller as its target: it ends before any step once the controller is gone.
Task GroundArrowTutorialController::PathRoutine(std::shared_ptr<ArrowPointList> points) {
    ShowLine(true);
    co_await NextFrame{};

    Ref<Transform> player = FindPlayer();
    while (!player) {
        co_await NextFrame{};
        player = FindPlayer();
    }
    ArrowPointList& list = *points;
    int remaining = static_cast<int>(list.size());
    while (true) {
        const auto pending =
            std::find_if(list.begin(), list.end(), [](const ArrowPointModel& p) { return !p.isCompleted; });
        if (pending == list.end() || !player) {
            ClearPath();
            co_return;
        }
        const size_t i = static_cast<size_t>(pending - list.begin());
        Vector3 playerPos = player->position();
        float dist = Vector3::Distance(playerPos, list[i].pos);

        // Point 0 is the character; then the points still to walk, at the character's height.
        if (LineRenderer* line = pathLR.get()) {
            const int shown = std::min(static_cast<int>(list.size() - i), std::max(remaining, 0));
            line->set_positionCount(1 + shown);
            line->SetPosition(0, playerPos);
            for (int k = 0; k < shown; ++k) {
                const Vector3 p = list[i + static_cast<size_t>(k)].pos;
                line->SetPosition(1 + k, {p.x, playerPos.y, p.z});
            }
        }

        // The test after each wait uses the distance measured before it.
        while (dist > disableDist) {
            playerPos = player->position();
            if (LineRenderer* line = pathLR.get()) line->SetPosition(0, playerPos);
            if (Transform* ghost = playerGhostTr.get()) ghost->SetPosition(playerPos);
            dist = Vector3::Distance(playerPos, list[i].pos);
            co_await NextFrame{};
            if (!player) {
                ClearPath();
                co_return;
            }
            if (i >= list.size()) break;  // the owner cut the list short meanwhile: look again
        }
        if (i < list.size()) list[i].isCompleted = true;
        --remaining;
    }
}

}  // namespace pulpline
