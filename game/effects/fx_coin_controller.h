// FXCoinController: prepares a coin-burst effect on creation — its emitter, the particle count of the
// emitter's first burst capped at 3, and an empty list for particle collisions. The remaining fields are
// kept for a coin effect that flies its coins to a counter; no operation reads them yet.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/object/ref.h"
#include "engine/object/transform.h"
#include "engine/render/particle_system.h"

namespace pulpline {

// One particle hitting a collider: where, the surface normal there, the particle's velocity, and what
// it hit.
struct ParticleCollisionEvent {
    Vector3 intersection;
    Vector3 normal;
    Vector3 velocity;
    Ref<Component> colliderComponent;
};

class FXCoinController : public Cloneable<FXCoinController> {
  public:
    bool useCollisions = true;
    Ref<ParticleSystem> fxPS;                             // the emitter on this object, found on creation
    float currentParticleCount = 0.0f;                    // first burst's count, at most 3
    std::string earningsPerParticle;                      // not read
    int spawnedTextsCount = 0;                            // not read
    std::vector<ParticleCollisionEvent> collisionEvents;  // created empty on creation
    Ref<Transform> coinTargetTr;                          // not read
    Ref<Transform> effectParentTr;                        // not read

    void Awake() override;
};

}  // namespace pulpline
