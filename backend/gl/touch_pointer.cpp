/*
 * Lets one finger at a time drive WindowInput: primary_ holds its identifier, and calls carrying a
 * different one return without effect.
 */
#include "backend/gl/touch_pointer.h"

#include "backend/gl/window_input.h"

namespace pulpline::gl {

void TouchPointer::Start(int64_t id, double x, double y) {
    if (primary_) return;
    primary_ = id;
    // Position goes first, so the press lands under the finger and not where the pointer was last.
    input_.OnCursor(x, y);
    input_.OnButton(0, true);
}

void TouchPointer::Move(int64_t id, double x, double y) {
    if (primary_ == id) input_.OnCursor(x, y);
}

void TouchPointer::End(int64_t id, double x, double y) {
    if (primary_ != id) return;
    primary_.reset();
    input_.OnCursor(x, y);
    input_.OnButton(0, false);
}

void TouchPointer::Cancel(int64_t id) {
    if (primary_ != id) return;
    primary_.reset();
    input_.OnPointerCancel();
}

void TouchPointer::CancelAny() {
    if (primary_) Cancel(*primary_);
}

}  // namespace pulpline::gl
