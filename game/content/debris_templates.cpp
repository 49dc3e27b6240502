#include "game/content/debris_templates.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/content/content_kit.h"
#include "game/content/fruit_templates.h"
#include "game/core/text_resources.h"
#include "game/elements/fruit_explosion.h"
#include "game/elements/fruit_particle_effect.h"

namespace pulpline {

namespace {

std::shared_ptr<Material> Droplet() {
    static auto m = [] {
        auto mat = kit::Mat("Droplet", Color::white(), TextureKind::None, Color::white(), 4, 0.9f);
        mat->transparent = true;
        return mat;
    }();
    return m;
}

ParticleSystem* Burst(GameObject* g, int count, float speed, float size, float lifetime, float gravity,
                      ParticleShapeType shape) {
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->duration = 0.2f;
    ps->startLifetime = MinMaxCurve(lifetime * 0.7f, lifetime);
    ps->startSpeed = MinMaxCurve(speed * 0.5f, speed);
    ps->startSize = MinMaxCurve(size * 0.6f, size);
    ps->gravityModifier = gravity;
    ps->endSizeMultiplier = 0.6f;
    ps->endAlphaMultiplier = 0.2f;
    ps->emission.rateOverTime = MinMaxCurve(0.0f);
    ps->emission.SetBursts({ParticleBurst(0.0f, MinMaxCurve(static_cast<float>(count)))});
    ps->shape.shapeType = shape;
    ps->shape.radius = 0.15f;
    ps->maxParticles = count + 4;
    auto* r = g->AddComponent<ParticleSystemRenderer>();
    r->renderMode = ParticleSystemRenderer::RenderMode::Mesh;
    r->mesh = Mesh::Sphere(0.5f, 10, 8);
    r->sharedMaterial = Droplet();
    r->castShadows = false;
    return ps;
}

}  // namespace

std::unique_ptr<GameObject> BuildDebrisTemplate(FruitType type) {
    const FruitColors colors = FruitTemplateColors(type);
    auto root = GameObject::CreateTemplate(std::string(ToString(type)) + "Piece");
    root->set_layer(TextResources::LAYER_FRUIT_PIECES);
    // Heavy enough that the explosion's impulse (10) throws it about 5 units/s: it rises a little over
    // a unit and lands within a few units, where the camera sees it.
    auto* body = root->AddComponent<Rigidbody>();
    body->mass = 2.0f;
    body->drag = 0.4f;
    body->bounciness = 0.35f;
    // The floor holds a body by its colliders: without one the piece would sink through it.
    root->AddComponent<SphereCollider>()->radius = 0.07f;
    // Flesh, a little paler than the juice, with a cap of skin.
    const Color flesh = Color::Lerp(colors.juice, Color::white(), 0.15f);
    kit::AddRenderer(root.get(), Mesh::Ellipsoid({0.11f, 0.07f, 0.09f}, 12, 8), kit::Mat("Flesh", flesh));
    // The skin in the fruit's own colours and pattern, so the pieces read as that fruit's.
    kit::AddRenderer(
        kit::Child(root.get(), "Skin", {0, 0.045f, 0}), Mesh::Ellipsoid({0.105f, 0.035f, 0.085f}, 12, 6),
        kit::Mat("Skin", colors.body, colors.texture, colors.pattern, colors.patternScale * 0.5f, 0.55f));
    return root;
}

std::unique_ptr<GameObject> BuildFruitExplosionTemplate() {
    auto root = GameObject::CreateTemplate("FruitExplosion");
    root->AddComponent<FruitExplosion>();
    // A short puff; when it has played the object switches itself off and is free again.
    ParticleSystem* puff = Burst(root.get(), 10, 1.6f, 0.16f, 0.5f, 0.0f, ParticleShapeType::Sphere);
    puff->startColor = MinMaxGradient(Color{1, 1, 1, 0.7f});
    puff->endAlphaMultiplier = 0.0f;
    puff->endSizeMultiplier = 1.8f;
    puff->stopAction = ParticleStopAction::Disable;
    // A white flash at the break, with the debris (the juice effect takes the juice colour).
    auto* flash = kit::Child(root.get(), "Flash")->AddComponent<ParticleSystem>();
    flash->loop = false;
    flash->duration = 0.1f;
    flash->startLifetime = MinMaxCurve(0.12f);
    flash->startSpeed = MinMaxCurve(0.0f);
    flash->startSize = MinMaxCurve(2.4f);
    flash->startColor = MinMaxGradient(Color{1.0f, 1.0f, 1.0f, 0.9f});
    flash->endSizeMultiplier = 1.5f;
    flash->endAlphaMultiplier = 0.0f;
    flash->emission.rateOverTime = MinMaxCurve(0.0f);
    flash->emission.SetBursts({ParticleBurst(0.0f, MinMaxCurve(1.0f))});
    flash->shape.enabled = false;
    flash->maxParticles = 2;
    auto* flashRenderer = flash->gameObject()->AddComponent<ParticleSystemRenderer>();
    static auto glow = [] {
        auto m = kit::Mat("BurstFlash", Color::white());
        m->unlit = true;
        m->transparent = true;
        return m;
    }();
    flashRenderer->sharedMaterial = glow;
    flashRenderer->castShadows = false;
    return root;
}

std::unique_ptr<GameObject> BuildFruitBurstEffectTemplate() {
    auto root = GameObject::CreateTemplate("FruitSplashEffect");
    ParticleSystem* spray = Burst(root.get(), 36, 6.0f, 0.2f, 0.8f, 1.0f, ParticleShapeType::Sphere);
    spray->stopAction = ParticleStopAction::Disable;
    // Big drops thrown up in arcs; they land and lie on the floor a moment before they soak away.
    ParticleSystem* drops =
        Burst(kit::Child(root.get(), "Drops"), 14, 4.2f, 0.3f, 1.5f, 1.4f, ParticleShapeType::Hemisphere);
    drops->landOnFloor = true;
    drops->endAlphaMultiplier = 0.0f;
    drops->endSizeMultiplier = 0.8f;
    ParticleSystem* mist =
        Burst(kit::Child(root.get(), "Mist"), 10, 1.2f, 0.6f, 0.6f, 0.0f, ParticleShapeType::Sphere);
    mist->endSizeMultiplier = 1.6f;
    mist->endAlphaMultiplier = 0.0f;
    root->AddComponent<FruitParticleEffect>();
    return root;
}

}  // namespace pulpline
