/*
 * Fills and colours a health bar by the share of health left. InitHealthBar must come first: it
 * sets both flags, without which updates are ignored. Emptying clears healthBarActive at once and
 * isInited when the delayed hide runs; disabling the component clears both.
 */
#include "game/ui/health_bar_controller.h"

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"

namespace pulpline {

namespace {
constexpr float kNoHealth = 0.001f;  // at or below: empty
constexpr float kEmptyFraction = 0.01f;
constexpr float kHideDelay = 0.5f;  // seconds
}  // namespace

void HealthBarController::InitHealthBar(float _maxHealth, int level) {
    // A hide still pending from an earlier emptying would otherwise switch off the bar being set
    // up here.
    CancelInvoke("DeactivateHealthBar");
    isInited = healthBarActive = true;
    maxHealth = _maxHealth;
    if (Slider* bar = healthBar.get()) bar->gameObject()->SetActive(true);
    if (TextLabel* label = levelTMP.get()) label->text = "Level " + std::to_string(level);
}

void HealthBarController::UpdateHealthUI(float currentHealth) {
    if (!isInited || !healthBarActive) return;
    const float fraction = currentHealth <= kNoHealth ? 0.0f : Mathf::Clamp01(currentHealth / maxHealth);
    if (Slider* bar = healthBar.get()) bar->SetValue(fraction);
    if (Image* fill = healthBarImg.get()) fill->color = healthBarColorGradient.Evaluate(fraction);
    // Nearly empty counts as empty: 1 of 200 gives 0.005 and starts the hide. Clearing the flag
    // makes later updates return early, so the hide is scheduled once.
    if (fraction <= kEmptyFraction) {
        healthBarActive = false;
        Invoke("DeactivateHealthBar", kHideDelay, [this] { DeactivateHealthBar(); });
    }
}

void HealthBarController::DeactivateHealthBar() {
    isInited = false;
    if (Slider* bar = healthBar.get()) bar->gameObject()->SetActive(false);
}

void HealthBarController::OnDisable() { isInited = healthBarActive = false; }

}  // namespace pulpline
