// ParallaxScrollingController: scrolls a material's base texture sideways while a level is played
// (game state Started), and holds its offset in every other state. The offset's x grows by
// scrollSpeed per second and wraps once past 1; its y stays where it starts.
//
// The material is this object's mesh renderer's own instance, taken on creation. Our renderers carry
// one material, so matIndex 0 is the only one there is; another index leaves nothing to scroll.
#pragma once

#include <memory>

#include "engine/math/vector2.h"
#include "engine/object/ref.h"
#include "engine/render/material.h"
#include "game/core/game_manager.h"

namespace pulpline {

class ParallaxScrollingController : public Cloneable<ParallaxScrollingController> {
  public:
    float scrollSpeed = 1.0f;  // texture offset per second along x
    int matIndex = 0;          // which material of the mesh renderer scrolls
    Vector2 currOffset{0.0f, -0.4f};

    void Awake() override;
    void Start() override;
    void Update() override;

    Material* material() const { return scrollingMat.get(); }

  private:
    std::shared_ptr<Material> scrollingMat;
    int HASH_MAIN_TEX = -1;  // property id of "_BaseMap"
    Ref<GameManager> gameManager;
};

}  // namespace pulpline
