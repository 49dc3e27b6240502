// Button: calls its bound handlers (onClick) when the primary pointer goes down and comes back up
// inside it while it is active, enabled and interactable. Its hit area is its own rect plus the rects
// of raycast-target images and texts below it. A press goes to the topmost button under the pointer
// (later in draw order first, higher canvas sortingOrder first) before any joystick; a press on a
// button that is not interactable is swallowed. The interface input pass (ui_input.h) drives it.
#pragma once

#include "engine/object/component.h"
#include "engine/ui/ui_event.h"

namespace pulpline {

class Button : public Cloneable<Button> {
  public:
    bool interactable = true;
    UiEvent onClick;

    // Held down by the pointer right now (the drawer may darken it).
    bool isPressed() const { return pressed_; }
    // Clicks it as the pointer would: calls onClick when active, enabled and interactable.
    bool Click();

    // Called by the input pass.
    void SetPressed(bool pressed) { pressed_ = pressed; }
    void OnDisable() override { pressed_ = false; }

  private:
    bool pressed_ = false;
};

}  // namespace pulpline
