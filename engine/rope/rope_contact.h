// One contact between a rope particle and a registry collider, as the solver's contact event hands
// it out: found within the contact margin, so a contact does not mean touching; distance says how
// far apart the two surfaces are (negative when they overlap).
#pragma once

#include "engine/math/vector3.h"

namespace pulpline {

struct RopeContact {
    int rope = 0;           // index of the rope in the solver's list
    int particle = 0;       // index into that rope's particles
    int collider = 0;       // index into the collider registry's handles
    float distance = 0.0f;  // signed gap between particle and collider surfaces, world units
    Vector3 normal;         // from the collider toward the particle
    Vector3 pointOnCollider;
    Vector3 pointOnParticle;
};

}  // namespace pulpline
