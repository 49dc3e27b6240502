// PlayerController: the character. Every frame in play it turns the joystick (or a drag) into a move
// direction on the floor, lets the rope pay out toward its actual length within its limits, colours the
// rope by its strain and squeezes the fruits the rope touches while it is tight, and sets the animation
// parameters. Every physics step it drives the rigid body, holds it inside worldBoundaries and turns it
// toward where it walks. StopAllMovement ends all of it for the level.
#pragma once

#include <memory>

#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "game/core/world_boundaries.h"
#include "game/player/character_animation_controller.h"

namespace pulpline {

class ElementsManager;
class FloatingJoystick;
class Material;
class Rigidbody;
class Rope;
class RopeCollisionHandler;
class RopeCursor;
class SpinObj;

class PlayerController : public Cloneable<PlayerController> {
  public:
    // Movement.
    float acceleration = 50.0f;  // velocity = moveDir x acceleration x physics step time
    WorldBoundaries worldBoundaries;
    float frontViewDist = 1.0f;
    float rotationSpeed = 1.0f;  // degrees per second
    Ref<CharacterAnimationController> characterAnimationController;

    // Rope.
    float squeezeTension = 0.8f;
    Ref<Rope> rope;
    Ref<RopeCursor> cursor;
    Ref<RopeCollisionHandler> ropeCollisionHandler;
    float minRopeLength = 1.0f;
    float maxRopeLength = 10.0f;
    float stretchSpeed = 1.0f;
    float minRopeTension = 0.55f;
    Gradient tensionGradientColor;  // at least four colour keys
    float tensionToLengthChangeFactor = 1.0f;
    Ref<SpinObj> baseGear;
    // Degrees the base gear turns per unit of rope paid out or taken in: its spin follows the rope.
    float gearDegreesPerUnit = 180.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void InitPlayer(float _maxRopeLength, std::shared_ptr<Material> ropeMaterial);
    void UpdateRopeColor(Color color);
    // Makes `color` the rope's colour at the squeeze: the gradient's two tension keys (indices 0 and 1)
    // take it, their times unchanged. A gradient without four keys keeps its colours.
    void SetTensionColor(Color color);
    void UpdateRopeLength();
    void SqueezeFruits(float ropeStrain);

    void StopAllMovement();
    bool IsCharacterMoving() const;
    void TogglePlayerMovement(bool state) { playerCanMove = state; }
    void SetAnimationState(AnimationParameter type, AnimationValue value);
    void MoveWithPhysics();

    // Read-only state.
    Vector3 moveDirection() const { return moveDir; }
    bool moving() const { return isMoving; }
    bool canMove() const { return playerCanMove; }
    const std::shared_ptr<Material>& ropeMaterial() const { return ropeMat; }
    Color normalRopeColor() const { return normalColor; }
    // The strain of the last length adaptation (1 before the first).
    float lastRopeStrain() const { return lastStrain_; }
    // Whether the rope squeezed this frame (its strain below squeezeTension while walking).
    bool squeezing() const { return squeezing_; }
    // How fast the rope paid out this frame, rope units per second (negative: it came back).
    float payOutSpeed() const { return payOutSpeed_; }

  private:
    void UpdateDirection();
    Vector2 UpdateInput();
    void UpdateAnimations();
    void AdaptRopeLength();

    bool isMoving = false;
    Vector3 moveDir;
    Vector2 initTouchPos;
    bool playerCanMove = true;
    float minInputLength = 0.1f;
    Ref<Rigidbody> rigBody;
    Ref<FloatingJoystick> joystick;
    Ref<ElementsManager> elementsManager;

    std::shared_ptr<Material> ropeMat;
    Color normalColor = Color::white();
    float minRopeLengthChange = 0.01f;
    float lastStrain_ = 1.0f;
    bool squeezing_ = false;
    bool heldAtCap_ = false;  // this frame the character pulled on a rope whose length is at its cap
    float payOutSpeed_ = 0.0f;
};

}  // namespace pulpline
