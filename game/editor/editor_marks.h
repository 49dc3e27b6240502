// EditorMarks: the level drawn from above for editing, as flat marks on the floor: the character's box,
// its start, the spool, every fruit's footprint in its colour, every obstacle's body and its danger zone
// (a moving one's route too), the selection, and the loader's message on the element it concerns.
// Nothing here has a collider; the marks are rebuilt whenever the level changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math/vector2.h"
#include "game/editor/level_edit.h"

namespace pulpline {

class GameObject;

// Builds the marks of the level as it stands under `root` (an empty object of the editor scene).
void BuildEditorMarks(GameObject& root, const LevelEdit& edit);

// Draws the autopilot's route (floor points in walking order) and the closest the rope came to each
// hazard ("0.42" by it) under `root`.
struct HazardApproach {
    Vector2 at;      // where the hazard stands
    float distance;  // the rope's closest approach, world units
};
void BuildRouteMarks(GameObject& root, const std::vector<Vector2>& route,
                     const std::vector<HazardApproach>& approaches);

// The part of a loader's line after the file's label: "fruits[2].position: expected ...".
std::string WithoutFileLabel(const std::string& line);

}  // namespace pulpline
