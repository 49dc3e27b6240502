// A component's place in the physics world's lists. A copy starts unregistered: a cloned component
// registers on its own OnEnable, never under its original's slot.
#pragma once

namespace pulpline {

struct WorldSlot {
    int index = -1;

    WorldSlot() = default;
    WorldSlot(const WorldSlot&) {}
    WorldSlot& operator=(const WorldSlot&) { return *this; }
    bool registered() const { return index >= 0; }
};

}  // namespace pulpline
