// UiEvent: a list of bound handlers that a control calls in binding order (a button's onClick).
// Handlers are copied with the control when a template is cloned, so bind handlers that look their
// target up when called (a singleton, a Ref) rather than ones that capture a template's raw pointers.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace pulpline {

class UiEvent {
  public:
    void AddListener(std::function<void()> fn) {
        if (fn) listeners_.push_back(std::move(fn));
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    // Calls every handler; a handler added during the call runs from the next call on.
    void Invoke() const {
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
            auto fn = listeners_[i];  // a handler may rebind the event while it runs
            fn();
        }
    }

  private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace pulpline
