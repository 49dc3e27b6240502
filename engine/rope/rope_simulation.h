// The rope itself as plain data and its step, with no component attached: particles (flat arrays of
// position, velocity and inverse mass), elements (distance constraints between two particles with
// XPBD compliance, all of a chain solved at once so that a pull reaches the whole rope in one
// iteration), two pins (the spool end, particle 0, and the character end), the floor with friction
// and collision with the collider registry's shapes through a grid.
// The Rope component wraps one of these; tests and benchmarks drive it directly.
#pragma once

#include <span>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/rope/internal/solver_state.h"
#include "engine/rope/rope_contact.h"
#include "engine/rope/rope_settings.h"

namespace pulpline {

class BroadphaseGrid;
class ColliderRegistry;

// A distance constraint between two particles. The first element starts at the spool.
struct RopeElement {
    int particle1 = 0;
    int particle2 = 0;
    float restLength = 0.0f;
};

// The solver's working arrays are a private base, so this header shows the rope and not how it is
// solved (engine/rope/internal/solver_state.h).
class RopeSimulation : private rope_internal::SolverState {
  public:
    explicit RopeSimulation(const RopeSettings& settings = {});

    // Lays a new rope from start to end holding restLength (world units). A rope longer than the gap
    // is laid as a flat arc beside the line, so it starts slack and unstretched. Both ends are pinned.
    // Points that are not finite, or a length beyond kMaxReserveLength, are refused with a warning,
    // keeping the rope as it was (false).
    bool Build(Vector3 start, Vector3 end, float restLength);
    // Lays a new rope along a polyline; its rest length is the polyline's length. A path of fewer than
    // two points, or with a point that is not finite, is refused with a warning and the rope is kept
    // as it was (false).
    bool BuildAlongPath(std::span<const Vector3> path);
    // Room for this many particles, so paying out up to it never allocates.
    void Reserve(int particles);
    // Room for a rope of this rest length (world units, up to kMaxReserveLength), torn a few times.
    void ReserveLength(float length);
    static constexpr float kMaxReserveLength = 1000.0f;

    // Pins: the start pin holds particle 0 (the spool end), the end pin the character end.
    void SetStartPinned(bool pinned);
    void SetEndPinned(bool pinned);
    bool startPinned() const { return startPinned_; }
    bool endPinned() const { return endPinned_; }
    // Where the pins go by the end of the next step; the end pin travels there smoothly over the
    // substeps. A point that is not finite is ignored (the last good target stays), with a warning the
    // first time.
    void SetStartTarget(Vector3 p);
    void SetEndTarget(Vector3 p);
    Vector3 startTarget() const { return startTarget_; }
    Vector3 endTarget() const { return endTarget_; }

    // The strain floor. Given where the character wants its end of the rope to be, returns where it
    // may go without the rope falling below settings().strainFloor: the rope then stops the character
    // as a collider would, letting it slide round the rope's end but not away. Returns desired
    // unchanged while the rope is slack or moderately stretched, while the end is not pinned, once the
    // rope has been torn, and when desired is not finite.
    // A held end never jumps, nor goes where the rope could not: its straight part of the rope and its
    // way from where it stands stay clear of the colliders next to it, it is kept out of them as a
    // rope particle is, and when the rope is already past the floor (shortened under the character, or
    // lengthened round a fruit) it is brought back along the rope by at most kMaxPullBack per call.
    // So the hold never pulls the character into a fruit.
    Vector3 ConstrainPinTarget(Vector3 desired) const;
    static constexpr float kMaxPullBack = 0.02f;  // world units per call: 1 unit/s at 50 steps a second

    // Sum of the elements' rest lengths.
    float restLength() const { return restLength_; }
    // Sum of the actual distances along the elements.
    float CalculateLength() const;
    // restLength / CalculateLength: 1 at rest, below 1 when stretched.
    float strain() const;
    // Adds or removes particles at the spool end until the rest length is length (at least one
    // element's worth, half the spacing). Nothing moves at the character end.
    void ChangeLength(float length);

    std::span<const RopeElement> elements() const { return elements_; }
    // Separates the rope at an element: the element keeps its first particle and gets a new copy of
    // its second, so element indices stay valid and the two sides are no longer joined. The rope
    // moves apart only after RebuildConstraintsFromElements (the next step rebuilds if needed).
    void Tear(int element);
    // Refreshes the solver's constraints from the elements.
    void RebuildConstraintsFromElements();
    bool torn() const { return torn_; }

    int particleCount() const { return static_cast<int>(x_.size()); }
    std::span<const Vector3> positions() const { return x_; }
    std::span<const Vector3> velocities() const { return v_; }
    int endParticle() const { return endParticle_; }

    RopeSettings& settings() { return settings_; }
    const RopeSettings& settings() const { return settings_; }

    // One fixed step of dt seconds against the registry's shapes, found through grid (built over the
    // registry's live handles by the solver). Appends this step's contacts, tagged with ropeIndex.
    // A step of 0 does nothing; a negative or non-finite dt is ignored with a warning the first time.
    void Step(float dt, const ColliderRegistry& registry, const BroadphaseGrid& grid, int ropeIndex,
              std::vector<RopeContact>& contacts);
    // The most contacts a step of this rope can append once its reserve is in place: the solver keeps
    // room for them, so a long rope wrapping many fruits never grows its contact list in a step.
    int contactCapacity() const;

  private:
    void LayAlong(std::span<const Vector3> path, float pathLength, float restLength);
    void AddParticle(Vector3 p, Vector3 v, float invMass);
    void InsertParticleAfterStart(Vector3 p, Vector3 v);
    void RemoveParticle(int index);
    void RefreshPinMasses();
    void FindCandidates(float dt, const ColliderRegistry& registry, const BroadphaseGrid& grid);
    void FillHitBlocks();  // from groupHits_
    void PrepareConstraints(float invH2);
    void SolveDistances();
    void SolveColliders(const ColliderRegistry& registry);
    void SolveFloor();
    void EndSubstep(float h);  // the last floor push, floor friction, then the velocities
    void GatherContacts(const ColliderRegistry& registry, int ropeIndex, std::vector<RopeContact>& out) const;
    void GatherEndShapes(const ColliderRegistry& registry, const BroadphaseGrid& grid);
    Vector3 KeepOutOfEndShapes(Vector3 p) const;
    bool PathClear(Vector3 from, Vector3 to) const;
    bool TouchesEndShape(Vector3 p) const;
    Vector3 AlongRopeFromEnd(float distance) const;

    RopeSettings settings_;

    // Particles.
    std::vector<Vector3> x_, prev_, v_;
    std::vector<float> invMass_;
    std::vector<float> floorLoad_;    // floor push within the current substep
    std::vector<Vector3> shapePush_;  // how far shapes pushed each particle within the current substep
    int endParticle_ = 0;

    std::vector<RopeElement> elements_;
    float restLength_ = 0.0f;
    bool torn_ = false;

    bool startPinned_ = true, endPinned_ = true;
    Vector3 startTarget_, endTarget_;
    Vector3 startFrom_, endFrom_;  // pin targets at the end of the previous step
    bool warnedTarget_ = false, warnedStep_ = false;
};

}  // namespace pulpline
