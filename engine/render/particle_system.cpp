/*
 * Advances particle effects frame by frame. Update hands the frame time to Simulate, which first
 * ages, moves and kills live particles, then steps the emission clock and births new ones through
 * Spawn, and lastly checks whether the stop action is due. Live particles fill slots 0 to count_ -
 * 1 of several parallel arrays: Spawn appends at the end and Kill moves the last one into the gap.
 * Fades are worked out when a particle is read, so the arrays keep the start colour and size.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/random/random.h"
#include "engine/scene/runtime.h"
#include "engine/scene/time.h"

namespace pulpline {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kMinDuration = 0.01f;  // keeps a looping system from spinning on a zero-length cycle

// Every particle system strictly below `g`, active ones only.
template <class Fn>
void ForEachBelow(const GameObject& g, Fn&& fn) {
    const Transform* t = g.transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        // An inactive child hides its whole subtree, because the recursion below is skipped too.
        if (!child->activeSelf()) continue;
        if (ParticleSystem* ps = child->GetComponent<ParticleSystem>()) fn(*ps);
        ForEachBelow(*child, fn);
    }
}
}  // namespace

// ---- values ----------------------------------------------------------------------------------------

float MinMaxCurve::Evaluate() const {
    return mode == Mode::Constant ? constant : Random::Range(constantMin, constantMax);
}

Color MinMaxGradient::Evaluate() const {
    // One random number drives the whole blend, so a result lies between the two colours instead
    // of mixing channels independently.
    return mode == Mode::Color ? color : Color::Lerp(colorMin, colorMax, Random::value());
}

ParticleBurst EmissionModule::GetBurst(int i) const {
    return i >= 0 && i < burstCount() ? bursts[static_cast<size_t>(i)] : ParticleBurst{};
}

void EmissionModule::SetBurst(int i, const ParticleBurst& burst) {
    if (i >= 0 && i < burstCount())
        bursts[static_cast<size_t>(i)] = burst;
    else if (i == burstCount())
        bursts.push_back(burst);
}

// ---- control ---------------------------------------------------------------------------------------

void ParticleSystem::Play(bool withChildren) {
    // A system that is already emitting keeps its clock and burst counts, though the call still
    // reaches the systems below. Once emission has ended, Play restarts the cycle and leaves
    // particles that are still alive in place.
    if (!emitting_) {
        EnsureCapacity();
        time_ = 0.0f;
        rateAccumulator_ = 0.0f;
        burstFired_.assign(emission.bursts.size(), 0);
        playing_ = emitting_ = true;
        // Arms the stop action for this run. The flag starts out true, so particles made by Emit
        // alone, without Play, do not trigger it.
        stopActionDone_ = false;
    }
    // The walk already visits every level, so each system is told not to pass the call on;
    // otherwise deeper ones would be reached repeatedly.
    if (withChildren && gameObject()) ForEachBelow(*gameObject(), [](ParticleSystem& ps) { ps.Play(false); });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    emitting_ = false;
    // Simulate does not look at playing_, so remaining particles keep moving after this, and the
    // stop action waits for the last of them.
    playing_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) count_ = 0;
    if (withChildren && gameObject())
        ForEachBelow(*gameObject(), [behavior](ParticleSystem& ps) { ps.Stop(false, behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
    count_ = 0;
    if (withChildren && gameObject())
        ForEachBelow(*gameObject(), [](ParticleSystem& ps) { ps.Clear(false); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (emitting_ || count_ > 0) return true;
    if (!withChildren || !gameObject()) return false;
    bool alive = false;
    ForEachBelow(*gameObject(), [&alive](ParticleSystem& ps) { alive = alive || ps.IsAlive(false); });
    return alive;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    EnsureCapacity();
    Spawn(count);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);  // each child plays from its own activation
}

void ParticleSystem::OnDisable() {
    // A pooled effect comes back clean.
    emitting_ = playing_ = false;
    count_ = 0;
    // Disarms the stop action, so a Simulate call before the next Play cannot fire it for the
    // interrupted run.
    stopActionDone_ = true;
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

// ---- simulation ------------------------------------------------------------------------------------

void ParticleSystem::EnsureCapacity() {
    const size_t cap = static_cast<size_t>(std::max(0, maxParticles));
    if (position_.size() == cap) return;
    position_.resize(cap);
    velocity_.resize(cap);
    color_.resize(cap);
    size_.resize(cap);
    age_.resize(cap);
    lifetime_.resize(cap);
    // Lowering maxParticles drops the particles in the highest slots: with 80 alive and a new
    // capacity of 50, the first 50 survive.
    count_ = std::min(count_, static_cast<int>(cap));
}

float ParticleSystem::EmitterScale() const {
    return transform() ? std::fabs(transform()->lossyScale().x) : 1.0f;
}

void ParticleSystem::Spawn(int count) {
    EnsureCapacity();  // a no-op unless maxParticles changed since the arrays were sized
    const int room = static_cast<int>(position_.size()) - count_;
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform* t = transform();
    const bool world = simulationSpace == ParticleSimulationSpace::World;
    // World particles take the emitter's position and rotation once, at birth. Local ones are
    // stored relative to the emitter, and particlePosition applies its current pose on each read.
    const Vector3 origin = t && world ? t->position() : Vector3{};
    const Quaternion rot = t && world ? t->rotation() : Quaternion{};
    const float scale = EmitterScale();
    for (int n = 0; n < count; ++n) {
        Vector3 pos{}, dir = Vector3::up();
        if (shape.enabled) {
            const float thickness = Mathf::Clamp01(shape.radiusThickness);
            switch (shape.shapeType) {
                case ParticleShapeType::Point:
                    dir = Random::onUnitSphere();
                    break;
                case ParticleShapeType::Sphere:
                case ParticleShapeType::Hemisphere:
                    dir = Random::onUnitSphere();
                    if (shape.shapeType == ParticleShapeType::Hemisphere) dir.y = std::fabs(dir.y);
                    // The distance from the centre runs from radius x (1 - thickness) to radius:
                    // radius 2 with thickness 0.25 gives 1.5 to 2.
                    pos = dir * (shape.radius * Random::Range(1.0f - thickness, 1.0f));
                    break;
                case ParticleShapeType::Cone: {
                    // Born on the base disc; the further out, the more the direction leans out.
                    const Vector2 disc = Random::insideUnitCircle();
                    pos = Vector3{disc.x, 0.0f, disc.y} * shape.radius;
                    // The clamp stays short of 90 degrees, where the tangent grows without bound.
                    // At 45 degrees spread is 1, so a particle on the rim leans 45 degrees, one
                    // halfway out about 27, and one at the centre goes straight up.
                    const float spread = std::tan(Mathf::Clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
                    dir = (Vector3::up() + Vector3{disc.x, 0.0f, disc.y} * spread).normalized();
                    break;
                }
            }
        }
        const int i = count_++;
        position_[i] = origin + rot * (pos * scale);
        // Speed, colour, size and lifetime draw from Random in this order; changing the order
        // changes what a given seed produces.
        velocity_[i] = rot * (dir * (startSpeed.Evaluate() * scale));
        color_[i] = startColor.Evaluate();
        size_[i] = startSize.Evaluate() * scale;
        lifetime_[i] = std::max(0.0f, startLifetime.Evaluate());
        age_[i] = 0.0f;
    }
}

void ParticleSystem::Kill(int i) {
    // Constant-time removal that does not keep order, so an index may name another particle after
    // a step. Every per-particle array has to be copied here.
    const int last = --count_;
    if (i == last) return;
    position_[i] = position_[last];
    velocity_[i] = velocity_[last];
    color_[i] = color_[last];
    size_[i] = size_[last];
    age_[i] = age_[last];
    lifetime_[i] = lifetime_[last];
}

void ParticleSystem::Simulate(float dt) {
    if (dt > 0.0f) {
        // Age and move the live particles.
        Vector3 gravity{0.0f, -kGravity * gravityModifier, 0.0f};
        // Local velocities are in the emitter's frame, so gravity is turned into that frame to
        // keep pulling down in the world.
        if (simulationSpace == ParticleSimulationSpace::Local && transform())
            gravity = Quaternion::Inverse(transform()->rotation()) * gravity;
        // With drag 2 and dt 0.1, 0.8 of the velocity is kept. The floor at 0 stops a long step
        // from reversing the motion.
        const float keep = std::max(0.0f, 1.0f - drag * dt);
        for (int i = 0; i < count_;) {
            age_[i] += dt;
            if (age_[i] >= lifetime_[i]) {
                // The index stays put because Kill has just moved another, not yet updated
                // particle into this slot.
                Kill(i);
                continue;
            }
            velocity_[i] = (velocity_[i] + gravity * dt) * keep;
            position_[i] += velocity_[i] * dt;
            // Gravity pulls a landed particle down again next step and this puts it back. The
            // velocity test lets a particle born below the floor rise through it.
            if (landOnFloor && simulationSpace == ParticleSimulationSpace::World &&
                position_[i].y < floorHeight && velocity_[i].y <= 0.0f) {
                position_[i].y = floorHeight;
                velocity_[i] = Vector3::zero();
            }
            ++i;
        }

        // Emit along the system clock, cycle by cycle.
        const float cycle = std::max(duration, kMinDuration);
        float remaining = dt;
        while (emitting_ && remaining > 0.0f) {
            // Steps end at the cycle boundary: with a looping 1 s cycle at 0.9 and dt 0.3, the
            // steps are 0.1 and 0.2.
            const float step = std::min(remaining, cycle - time_);
            const float to = time_ + step;
            if (emission.enabled) {
                // Carries fractions between steps: 10 per second at 0.016 s adds 0.16, so the
                // seventh step reaches 1.12, births one and keeps 0.12.
                rateAccumulator_ += std::max(0.0f, emission.rateOverTime.Evaluate()) * step;
                const int n = static_cast<int>(rateAccumulator_);
                rateAccumulator_ -= static_cast<float>(n);
                Spawn(n);
                // The burst list can be edited while playing; counts stay with their index and
                // added bursts start at 0.
                if (burstFired_.size() != emission.bursts.size())
                    burstFired_.resize(emission.bursts.size(), 0);
                for (size_t b = 0; b < emission.bursts.size(); ++b) {
                    const ParticleBurst& burst = emission.bursts[b];
                    // The minimum interval makes each due time later than the last, so a burst
                    // with cycleCount 0 cannot loop here forever.
                    const float interval = std::max(burst.repeatInterval, 0.001f);
                    for (;;) {
                        if (burst.cycleCount > 0 && burstFired_[b] >= burst.cycleCount) break;
                        // Time 0.2 and interval 0.5 give 0.2, 0.7 and 1.2; in a 1 s cycle the
                        // third never fires, as the cycle ends first. One long step can fire
                        // several.
                        const float at = burst.time + interval * static_cast<float>(burstFired_[b]);
                        if (at > to) break;  // due once the clock reaches it
                        ++burstFired_[b];
                        Spawn(static_cast<int>(std::lround(std::max(0.0f, burst.count.Evaluate()))));
                    }
                }
            }
            time_ = to;
            remaining -= step;
            if (time_ >= cycle) {
                if (loop) {
                    time_ = 0.0f;
                    std::fill(burstFired_.begin(), burstFired_.end(), 0);
                } else {
                    time_ = cycle;
                    emitting_ = false;
                }
            }
        }
        if (!emitting_ && count_ == 0) playing_ = false;
    }
    RunStopActionIfDone();
}

void ParticleSystem::RunStopActionIfDone() {
    if (stopActionDone_ || IsAlive(true)) return;
    // Set before acting, so the action runs once per Play.
    stopActionDone_ = true;
    switch (stopAction) {
        case ParticleStopAction::None:
            break;
        case ParticleStopAction::Disable:
            if (gameObject()) gameObject()->SetActive(false);
            break;
        case ParticleStopAction::Destroy:
            if (gameObject()) Destroy(gameObject());
            break;
    }
}

// ---- particle reads --------------------------------------------------------------------------------

Vector3 ParticleSystem::particlePosition(int i) const {
    i = Live(i);
    if (simulationSpace == ParticleSimulationSpace::World || !transform()) return position_[i];
    // Scale is left out because Spawn already multiplied it into the stored offset.
    return transform()->position() + transform()->rotation() * position_[i];
}

Color ParticleSystem::particleColor(int i) const {
    i = Live(i);
    Color c = color_[i];
    // A zero lifetime counts as fully aged, which avoids dividing by zero.
    const float t = lifetime_[i] > 0.0f ? Mathf::Clamp01(age_[i] / lifetime_[i]) : 1.0f;
    c.a *= 1.0f + (endAlphaMultiplier - 1.0f) * t;
    return c;
}

float ParticleSystem::particleSize(int i) const {
    i = Live(i);
    const float t = lifetime_[i] > 0.0f ? Mathf::Clamp01(age_[i] / lifetime_[i]) : 1.0f;
    // Start size 0.2 with an end multiplier of 3 reads 0.4 at half life.
    return size_[i] * (1.0f + (endSizeMultiplier - 1.0f) * t);
}

RenderBounds ParticleSystemRenderer::bounds() const {
    const ParticleSystem* ps = system();
    const Vector3 at = transform() ? transform()->position() : Vector3{};
    if (!ps || ps->particleCount() == 0) return {at, {}};
    // Starts at a real particle, so the box is not stretched to include the object's own position.
    RenderBounds b{ps->particlePosition(0), {}};
    float biggest = 0.0f;
    for (int i = 0; i < ps->particleCount(); ++i) {
        b.Encapsulate(ps->particlePosition(i));
        biggest = std::max(biggest, ps->particleSize(i));
    }
    // Sizes are full widths and extents are half widths, so half the largest current size pads
    // every side.
    b.extents = b.extents + Vector3::one() * (biggest * 0.5f);
    return b;
}

}  // namespace pulpline
