/*
 * Scales the turn by frame time: 90 degrees per second over 0.02 s gives 1.8 degrees.
 */
#include "game/elements/spin_obj.h"

#include "engine/object/transform.h"
#include "engine/scene/time.h"

namespace pulpline {

void SpinObj::Update() {
    if (!doSpin) return;
    transform()->Rotate(direction * (spinSpeed * Time::deltaTime()), Space::Self);
}

}  // namespace pulpline
