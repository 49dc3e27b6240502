#include "engine/scene/runtime_local.h"

#include <algorithm>

namespace pulpline {

namespace {
// Made on first use, so that slots in other files' statics find it whatever their order.
std::vector<RuntimeLocalSlot*>& Slots() {
    static std::vector<RuntimeLocalSlot*> slots;
    return slots;
}
}  // namespace

RuntimeLocalSlot::RuntimeLocalSlot() { Slots().push_back(this); }

RuntimeLocalSlot::~RuntimeLocalSlot() {
    auto& slots = Slots();
    slots.erase(std::remove(slots.begin(), slots.end(), this), slots.end());
}

void RuntimeLocalSlot::SwitchAll(const Runtime* from, const Runtime* to) {
    if (from == to) return;
    for (RuntimeLocalSlot* slot : Slots()) slot->Switch(from, to);
}

void RuntimeLocalSlot::DropAll(const Runtime* runtime) {
    for (RuntimeLocalSlot* slot : Slots()) slot->Drop(runtime);
}

}  // namespace pulpline
