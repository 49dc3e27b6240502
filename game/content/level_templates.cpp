/*
 * Turns the data of a loaded level into an object tree and keeps one such tree per level.
 * BuildLevelTemplate copies the plain values into a LevelController on the root, then builds the
 * floor, the rig and the firework spots and stores pointers to them in that same controller.
 * LevelTemplates runs it over the whole set on the first call of templates(), and Replace redoes a
 * single slot. Both depend on slot i of templates_ belonging to entry i of levels_.
 */
#include "game/content/level_templates.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/content/content_kit.h"
#include "game/content/decorations_builder.h"
#include "game/content/player_rig.h"
#include "game/content/tutorial_builder.h"
#include "game/core/dead_end_watch.h"
#include "game/core/level_controller.h"
#include "game/core/level_intro.h"
#include "game/core/text_resources.h"
#include "game/player/player_controller.h"

namespace pulpline {

namespace {

constexpr float kFloorWidth = 80.0f, kFloorDepth = 120.0f;  // past the view at any aspect

// Sets a mesh but no material here; the renderer is returned so that the controller can hold it as
// floorMesh.
MeshRenderer* BuildFloor(GameObject* levelRoot) {
    GameObject* floor = kit::Child(levelRoot, "Floor");
    floor->set_layer(TextResources::LAYER_GROUND);
    auto* renderer = floor->AddComponent<MeshRenderer>();
    renderer->mesh = Mesh::Plane(kFloorWidth, kFloorDepth, 1);
    renderer->castShadows = false;
    return renderer;
}

}  // namespace

std::unique_ptr<GameObject> BuildLevelTemplate(const LevelData& level, const ThemeData* theme) {
    auto root = GameObject::CreateTemplate("Level " + std::to_string(level.id));
    auto* controller = root->AddComponent<LevelController>();
    controller->isGiftLevel = level.gift;
    controller->giftID = level.giftId;
    controller->levelEndDelay = level.endDelay;
    controller->themeID = level.theme;
    controller->maxRopeLength = level.maxRopeLength;
    controller->cameraLevelConfig = {level.cameraPosition, level.cameraRotation, level.cameraFov};
    controller->mainLightIntensity = level.light;
    for (const FruitPlacementData& f : level.fruits)
        controller->fruitElementsConfigs.push_back({f.type, f.position, f.rotation, f.scale});
    for (const ObstaclePlacementData& o : level.obstacles)
        controller->obstacleElementsConfigs.push_back(
            {o.type, o.position, o.rotation, o.scale, o.route, o.routeSpeed});

    controller->floorMesh = BuildFloor(root.get());

    PlayerRigPlacement placement;
    placement.playerPosition = level.playerPosition;
    placement.playerRotation = level.playerRotation;
    for (int i = 0; i < 6; ++i) placement.bounds[i] = level.bounds[static_cast<size_t>(i)];
    placement.spool = level.spool;
    // The rig hands back the parts it built, and the controller keeps plain pointers to them; they
    // live under the same root, which owns them.
    const PlayerRigParts rig = BuildPlayerRig(root.get(), placement);
    controller->playerController = rig.player;
    controller->ropeMesh = rig.rope;
    controller->gearRopeMesh = rig.gearRope;
    controller->playerRopeMesh = rig.playerRope;

    // After the controller, so that it starts once the level has placed the camera rig.
    root->AddComponent<LevelIntro>();
    root->AddComponent<DeadEndWatch>();

    GameObject* fireworks = kit::Child(root.get(), "Fireworks");
    for (const PlacementData& p : level.fireworks) {
        GameObject* spot = kit::Child(fireworks, "Firework", p.position, p.rotation);
        controller->fireworkPlacements.push_back(spot->transform());
    }

    if (level.tutorial) BuildTutorial(root.get(), *level.tutorial);
    // Comes after the rig because it needs rig.player; with a null theme the level simply has no
    // decorations.
    if (theme) BuildDecorations(root.get(), level, theme->decorations, rig.player);
    return root;
}

LevelTemplates::LevelTemplates(std::shared_ptr<const std::vector<LevelData>> levels,
                               std::shared_ptr<const std::vector<ThemeData>> themes)
    : levels_(std::move(levels)), themes_(std::move(themes)) {}

const std::vector<std::unique_ptr<GameObject>>& LevelTemplates::templates() {
    if (!built_) {
        // Later calls skip the loop and return the same vector, so a slot swapped by Replace shows
        // up in it too.
        built_ = true;
        for (const LevelData& level : *levels_)
            templates_.push_back(
                BuildLevelTemplate(level, themes_ ? FindTheme(*themes_, level.theme) : nullptr));
    }
    return templates_;
}

bool LevelTemplates::Replace(const LevelData& level) {
    for (size_t i = 0; i < levels_->size(); ++i) {
        if ((*levels_)[i].id != level.id) continue;
        // Copied, not changed in place: whoever holds the set read at start-up keeps it as it was.
        auto next = std::make_shared<std::vector<LevelData>>(*levels_);
        (*next)[i] = level;
        // Swapped before the rebuild below, so levels() and a first call of templates() both read
        // the new data.
        levels_ = std::move(next);
        // Before the first build there is no slot to refill: templates_ is still empty, and the
        // later build picks up the new entry by itself.
        if (built_)
            templates_[i] = BuildLevelTemplate(level, themes_ ? FindTheme(*themes_, level.theme) : nullptr);
        return true;
    }
    return false;
}

}  // namespace pulpline
