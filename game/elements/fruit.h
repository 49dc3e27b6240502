// Fruit: a squeezable element of a level (the fruits, and on gift levels the gift box). The rope tension
// code calls SqueezeFruit every tight frame with the fruit's touched colliders; each accepted step adds
// squeeze time at a rate growing with the rope's stretch and shows the progress (collider holder scale,
// squeeze blend shape, colour, a trembling mesh). Past 95 % the fruit bursts: juice effect, debris, a
// splash 0.15 s later, a report to its level, and back to its pool. A gift opens its lid instead, spins
// it, and shows the gift pop-up.
//
// Parts the template provides: a rigid body on the fruit's object; `collider`, the holder whose children
// are the ring of colliders the rope wraps; `meshHolderTr`, which carries the SkinnedMeshRenderer (blend
// shape 0 = squeezed shape, material with "_BaseColor"); a gift's `giftLid`.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/tasks/task.h"
#include "game/core/level_controller.h"
#include "game/elements/element_records.h"

namespace pulpline {

class Transform;
class SkinnedMeshRenderer;
class Rigidbody;

class Fruit : public Cloneable<Fruit> {
  public:
    // Set with the template.
    bool isGift = false;
    FruitElement fruitElement;  // written by the pool
    bool keepFruitStatic = true;
    int32_t countOfCollidersToSqueeze = 9;
    Ref<Transform> collider;     // the collider holder
    float squeezedScale = 0.7f;  // holder scale at full squeeze
    Ref<Transform> meshHolderTr;
    float squeezeDuration = 1.5f;  // seconds of squeeze time for a full squeeze; also the shake duration
    float squeezeDurationMinMultiplier = 1.0f;
    float squeezeDurationMaxMultiplier = 2.0f;
    float normalShapeKeyValue = 0.0f;
    float squeezeShapeKeyValue = 100.0f;
    float splashEffect_Y_Offset = 1.0f;
    Color fruitSplashColor = Color::white();
    Color normalTargetColor = Color::white();
    Color squeezeTargetColor = Color::white();
    float minShakeIntensity = 0.0f;
    float maxShakeIntensity = 0.1f;
    Ref<Transform> giftLid;
    Vector3 gifOpenPos;            // the lid's open local position
    float transitionSpeed = 2.0f;  // 1 / slide seconds
    float rotationSpeed = 90.0f;   // degrees per second

    void Start() override;

    void InitFruit(Vector3 fruitPosition, Vector3 fruitRotation, float scaleMultiplier,
                   Ref<LevelController> levelController);
    void InitFruitElement(const FruitElement& _fruitElement) { fruitElement = _fruitElement; }
    // One squeeze step; only the count of `colliderChildList` is used.
    void SqueezeFruit(const std::vector<int32_t>& colliderChildList, float ropeStrain);
    void ResetAndReturnFruitToPool();

    // Read-only state.
    bool hasBurst() const { return didSqueeze; }  // didSqueeze
    float squeezeTime() const { return totalSqueezeTime; }
    // t = totalSqueezeTime / squeezeDuration, clamped to [0, 1].
    float squeezeProgress() const;
    float scale() const { return fruitScale; }
    float explosionThreshold() const { return explosionPercentage; }
    bool partsFound() const { return static_cast<bool>(fruitSkinnedMeshRenderer); }
    const Ref<LevelController>& levelController() const { return _levelController; }

  private:
    static Task ShakeTask(Ref<Fruit> fruit, Ref<Transform> target, float startIntensity, float maxIntensity,
                          float duration);
    static Task GiftOpenTask(Ref<Fruit> fruit);
    void Burst();
    void AfterBurst();
    // Where the mesh holder rests in its parent's space, taken before the first shake.
    Vector3 MeshRestWorldPosition() const;

    bool didSqueeze = false;
    float totalSqueezeTime = 0.0f;
    Ref<LevelController> _levelController;
    Ref<SkinnedMeshRenderer> fruitSkinnedMeshRenderer;
    Ref<Rigidbody> fruitRigidBody;
    float fruitScale = 1.0f;
    float explosionPercentage = 0.95f;
    bool hasMeshRest = false;
    float outlineRadius_ = 0.55f;  // world units at scale 1, from the collider ring
    Vector3 meshRestLocalPosition;
};

}  // namespace pulpline
