// LevelIntro: opens a level with the camera rig's countdown. On the level's root after its
// LevelController, it starts before the first frame once the level has placed the rig: the opening
// move then comes down from above and behind onto the level's own camera pose, and the countdown's
// "GO!" starts the game: on creation it asks the game manager not to start before the first frame.
// Only a level's first attempt in a run counts down; a retry starts at once from the level's pose.
#pragma once

#include "engine/math/vector3.h"
#include "engine/object/component.h"

namespace pulpline {

class LevelIntro : public Cloneable<LevelIntro> {
  public:
    Vector3 startOffset{0.0f, 5.0f, -5.0f};  // where the move starts, from the level's camera position
    Vector3 startTilt{15.0f, 0.0f, 0.0f};    // Euler degrees added at the start of the move

    void Awake() override;
    void Start() override;

  private:
    bool FirstAttempt() const;
};

}  // namespace pulpline
