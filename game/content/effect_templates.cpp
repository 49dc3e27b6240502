/*
 * Builds the particle effects and floating texts once and keeps them as templates for cloning.
 * Emitter sets up a burst-only system and its renderer from an EmitterLook, and the effect's
 * builder then sets shape, speed, size and colour through the pointer it returns. Further layers
 * are child objects, while the stop action sits on the root's system alone, so switching off the
 * root takes the layers with it. The floating texts use an animation controller and a label
 * instead. Get hands out the shared set.
 */
#include "game/content/effect_templates.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text_label.h"
#include "game/ui/animated_text_effect_controller.h"

namespace pulpline {

namespace {

// What an emitter draws its particles with. Mesh mode needs `mesh` set, while the billboard looks
// below leave it null. Emitters given the same look share its mesh and material, so a later change
// to that material shows in each of them.
struct EmitterLook {
    ParticleSystemRenderer::RenderMode mode = ParticleSystemRenderer::RenderMode::Billboard;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
};

// One burst-only emitter on `g`: `count` particles at `at` seconds, nothing over time.
ParticleSystem* Emitter(GameObject* g, int count, float at, float duration, const EmitterLook& look) {
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->duration = duration;
    ps->loop = false;
    ps->emission.rateOverTime = 0.0f;
    // A count of zero sets no burst, and with the rate at 0 the system then emits nothing. `at`
    // has to fall inside `duration`, which runs only once without looping: the firework shells
    // burst at 0.6 of 0.7 seconds.
    if (count > 0) ps->emission.SetBursts({ParticleBurst{at, static_cast<float>(count)}});
    auto* r = g->AddComponent<ParticleSystemRenderer>();
    r->renderMode = look.mode;
    r->mesh = look.mesh;
    r->sharedMaterial = look.material;
    r->castShadows = false;
    return ps;
}

GameObject* Child(GameObject* parent, const char* name, Vector3 localPosition = {}) {
    GameObject* g = GameObject::Create(name, parent->transform());
    g->transform()->SetLocalPosition(localPosition);
    return g;
}

// Unlit, so flashes and sparks keep their brightness whatever the scene's light. The white base
// leaves the tint to each emitter's startColor.
std::shared_ptr<Material> Glow(const char* name) {
    auto m = Material::Create(name, Color::white());
    m->unlit = true;
    return m;
}

// Paper flakes in two colour ranges per emitter, thrown up in a cone and drifting down.
std::unique_ptr<GameObject> BuildConfetti() {
    auto root = GameObject::CreateTemplate("Confetti");
    auto paper = Material::Create("ConfettiPaper", Color::white());
    paper->doubleSided = true;
    const EmitterLook flakes{ParticleSystemRenderer::RenderMode::Mesh, Mesh::Box({1.0f, 0.08f, 0.6f}), paper};
    const std::pair<Color, Color> palettes[] = {{Color::Rgb(255, 90, 140), Color::Rgb(80, 200, 255)},
                                                {Color::Rgb(255, 215, 60), Color::Rgb(110, 220, 110)},
                                                {Color::Rgb(255, 150, 50), Color::Rgb(170, 110, 255)}};
    // An emitter takes one colour pair, so three palettes need three emitters. They share one spot
    // and throw 3 * 40 = 120 flakes together.
    GameObject* holders[] = {root.get(), Child(root.get(), "ConfettiB"), Child(root.get(), "ConfettiC")};
    for (int i = 0; i < 3; ++i) {
        ParticleSystem* ps = Emitter(holders[i], 40, 0.0f, 0.2f, flakes);
        ps->shape.shapeType = ParticleShapeType::Cone;
        ps->shape.radius = 0.3f;
        ps->shape.angle = 35.0f;
        ps->startSpeed = MinMaxCurve(6.0f, 10.0f);
        ps->startSize = MinMaxCurve(0.12f, 0.22f);
        ps->startLifetime = MinMaxCurve(1.6f, 2.4f);
        ps->startColor = MinMaxGradient(palettes[i].first, palettes[i].second);
        ps->gravityModifier = 0.5f;
        ps->drag = 1.4f;
        ps->endAlphaMultiplier = 0.6f;
    }
    root->GetComponent<ParticleSystem>()->stopAction = ParticleStopAction::Disable;
    return root;
}

// A hot flash, sparks and a rising smoke puff.
std::unique_ptr<GameObject> BuildTntExplosion() {
    auto root = GameObject::CreateTemplate("TNTExplosion");
    const EmitterLook flash{ParticleSystemRenderer::RenderMode::Billboard, nullptr, Glow("ExplosionFlash")};
    ParticleSystem* fire = Emitter(root.get(), 36, 0.0f, 0.2f, flash);
    fire->shape.shapeType = ParticleShapeType::Sphere;
    fire->shape.radius = 0.4f;
    fire->startSpeed = MinMaxCurve(3.0f, 7.0f);
    fire->startSize = MinMaxCurve(0.7f, 1.3f);
    fire->startLifetime = MinMaxCurve(0.35f, 0.6f);
    fire->startColor = MinMaxGradient(Color::Rgb(255, 240, 120), Color::Rgb(255, 90, 20));
    fire->drag = 3.0f;
    fire->endSizeMultiplier = 1.8f;
    fire->endAlphaMultiplier = 0.0f;
    fire->stopAction = ParticleStopAction::Disable;

    const EmitterLook spark{ParticleSystemRenderer::RenderMode::Mesh, Mesh::Sphere(0.5f, 8, 6),
                            Glow("ExplosionSpark")};
    ParticleSystem* sparks = Emitter(Child(root.get(), "Sparks"), 30, 0.0f, 0.2f, spark);
    sparks->shape.shapeType = ParticleShapeType::Hemisphere;
    sparks->shape.radius = 0.2f;
    sparks->startSpeed = MinMaxCurve(8.0f, 13.0f);
    sparks->startSize = MinMaxCurve(0.06f, 0.12f);
    sparks->startLifetime = MinMaxCurve(0.5f, 0.9f);
    sparks->startColor = MinMaxGradient(Color::Rgb(255, 230, 150), Color::Rgb(255, 160, 40));
    sparks->gravityModifier = 1.0f;

    auto smokeMat = Material::Create("ExplosionSmoke", Color::white());
    smokeMat->transparent = true;
    const EmitterLook puff{ParticleSystemRenderer::RenderMode::Billboard, nullptr, smokeMat};
    // The smoke starts 0.05 seconds after the flash and can last until 0.05 + 1.5 = 1.55 seconds,
    // while the root's own fire is gone by 0.6. The root's switch-off has to wait for this child,
    // or the smoke would be cut short.
    ParticleSystem* smoke = Emitter(Child(root.get(), "Smoke"), 14, 0.05f, 0.3f, puff);
    smoke->shape.shapeType = ParticleShapeType::Hemisphere;
    smoke->shape.radius = 0.5f;
    smoke->startSpeed = MinMaxCurve(0.8f, 2.2f);
    smoke->startSize = MinMaxCurve(1.0f, 1.6f);
    smoke->startLifetime = MinMaxCurve(1.0f, 1.5f);
    smoke->startColor = MinMaxGradient(Color{0.35f, 0.33f, 0.32f, 0.8f}, Color{0.6f, 0.58f, 0.55f, 0.7f});
    smoke->gravityModifier = -0.08f;  // warm smoke drifts up
    smoke->drag = 1.5f;
    smoke->endSizeMultiplier = 2.0f;
    smoke->endAlphaMultiplier = 0.0f;
    return root;
}

// A rocket climbs from the spot; its shell bursts into two rings of colour where it peaks.
std::unique_ptr<GameObject> BuildFirework() {
    constexpr float kRise = 0.6f;     // seconds of climb
    constexpr float kSpeed = 13.0f;   // launch speed, units per second
    constexpr float kGravity = 0.8f;  // x 9.81
    // Height after kRise seconds: 13 * 0.6 - 0.5 * 9.81 * 0.8 * 0.36 = 7.8 - 1.41, about 6.39
    // units. The rocket is still rising at about 8.3 units per second then, so its lifetime ends
    // the climb, not gravity. The formula has no drag term: a rocket given drag would die below
    // the burst.
    const float peak = kSpeed * kRise - 0.5f * 9.81f * kGravity * kRise * kRise;

    auto root = GameObject::CreateTemplate("Firework");
    // The root only times the effect and switches it off once every part has faded.
    auto* timer = root->AddComponent<ParticleSystem>();
    timer->duration = kRise + 0.1f;
    timer->emission.rateOverTime = 0.0f;
    timer->stopAction = ParticleStopAction::Disable;

    const EmitterLook glow{ParticleSystemRenderer::RenderMode::Billboard, nullptr, Glow("FireworkGlow")};
    ParticleSystem* rocket = Emitter(Child(root.get(), "Rocket"), 1, 0.0f, 0.1f, glow);
    rocket->shape.enabled = false;  // straight up the spot's axis
    // Speed, lifetime and gravity must be the constants `peak` was worked out from. Tune them
    // there, or the rocket and the burst come apart.
    rocket->startSpeed = kSpeed;
    rocket->startSize = 0.35f;
    rocket->startLifetime = kRise;
    rocket->gravityModifier = kGravity;
    rocket->startColor = MinMaxGradient(Color::Rgb(255, 240, 200));

    const std::pair<Color, Color> shells[] = {{Color::Rgb(255, 70, 120), Color::Rgb(255, 200, 60)},
                                              {Color::Rgb(90, 200, 255), Color::Rgb(200, 120, 255)}};
    const char* names[] = {"Shell", "Glitter"};
    for (int i = 0; i < 2; ++i) {
        // Both shells wait at the peak and burst at kRise, when the rocket's single particle dies.
        // The first throws 70 large, fast particles; the second 40 small, slow ones that stay
        // nearer the centre. The last can live until 0.6 + 1.5 = 2.1 seconds.
        ParticleSystem* shell =
            Emitter(Child(root.get(), names[i], {0, peak, 0}), i == 0 ? 70 : 40, kRise, kRise + 0.1f, glow);
        shell->shape.shapeType = ParticleShapeType::Sphere;
        shell->shape.radius = 0.1f;
        // Zero thickness starts the particles on the sphere's surface, so the burst opens as a
        // hollow shell and not a filled ball.
        shell->shape.radiusThickness = 0.0f;
        shell->startSpeed = i == 0 ? MinMaxCurve(5.5f, 7.0f) : MinMaxCurve(2.5f, 4.0f);
        shell->startSize = i == 0 ? MinMaxCurve(0.22f, 0.32f) : MinMaxCurve(0.12f, 0.2f);
        shell->startLifetime = MinMaxCurve(1.0f, 1.5f);
        shell->startColor = MinMaxGradient(shells[i].first, shells[i].second);
        shell->gravityModifier = 0.35f;
        shell->drag = 1.6f;
        shell->endSizeMultiplier = 0.4f;
        shell->endAlphaMultiplier = 0.0f;
    }
    return root;
}

// A rising label: the controller first on its object (the pool takes that one), the label below it.
std::unique_ptr<GameObject> BuildFloatingText(const char* name, Color color) {
    auto root = GameObject::CreateTemplate(name);
    auto* fx = root->AddComponent<AnimatedTextEffectController>();
    fx->animSpeed = 1.0f;
    GameObject* labelObject = GameObject::Create("Label", root->transform());
    auto* label = labelObject->AddComponent<WorldText>();
    label->fontSize = 0.9f;
    label->color = color;
    label->bold = true;
    label->outlineColor = Color{0.1f, 0.1f, 0.1f, 0.9f};
    label->outlineWidth = 0.08f;
    label->shadowColor = Color{0.05f, 0.0f, 0.1f, 0.35f};
    label->shadowOffset = 0.08f;
    return root;
}

}  // namespace

// C++ constructs a function-local static on the first call, and just once even if threads race
// here. That first call pays for building all the templates, and the references handed out stay
// valid until the program's statics are destroyed.
const EffectTemplates& EffectTemplates::Get() {
    static const EffectTemplates templates;
    return templates;
}

EffectTemplates::EffectTemplates()
    : confetti_(BuildConfetti()),
      tntExplosion_(BuildTntExplosion()),
      firework_(BuildFirework()),
      coinsEarnedText_(BuildFloatingText("CoinsEarnedText", Color::Rgb(255, 214, 60))),
      spendMoneyText_(BuildFloatingText("SpendMoneyOnItem", Color::Rgb(255, 110, 90))) {}

// Defined here and not in the header, where GameObject is only forward-declared: unique_ptr needs
// the complete type to delete it.
EffectTemplates::~EffectTemplates() = default;

}  // namespace pulpline
