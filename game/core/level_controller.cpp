/*
 * Turns a level's configuration into placed objects, then follows the squeezing until the level is
 * won. Start does the building in one pass, with the theme's materials fetched before the meshes
 * and the player that receive them. After that, control comes from outside: OnSqueezeFruit counts
 * fruits and tells LevelsManager when the last one is gone, and LevelCompleted runs the ending.
 * Managers are looked up at each use and skipped when absent.
 */
#include "game/core/level_controller.h"

#include "engine/object/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/game_manager.h"
#include "game/core/levels_manager.h"
#include "game/core/theme_manager.h"
#include "game/effects/effects_manager.h"
#include "game/effects/game_sounds.h"
#include "game/elements/elements_manager.h"
#include "game/elements/fruit.h"
#include "game/elements/obstacle.h"
#include "game/elements/obstacle_route.h"
#include "game/player/player_controller.h"
#include "game/ui/camera_controller.h"
#include "game/utils/coroutine_utils.h"

namespace pulpline {

void LevelController::Start() {
    if (CameraController* camera = CameraController::instance())
        camera->UpdateCameraForLevel(cameraLevelConfig, mainLightIntensity);

    // ChangeTheme is handed these two to fill, so it has to run before the meshes and InitPlayer
    // take them.
    std::shared_ptr<Material> ropeMaterial, floorMaterial;
    if (ThemeManager* themes = ThemeManager::instance()) {
        themes->ChangeTheme(themeID, ropeMaterial, floorMaterial);
        // The tension colour is looked up under currentTheme, read after ChangeTheme has run, and
        // not under themeID.
        const Theme* theme = themes->GetThemeByID(themes->currentTheme);
        if (theme && theme->tensionColor && playerController)
            playerController->SetTensionColor(*theme->tensionColor);
    }
    if (floorMesh) floorMesh->sharedMaterial = floorMaterial;
    if (ropeMesh) ropeMesh->sharedMaterial = ropeMaterial;
    if (gearRopeMesh) gearRopeMesh->sharedMaterial = ropeMaterial;
    if (playerRopeMesh) playerRopeMesh->sharedMaterial = ropeMaterial;

    InitLevelFruits();
    InitLevelObstacles();
    if (playerController) playerController->InitPlayer(maxRopeLength, ropeMaterial);
}

void LevelController::InitLevelFruits() {
    ElementsManager* elements = ElementsManager::instance();
    placedFruits.clear();
    placedFruits.reserve(fruitElementsConfigs.size());
    for (const FruitElementConfig& c : fruitElementsConfigs) {
        Fruit* fruit = elements ? elements->RequestFruitFromPool(c.fruitType, nullptr) : nullptr;
        if (!fruit) continue;
        // Passing this level to the fruit is what lets SqueezeProgress tell later whether the
        // fruit still belongs here.
        fruit->InitFruit(c.fruitPosition, c.fruitRotation, c.scaleMultiplier, this);
        placedFruits.emplace_back(fruit);
    }
    squeezedFruitIDs.clear();
}

void LevelController::InitLevelObstacles() {
    ElementsManager* elements = ElementsManager::instance();
    for (const ObstacleElementConfig& c : obstacleElementsConfigs) {
        Obstacle* obstacle = elements ? elements->RequestObstacleFromPool(c.obstacleType, nullptr) : nullptr;
        if (!obstacle) continue;
        obstacle->InitObstacle(c.obstaclePosition, c.obstacleRotation, c.scaleMultiplier, this,
                               c.obstacleType);
        // A pooled obstacle may have moved in an earlier level: its route is set anew either way.
        ObstacleRoute* route = obstacle->gameObject()->GetComponent<ObstacleRoute>();
        if (c.route.empty()) {
            if (route) route->Clear();
            continue;
        }
        // The component stays on a pooled obstacle, so one is added only when none is there.
        if (!route) route = obstacle->gameObject()->AddComponent<ObstacleRoute>();
        // The route begins where the obstacle stands: position (0, 0, 0) with a configured route
        // of (2, 0, 0) gives two points, one leg.
        std::vector<Vector3> points{c.obstaclePosition};
        points.insert(points.end(), c.route.begin(), c.route.end());
        route->Begin(std::move(points), c.routeSpeed);
    }
}

float LevelController::SqueezeProgress() const {
    float progress = static_cast<float>(squeezedObjectCount);
    // A burst fruit goes back to its pool and may be handed to another level: only whole ones count.
    for (const Ref<Fruit>& ref : placedFruits)
        if (const Fruit* fruit = ref.get();
            fruit && !fruit->hasBurst() && fruit->levelController().get() == this)
            progress += fruit->squeezeProgress();
    return progress;
}

void LevelController::OnSqueezeFruit(int fruitID) {
    // insert reports false for an ID already in the set, so a fruit that reports twice counts
    // once.
    if (!squeezedFruitIDs.insert(fruitID).second) return;
    ++squeezedObjectCount;
    // The count grows by one for each new ID, so equality holds just once: with three configured
    // fruits, at the third distinct ID.
    if (squeezedObjectCount == static_cast<int>(fruitElementsConfigs.size()))
        if (LevelsManager* levels = LevelsManager::instance()) levels->OnLevelFinish(true);
}

void LevelController::LevelCompleted() {
    SetFireworks();
    GameSounds::LevelWon();
    if (!isGiftLevel)
        if (GameManager* game = GameManager::instance()) game->GameFinished(levelEndDelay);
    // The player stops at once, and again after levelEndDelay, the same delay that GameFinished is
    // given for its panel.
    StopAllProcesses();
    if (CoroutineUtils* utils = CoroutineUtils::instance()) {
        Ref<PlayerController> player = playerController;
        utils->DelayedAction(
            [player] {
                // The callback holds its own Ref and not this controller, and checks it only now,
                // because the player may be gone by the time the delay ends.
                if (PlayerController* p = player.get()) p->StopAllMovement();
            },
            levelEndDelay);
    }
}

void LevelController::SetFireworks() {
    EffectsManager* effects = EffectsManager::instance();
    if (!effects) return;
    // Empty placements are skipped, and each firework takes the spot's position and angles as they
    // are at this moment.
    for (const Ref<Transform>& spot : fireworkPlacements)
        if (const Transform* t = spot.get())
            effects->RequestEffect(EffectType::Firework, t->position(), t->eulerAngles(), nullptr, "", -1.0f,
                                   nullptr);
}

void LevelController::StopAllProcesses() {
    if (PlayerController* p = playerController.get()) p->StopAllMovement();
}

}  // namespace pulpline
