// Fruit templates: one per FruitType (18 fruits and the gift box), each looking like its fruit with its
// own size, shape, colours and juice colour (see GAME.md). Every template is modeled y-up and sits on the
// floor at its origin, so a level places it with its fruitRotation as (0, yaw, 0) and its position at
// floor height. Its parts:
//   - the root: a Fruit and a kinematic Rigidbody;
//   - "ColliderHolder": a ring of sphere colliders on LAYER_FRUIT_COLLIDER following the fruit's outline.
//     Neighbouring spheres overlap and rest on the floor, so a rope of particle radius 0.06 lying on the
//     floor cannot slip between them at any level scale up to 2 (sphere radius x scale <= 0.24), squeezed
//     or not; there are at least countOfCollidersToSqueeze of them (about three quarters must be touched);
//   - "MeshHolder": the SkinnedMeshRenderer whose blend shape 0 is the squeezed shape (narrower by
//     squeezedScale, taller), with decorations (stems, leaves, crowns) as children;
//   - the gift's "Lid", turned so that its local z points up (the open lid spins about it).
#pragma once

#include <memory>

#include "engine/math/color.h"
#include "engine/render/material.h"

#include "game/core/fruit_type.h"

namespace pulpline {

class GameObject;

// Radius of a ring sphere at template scale, and the rope's particle radius the ring is closed for.
inline constexpr float kFruitRingSphereRadius = 0.12f;
inline constexpr float kRopeParticleRadius = 0.06f;

std::unique_ptr<GameObject> BuildFruitTemplate(FruitType type);

// A fruit's body and juice colours, its skin's pattern (the gift's ribbon) and the tint its body takes
// while squeezed (debris pieces are made in them; the rope must read against them).
struct FruitColors {
    Color body;
    Color juice;
    Color pattern;
    Color squeezed;
    TextureKind texture = TextureKind::None;
    float patternScale = 4.0f;
};
FruitColors FruitTemplateColors(FruitType type);

}  // namespace pulpline
