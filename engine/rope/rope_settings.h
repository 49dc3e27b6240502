// The rope's tuning, in one record. The defaults are the ones measured to hold a fruit's ring
// without the rope slipping through it (ROPE.md beside the design notes): change them with care.
#pragma once

#include <cstdint>

namespace pulpline {

struct RopeSettings {
    float particleRadius = 0.06f;  // world units; 0.05 slips through a ring's gaps at floor level
    // Rest length of one element. Elements collide as capsules, so a stretched element longer than a
    // ring sphere still cannot slip between two.
    float spacing = 0.16f;
    float contactMargin = 0.05f;  // contacts up to this far from touching are found and reported
    int substeps = 3;             // per fixed step; two let a rope paid out fast slip into a ring
    int iterations = 2;           // per substep: a solve of all elements, then the collisions; one
                                  // lets a yanked rope overshoot and contacts stretch it unevenly
    float compliance = 1e-3f;     // per 0.1 units of rope; longer elements are softer in proportion
    float maxCompression = 1.0f;  // share of its rest length an element may lose freely; a rope does not push
    float particleMass = 0.03f;   // kg: about 0.19 kg per unit of rope at this spacing; pins weigh infinitely
    float gravity = -9.81f;       // units/s^2 along y
    float damping = 0.5f;         // velocity lost per second, as a fraction
    float floorHeight = 0.0f;     // the floor plane y = floorHeight
    float floorFriction = 0.2f;   // 0.1-0.3: high values pin a wrapped rope under a ring
    float strainFloor = 0.6f;     // rest / calculated length below which the end pin is held back
    std::uint32_t collisionMask = 0xFFFFFFFFu;  // layers of registry colliders the rope meets
};

}  // namespace pulpline
