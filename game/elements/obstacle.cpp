/*
 * Each frame an obstacle polls the game state: during play it reports its running sound, and on
 * GameFinished it runs its stop action. InitObstacle sets the obstacleType that every switch here
 * branches on, so it has to run before a rope cut or a stop can take the right branch. A cut plays
 * the reaction sound for any kind and then acts through the effects manager or the attached
 * controller. didStop is the shared latch: once it is set, Update does nothing more.
 */
#include "game/elements/obstacle.h"

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "game/core/effect_type.h"
#include "game/core/game_manager.h"
#include "game/effects/effects_manager.h"
#include "game/effects/game_sounds.h"
#include "game/elements/bomb_controller.h"
#include "game/elements/crab_hand_controller.h"
#include "game/elements/scissors_controller.h"
#include "game/elements/spin_obj.h"

namespace pulpline {

void Obstacle::Start() { gameManager = GameManager::instance(); }

void Obstacle::Update() {
    if (didStop) return;
    const GameManager* gm = gameManager.get();
    if (gm && gm->gameState() == GameState::GameFinished) StopObstacle();
    if (!didStop && gm && gm->gameState() == GameState::Started) ReportRunning();
}

void Obstacle::ReportRunning() const {
    // The parts that make the running sounds: a burning fuse or flame, a spinning blade.
    switch (obstacleType) {
        case ObstacleType::Bomb:
        case ObstacleType::Flamethrower:
            // A flame under a deactivated parent counts as out, so it makes no sound even if its
            // own flag is on.
            if (const GameObject* flame = flameFXHolder.get(); flame && flame->activeInHierarchy())
                GameSounds::ObstacleRunning(obstacleType);
            break;
        case ObstacleType::Cutter:
        case ObstacleType::SpikeRotator:
            if (const SpinObj* spinner = objSpinner.get(); spinner && spinner->doSpin)
                GameSounds::ObstacleRunning(obstacleType);
            break;
        default:
            break;
    }
}

void Obstacle::InitObstacle(Vector3 obstaclePosition, Vector3 obstacleRotation, float scaleMultiplier,
                            Ref<LevelController> levelController, ObstacleType type) {
    Transform* t = transform();
    // Position is set in world space but rotation and scale are relative to the parent, so the
    // same arguments give another facing under a rotated parent.
    t->SetPosition(obstaclePosition);
    t->SetLocalEulerAngles(obstacleRotation);
    t->SetLocalScale(Vector3::one() * scaleMultiplier);
    _levelController = std::move(levelController);
    obstacleScaleMultiplier = scaleMultiplier;
    obstacleType = type;
}

void Obstacle::OnRopeCollision() {
    GameSounds::ObstacleReaction(obstacleType);
    switch (obstacleType) {
        case ObstacleType::Bomb:
            if (EffectsManager* effects = EffectsManager::instance())
                effects->RequestEffect(EffectType::TNTExplosion, transform()->position(), Vector3::zero(),
                                       nullptr, "", -1.0f, nullptr);
            // Being inactive also makes the bomb free for ObstaclePool to hand out again.
            gameObject()->SetActive(false);
            break;
        case ObstacleType::Scissors:
            // The cast gives null both for an empty reference and for a controller of another
            // kind, so either is skipped.
            if (auto* c = dynamic_cast<ScissorsController*>(obstacleController.get())) c->CloseScissors();
            break;
        case ObstacleType::CrabHand:
            if (auto* c = dynamic_cast<CrabHandController*>(obstacleController.get())) c->CloseHand();
            break;
        default:
            break;
    }
}

void Obstacle::StopObstacle() {
    if (didStop) return;
    // Latched before the actions below, so they run once whether the call comes from Update or
    // from outside.
    didStop = true;
    switch (obstacleType) {
        case ObstacleType::Bomb:
            if (GameObject* flame = flameFXHolder.get()) flame->SetActive(false);
            if (auto* c = dynamic_cast<BombController*>(obstacleController.get())) c->OnStop();
            break;
        case ObstacleType::Cutter:
        case ObstacleType::SpikeRotator:
            if (SpinObj* spinner = objSpinner.get()) spinner->doSpin = false;
            break;
        case ObstacleType::Flamethrower:
            if (GameObject* flame = flameFXHolder.get()) flame->SetActive(false);
            break;
        case ObstacleType::Scissors:
            if (auto* c = dynamic_cast<ScissorsController*>(obstacleController.get())) c->StopScissors();
            break;
        case ObstacleType::CrabHand:
            if (auto* c = dynamic_cast<CrabHandController*>(obstacleController.get())) c->StopHand();
            break;
        default:
            break;
    }
    // The slide is independent of the kind and runs in addition to the stop action above.
    if (movableTransform)
        Runtime::Current()->scheduler().Run(OnStopSlideTask(Ref<Obstacle>(this)), Ref<Object>(gameObject()));
}

// Moves the part linearly from where it stands to onStopPos. At speed 10 and frames of 0.04 s the
// fraction runs 0.4, 0.8, 1.2; the last is clamped to 1, so the part ends exactly on the target.
// The speed must be positive, or the loop never reaches its end.
Task Obstacle::OnStopSlideTask(Ref<Obstacle> obstacle) {
    Obstacle* o = obstacle.get();
    if (!o || !o->movableTransform) co_return;
    const Vector3 start = o->movableTransform->localPosition();
    const Vector3 target = o->onStopPos;
    float fraction = 0.0f;
    do {
        // The task sleeps between frames and the obstacle or its part may be gone by then, so both
        // are looked up again on each pass.
        o = obstacle.get();
        if (!o || !o->movableTransform) co_return;
        fraction += Time::deltaTime() * o->onStopAnimSpeed;
        o->movableTransform->SetLocalPosition(start + (target - start) * Mathf::Clamp01(fraction));
        co_await NextFrame{};
    } while (fraction < 1.0f);
}

}  // namespace pulpline
