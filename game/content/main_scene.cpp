#include "game/content/main_scene.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "game/content/effects_pool_builder.h"
#include "game/content/menus_builder.h"
#include "game/utils/coroutine_utils.h"

namespace pulpline {

void BuildMainScene() {
    BuildCameraAndLight();
    BuildUtilities();
    BuildMenus();
    BuildEffectsPool();
}

void BuildCameraAndLight() {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    // A slightly tilted top-down view over the play area until the camera rig takes over.
    cameraObject->transform()->SetPosition({0.0f, 14.0f, -8.0f});
    cameraObject->transform()->SetEulerAngles({60.0f, 0.0f, 0.0f});
    cameraObject->AddComponent<Camera>();

    GameObject* lightObject = GameObject::Create("Directional Light");
    // Key light from above and in front.
    lightObject->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
    auto* light = lightObject->AddComponent<Light>();
    light->intensity = 1.0f;
}

void BuildUtilities() { GameObject::Create("CoroutineUtils")->AddComponent<CoroutineUtils>(); }

}  // namespace pulpline
