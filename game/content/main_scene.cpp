#include "game/content/main_scene.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text_label.h"
#include "game/content/effects_pool_builder.h"
#include "game/content/element_pools_builder.h"
#include "game/content/menus_builder.h"
#include "game/core/game_settings.h"
#include "game/core/levels_manager.h"
#include "game/core/text_resources.h"
#include "game/core/theme_manager.h"
#include "game/effects/game_juice.h"
#include "game/effects/game_sounds.h"
#include "game/generator/endless_background.h"
#include "game/generator/endless_mode.h"
#include "game/ui/camera_controller.h"
#include "game/ui/menu_manager.h"
#include "game/utils/coroutine_utils.h"

namespace pulpline {

void BuildMainScene(GameContent& content) {
    // The player's sound and haptics choices hold from the first frame.
    GameSettings::Apply();
    BuildUtilities();
    BuildGameFeel();
    MenuManager* menus = BuildMenus();
    BuildCameraAndLight();
    if (CameraController* camera = FindObjectOfType<CameraController>())
        if (menus) camera->countDownText = BuildCountdownText(*menus);
    BuildEffectsPool();
    BuildElementPools();
    BuildFruitExplosions();
    BuildLevels(content);
    if (content.extras) content.extras();
}

void BuildCameraAndLight() {
    GameObject* lightObject = GameObject::Create("Directional Light");
    // Key light from above and in front.
    lightObject->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
    auto* light = lightObject->AddComponent<Light>();
    light->intensity = 1.0f;

    // Built switched off so creation sees the rig's values.
    GameObject* rig = GameObject::Create("CameraRig");
    rig->SetActive(false);
    // A slightly tilted top-down view over the play area until the level places the rig.
    rig->transform()->SetPosition({0.0f, 14.0f, -8.0f});
    rig->transform()->SetEulerAngles({60.0f, 0.0f, 0.0f});
    GameObject* cameraObject = GameObject::Create("Main Camera", rig->transform());
    cameraObject->set_tag("MainCamera");
    cameraObject->AddComponent<Camera>();
    auto* controller = rig->AddComponent<CameraController>();
    // Levels are framed whole, so the rig stands where the level puts it; no follow target.
    controller->smoothFactor = 0.5f;
    controller->waitTime = 3;
    controller->hasCountdown = true;
    controller->mainLight = light;
    controller->moveBoundaries = {-100, 100, -100, 100, -100, 100};
    rig->SetActive(true);
}

void BuildGameFeel() {
    // Before the level: its components report to these from their first frame.
    GameObject* feel = GameObject::Create("GameFeel");
    feel->AddComponent<GameSounds>();
    feel->AddComponent<GameJuice>();
}

void BuildUtilities() { GameObject::Create("CoroutineUtils")->AddComponent<CoroutineUtils>(); }

void BuildFloor() {
    constexpr float kWidth = 80.0f, kDepth = 120.0f;  // past the view at any aspect
    GameObject* floor = GameObject::Create("Floor");
    auto* renderer = floor->AddComponent<MeshRenderer>();
    renderer->mesh = Mesh::Plane(kWidth, kDepth, 1);
    auto material = Material::Create("Floor", Color::Rgb(250, 200, 184));
    // Soft two-tone tiles: enough pattern to read the character's speed, not enough to distract.
    material->texture = TextureKind::Checker;
    material->SetColor("_PatternColor", Color::Rgb(255, 216, 201));
    material->SetTextureScale("_BaseMap", {kWidth / 2.0f, kDepth / 2.0f});
    material->SetFloat("_PatternScale", 1.0f);  // one tile per two units
    material->SetFloat("_Smoothness", 0.1f);
    renderer->sharedMaterial = material;
    renderer->castShadows = false;
}

void BuildLevels(GameContent& content) {
    GameObject* themesObject = GameObject::Create("ThemeManager");
    themesObject->AddComponent<ThemeManager>()->themes = content.themes;

    GameObject* levelsObject = GameObject::Create("LevelsManager");
    levelsObject->SetActive(false);
    auto* levels = levelsObject->AddComponent<LevelsManager>();
    levels->overrideCurrentLevel = content.playLevelId;
    if (content.levels) {
        const auto& templates = content.levels->templates();
        const auto& data = content.levels->levels();
        for (size_t i = 0; i < templates.size(); ++i) {
            LevelModel model;
            model.levelName = data[i].name;
            model.levelID = data[i].id;
            model.levelHolderObj = templates[i].get();
            levels->levelModels.push_back(model);
        }
    }
    // Past the set, the endless level the saved progress names, and the proof of the one after it.
    EndlessMode* endless = Runtime::Current()->FindService<EndlessMode>();
    if (endless && endless->enabled()) {
        const Prefs& prefs = Runtime::Current()->prefs();
        const int id = levels->overrideCurrentLevel >= 0 ? levels->overrideCurrentLevel
                                                         : prefs.GetInt(TextResources::KEY_GAME_LEVEL_ID, 0);
        endless->Playing(id, static_cast<uint32_t>(prefs.GetInt(TextResources::KEY_ENDLESS_SEED, 0)));
        if (GameObject* level = endless->CurrentTemplate()) {
            LevelModel model;
            model.levelName = endless->Current()->data.name;
            model.levelID = id;
            model.levelHolderObj = level;
            levels->levelModels.push_back(model);
        }
        GameObject::Create("EndlessBackground")->AddComponent<EndlessBackground>();
    }
    if (MenuManager* menus = FindObjectOfType<MenuManager>()) {
        levels->gameLevelTMP = menus->levelTMP;
        levels->seedTMP = menus->seedTMP;
    }
    levelsObject->SetActive(true);

    if (content.reload)
        GameObject::Create("LevelHotReload")->AddComponent<LevelHotReload>()->reload = content.reload;
}

}  // namespace pulpline
