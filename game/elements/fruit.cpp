/*
 * Turns rope contact into a squeeze that ends in a burst. Each accepted SqueezeFruit step adds to
 * totalSqueezeTime, redraws the fruit from the resulting progress and starts one more shake, until
 * the progress passes the threshold and Burst runs. Burst fires the effects, schedules AfterBurst
 * and tells the level; a fruit then goes inactive, while a gift stays and runs GiftOpenTask. The
 * shakes share the fruit's rest position and squeeze time, and the tasks look up their references
 * again after each wait.
 */
#include "game/elements/fruit.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/random/random.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "game/core/effect_type.h"
#include "game/effects/effects_manager.h"
#include "game/effects/game_juice.h"
#include "game/effects/game_sounds.h"
#include "game/elements/elements_manager.h"
#include "game/elements/fruit_explosions_manager.h"
#include "game/elements/fruit_particle_effect.h"
#include "game/elements/splash.h"
#include "game/ui/menu_manager.h"
#include "game/utils/coroutine_utils.h"

namespace pulpline {

namespace {
constexpr float kAfterBurstDelay = 0.15f;  // seconds between the burst and its splash / pop-up
// Over the last stretch of a squeeze the fruit swells before it breaks: a scale pop of its mesh.
constexpr float kPopFrom = 0.8f;    // squeeze progress where the swell begins
constexpr float kPopScale = 0.25f;  // extra scale at the burst
}  // namespace

// SqueezeFruit refuses every step until this has found the renderer.
void Fruit::Start() {
    fruitRigidBody = GetComponent<Rigidbody>();
    if (Transform* holder = meshHolderTr.get())
        fruitSkinnedMeshRenderer = holder->gameObject()->GetComponent<SkinnedMeshRenderer>();
    if (Rigidbody* body = fruitRigidBody.get()) body->isKinematic = keepFruitStatic;
    if (SkinnedMeshRenderer* r = fruitSkinnedMeshRenderer.get()) {
        r->SetBlendShapeWeight(0, normalShapeKeyValue);
        r->material()->SetColor("_BaseColor", normalTargetColor);
    }
    // How big the fruit sounds: the reach of its collider ring on the floor, at scale 1.
    if (const Transform* holder = collider.get()) {
        float reach = 0.0f;
        for (int i = 0; i < holder->childCount(); ++i) {
            // Only the horizontal distance counts: a child at x 0.3 and z 0.4 reaches 0.5 whatever
            // its height.
            const Vector3 p = holder->GetChild(i)->localPosition();
            reach = std::max(reach, std::sqrt(p.x * p.x + p.z * p.z));
        }
        // With no children, or all of them on the axis, the default radius stays.
        if (reach > 0.0f) outlineRadius_ = reach;
    }
}

void Fruit::InitFruit(Vector3 fruitPosition, Vector3 fruitRotation, float scaleMultiplier,
                      Ref<LevelController> levelController) {
    Transform* t = transform();
    t->SetPosition(fruitPosition);
    t->SetLocalEulerAngles(fruitRotation);
    t->SetLocalScale(Vector3::one() * scaleMultiplier);
    _levelController = std::move(levelController);
    // Kept apart from the transform, because the reset puts the transform's scale back to one
    // before AfterBurst sizes the splash.
    fruitScale = scaleMultiplier;
}

float Fruit::squeezeProgress() const {
    // A duration of zero or less counts as fully squeezed, so the first accepted step bursts the
    // fruit and nothing divides by zero.
    return squeezeDuration > 0.0f ? Mathf::Clamp01(totalSqueezeTime / squeezeDuration) : 1.0f;
}

void Fruit::SqueezeFruit(const std::vector<int32_t>& colliderChildList, float ropeStrain) {
    // A burst fruit back in its pool may still be listed by the rope's contact map: it must not burst
    // again where nobody can see it.
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    // A burst gift stays active, so the check above does not stop it; this flag does.
    if (didSqueeze) return;
    SkinnedMeshRenderer* renderer = fruitSkinnedMeshRenderer.get();
    if (!renderer) return;
    // With the default of 9, a list of 8 ids adds no time, but the time gathered so far is kept.
    if (static_cast<int32_t>(colliderChildList.size()) < countOfCollidersToSqueeze) return;

    // Lower strain squeezes faster. With the default multipliers, a strain of 0.25 gives a stretch
    // of 0.75 and a rate of 1.75, while a strain of 1 or more gives the slowest rate, 1.
    const float stretch = Mathf::Clamp01(1.0f - ropeStrain);
    const float rate = squeezeDurationMinMultiplier +
                       (squeezeDurationMaxMultiplier - squeezeDurationMinMultiplier) * stretch;
    totalSqueezeTime += Time::deltaTime() * rate;
    const float t = squeezeProgress();
    GameSounds::FruitSqueezed(t);

    // Shrinks the collider ring along with the visible squeeze: with the default 0.7, a progress
    // of 0.5 gives a holder scale of 0.85.
    if (Transform* holder = collider.get())
        holder->SetLocalScale(Vector3::one() + (Vector3::one() * squeezedScale - Vector3::one()) * t);
    renderer->SetBlendShapeWeight(0, squeezeShapeKeyValue * t);
    renderer->material()->SetColor("_BaseColor",
                                   Color::LerpUnclamped(normalTargetColor, squeezeTargetColor, t));
    if (Transform* mesh = meshHolderTr.get(); mesh && !isGift) {
        // Squaring k makes the swell start gently. With the threshold at 0.95, a progress of 0.875
        // gives k = 0.5 and a scale of 1.0625, and 0.95 gives 1.25. The lower bound keeps the
        // divisor positive should the threshold not lie above kPopFrom.
        const float k = Mathf::Clamp01((t - kPopFrom) / std::max(explosionPercentage - kPopFrom, 1e-3f));
        mesh->SetLocalScale(Vector3::one() * (1.0f + kPopScale * k * k));
    }

    if (Transform* mesh = meshHolderTr.get()) {
        // Read once only: on later steps a running shake may have displaced the mesh, and reading
        // it again would make that jitter the new rest position.
        if (!hasMeshRest) {
            meshRestLocalPosition = mesh->localPosition();
            hasMeshRest = true;
        }
        Runtime::Current()->scheduler().Run(ShakeTask(Ref<Fruit>(this), Ref<Transform>(mesh),
                                                      minShakeIntensity, maxShakeIntensity, squeezeDuration),
                                            Ref<Object>(gameObject()));
    }

    // The threshold itself is not enough; the progress must be above it.
    if (!(t > explosionPercentage)) return;
    Burst();
}

void Fruit::Burst() {
    // Set before any effect or the level is called, so a squeeze step reached from one of those
    // calls returns early.
    didSqueeze = true;
    const Vector3 p = transform()->position();
    // The reach at scale 1 times the fruit's scale: 0.55 at scale 2 sounds like 1.1.
    GameSounds::FruitBurst(outlineRadius_ * fruitScale, isGift);
    GameJuice::FruitBurst(p);
    const Vector3 e{p.x, p.y + splashEffect_Y_Offset, p.z};

    EffectsManager* effects = EffectsManager::instance();
    GameObject* effect = nullptr;
    if (isGift) {
        Runtime::Current()->scheduler().Run(GiftOpenTask(Ref<Fruit>(this)), Ref<Object>(gameObject()));
        if (effects)
            effect =
                effects->RequestEffect(EffectType::Confetti, e, Vector3::zero(), nullptr, "", -1.0f, nullptr);
    } else {
        if (effects)
            effect = effects->RequestEffect(EffectType::FruitSplash, e, Vector3::zero(), nullptr, "", -1.0f,
                                            nullptr);
    }
    if (effect) effect->transform()->SetLocalScale(Vector3::one() * fruitScale);

    if (!isGift) {
        if (effect)
            if (auto* particles = effect->GetComponent<FruitParticleEffect>())
                particles->ChangeParticleSystemsColor(fruitSplashColor);
        if (FruitExplosionsManager* explosions = FruitExplosionsManager::instance())
            explosions->RequestFruitExplosion(fruitElement.fruitType, e);
    }

    if (CoroutineUtils* utils = CoroutineUtils::instance()) {
        // The action holds a Ref and checks it when it runs, because the fruit may be destroyed
        // during the delay.
        Ref<Fruit> self(this);
        utils->DelayedAction(
            [self] {
                if (Fruit* f = self.get()) f->AfterBurst();
            },
            kAfterBurstDelay);
    }

    // Reported before the reset below, so the level still sees an active fruit whose hasBurst() is
    // true.
    if (LevelController* level = _levelController.get()) level->OnSqueezeFruit(fruitElement.fruitID);

    if (!isGift) ResetAndReturnFruitToPool();
}

void Fruit::AfterBurst() {
    if (isGift) {
        // A gift not placed by a level shows the level's default gift id.
        int giftID = -1;
        if (LevelController* level = _levelController.get()) giftID = level->giftID;
        if (MenuManager* menu = MenuManager::instance()) menu->ShowCollectPopUp(giftID);
        return;
    }
    ElementsManager* elements = ElementsManager::instance();
    Splash* splash = elements ? elements->RequestSplashFromPool(SplashType::FruitSplash, nullptr) : nullptr;
    if (splash) splash->ActiveSplash(transform()->position(), fruitSplashColor, fruitScale, 0.0f);
}

void Fruit::ResetAndReturnFruitToPool() {
    if (SkinnedMeshRenderer* r = fruitSkinnedMeshRenderer.get()) {
        r->SetBlendShapeWeight(0, normalShapeKeyValue);
        r->material()->SetColor("_BaseColor", normalTargetColor);
    }
    transform()->SetLocalScale(Vector3::one());
    if (Transform* mesh = meshHolderTr.get()) mesh->SetLocalScale(Vector3::one());
    // Being inactive is what makes the fruit free: FruitPool::RequestFruit looks for inactive
    // clones and needs no other notice. The burst flag is cleared only afterwards, when the
    // inactive check in SqueezeFruit already turns steps away.
    gameObject()->SetActive(false);
    didSqueeze = false;
}

// Worked out from the parent at each call, so the rest position follows a fruit that moves, turns
// or changes scale. Without a parent, local and world position are the same.
Vector3 Fruit::MeshRestWorldPosition() const {
    const Transform* mesh = meshHolderTr.get();
    const Transform* parent = mesh ? mesh->parent() : nullptr;
    return parent ? parent->TransformPoint(meshRestLocalPosition) : meshRestLocalPosition;
}

Task Fruit::ShakeTask(Ref<Fruit> fruit, Ref<Transform> target, float startIntensity, float maxIntensity,
                      float duration) {
    // Every shake jitters around the mesh holder's rest position from before the fruit's first shake,
    // so the many overlapping shakes of a squeeze cannot walk the mesh away from its colliders.
    while (true) {
        // Looked up again on each pass, because either object may have been destroyed while the
        // task waited.
        Fruit* f = fruit.get();
        Transform* t = target.get();
        if (!f || !t) co_return;
        const Vector3 rest = f->MeshRestWorldPosition();
        if (!f->gameObject()->activeInHierarchy()) {
            // Back in the pool: leave the mesh at rest for the next hand-out.
            t->SetPosition(rest);
            co_return;
        }
        // Also ends the task for a duration of zero, before the division below.
        if (!(f->totalSqueezeTime < duration)) {
            t->SetPosition(rest);
            co_return;
        }
        // No game time passes (a pause): the mesh holds still, and no random number is drawn.
        if (Time::deltaTime() <= 0.0f) {
            co_await NextFrame{};
            continue;
        }
        const float x = Random::Range(-1.0f, 1.0f);
        const float y = Random::Range(-1.0f, 1.0f);
        const float z = Random::Range(-1.0f, 1.0f);
        const float progress = f->totalSqueezeTime / duration;
        // The shake is strongest at the start and fades towards startIntensity as squeeze time
        // grows. With the defaults 0 and 0.1, a progress of 0 gives 0.1 and a progress of 0.5
        // gives k = 0.75 and an intensity of 0.075.
        const float k = Mathf::Clamp01(1.0f - progress * progress);
        const float intensity = startIntensity + (maxIntensity - startIntensity) * k;
        t->SetPosition(rest + Vector3{x, y, z} * intensity);
        co_await NextFrame{};
    }
}

Task Fruit::GiftOpenTask(Ref<Fruit> fruit) {
    Fruit* f = fruit.get();
    if (!f || !f->giftLid) co_return;
    // Taken once, so each step interpolates from the closed position and not from where the last
    // step left the lid.
    const Vector3 start = f->giftLid->localPosition();
    const Vector3 target = f->gifOpenPos;
    float fraction = 0.0f;
    do {
        f = fruit.get();
        if (!f || !f->giftLid) co_return;
        fraction += Time::deltaTime() * f->transitionSpeed;
        // The clamp makes the lid stop exactly at the target when the last step overshoots. At
        // speed 2 and 0.02 s per frame, the fraction grows by 0.04 and the slide takes about 25
        // frames.
        f->giftLid->SetLocalPosition(start + (target - start) * Mathf::Clamp01(fraction));
        co_await NextFrame{};
    } while (fraction < 1.0f);
    // The spin has no end of its own; it runs until the fruit or its lid is gone.
    while (true) {
        f = fruit.get();
        if (!f || !f->giftLid) co_return;
        f->giftLid->Rotate(Vector3{0.0f, 0.0f, f->rotationSpeed * Time::deltaTime()}, Space::Self);
        co_await NextFrame{};
    }
}

}  // namespace pulpline
