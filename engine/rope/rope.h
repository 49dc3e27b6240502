// Rope: the rope actor the game holds, a component wrapping one RopeSimulation. It pins particle 0
// to startPin (the spool) and the last particle to endPin (the character), follows both transforms
// in every fixed step and takes part in the runtime's RopeSolver while it is active and enabled.
//
// The strain floor: once the rope is stretched to settings.strainFloor (rest / calculated length,
// about 0.6), the character's pin stops being one-way and holds the character back like a collider:
// with holdEndPin on, just before each rope step the end pin's body (its Rigidbody, or the pin's own
// transform when it has none) is moved back to ConstrainPinTarget of where it wants to be, and its
// velocity loses its part that pulls away. A player that moves by velocity needs nothing more. A
// player that places itself may ask ConstrainPinTarget(desired) first and go there instead.
#pragma once

#include <span>

#include "engine/log/assert.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/rope/rope_settings.h"
#include "engine/rope/rope_simulation.h"
#include "engine/rope/rope_solver.h"

namespace pulpline {

class Transform;

class Rope : public Cloneable<Rope>, private RopePinDriver {
  public:
    RopeSettings settings;       // taken when the rope is built
    Ref<Transform> startPin;     // the spool end; empty: that end hangs free
    Ref<Transform> endPin;       // the character end; empty: that end hangs free
    float initialLength = 0.0f;  // world units at Build; 0 takes the distance between the pins
    // World units of rope reserved, so paying out up to it never allocates: set it from the level's
    // maxRopeLength (up to RopeSimulation::kMaxReserveLength). A rise after Build is reserved before
    // the next pay-out or step; the default covers every level.
    float maxLength = 100.0f;
    bool holdEndPin = true;  // apply the strain floor to the end pin's body

    Rope() = default;
    Rope(const Rope& o);

    // Lays the rope between the pins now. Otherwise it is laid in Start, with the pins and length
    // set by then.
    void Build();
    bool built() const { return built_; }

    // Sum of the elements' rest lengths.
    float restLength() const { return sim_.restLength(); }
    // Sum of the actual distances along the elements.
    float CalculateLength() const { return sim_.CalculateLength(); }
    float calculatedLength() const { return sim_.CalculateLength(); }
    // restLength / CalculateLength.
    float strain() const { return sim_.strain(); }

    std::span<const RopeElement> elements() const { return sim_.elements(); }
    int elementCount() const { return static_cast<int>(sim_.elements().size()); }
    const RopeElement& element(int index) const {
        PULPLINE_ASSERT(index >= 0 && index < elementCount(), "Rope::element: index out of range");
        return sim_.elements()[index];
    }
    void Tear(int element) { sim_.Tear(element); }
    void RebuildConstraintsFromElements() { sim_.RebuildConstraintsFromElements(); }

    // World positions by particle index (the particle index of a contact).
    std::span<const Vector3> particlePositions() const { return sim_.positions(); }
    int particleCount() const { return sim_.particleCount(); }
    // Where the end pin may go without the rope falling below the strain floor (see above).
    Vector3 ConstrainPinTarget(Vector3 desired) const { return sim_.ConstrainPinTarget(desired); }
    // This rope's index in the solver's contacts, -1 while it takes no part.
    int solverIndex() const;

    RopeSimulation& simulation() { return sim_; }
    const RopeSimulation& simulation() const { return sim_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class RopeCursor;
    void BeforeRopeStep(RopeSimulation& rope, float dt) override;
    // Grows the reserve to maxLength when it has been raised since.
    void KeepReserve();

    RopeSimulation sim_;
    float reservedLength_ = 0.0f;
    bool built_ = false;
    bool inSolver_ = false;
};

}  // namespace pulpline
