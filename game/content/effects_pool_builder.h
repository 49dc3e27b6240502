// The main scene's effects pool: an EffectsManager filled with every effect the game requests.
#pragma once

namespace pulpline {

class EffectsManager;

// Adds the "EffectsManager" object with its templates and fills the pool (3 clones per type).
EffectsManager* BuildEffectsPool();

}  // namespace pulpline
