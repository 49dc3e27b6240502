// Recording and replaying a headless run's input (see input_record.h for the text it becomes).
// RecordingInput wraps whatever feeds the run (a script, the autopilot, or nothing) and writes down,
// each frame, the pointer and keys it left; ReplayInput gives a run exactly those frames back, so the
// same build, level set and seed play the same run again.
#pragma once

#include "backend/headless/input_record.h"
#include "engine/input/input.h"

namespace pulpline {

class RecordingInput : public InputSource {
  public:
    // `inner` may be null (no input at all); `record` is filled frame by frame.
    RecordingInput(InputSource* inner, InputRecord& record) : inner_(inner), record_(record) {}
    void Sample(InputState& state, int frame, float time) override;

  private:
    InputSource* inner_;
    InputRecord& record_;
};

class ReplayInput : public InputSource {
  public:
    explicit ReplayInput(const InputRecord& record) : record_(record) {}
    // The next recorded frame's pointer and keys; past the recording's end nothing changes.
    void Sample(InputState& state, int frame, float time) override;
    long long framesPlayed() const { return played_; }
    bool finished() const { return played_ >= record_.frames; }

  private:
    const InputRecord& record_;
    size_t run_ = 0;
    long long inRun_ = 0;
    long long played_ = 0;
};

}  // namespace pulpline
