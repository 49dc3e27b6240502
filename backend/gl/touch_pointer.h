// TouchPointer: turns touches into the window's primary pointer. The first finger to land is the
// pointer (mouse button 0 at the finger) until it lifts or is cancelled; fingers that land while it is
// down are ignored for as long as they stay down, so a second thumb never moves the joystick. The
// browser backend feeds it from the page's touch events; a mouse keeps working beside it.
#pragma once

#include <cstdint>
#include <optional>

namespace pulpline::gl {

class WindowInput;

class TouchPointer {
  public:
    explicit TouchPointer(WindowInput& input) : input_(input) {}

    // One finger's events, by the browser's touch identifier; positions in window coordinates (y down).
    void Start(int64_t id, double x, double y);
    void Move(int64_t id, double x, double y);
    // Lifted, with its last position.
    void End(int64_t id, double x, double y);
    // Taken away by the browser (touchcancel), or by a change of the page under the finger (a turned
    // phone): the pointer goes up without a click, and the finger steers nothing until it lifts.
    void Cancel(int64_t id);
    void CancelAny();

    bool down() const { return primary_.has_value(); }

  private:
    WindowInput& input_;
    std::optional<int64_t> primary_;
};

}  // namespace pulpline::gl
