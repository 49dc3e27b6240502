/*
 * Lays a simulated rope between two pins, enrols it with the runtime's solver while enabled, and
 * feeds it the pin positions before each step. Start and BeforeRopeStep both test built_, so
 * whichever runs first lays the rope. In the step, the end pin's wish passes through the strain
 * floor, and any refusal is carried back to the body before the target is set.
 */
#include "engine/rope/rope.h"

#include <algorithm>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/rigidbody.h"

namespace pulpline {

// A copy is laid again from its own pins: particles of the original belong where the original is.
Rope::Rope(const Rope& o)
    : Cloneable<Rope>(o),
      settings(o.settings),
      startPin(o.startPin),
      endPin(o.endPin),
      initialLength(o.initialLength),
      maxLength(o.maxLength),
      holdEndPin(o.holdEndPin) {}

void Rope::Build() {
    const Transform* self = transform();
    const Vector3 start = startPin ? startPin->position() : (self ? self->position() : Vector3::zero());
    const Vector3 end = endPin ? endPin->position() : start + Vector3::forward();
    sim_ = RopeSimulation(settings);
    // The fresh simulation has none of the old one's reserved room, so the record restarts at zero
    // and KeepReserve reserves again.
    reservedLength_ = 0.0f;
    KeepReserve();
    // An initial length above maxLength needs its own reserve: with 5 and 8, KeepReserve asks for
    // 5 and this for 8.
    if (initialLength > reservedLength_) sim_.ReserveLength(initialLength);
    sim_.Build(start, end, initialLength > 0.0f ? initialLength : Vector3::Distance(start, end));
    sim_.SetStartPinned(static_cast<bool>(startPin));
    sim_.SetEndPinned(static_cast<bool>(endPin));
    built_ = true;
}

void Rope::KeepReserve() {
    const float length = std::min(maxLength, RopeSimulation::kMaxReserveLength);
    // Written negated so that a NaN maxLength also returns; a lowered maxLength keeps the larger
    // reserve.
    if (!(length > reservedLength_)) return;
    sim_.ReserveLength(length);
    reservedLength_ = length;
}

int Rope::solverIndex() const {
    if (!inSolver_) return -1;
    Runtime* rt = Runtime::Current();
    RopeSolver* solver = rt ? rt->FindService<RopeSolver>() : nullptr;
    return solver ? solver->IndexOf(sim_) : -1;
}

void Rope::Start() {
    if (!built_) Build();
}

void Rope::OnEnable() {
    if (Runtime* rt = Runtime::Current()) {
        rt->Service<RopeSolver>().Add(sim_, this);
        inSolver_ = true;
    }
}

void Rope::OnDisable() {
    if (!inSolver_) return;
    inSolver_ = false;
    if (Runtime* rt = Runtime::Current())
        if (RopeSolver* solver = rt->FindService<RopeSolver>()) solver->Remove(sim_);
}

void Rope::BeforeRopeStep(RopeSimulation& rope, float /*dt*/) {
    if (!built_) Build();
    KeepReserve();
    // Read again each step, so a pin assigned or emptied after Build takes effect.
    rope.SetStartPinned(static_cast<bool>(startPin));
    rope.SetEndPinned(static_cast<bool>(endPin));
    if (Transform* s = startPin.get()) rope.SetStartTarget(s->position());
    Transform* e = endPin.get();
    if (!e) return;
    const Vector3 desired = e->position();
    Vector3 target = desired;
    if (holdEndPin) {
        target = rope.ConstrainPinTarget(desired);
        const Vector3 back = target - desired;
        if (back.sqrMagnitude() > 1e-12f) {
            // Move whatever carries the pin: the body when there is one, else the pin itself.
            Rigidbody* body = e->gameObject()->GetComponentInParent<Rigidbody>();
            Transform* carrier = body ? body->transform() : e;
            // Shifted by the difference, not set to target, because the pin may sit away from the
            // body's origin.
            carrier->SetPosition(carrier->position() + back);
            if (body) {
                const Vector3 n = back.normalized();
                const float inward = Vector3::Dot(body->velocity, n);
                // With n = (-1, 0, 0) and velocity (3, 0, 2), inward is -3 and (0, 0, 2) remains:
                // sideways motion survives.
                if (inward < 0.0f) body->velocity -= n * inward;
            }
        }
    }
    rope.SetEndTarget(target);
}

}  // namespace pulpline
