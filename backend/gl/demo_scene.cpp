/*
 * Assembles a scene from fixed numbers, with no clock or random source of its own, so equal
 * options lay out equal objects. Build always makes camera, key light and floor, then adds the
 * other parts as the options ask. Fruits share one mesh and obstacles two, which lets the draw
 * list batch them. The returned struct carries plain pointers to what was created; parts without a
 * field there, such as the decal, have to be found through the scene.
 */
#include "backend/gl/demo_scene.h"

#include <cmath>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/decal.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace pulpline::gl {

namespace {

constexpr float kPi = 3.14159265358979f;

const Color kFruitColors[] = {Color::Rgb(255, 140, 20), Color::Rgb(230, 40, 50),  Color::Rgb(120, 200, 60),
                              Color::Rgb(255, 220, 40), Color::Rgb(150, 60, 190), Color::Rgb(255, 170, 140),
                              Color::Rgb(70, 160, 70),  Color::Rgb(200, 30, 80)};

std::shared_ptr<Mesh> FruitMesh() {
    auto mesh = Mesh::Sphere(0.5f, 32, 20);
    // Squeezed: flattened and bulging at the waist.
    mesh->AddBlendShape("Squeeze", [](Vector3 p, Vector3) {
        const float waist = 1.0f - std::fabs(p.y) * 2.0f;
        return Vector3{p.x * (1.0f + 0.25f * waist), p.y * 0.55f, p.z * (1.0f + 0.25f * waist)};
    });
    return mesh;
}

}  // namespace

Vector3 DemoScene::FruitPosition(int i, int count) {
    // A loose ring of fruits in front of the camera.
    const float a = count > 1 ? 2.0f * kPi * static_cast<float>(i) / count : 0.0f;
    // Three radii take turns: 2.6, 2.85 and 3.1. Of six fruits, number 0 lands at (2.6, 0.5, 1)
    // and number 1, at 60 degrees, near (1.43, 0.5, 3.96). A single fruit takes radius 0 and
    // stands at (0, 0.5, 1).
    const float r = count > 1 ? 2.6f + 0.25f * static_cast<float>(i % 3) : 0.0f;
    return {std::cos(a) * r, 0.5f, 1.0f + std::sin(a) * r * 1.2f};
}

DemoScene DemoScene::Build(const DemoSceneOptions& o) {
    DemoScene s;

    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->set_tag("MainCamera");
    camObj->transform()->SetPosition({0, 11, -6});
    camObj->transform()->LookAt({0, 0, 1.2f});
    s.camera = camObj->AddComponent<Camera>();
    s.camera->fieldOfView = 50.0f;
    s.camera->backgroundColor = Color::Rgb(190, 222, 245);

    GameObject* lightObj = GameObject::Create("Key Light");
    lightObj->transform()->SetEulerAngles({55, -25, 0});
    s.light = lightObj->AddComponent<Light>();
    s.light->intensity = 1.0f;
    s.light->shadowStrength = 0.55f;

    s.floor = GameObject::Create("Floor");
    auto* floorRenderer = s.floor->AddComponent<MeshRenderer>();
    floorRenderer->mesh = Mesh::Plane(16.0f, 24.0f, 1);
    auto floorMat = Material::Create("Floor", Color::Rgb(255, 226, 214));
    floorMat->texture = TextureKind::Checker;
    floorMat->SetColor("_PatternColor", Color::Rgb(255, 236, 226));
    floorMat->SetFloat("_PatternScale", 8.0f);
    // The factors 1 and 1.5 stand in the same ratio as the sides 16 and 24, so a check is as long
    // as it is wide.
    floorMat->SetTextureScale("_BaseMap", {16.0f / 24.0f * 1.5f, 1.5f});
    floorMat->SetFloat("_Smoothness", 0.1f);
    floorRenderer->sharedMaterial = floorMat;
    // The draw list then leaves the floor out of the shadow fit and saves its draw in the shadow
    // pass.
    floorRenderer->castShadows = false;

    auto fruitMesh = FruitMesh();
    auto fruitMat = Material::Create("Fruit");
    fruitMat->SetFloat("_Smoothness", 0.6f);
    for (int i = 0; i < o.fruits; ++i) {
        GameObject* f = GameObject::Create("Fruit");
        f->transform()->SetPosition(FruitPosition(i, o.fruits));
        auto* r = f->AddComponent<SkinnedMeshRenderer>();
        r->mesh = fruitMesh;
        r->sharedMaterial = fruitMat;
        // The list holds eight colours, so fruit 8 starts again with the first; the 8 has to
        // follow the list's length. Colour travels per instance and does not split a draw, while
        // the Stripes texture below does.
        r->material()->set_color(kFruitColors[i % 8]);
        if (i % 4 == 2) {  // a striped one, like a watermelon
            r->material()->texture = TextureKind::Stripes;
            r->material()->SetColor("_PatternColor", Color::Rgb(30, 110, 40));
            r->material()->SetFloat("_PatternScale", 6.0f);
        }
        // In percent, from 0 to 59: the first six fruits get 0, 37, 14, 51, 28 and 5, so squeezed
        // and round ones stand side by side.
        r->SetBlendShapeWeight(0, static_cast<float>((i * 37) % 60));
        s.fruits.push_back(f);
    }

    auto metal = Material::Create("Obstacle", Color::Rgb(70, 75, 90));
    metal->SetFloat("_Metallic", 0.6f);
    metal->SetFloat("_Smoothness", 0.7f);
    auto warning = Material::Create("Warning", Color::Rgb(235, 50, 40));
    warning->SetFloat("_Smoothness", 0.5f);
    auto boxMesh = Mesh::RoundedBox({0.8f, 0.8f, 0.8f}, 0.12f, 3);
    auto spikeMesh = Mesh::Cone(0.35f, 0.9f, 24);
    for (int i = 0; i < o.obstacles; ++i) {
        GameObject* ob = GameObject::Create("Obstacle");
        // Half a step of offset puts three obstacles at 60, 180 and 300 degrees. Their ellipse,
        // 4.6 by 5, lies outside the fruits' largest, 3.1 by 3.72.
        const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / std::max(o.obstacles, 1);
        const bool spike = i % 2 == 1;
        // Each height is half the mesh's own, 0.9 for the cone and 0.8 for the box, which rests it
        // on the floor at y = 0.
        ob->transform()->SetPosition({std::cos(a) * 4.6f, spike ? 0.45f : 0.4f, 1.0f + std::sin(a) * 5.0f});
        ob->transform()->SetEulerAngles({0, static_cast<float>(i) * 23.0f, 0});
        auto* r = ob->AddComponent<MeshRenderer>();
        r->mesh = spike ? spikeMesh : boxMesh;
        r->sharedMaterial = spike ? warning : metal;
        s.obstacles.push_back(ob);
    }

    // Two points are the least a line needs, and one would make t below divide by zero. With
    // fewer, rope stays null in the result.
    if (o.ropePoints >= 2) {
        GameObject* ropeObj = GameObject::Create("Rope");
        s.rope = ropeObj->AddComponent<LineRenderer>();
        s.rope->startWidth = s.rope->endWidth = 0.16f;
        auto ropeMat = Material::Create("Rope", Color::Rgb(255, 255, 255));
        ropeMat->SetFloat("_Smoothness", 0.45f);
        s.rope->sharedMaterial = ropeMat;
        s.rope->SetColors(Color::Rgb(80, 150, 255), Color::Rgb(40, 200, 255));
        // Around the first fruit and off towards the camera.
        std::vector<Vector3> pts;
        const Vector3 c = o.fruits > 0 ? FruitPosition(0, o.fruits) : Vector3{0, 0.5f, 1};
        for (int i = 0; i < o.ropePoints; ++i) {
            const float t = static_cast<float>(i) / (o.ropePoints - 1);
            Vector3 p;
            // The first 70% of the points, 67 of the default 96, wind 288 degrees around the fruit
            // at radius 0.62, just clear of its 0.5.
            if (t < 0.7f) {
                const float a = t / 0.7f * 1.6f * kPi;
                p = {c.x + std::cos(a) * 0.62f, 0.12f, c.z + std::sin(a) * 0.62f};
            } else {
                const float a = 1.6f * kPi;
                // The tail starts where the loop's last angle ends, so the line has no gap; at u =
                // 1 it has gone 1.5 sideways and about 3.28 towards the camera.
                const Vector3 start{c.x + std::cos(a) * 0.62f, 0.12f, c.z + std::sin(a) * 0.62f};
                const float u = (t - 0.7f) / 0.3f;
                p = start + Vector3{-1.5f * u, 0.0f, -3.2f * u + 0.3f * std::sin(u * 6.0f)};
            }
            pts.push_back(p);
        }
        s.rope->SetPositions(pts);
    }

    if (o.decal) {
        GameObject* splash = GameObject::Create("Splash");
        // Left at floor height: the draw list raises decals by kDecalLift itself.
        splash->transform()->SetPosition({-1.6f, 0.0f, -0.6f});
        splash->transform()->SetLocalScale({1.8f, 1.0f, 1.8f});
        auto* d = splash->AddComponent<Decal>();
        auto splashMat = Material::Create("Splash", Color::Rgb(235, 40, 60, 230));
        splashMat->texture = TextureKind::Splat;
        splashMat->transparent = true;
        splashMat->SetTextureOffset("_BaseMap", {0.3f, 0.7f});
        d->sharedMaterial = splashMat;
    }

    if (o.particles) {
        GameObject* burst = GameObject::Create("Burst");
        burst->transform()->SetPosition({1.8f, 1.2f, -1.0f});
        auto* ps = burst->AddComponent<ParticleSystem>();
        ps->loop = true;
        ps->startColor = MinMaxGradient(Color::Rgb(255, 200, 40), Color::Rgb(255, 120, 30));
        ps->startSize = MinMaxCurve(0.15f, 0.3f);
        ps->startSpeed = MinMaxCurve(1.0f, 2.5f);
        ps->gravityModifier = 0.3f;
        ps->emission.rateOverTime = MinMaxCurve(40.0f);
        burst->AddComponent<ParticleSystemRenderer>();
    }

    if (o.interface) {
        GameObject* canvasObj = GameObject::Create("Canvas");
        canvasObj->AddComponent<Canvas>();
        GameObject* panel = GameObject::Create("Top Bar", canvasObj->transform());
        panel->AddComponent<RectTransform>()->Anchor({0.5f, 1.0f}, {900, 150}, {0, -40});
        auto* bar = panel->AddComponent<Image>();
        bar->sprite = "rounded";
        bar->color = Color{1, 1, 1, 0.85f};
        GameObject* label = GameObject::Create("Level Label", panel->transform());
        label->AddComponent<RectTransform>()->Fill();
        auto* text = label->AddComponent<Text>();
        text->text = "LEVEL 1";
        text->fontSize = 80;
        text->bold = true;
        text->color = Color::Rgb(60, 60, 90);
        GameObject* meter = GameObject::Create("Meter", canvasObj->transform());
        meter->AddComponent<RectTransform>()->Anchor({0.5f, 0.0f}, {700, 60}, {0, 120});
        auto* back = meter->AddComponent<Image>();
        back->sprite = "rounded";
        back->color = Color{0, 0, 0, 0.2f};
        GameObject* fill = GameObject::Create("Fill", meter->transform());
        fill->AddComponent<RectTransform>()->Fill();
        auto* fillImg = fill->AddComponent<Image>();
        fillImg->sprite = "rounded";
        // The rect covers the whole meter; it is the Filled type that makes fillAmount count.
        fillImg->type = Image::Type::Filled;
        fillImg->fillAmount = 0.6f;
        fillImg->color = Color::Rgb(90, 210, 110);
    }
    return s;
}

}  // namespace pulpline::gl
