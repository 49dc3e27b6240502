#include "engine/scene/nested_runtime.h"

namespace pulpline {

NestedRuntime::NestedRuntime(RuntimeConfig config) {
    // The constructor seeds the shared stream and makes itself current: both are handed back.
    Runtime* outer = Runtime::Current();
    const Rng outerRng = Random::generator();
    runtime_ = std::make_unique<Runtime>(config);
    rng_ = Random::generator();
    Random::generator() = outerRng;
    Runtime::Swap(outer);
}

NestedRuntime::~NestedRuntime() {
    // Its objects are torn down with it current, as their callbacks expect.
    Enter();
    runtime_.reset();
    Leave();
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
