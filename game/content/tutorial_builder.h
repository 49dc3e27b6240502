// The tutorial guides of a level template, built from its file's `tutorial`: the ground path (a flat
// ribbon on the floor from the character through the points still to walk) and the step arrows (arrows
// painted on the floor, each revealed from tail to tip, the first at the start and each next one when
// the character walks into the volume at the end of the one before). Nothing here collides with the
// rope: the ribbon and arrows are floor marks, the volumes are triggers on the decoration layer.
#pragma once

#include <memory>

#include "game/core/level_file.h"

namespace pulpline {

class GameObject;
class GroundArrowTutorialController;
class Mesh;
class TutorialArrowStepController;

// The material float that reveals an arrow (fragments past it along the arrow are not drawn).
inline constexpr const char* kArrowRevealProperty = "_FillAmount";
// The property's value on arrows not yet revealed.
inline constexpr float kArrowHidden = -0.01f;
// Reveal progress per second: an arrow draws itself in two thirds of a second.
inline constexpr float kArrowRevealSpeed = 1.5f;
// The ribbon lies this far above the floor, below the rope's tube.
inline constexpr float kGroundPathLift = 0.015f;

struct TutorialParts {
    GroundArrowTutorialController* path = nullptr;  // null without a path
    TutorialArrowStepController* arrows = nullptr;  // null without arrows
};

// Adds the guides under `levelRoot` (a template).
TutorialParts BuildTutorial(GameObject* levelRoot, const TutorialData& tutorial);

// Flat arrows in the xz plane facing up, pointing along +z; uv.x runs 0 at the tail to 1 at the tip
// (in proportion to the length walked along it), so the reveal property draws them tail first.
// Straight: 1.6 long, centred on the origin. Rotate: three quarters of a circle of radius 1 round the
// origin, from its near side (-z) through +x and +z to -x, the head pointing back toward the near side.
std::shared_ptr<Mesh> StraightArrowMesh();
std::shared_ptr<Mesh> RotateArrowMesh();

}  // namespace pulpline
