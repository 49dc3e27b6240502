// EffectTemplates: the effect templates the effects pool clones, built once on first use and kept for
// the whole run: confetti for an opened gift, the bomb's explosion, a firework for each firework spot of
// a won level, and the two floating texts. Each deactivates itself when it has played (particle effects
// through their root emitter's Disable stop action, texts at the end of their animation). The juice burst
// (FruitSplash) comes with the element templates.
#pragma once

#include <memory>

namespace pulpline {

class GameObject;

class EffectTemplates {
  public:
    static const EffectTemplates& Get();

    const GameObject& confetti() const { return *confetti_; }
    const GameObject& tntExplosion() const { return *tntExplosion_; }
    const GameObject& firework() const { return *firework_; }
    const GameObject& coinsEarnedText() const { return *coinsEarnedText_; }
    const GameObject& spendMoneyText() const { return *spendMoneyText_; }

    EffectTemplates();
    ~EffectTemplates();
    EffectTemplates(const EffectTemplates&) = delete;
    EffectTemplates& operator=(const EffectTemplates&) = delete;

  private:
    std::unique_ptr<GameObject> confetti_, tntExplosion_, firework_, coinsEarnedText_, spendMoneyText_;
};

}  // namespace pulpline
