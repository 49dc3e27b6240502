/*
 * Turns a rope's particles into line points once per frame. FixedUpdate copies the positions into
 * previous_; LateUpdate views the present ones through current_, finds the breaks in the chain and
 * has DrawPiece fill points_ through Blended. Blended relies on current_ and countShift_, so
 * LateUpdate must set both before it draws.
 */
#include "engine/rope/rope_line_view.h"

#include "engine/object/game_object.h"
#include "engine/render/line_renderer.h"
#include "engine/rope/rope.h"
#include "engine/scene/time.h"

namespace pulpline {

void RopeLineView::Awake() {
    if (!rope) rope = GetComponent<Rope>();
    line_ = GetComponent<LineRenderer>();
}

// A snapshot from before a disabled spell is out of date; until the next FixedUpdate, Blended uses
// present positions alone.
void RopeLineView::OnEnable() { hasPrevious_ = false; }

void RopeLineView::FixedUpdate() {
    const Rope* r = rope.get();
    if (!r) return;
    const auto positions = r->particlePositions();
    if (previous_.capacity() < positions.size()) previous_.reserve(positions.size() * 2);
    previous_.assign(positions.begin(), positions.end());
    hasPrevious_ = true;
}

Vector3 RopeLineView::Blended(int particle, float blend) const {
    const Vector3 now = current_[static_cast<size_t>(particle)];
    // With 10 particles before and 12 now, countShift_ is 2: particle 11 pairs with old 9, while 0
    // and 1 have no partner and are drawn where they stand.
    const int before = particle - countShift_;
    const Vector3 up{0.0f, lift, 0.0f};
    if (!hasPrevious_ || before < 0 || before >= static_cast<int>(previous_.size())) return now + up;
    return Vector3::LerpUnclamped(previous_[static_cast<size_t>(before)], now, blend) + up;
}

void RopeLineView::DrawPiece(LineRenderer& line, int firstElement, int endElement, float blend) {
    const auto elements = rope->elements();
    points_.clear();
    // A range of n elements gives n + 1 points; an empty range clears the line.
    if (endElement > firstElement) {
        points_.push_back(Blended(elements[static_cast<size_t>(firstElement)].particle1, blend));
        for (int e = firstElement; e < endElement; ++e)
            points_.push_back(Blended(elements[static_cast<size_t>(e)].particle2, blend));
    }
    line.SetPositions(points_.data(), static_cast<int>(points_.size()));
}

void RopeLineView::LateUpdate() {
    const Rope* r = rope.get();
    LineRenderer* head = line_.get();
    if (!r || !head) return;
    // A view into the rope's own storage, so it is taken afresh every frame.
    current_ = r->particlePositions();
    // Rope paid out or reeled in since the step changed the count at the spool end.
    countShift_ = static_cast<int>(current_.size()) - static_cast<int>(previous_.size());
    const auto elements = r->elements();
    const int count = static_cast<int>(elements.size());
    if (points_.capacity() < static_cast<size_t>(count + 1))
        points_.reserve(static_cast<size_t>(count + 1) * 2);
    const float blend = Time::fixedStepBlend();

    // Pieces end where an element does not start at its predecessor's second particle.
    int firstBreak = count, lastBreak = count;
    for (int e = 1; e < count; ++e)
        if (elements[static_cast<size_t>(e)].particle1 != elements[static_cast<size_t>(e - 1)].particle2) {
            // With 6 elements and breaks at 2 and 4, the head gets elements 0 and 1, the tail 4
            // and 5. Without a break both stay at count, and the head draws everything.
            if (firstBreak == count) firstBreak = e;
            lastBreak = e;
        }
    DrawPiece(*head, 0, firstBreak, blend);
    if (LineRenderer* tail = tailLine.get()) {
        // Both pieces are the one rope: they look alike whatever the rope is recoloured with.
        if (tail->sharedMaterial != head->sharedMaterial) tail->sharedMaterial = head->sharedMaterial;
        if (tail->enabled() != (firstBreak < count)) tail->set_enabled(firstBreak < count);
        if (firstBreak < count) DrawPiece(*tail, lastBreak, count, blend);
    }
}

}  // namespace pulpline
