/*
 * Turns bursts and cuts into a fading camera offset and a combo text, and a squeezing rope into a
 * pulsing glow. The static calls reach the running instance through live_, which OnEnable sets and
 * OnDisable clears. Shake records the camera, its rest position and the timing; LateUpdate then
 * moves the camera and updates the glow. Camera and rope material are borrowed, so OnDisable ends
 * both effects and puts back what they changed.
 */
#include "game/effects/game_juice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"
#include "game/core/effect_type.h"
#include "game/core/game_manager.h"
#include "game/effects/effects_manager.h"
#include "game/player/player_controller.h"

namespace pulpline {

namespace {
constexpr float kComboTextHeight = 1.6f;  // world units above the fruit
}

GameJuice* GameJuice::Live() { return live_->get(); }

void GameJuice::FruitBurst(Vector3 position) {
    GameJuice* j = Live();
    if (!j) return;
    j->Shake(j->burstShake, j->burstShakeSeconds);
    const float now = Time::time();
    // Each gap is measured from the previous burst, not the first: with a window of 0.5, bursts at
    // 10.0, 10.4 and 10.8 s count 1, 2, 3, and one at 11.4 s starts again at 1.
    j->combo_ = now - j->lastBurst_ <= j->comboWindow ? j->combo_ + 1 : 1;
    j->lastBurst_ = now;
    if (j->combo_ < 2) return;
    if (EffectsManager* effects = FindObjectOfType<EffectsManager>())
        effects->RequestEffect(EffectType::CoinsEarnedText, position + Vector3{0, kComboTextHeight, 0},
                               Vector3::zero(), nullptr, "Combo x" + std::to_string(j->combo_) + "!", -1.0f,
                               nullptr);
}

void GameJuice::RopeCut() {
    if (GameJuice* j = Live()) j->Shake(j->cutShake, j->cutShakeSeconds);
}

void GameJuice::Shake(float amplitude, float seconds) {
    if (seconds <= 0.0f || amplitude <= 0.0f) return;
    // A weaker shake does not cut a stronger one short.
    const float current = length_ > 0.0f ? amplitude_ * left_ / length_ : 0.0f;
    // With the default values, a burst (0.07) is ignored halfway through a cut's shake (0.2 * 0.5
    // = 0.1) but takes over near its end.
    if (current > amplitude) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    Transform* t = cam->transform();
    if (camera_.get() != t) {
        if (Transform* old = camera_.get()) old->SetLocalPosition(rest_);
        camera_ = t;
        rest_ = t->localPosition();
    } else if (left_ <= 0.0f) {
        // Read only when no shake is running: mid-shake the position includes the offset, and
        // taking it as rest would make the camera drift.
        rest_ = t->localPosition();
    }
    amplitude_ = amplitude;
    length_ = left_ = seconds;
}

void GameJuice::OnEnable() { *live_ = this; }

void GameJuice::Start() {
    // The level is in place before the first frame: its player is there to be found once.
    game_ = FindObjectOfType<GameManager>();
    player_ = FindObjectOfType<PlayerController>();
}

void GameJuice::OnDisable() {
    if (Transform* t = camera_.get(); t && left_ > 0.0f) t->SetLocalPosition(rest_);
    left_ = 0.0f;
    offset_ = Vector3::zero();
    EndPulse();
    // An instance enabled later may already have taken the slot, so only its own entry is cleared.
    if (live_->get() == this) *live_ = {};
}

void GameJuice::LateUpdate() {
    UpdateShake(Time::deltaTime());
    UpdatePulse();
}

void GameJuice::UpdateShake(float dt) {
    Transform* t = camera_.get();
    if (!t || left_ <= 0.0f || dt <= 0.0f) return;
    left_ = std::max(0.0f, left_ - dt);
    phase_ += dt;
    if (left_ <= 0.0f) {
        offset_ = Vector3::zero();
        t->SetLocalPosition(rest_);
        return;
    }
    // Two unrelated sines per axis: a jitter that is the same on every run, and draws nothing from the
    // game's random numbers.
    const float k = left_ / length_;
    // Squaring makes the shake die off softly: at half time an amplitude of 0.2 is down to 0.05.
    const float a = amplitude_ * k * k;
    const float w = 2.0f * Mathf::PI * phase_;
    // Each sum of sines stays within 1.5, so the division keeps each axis within a.
    offset_ = Vector3{std::sin(w * 23.0f) + 0.5f * std::sin(w * 37.0f + 1.3f),
                      std::sin(w * 29.0f + 0.7f) + 0.5f * std::sin(w * 43.0f + 2.1f), 0.0f} *
              (a / 1.5f);
    t->SetLocalPosition(rest_ + offset_);
}

void GameJuice::UpdatePulse() {
    const GameManager* game = game_.get();
    PlayerController* player = player_.get();
    if (game && game->paused()) return;  // held as it is
    const bool squeezing = player && game && game->gameState() == GameState::Started && player->squeezing();
    if (!squeezing) {
        EndPulse();
        return;
    }
    const std::shared_ptr<Material>& rope = player->ropeMaterial();
    if (!rope) return;
    // k swings between 0 and 1, so the glow runs from nothing up to pulseGlow times the rope's
    // colour.
    const float k = 0.5f + 0.5f * std::sin(2.0f * Mathf::PI * pulsesPerSecond * Time::time());
    const Color c = rope->color();
    const float g = pulseGlow * k;
    rope->EnableKeyword("_EMISSION");
    rope->SetColor("_EmissionColor", Color{c.r * g, c.g * g, c.b * g, 1.0f});
    pulsed_ = rope;
}

void GameJuice::EndPulse() {
    // The rope's material may be the theme's own, shared with the next level: leave it as found.
    if (std::shared_ptr<Material> rope = pulsed_.lock()) {
        rope->SetColor("_EmissionColor", Color::black());
        rope->DisableKeyword("_EMISSION");
    }
    // Once empty, further calls do nothing, so UpdatePulse can call this every frame without
    // squeezing.
    pulsed_.reset();
}

}  // namespace pulpline
