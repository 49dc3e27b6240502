#include "engine/ui/ui_input.h"

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

namespace pulpline {

UiInput& UiInput::Current() { return Runtime::Current()->Service<UiInput>(); }

void UiInput::Process() {
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    const InputState& in = rt->input();
    if (seenAny_ && in.serial == seenSerial_) return;
    seenAny_ = true;
    seenSerial_ = in.serial;

    if (in.pointerDown) Press(in.pointerPosition);
    if (FloatingJoystick* j = joystick_.get()) {
        if (!j->isActiveAndEnabled()) {
            joystick_ = nullptr;
        } else if (in.pointerHeld || in.pointerDown) {
            j->Drag(in.pointerPosition);
        }
    }
    if (in.pointerUp) Release(in.pointerPosition, in.pointerCancelled);
}

namespace {

// Whether a hit on node `i` counts for an element: the node itself, or a raycast-target graphic
// somewhere below it.
bool HitsFor(const std::vector<UiNode>& nodes, int i, int target) {
    if (i == target) return true;
    const UiNode& n = nodes[i];
    const bool raycast =
        (n.image && n.image->raycastTarget) ||
        (n.text && !n.text->isWorldText() && static_cast<const Text*>(n.text)->raycastTarget);
    if (!raycast) return false;
    for (int p = n.parent; p >= 0; p = nodes[p].parent)
        if (p == target) return true;
    return false;
}

// The nearest node at or above `i` that carries an enabled button.
int ButtonAbove(const std::vector<UiNode>& nodes, int i) {
    for (int p = i; p >= 0; p = nodes[p].parent)
        if (nodes[p].button) return p;
    return -1;
}

}  // namespace

void UiInput::Press(Vector2 p) {
    if (Button* b = pressedButton_.get()) b->SetPressed(false);
    pressedButton_ = nullptr;
    if (FloatingJoystick* j = joystick_.get()) j->PointerUp();
    joystick_ = nullptr;

    UiLayout::CollectAll(nodes_);
    // Buttons first: the topmost node under the pointer that belongs to a button (its own rect or a
    // raycast-target graphic below it) decides.
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        if (!nodes_[i].Contains(p)) continue;
        const int b = ButtonAbove(nodes_, i);
        if (b < 0 || !HitsFor(nodes_, i, b)) continue;
        Button* button = const_cast<Button*>(nodes_[b].button);
        if (button->interactable) {
            button->SetPressed(true);
            pressedButton_ = button;
        }
        return;  // a disabled button swallows the press
    }
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        if (!nodes_[i].joystick || !nodes_[i].Contains(p)) continue;
        FloatingJoystick* j = const_cast<FloatingJoystick*>(nodes_[i].joystick);
        j->PointerDown(p);
        joystick_ = j;
        return;
    }
}

void UiInput::Release(Vector2 p, bool cancelled) {
    if (FloatingJoystick* j = joystick_.get()) j->PointerUp();
    joystick_ = nullptr;
    Button* b = pressedButton_.get();
    pressedButton_ = nullptr;
    if (!b) return;
    b->SetPressed(false);
    if (cancelled || !b->interactable || !b->isActiveAndEnabled()) return;
    // Up inside the button's area (its rect or a raycast graphic below it) clicks it.
    UiLayout::CollectAll(nodes_);
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        if (!nodes_[i].Contains(p)) continue;
        const int owner = ButtonAbove(nodes_, i);
        if (owner < 0 || !HitsFor(nodes_, i, owner)) continue;
        // The topmost button here decides: another one over it takes the release away.
        if (nodes_[owner].button == b) clicks_.push_back(b);
        return;
    }
}

void UiInput::DeliverClicks() {
    if (clicks_.empty()) return;
    // Handlers may press further buttons or load scenes: take the list first.
    std::vector<Ref<Button>> clicks;
    clicks.swap(clicks_);
    for (Ref<Button>& b : clicks)
        if (Button* button = b.get()) button->Click();
}

}  // namespace pulpline
