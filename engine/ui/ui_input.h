// UiInput: the interface input pass. Once per frame, after input is sampled, it turns the primary pointer
// (InputState, pixels, origin bottom-left) into button presses and joystick drags:
// - pointer down: the topmost button under it is pressed (see button.h); if none, the topmost active
//   joystick whose area holds the point takes it and places its base there;
// - pointer held: the taking joystick follows the drag;
// - pointer up: the pressed button clicks if the pointer is still inside it; the joystick releases.
//   A cancelled pointer (InputState::pointerCancelled) releases both and clicks nothing.
// Canvas::Update runs the pass and delivers clicks (handlers run in the Update phase);
// FloatingJoystick::Direction() runs it too, so a reader updated before the canvas sees this frame's
// drag. Running it twice in a frame does nothing more. Frames are told apart by InputState::serial.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/ref.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/ui_layout.h"

namespace pulpline {

class UiInput : public Service {
  public:
    // Brings the pass up to date with the live runtime's input (no-op if this frame's input was seen).
    void Process();
    // Calls the handlers of buttons clicked by the pass so far.
    void DeliverClicks();
    // The live runtime's pass.
    static UiInput& Current();

    // Who holds the pointer now.
    Button* pressedButton() const { return pressedButton_.get(); }
    FloatingJoystick* activeJoystick() const { return joystick_.get(); }
    // True when the last press landed on a button or joystick.
    bool pointerOverUi() const { return pressedButton_ || joystick_; }

  private:
    void Press(Vector2 p);
    void Release(Vector2 p, bool cancelled);

    uint32_t seenSerial_ = 0;
    bool seenAny_ = false;
    Ref<Button> pressedButton_;
    Ref<FloatingJoystick> joystick_;
    std::vector<Ref<Button>> clicks_;
    std::vector<UiNode> nodes_;
};

}  // namespace pulpline
