// FootprintController: while the character walks during play it leaves a footprint every
// footprintInterval seconds, left foot first and then strictly alternating. A print is a splash from
// the element pools tinted with the colour of the last fruit splash the character stepped in (the snow
// splash before any), laid on the floor beside the foot and gone after 5 seconds. Standing still the
// timer stops at the interval, so the first print after a stop comes on the first moving frame.
// Sits on the character beside its PlayerController.
#pragma once

#include <functional>

#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/physics/layer_mask.h"
#include "game/core/splash_type.h"

namespace pulpline {

class ElementsManager;
class GameManager;
class PlayerController;
class Splash;
class Transform;

class FootprintController : public Cloneable<FootprintController> {
  public:
    static constexpr float kPrintSeconds = 5.0f;  // a print's life
    static constexpr float kFootOffset = 0.1f;    // world units along world x, outward of each foot

    LayerMask fruitSplashLayer;  // not read: the splash layer is TextResources::LAYER_FRUIT_SPLASH
    Ref<Transform> leftFootTransform;
    Ref<Transform> rightFootTransform;
    SplashType footprintSplashType = SplashType::FootPrintSplash;
    float footprintSize = 1.0f;                 // uniform scale of a print
    float footprintRotationRandomness = 30.0f;  // not read
    float footprintInterval = 0.5f;             // seconds between two prints
    Ref<Splash> snowPrintSplash;                // the prints' colour before any splash; may be empty
    // Whether the character walks. Empty: its PlayerController's IsCharacterMoving.
    std::function<bool()> isCharacterMoving;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // The splash whose colour the next print takes.
    Splash* printSource() const { return currentSplash.get(); }
    bool leftFootNext() const { return isLeftLegStepping; }

  private:
    bool CharacterMoving() const;
    void TryFootprint(const Transform* foot);
    void LeaveFootprint(Vector3 p, const Splash* s);

    float nextFootprintTime = 0.0f;  // seconds since the last print, up to footprintInterval
    bool isLeftLegStepping = true;
    Ref<PlayerController> _pC;
    Ref<Splash> currentSplash;
    Ref<GameManager> gameManager;
    Ref<ElementsManager> elements;
};

}  // namespace pulpline
