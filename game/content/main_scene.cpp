#include "game/content/main_scene.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/effects_pool_builder.h"
#include "game/content/element_pools_builder.h"
#include "game/content/menus_builder.h"
#include "game/utils/coroutine_utils.h"

namespace pulpline {

void BuildMainScene() {
    BuildCameraAndLight();
    BuildUtilities();
    BuildFloor();
    BuildMenus();
    BuildEffectsPool();
    BuildElementPools();
    BuildFruitExplosions();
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

}  // namespace pulpline
