// The level that placed an element. Elements keep a Ref to it and report to it when it exists; until
// the level controller is part of the build the Ref stays empty and the reports are skipped.
#pragma once

#if __has_include("game/core/level_controller.h")
#include "game/core/level_controller.h"
#define PULPLINE_HAS_LEVEL_CONTROLLER 1
#else
#define PULPLINE_HAS_LEVEL_CONTROLLER 0
namespace pulpline {
class LevelController;
}
#endif
