// ElementTemplates: every level element's template object, built once on first use and kept for the
// whole run (the pools of each main scene load clone from them, and grow from them during play): the
// fruits and the gift, the obstacles, the splashes, the debris pieces, the fruit explosion and the juice
// burst effect.
#pragma once

#include <memory>
#include <vector>

#include "game/core/fruit_type.h"
#include "game/core/obstacle_type.h"
#include "game/core/splash_type.h"

namespace pulpline {

class GameObject;

class ElementTemplates {
  public:
    static const ElementTemplates& Get();

    const GameObject& fruit(FruitType type) const { return *fruits_[static_cast<int>(type)]; }
    const GameObject& obstacle(ObstacleType type) const { return *obstacles_[static_cast<int>(type)]; }
    const GameObject& splash(SplashType type) const { return *splashes_[static_cast<int>(type)]; }
    const GameObject& debris(FruitType type) const { return *debris_[static_cast<int>(type)]; }
    const GameObject& fruitExplosion() const { return *explosion_; }
    // The EffectType::FruitSplash effect, for the effects pool.
    const GameObject& fruitBurstEffect() const { return *burstEffect_; }

    ElementTemplates();
    ~ElementTemplates();
    ElementTemplates(const ElementTemplates&) = delete;
    ElementTemplates& operator=(const ElementTemplates&) = delete;

  private:
    std::vector<std::unique_ptr<GameObject>> fruits_, obstacles_, splashes_, debris_;
    std::unique_ptr<GameObject> explosion_, burstEffect_;
};

}  // namespace pulpline
