// LevelReader: turns the level being played into a LevelSnapshot by reading the scene, as a player
// looks at the screen: the player's rig (its rope's pins, length cap, box and speed), every fruit's
// ring of sphere colliders, every obstacle's colliders on the obstacle layer. Moving parts are taken
// over their whole motion: a collider under a spinner sweeps every angle about the spinner's axis,
// and the colliders of an animated obstacle are taken in every pose its animator's clips reach, as
// measured once per kind on a private copy of the kind's template (never on the scene's objects).
#pragma once

#include <vector>

#include "engine/object/ref.h"
#include "game/autopilot/level_snapshot.h"

namespace pulpline {

class Fruit;
class LevelController;
class Obstacle;

namespace autopilot {

// Heights above which a collider cannot reach a rope lying on the floor (world units).
inline constexpr float kRopeReachHeight = 0.3f;

class LevelReader {
  public:
    // Reads the level of `level`; false when it is not set up yet (no player, rope or fruits placed).
    // `fruits` receives the scene's fruits in the snapshot's order.
    static bool Read(const LevelController& level, LevelSnapshot& out, std::vector<Ref<Fruit>>& fruits);
    // Refreshes which fruits have burst.
    static void RefreshFruits(LevelSnapshot& snapshot, const std::vector<Ref<Fruit>>& fruits);
};

}  // namespace autopilot
}  // namespace pulpline
