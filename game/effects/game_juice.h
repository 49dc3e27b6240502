// GameJuice: the little answers that make play feel alive, on top of what the game does. One per main
// scene; the game's components tell it what happens (static calls that do nothing when no instance is
// live):
// - a short shake of the main camera on a burst and a stronger one on a cut, as an offset of the camera
//   itself, so the rig keeps the pose the level and its follow give it;
// - a combo floating text ("Combo x2!") when a fruit bursts within comboWindow seconds of the last;
// - the rope's tension colour pulsing (a glow of that colour, the base colour untouched) while it
//   squeezes.
// Everything runs on game time: a paused game holds it. Nothing here allocates per frame.
#pragma once

#include <memory>

#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/scene/runtime_local.h"

namespace pulpline {

class GameManager;
class Material;
class PlayerController;
class Transform;

class GameJuice : public Cloneable<GameJuice> {
  public:
    float burstShake = 0.07f;  // world units of camera offset at the start of a burst's shake
    float burstShakeSeconds = 0.22f;
    float cutShake = 0.2f;
    float cutShakeSeconds = 0.45f;
    float comboWindow = 0.5f;  // seconds between two bursts that make a combo
    float pulsesPerSecond = 3.0f;
    float pulseGlow = 0.6f;  // the glow's peak, as a share of the tension colour

    static GameJuice* Live();

    static void FruitBurst(Vector3 position);
    static void RopeCut();

    // Starts a shake unless a stronger one is running.
    void Shake(float amplitude, float seconds);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Read-only state, for tests.
    int combo() const { return combo_; }
    Vector3 shakeOffset() const { return offset_; }
    bool pulsing() const { return !pulsed_.expired(); }

  private:
    void UpdateShake(float dt);
    void UpdatePulse();
    void EndPulse();

    Ref<Transform> camera_;  // the camera being shaken
    Vector3 rest_, offset_;  // the camera's local position without the shake; the shake's offset
    float amplitude_ = 0.0f, length_ = 0.0f, left_ = 0.0f, phase_ = 0.0f;
    float lastBurst_ = -1e9f;
    int combo_ = 1;
    Ref<PlayerController> player_;
    Ref<GameManager> game_;
    std::weak_ptr<Material> pulsed_;  // the rope material glowing now

    static inline RuntimeLocal<Ref<GameJuice>> live_;  // one per runtime
};

}  // namespace pulpline
