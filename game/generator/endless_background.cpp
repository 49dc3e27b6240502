/*
 * Looks up the endless mode each frame and advances it, or does nothing without one.
 */
#include "game/generator/endless_background.h"

#include "engine/scene/runtime.h"
#include "game/generator/endless_mode.h"

namespace pulpline {

void EndlessBackground::LateUpdate() {
    if (EndlessMode* endless = Runtime::Current()->FindService<EndlessMode>()) endless->Advance();
}

}  // namespace pulpline
