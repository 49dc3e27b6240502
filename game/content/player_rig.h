// The player's rig inside a level template: the character (rigid body, controller, animation, feet,
// footprints, sweat), the spool with its spinning gear behind it, and the rope between the two with its
// contact handler and its drawn tube. The level recolours the rope renderers with its theme.
#pragma once

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/object/ref.h"

namespace pulpline {

class GameObject;
class MeshRenderer;
class PlayerController;
class Renderer;
class SkinnedMeshRenderer;

struct PlayerRigPlacement {
    Vector3 playerPosition;
    Vector3 playerRotation;  // Euler degrees
    float bounds[6] = {-6, 6, 0, 0, -9, 9};
    Vector3 spool;
};

struct PlayerRigParts {
    PlayerController* player = nullptr;
    Renderer* rope = nullptr;
    MeshRenderer* gearRope = nullptr;
    SkinnedMeshRenderer* playerRope = nullptr;
};

// Full joystick deflection walks this fast (units per second), the pace at which a wrap squeezes.
inline constexpr float kPlayerTopSpeed = 3.6f;

// The rope's colour at the squeeze for a theme that names none: a bright cyan, a colour no fruit has.
inline constexpr Color kDefaultTensionColor = Color::Rgb(0x1e, 0xe3, 0xff);

// Adds the rig under `levelRoot` (a template).
PlayerRigParts BuildPlayerRig(GameObject* levelRoot, const PlayerRigPlacement& placement);

}  // namespace pulpline
