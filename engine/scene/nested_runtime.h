// NestedRuntime: a second runtime that runs in slices inside the live one's frames, on the same
// thread (the browser build has no threads). While a slice runs it is the current runtime with a
// random stream of its own; before and after, the outer runtime and its stream are exactly as they
// were, so the outer run plays the same whatever the nested one does.
#pragma once

#include <memory>

#include "engine/random/random.h"
#include "engine/scene/runtime.h"

namespace pulpline {

class NestedRuntime {
  public:
    explicit NestedRuntime(RuntimeConfig config = {});
    ~NestedRuntime();
    NestedRuntime(const NestedRuntime&) = delete;
    NestedRuntime& operator=(const NestedRuntime&) = delete;

    // Runs `fn(runtime)` with the nested runtime current.
    template <class Fn>
    void Run(Fn&& fn) {
        Enter();
        fn(*runtime_);
        Leave();
    }

  private:
    void Enter();
    void Leave();

    std::unique_ptr<Runtime> runtime_;
    Rng rng_;
    Runtime* outer_ = nullptr;
    Rng outerRng_;
};

}  // namespace pulpline
