/*
 * Applies one colour, or one mesh and material, to a whole group of particle emitters. InitPS
 * collects the emitters into a list that both change methods walk, and psBuilt keeps Start and the
 * first recolouring from building it twice.
 */
#include "game/elements/fruit_particle_effect.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/particle_system.h"

namespace pulpline {

void FruitParticleEffect::Start() {
    if (!psBuilt) InitPS();
}

void FruitParticleEffect::InitPS() {
    // Emptied first, so that calling this again does not list an emitter twice.
    _particleSystems.clear();
    if (auto* own = GetComponent<ParticleSystem>()) _particleSystems.emplace_back(own);
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* ps = t->GetChild(i)->gameObject()->GetComponent<ParticleSystem>())
            _particleSystems.emplace_back(ps);
    psBuilt = true;
    ++buildCount;
}

void FruitParticleEffect::ChangeParticleSystemsColor(Color targetColor) {
    // A fresh clone may be recoloured in the frame it is first activated, before its Start.
    if (!psBuilt) InitPS();
    // The list outlives single emitters, so a reference that has gone null is skipped.
    for (const auto& ref : _particleSystems)
        if (ParticleSystem* ps = ref.get()) ps->startColor = MinMaxGradient(targetColor, targetColor);
}

void FruitParticleEffect::ChangeParticleSystemMeshAndMaterial(std::shared_ptr<Mesh> targetMesh,
                                                              std::shared_ptr<Material> targetMaterial) {
    // Unlike the recolouring, this does not build the list: before InitPS has run it is empty and
    // nothing changes.
    for (const auto& ref : _particleSystems) {
        ParticleSystem* ps = ref.get();
        if (!ps) continue;
        if (auto* r = ps->gameObject()->GetComponent<ParticleSystemRenderer>()) {
            r->mesh = targetMesh;
            r->set_material(targetMaterial);
        }
    }
}

}  // namespace pulpline
