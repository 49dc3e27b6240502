// Decorations round a level's play area, as its theme names them (docs/levels.md): a striped band
// beyond the far edge of the play area that scrolls sideways while the level is played, trees with
// blinking lights beside the play area, and a round mat under the character's start that grows while
// the character stands on it. None of them takes part in the game: the band and the mat are floor
// marks, the trees stand outside the character's box, nothing has a collider the rope sees, and the
// mat's volume is a trigger on the decoration layer.
#pragma once

#include "game/core/level_file.h"
#include "game/core/theme_file.h"

namespace pulpline {

class ChristmasTreeController;
class GameObject;
class ParallaxScrollingController;
class PlayerController;
class TriggerScaleChange;

// The scaling trigger reacts to colliders on layer 7 (the ground layer): the character's feet.
inline constexpr float kFeetSensorRadius = 0.2f;
// The mat at the start, grown while stood on.
inline constexpr float kStartMatRadius = 0.7f;
inline constexpr float kStartMatGrowth = 1.35f;
inline constexpr float kStartMatScaleSpeed = 1.5f;
// The band's texture moves this many stripes a second.
inline constexpr float kStripScrollSpeed = 0.35f;

struct DecorationParts {
    ParallaxScrollingController* strip = nullptr;
    ChristmasTreeController* trees[2] = {nullptr, nullptr};
    TriggerScaleChange* mat = nullptr;
};

// Adds the decorations `decorations` names under `levelRoot` (a template), placed from the level's
// box; the mat also gives `player` its feet sensor.
DecorationParts BuildDecorations(GameObject* levelRoot, const LevelData& level,
                                 const ThemeDecorations& decorations, PlayerController* player);

}  // namespace pulpline
