// EndlessBackground: gives the endless mode's background proof its slice of every frame of the main
// scene, after everything of the game's own frame has moved.
#pragma once

#include "engine/object/component.h"

namespace pulpline {

class EndlessBackground : public Cloneable<EndlessBackground> {
  public:
    void LateUpdate() override;
};

}  // namespace pulpline
