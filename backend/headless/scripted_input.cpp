/*
 * Plays a frame-ordered list of events into the input state. A cursor, next_, separates events
 * already applied from those to come, and Sample moves it only forward.
 */
#include "backend/headless/scripted_input.h"

#include <algorithm>

namespace pulpline {

ScriptedInput::ScriptedInput(std::vector<ScriptedEvent> events) : events_(std::move(events)) {
    // Stable, so events of the same frame keep their script order.
    std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
}

void ScriptedInput::Add(ScriptedEvent e) {
    // Searches only the events not yet applied; a late event goes in at the cursor and is applied
    // by the next Sample.
    auto it = std::upper_bound(events_.begin() + static_cast<long>(next_), events_.end(), e,
                               [](auto& a, auto& b) { return a.frame < b.frame; });
    events_.insert(it, e);
}

void ScriptedInput::Sample(InputState& state, int frame, float) {
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const ScriptedEvent& e = events_[next_++];
        switch (e.kind) {
            case ScriptedEvent::Kind::Down:
            case ScriptedEvent::Kind::Move:
                state.SetPointer(true, e.position);
                break;
            case ScriptedEvent::Kind::Up:
                // A release carries no position, so the pointer stays where it was.
                state.SetPointer(false, state.pointerPosition);
                break;
            case ScriptedEvent::Kind::KeyDown:
                state.SetKey(e.key, true);
                break;
            case ScriptedEvent::Kind::KeyUp:
                state.SetKey(e.key, false);
                break;
        }
    }
}

}  // namespace pulpline
