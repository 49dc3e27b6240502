/*
 * Builds a template root carrying a Splash, then gives it one of two sets of decal variants
 * according to the type. Each variant is a child object whose decal starts disabled and is listed
 * in the splash, which is how the component reaches it later. The caller owns the finished root,
 * and with it the children those listed pointers refer to.
 */
#include "game/content/splash_templates.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/decal.h"
#include "game/content/content_kit.h"
#include "game/core/text_resources.h"
#include "game/elements/splash.h"

namespace pulpline {

namespace {

Decal* Variant(GameObject* root, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
               Vector3 euler, Vector3 scale, int order) {
    GameObject* g = kit::Child(root, name, {}, euler, scale);
    auto* d = g->AddComponent<Decal>();
    d->mesh = std::move(mesh);
    d->sharedMaterial = std::move(mat);
    d->sortingOrder = order;
    // A copy of the template draws nothing until one of its variants is switched on.
    d->set_enabled(false);
    return d;
}

// The width factor stretches only the discs' first dimension: 1.2 gives 0.078 and 0.06 while the
// lengths stay 0.1 and 0.06, so the second print is broader but no longer.
std::shared_ptr<Mesh> FootprintMesh(float width) {
    auto m = std::make_shared<Mesh>("Footprint");
    m->Append(*kit::FlatDisc(0.065f * width, 0.1f),
              Matrix4x4::TRS({0, 0, 0.05f}, Quaternion::identity(), Vector3::one()));
    m->Append(*kit::FlatDisc(0.05f * width, 0.06f),
              Matrix4x4::TRS({0, 0, -0.1f}, Quaternion::identity(), Vector3::one()));
    m->RecalculateBounds();
    return m;
}

}  // namespace

std::unique_ptr<GameObject> BuildSplashTemplate(SplashType type) {
    auto root = GameObject::CreateTemplate(std::string(ToString(type)));
    auto* splash = root->AddComponent<Splash>();
    if (type == SplashType::FruitSplash) {
        root->set_layer(TextResources::LAYER_FRUIT_SPLASH);
        struct Look {
            const char* name;
            float patternScale;
            Vector3 euler, scale;
        };
        const Look looks[] = {{"SplashA", 3.0f, {0, 0, 0}, {1.6f, 1, 1.6f}},
                              {"SplashB", 4.5f, {0, 40, 0}, {1.4f, 1, 1.8f}},
                              {"SplashC", 6.0f, {0, 115, 0}, {1.9f, 1, 1.3f}}};
        for (const Look& l : looks) {
            // One material per look, since the pattern scale differs between them; the two prints
            // below can share theirs.
            auto mat =
                kit::Mat("Juice", Color::white(), TextureKind::Splat, Color::white(), l.patternScale, 0.8f);
            mat->transparent = true;
            splash->splashes.emplace_back(Variant(root.get(), l.name, nullptr, mat, l.euler, l.scale, 1));
        }
        auto* trigger = root->AddComponent<SphereCollider>();
        trigger->isTrigger = true;
        trigger->radius = 0.7f;
    } else {
        // Every type other than FruitSplash ends up here.
        root->set_layer(TextResources::LAYER_DECOR);
        auto mat = kit::Mat("Print", Color::white());
        mat->transparent = true;
        splash->splashes.emplace_back(
            Variant(root.get(), "PrintA", FootprintMesh(1.0f), mat, {}, Vector3::one(), 0));
        splash->splashes.emplace_back(
            Variant(root.get(), "PrintB", FootprintMesh(1.2f), mat, {0, 6, 0}, Vector3::one(), 0));
    }
    return root;
}

}  // namespace pulpline
