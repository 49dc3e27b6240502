/*
 * Moves input between a live InputState and an InputRecord. The recorder lets its inner source
 * change the state first and then stores the result as one frame; the replayer walks the runs in
 * order and applies each frame through the state's setters.
 */
#include "backend/headless/recorded_input.h"

namespace pulpline {

namespace {
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
static_assert(kKeys <= 32, "the keys held are recorded as 32 bits");
}  // namespace

void RecordingInput::Sample(InputState& state, int frame, float time) {
    if (inner_) inner_->Sample(state, frame, time);
    uint32_t keys = 0;
    for (size_t k = 0; k < kKeys; ++k)
        if (state.keyHeld[k]) keys |= 1u << k;
    // Both edges in one frame: the state alone would not tell them apart from no change.
    PointerWord word = state.pointerHeld ? PointerWord::Down : PointerWord::Up;
    if (state.pointerDown && state.pointerUp)
        word = state.pointerHeld ? PointerWord::Repress : PointerWord::Tap;
    record_.Add(word, state.pointerPosition.x, state.pointerPosition.y, keys);
}

void ReplayInput::Sample(InputState& state, int, float) {
    // At the end of the recording the state keeps its last pointer and keys.
    if (run_ >= record_.runs.size()) return;
    const InputRecordRun& r = record_.runs[run_];
    const Vector2 at{r.x, r.y};
    switch (r.pointer) {
        case PointerWord::Up:
            state.SetPointer(false, at);
            break;
        case PointerWord::Down:
            state.SetPointer(true, at);
            break;
        case PointerWord::Tap:
            // Two calls, so the state is taken through both changes within one frame.
            state.SetPointer(true, at);
            state.SetPointer(false, at);
            break;
        case PointerWord::Repress:
            state.SetPointer(false, at);
            state.SetPointer(true, at);
            break;
    }
    for (size_t k = 0; k < kKeys; ++k) state.SetKey(static_cast<KeyCode>(k), (r.keys >> k) & 1u);
    ++played_;
    // A run of 3 frames is applied while inRun_ is 0, 1 and 2, then the next run starts from 0.
    if (++inRun_ >= r.frames) {
        ++run_;
        inRun_ = 0;
    }
}

}  // namespace pulpline
