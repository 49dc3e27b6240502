// LevelSnapshot: what the autopilot knows of the level it plays, as plain floor geometry (x, z), read
// from the scene by LevelReader: where the rope is fixed and how long it may grow, the box the
// character is held in, each fruit's ring as the circle a tight rope lies on, and each obstacle's
// danger zone (every collider the rope can touch, moving parts over their whole motion). The planner
// works on this record alone, so it can be tested and measured without a scene.
#pragma once

#include <vector>

#include "game/autopilot/plane_geometry.h"

namespace pulpline::autopilot {

struct FruitInfo {
    Circle contact;      // a tight rope's centre lies on this circle round the ring
    float inner = 0.0f;  // radius of the ring's narrowest side, same measure (an elongated ring)
    int ringCount = 12;  // colliders in the ring
    int needed = 9;      // of them the rope must touch for a squeeze
    float squeezeSeconds = 1.5f;
    bool gone = false;       // burst (or the gift opened)
    bool rewrap = false;     // the rope should squeeze it but does not: wrap it again
    bool squeezing = false;  // its squeeze has begun: the rope has touched enough of its ring
    float progress = 0.0f;   // squeeze progress seen, 0..1

    // How far the round model of the ring may be off an elongated ring.
    float slop() const { return contact.radius - inner; }
};

struct DangerZone {
    ConvexZone zone;
    int obstacle = 0;  // index of its obstacle, in the order read
    bool moving = false;
};

struct LevelSnapshot {
    Vector2 spool;            // the rope's fixed end, where it leaves the spool
    Vector2 player;           // the character
    float anchorBack = 0.3f;  // the rope's end rides this far behind the character
    float xMin = -6.0f, xMax = 6.0f, zMin = -9.0f, zMax = 9.0f;  // where the character may stand
    float maxRopeLength = 10.0f;
    float ropeRadius = 0.06f;
    float bodyRadius = 0.28f;  // the character's collider
    float topSpeed = 3.6f;     // units per second at full joystick
    float strainFloor = 0.6f;  // rest / actual length at which the rope holds the character back
    float squeezeTension = 0.8f;
    float stretchSpeed = 1.0f;  // per second: how fast the rope's rest length follows its length
    std::vector<FruitInfo> fruits;
    std::vector<DangerZone> zones;
    int obstacleCount = 0;

    bool Inside(Vector2 p, float margin = 0.0f) const {
        return p.x >= xMin + margin && p.x <= xMax - margin && p.y >= zMin + margin && p.y <= zMax - margin;
    }
    // Distance from p (or segment ab) to the nearest danger zone; large when there is none.
    float Clearance(Vector2 p) const;
    float Clearance(Vector2 a, Vector2 b) const;
};

}  // namespace pulpline::autopilot
