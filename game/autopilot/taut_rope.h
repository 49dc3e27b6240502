// TautRope: the autopilot's model of where the rope lies — an ideal string pulled tight from the spool
// to the character and wrapped round the fruits it has caught. The game's rope, paid out from the
// spool and pulled by the character, runs close to this (it lags toward the walked path while the
// character moves). As the character end moves in small steps, a straight part that would cut through
// a fruit's ring catches on it (a new peg, on the side the rope came from), and a peg whose contact
// arc shrinks below nothing lets go. Each peg keeps its contact arc as a running angle, so whole
// turns round a fruit are counted. No allocation once the pegs' room is made.
#pragma once

#include <vector>

#include "game/autopilot/level_snapshot.h"
#include "game/autopilot/plane_geometry.h"

namespace pulpline::autopilot {

struct RopePeg {
    int fruit = 0;
    int side = 1;      // +1: the fruit on the rope's left (counter-clockwise), -1: on its right
    float arc = 0.0f;  // radians of contact, whole turns included
    Vector2 arrive;    // where the rope comes onto the ring
    Vector2 leave;     // where it leaves
};

class TautRope {
  public:
    TautRope() {
        pegs_.reserve(32);
        saved_.reserve(32);
    }

    void Reset(Vector2 start, Vector2 end);
    // Moves the character's end to `end` in steps of at most `step` units, catching and releasing
    // fruits on the way (gone fruits are ignored).
    void MoveEnd(Vector2 end, const std::vector<FruitInfo>& fruits, float step = 0.1f);
    // A fruit has burst: the rope lets go of it.
    void Release(int fruit, const std::vector<FruitInfo>& fruits);
    // Shrinks or grows one fruit's circle as the model sees it (a burst in progress), then re-solves.
    // Used on copies to check how the rope swings when a fruit goes.
    void SetRadiusScale(int fruit, float scale, const std::vector<FruitInfo>& fruits);

    Vector2 start() const { return start_; }
    Vector2 end() const { return end_; }
    const std::vector<RopePeg>& pegs() const { return pegs_; }
    // Contact arc on a fruit, summed over every time the rope wraps it (radians).
    float ArcOn(int fruit) const;
    float Length(const std::vector<FruitInfo>& fruits) const;
    // Number of straight parts (pegs + 1) and the i-th one.
    int segmentCount() const { return static_cast<int>(pegs_.size()) + 1; }
    void Segment(int i, Vector2& a, Vector2& b) const;
    // Smallest distance between the rope (straight parts and arcs) and the level's danger zones.
    float Clearance(const LevelSnapshot& level) const;
    // The rope as a polyline (arcs in steps of about `step`; whole turns round a ring left out, as they
    // enclose nothing but the ring). Appends to `out` after clearing it.
    void Polyline(const std::vector<FruitInfo>& fruits, std::vector<Vector2>& out, float step = 0.3f) const;

  private:
    Circle CircleOf(const RopePeg& p, const std::vector<FruitInfo>& fruits) const;
    // Recomputes tangent points and arcs; releases pegs whose arc went below zero. False when no
    // tangent exists (the end inside a ring): the state is then left as it was.
    bool Solve(const std::vector<FruitInfo>& fruits);
    // Adds a peg where a straight part cuts through a ring; true when one was added.
    bool Catch(const std::vector<FruitInfo>& fruits);

    Vector2 start_, end_;
    std::vector<RopePeg> pegs_;
    std::vector<RopePeg> saved_;
    int scaledFruit_ = -1;
    float radiusScale_ = 1.0f;
};

}  // namespace pulpline::autopilot
