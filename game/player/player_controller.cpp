/*
 * Steers the character and works the rope it drags. Update turns input into moveDir, then the rope
 * length, animations and rope sound follow from it; FixedUpdate uses the same moveDir to move and
 * turn the body. While the character is steered, the rope's stretch decides how much is paid out,
 * its colour, the gear's spin and whether touched fruits are squeezed. InitPlayer must supply the
 * level's cap and material for the rope to follow them, and StopAllMovement halts steering by
 * clearing playerCanMove.
 */
#include "game/player/player_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/object/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/rope/rope.h"
#include "engine/rope/rope_cursor.h"
#include "engine/scene/time.h"
#include "engine/ui/floating_joystick.h"
#include "game/core/game_manager.h"
#include "game/effects/game_sounds.h"
#include "game/elements/elements_manager.h"
#include "game/elements/fruit.h"
#include "game/elements/spin_obj.h"
#include "game/player/rope_collision_handler.h"
#include "game/ui/menu_manager.h"

namespace pulpline {

namespace {

// A paused game takes no steering and moves nothing.
bool InPlay() {
    const GameManager* game = GameManager::instance();
    return game && game->gameState() == GameState::Started && !game->paused();
}

}  // namespace

void PlayerController::Awake() { rigBody = GetComponent<Rigidbody>(); }

void PlayerController::Start() {
    if (MenuManager* menus = MenuManager::instance()) joystick = menus->GetInputJoystick();
    elementsManager = ElementsManager::instance();
}

// The per-frame rope state is cleared before the play check, so a paused frame leaves no stale
// squeeze. UpdateDirection has to run first because both later steps read moveDir, and the sound
// call last because AdaptRopeLength fills its values.
void PlayerController::Update() {
    squeezing_ = false;
    heldAtCap_ = false;
    payOutSpeed_ = 0.0f;
    if (!InPlay()) return;
    UpdateDirection();
    UpdateRopeLength();
    UpdateAnimations();
    GameSounds::RopeFrame(payOutSpeed_, lastStrain_, squeezeTension, squeezing_, heldAtCap_);
}

void PlayerController::FixedUpdate() {
    if (!InPlay()) return;
    MoveWithPhysics();
}

// ---- Movement and input ----

void PlayerController::UpdateDirection() {
    Vector2 input;
    const MenuManager* menus = MenuManager::instance();
    if (menus && menus->usingJoystickControl) {
        if (const FloatingJoystick* j = joystick.get()) input = j->Direction();
    } else {
        input = UpdateInput();
    }
    moveDir.x = input.x;
    moveDir.z = input.y;
    if (playerCanMove) {
        // Compared with the squared length: a threshold of 0.04 asks for input longer than 0.2.
        isMoving = moveDir.sqrMagnitude() > minInputLength;
    } else {
        isMoving = false;
        moveDir = Vector3::zero();
    }
}

// Steers by dragging: the result is the pointer's shift since the last accepted position, not
// since the press. The press itself only sets the starting point, and a pointer held still yields
// zero.
Vector2 PlayerController::UpdateInput() {
    if (Input::GetMouseButtonDown(0)) {
        SetAnimationState(AnimationParameter::Run, true);
        initTouchPos = Input::mousePosition();
        return {};
    }
    if (Input::GetMouseButton(0)) {
        const Vector2 pos = Input::mousePosition();
        const Vector2 delta = pos - initTouchPos;
        // Below the threshold initTouchPos stays put, so slow drags add up until they count.
        if (delta.x * delta.x + delta.y * delta.y > minInputLength) {
            if (Rigidbody* body = rigBody.get()) body->isKinematic = false;
            initTouchPos = pos;
            return delta;
        }
        return {};
    }
    SetAnimationState(AnimationParameter::Run, false);
    if (Rigidbody* body = rigBody.get()) body->isKinematic = true;
    return {};
}

void PlayerController::MoveWithPhysics() {
    if (!playerCanMove) return;
    const float step = Time::fixedDeltaTime();
    if (Rigidbody* body = rigBody.get()) {
        // Kinematic while idle, so forces and contacts don't push a standing character.
        body->isKinematic = !isMoving;
        body->velocity = moveDir * (acceleration * step);
    }
    Transform* t = transform();
    const Vector3 p = t->position();
    const WorldBoundaries& b = worldBoundaries;
    // Height is pinned to yMin; only x and z range between their bounds.
    const Vector3 clamped{Mathf::Clamp(p.x, b.xMin, b.xMax), b.yMin, Mathf::Clamp(p.z, b.zMin, b.zMax)};
    t->SetPosition(clamped);

    const Quaternion current = t->rotation();
    Quaternion target = current;
    if (moveDir.sqrMagnitude() > 0.0f) {
        // Looking from the new position toward the point frontViewDist ahead along moveDir.
        const Vector3 ahead = moveDir * frontViewDist;
        if (ahead.sqrMagnitude() > 0.0f) target = Quaternion::LookRotation(ahead, Vector3::up());
    }
    const float maxTurn = rotationSpeed * step;
    // The absolute value treats a quaternion and its negative as the same rotation, and the cap at
    // 1 keeps rounding from giving acos an invalid argument.
    const float d = std::min(std::fabs(Quaternion::Dot(current, target)), 1.0f);
    const float angle = d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
    // A zero angle is handled apart to avoid dividing by it. Otherwise the turn is limited to
    // maxTurn degrees: with 90 to go and maxTurn 9, Slerp gets 0.1.
    if (angle == 0.0f)
        t->SetRotation(target);
    else
        t->SetRotation(Quaternion::Slerp(current, target, std::min(1.0f, maxTurn / angle)));
}

void PlayerController::UpdateAnimations() {
    if (playerCanMove) {
        SetAnimationState(AnimationParameter::Run, isMoving);
        // Speed is the squared input length, so (3, 0, 4) gives 25. It must be passed as a float
        // and Run as a bool, since the value's kind is checked against the parameter's.
        SetAnimationState(AnimationParameter::Speed, moveDir.sqrMagnitude());
    } else {
        SetAnimationState(AnimationParameter::Run, false);
        SetAnimationState(AnimationParameter::Speed, 0.0f);
    }
}

void PlayerController::SetAnimationState(AnimationParameter type, AnimationValue value) {
    if (CharacterAnimationController* anim = characterAnimationController.get())
        anim->SetAnimationState(type, value);
}

bool PlayerController::IsCharacterMoving() const { return moveDir.magnitude() >= minInputLength; }

void PlayerController::StopAllMovement() {
    // With this cleared, MoveWithPhysics returns early and leaves the zero velocity set below
    // alone.
    playerCanMove = false;
    SetAnimationState(AnimationParameter::Speed, 0.0f);
    SetAnimationState(AnimationParameter::Run, false);
    if (Rigidbody* body = rigBody.get()) {
        body->isKinematic = true;
        body->velocity = Vector3::zero();
    }
    if (ropeMat) ropeMat->set_color(normalColor);
    if (SpinObj* gear = baseGear.get()) gear->direction = Vector3::zero();
}

// ---- Rope length, tension and squeezing ----

void PlayerController::InitPlayer(float _maxRopeLength, std::shared_ptr<Material> ropeMaterial) {
    maxRopeLength = _maxRopeLength;
    ropeMat = std::move(ropeMaterial);
    // The rope never pays out past the level's cap, so room for that much is made once, here.
    if (Rope* r = rope.get()) {
        // Only ever raised, so a rope already allowed more keeps its limit.
        r->maxLength = std::max(r->maxLength, maxRopeLength);
        // Room is counted in spacings, rounded up, plus four: a cap of 10 at spacing 0.3 gives 34
        // + 4 = 38.
        if (r->built())
            r->simulation().Reserve(
                static_cast<int>(std::ceil(maxRopeLength / r->simulation().settings().spacing)) + 4);
    }
    // Needs ropeMat set above; the material's present colour becomes the slack colour.
    UpdateRopeColor(ropeMat ? ropeMat->color() : normalColor);
}

void PlayerController::UpdateRopeColor(Color color) {
    if (ropeMat) ropeMat->set_color(color);
    normalColor = color;
    const auto& keys = tensionGradientColor.colorKeys();
    // A gradient without the two slack keys keeps its colours.
    if (keys.size() < 4) return;
    // The keys are edited in a copy and handed back whole, with the alpha keys unchanged.
    std::vector<GradientColorKey> colorKeys = keys;
    colorKeys[2].color = normalColor;
    colorKeys[3].color = normalColor;
    tensionGradientColor.SetKeys(std::move(colorKeys), tensionGradientColor.alphaKeys());
}

// Recolours the first two keys, the taut end of the gradient; UpdateRopeColor owns the next two.
void PlayerController::SetTensionColor(Color color) {
    const auto& keys = tensionGradientColor.colorKeys();
    if (keys.size() < 4) return;
    std::vector<GradientColorKey> colorKeys = keys;
    colorKeys[0].color = color;
    colorKeys[1].color = color;
    tensionGradientColor.SetKeys(std::move(colorKeys), tensionGradientColor.alphaKeys());
}

// The rope adapts only while the character is steered. Standing still, its length stays as it is,
// no fruit is squeezed and the gear stops.
void PlayerController::UpdateRopeLength() {
    if (moveDir.magnitude() > minRopeLengthChange) {
        AdaptRopeLength();
        return;
    }
    if (SpinObj* gear = baseGear.get()) gear->direction = Vector3::zero();
}

void PlayerController::AdaptRopeLength() {
    Rope* r = rope.get();
    if (!r) return;
    const float current = r->CalculateLength();
    const float rest = r->restLength();
    // Part of the stretch is turned into rest length, a little each frame. With rest 10, current
    // 12 and factor 0.5 the target is 11; at t = 0.1 the new length is 10.1, before clamping to
    // the allowed range.
    const float target = rest + (current - rest) * tensionToLengthChangeFactor;
    // Clamped so that a long frame reaches the target at most and never overshoots it.
    const float t = Mathf::Clamp01(Time::deltaTime() * stretchSpeed);
    const float newLength = Mathf::Clamp(rest + (target - rest) * t, minRopeLength, maxRopeLength);
    if (RopeCursor* c = cursor.get()) c->ChangeLength(newLength);
    const float dt = Time::deltaTime();
    // Units per second, negative when rope is taken back; a zero frame time gives 0 rather than a
    // division by zero.
    payOutSpeed_ = dt > 0.0f ? (newLength - rest) / dt : 0.0f;

    // Falls as the rope tightens: rest 10 stretched to 12.5 gives 0.8, and an unstretched rope
    // gives 1. Hence squeezing begins below squeezeTension, not above it.
    const float ropeStrain = rest / current;
    lastStrain_ = ropeStrain;
    squeezing_ = ropeStrain < squeezeTension;
    heldAtCap_ = newLength >= maxRopeLength;
    // Shifted so that minRopeTension maps to the gradient's start: strain 0.8 with a minimum of
    // 0.5 reads the colour at 0.3.
    if (ropeMat)
        ropeMat->set_color(tensionGradientColor.Evaluate(Mathf::Clamp01(ropeStrain - minRopeTension)));
    if (ropeStrain < squeezeTension) SqueezeFruits(ropeStrain);

    if (SpinObj* gear = baseGear.get()) {
        if (Mathf::Approximately(current, newLength))
            gear->direction = Vector3::zero();
        else
            gear->direction = current < newLength ? Vector3{0, 0, 1} : Vector3{0, 0, -1};
        // As fast as the rope leaves or returns: a rope held at its cap turns the gear no more.
        gear->spinSpeed = std::fabs(payOutSpeed_) * gearDegreesPerUnit;
    }
}

// Passes the strain to each fruit the rope touches, along with the touched children grouped under
// its holder id. Ids that belong to no fruit are skipped.
void PlayerController::SqueezeFruits(float ropeStrain) {
    RopeCollisionHandler* handler = ropeCollisionHandler.get();
    ElementsManager* elements = elementsManager.get();
    if (!handler || !elements) return;
    for (const auto& [holderId, children] : handler->GetCurrentCollidedObjectsWithParents())
        if (Fruit* fruit = elements->GetFruitComponentForID(holderId))
            fruit->SqueezeFruit(children, ropeStrain);
}

}  // namespace pulpline
