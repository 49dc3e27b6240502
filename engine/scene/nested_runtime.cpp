#include "engine/scene/nested_runtime.h"

#include "engine/scene/runtime_local.h"

namespace pulpline {

NestedRuntime::NestedRuntime(RuntimeConfig config) {
    // Made with the outer runtime's class-wide values parked; its constructor seeds the shared stream
    // and makes itself current: both are handed back.
    Runtime* outer = Runtime::Swap(nullptr);
    const Rng outerRng = Random::generator();
    runtime_ = std::make_unique<Runtime>(config);
    rng_ = Random::generator();
    Random::generator() = outerRng;
    Runtime::Swap(outer);
}

NestedRuntime::~NestedRuntime() {
    // Its objects are torn down with it current, as their callbacks expect; it leaves no runtime
    // current behind it (it was made with none), so what it leaves is parked under none and dropped.
    Enter();
    runtime_.reset();
    rng_ = Random::generator();
    Random::generator() = outerRng_;
    Runtime::Swap(outer_);
    RuntimeLocalSlot::DropAll(nullptr);
}

void NestedRuntime::Enter() {
    outerRng_ = Random::generator();
    Random::generator() = rng_;
    outer_ = Runtime::Swap(runtime_.get());
}

void NestedRuntime::Leave() {
    rng_ = Random::generator();
    Random::generator() = outerRng_;
    Runtime::Swap(outer_);
}

}  // namespace pulpline
