// FruitParticleEffect: sits on a burst effect object and recolours (or re-meshes) all of its particle
// emitters at once: the emitter of its own object, then those of its direct children in child order.
// The list is built once (before the first frame, or at the first recolouring, whichever comes first)
// and kept across the effect's reuses by the effects pool. A child without an emitter is skipped.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

namespace pulpline {

class ParticleSystem;
class Mesh;
class Material;

class FruitParticleEffect : public Cloneable<FruitParticleEffect> {
  public:
    void Start() override;

    void InitPS();
    // Start colour of every emitter = targetColor (as a two-colour range with both ends targetColor).
    void ChangeParticleSystemsColor(Color targetColor);
    // Every emitter with a particle renderer draws targetMesh with targetMaterial. Expects the list.
    void ChangeParticleSystemMeshAndMaterial(std::shared_ptr<Mesh> targetMesh,
                                             std::shared_ptr<Material> targetMaterial);

    bool built() const { return psBuilt; }
    int timesBuilt() const { return buildCount; }  // once, normally
    const std::vector<Ref<ParticleSystem>>& particleSystems() const { return _particleSystems; }

  private:
    std::vector<Ref<ParticleSystem>> _particleSystems;
    bool psBuilt = false;
    int buildCount = 0;
};

}  // namespace pulpline
