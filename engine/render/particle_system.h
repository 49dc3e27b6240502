// ParticleSystem: a particle emitter simulated on the CPU (bursts of juice, confetti, fireworks, sweat
// drips). Particles are born from a shape around the emitter with a start colour, size, speed and
// lifetime, fall with gravity x gravityModifier and die at the end of their lifetime. Each system keeps
// its live particles in flat arrays of fixed capacity (maxParticles), so a running effect allocates
// nothing per frame; it is simulated in Update with Time::deltaTime() and draws its random numbers from
// Random (engine/random), so a run is reproducible with the same seed.
//
// Timing: Play() starts the system clock at 0. Emission runs for `duration` seconds (rateOverTime
// particles per second plus every burst whose time is passed), then restarts when `loop` is set or
// stops emitting otherwise. Stop() ends emission; live particles finish their lives. Once the system and
// every particle system below it are no longer alive, `stopAction` runs once (Disable switches the
// object off, which is how pooled effects return to their pool).
//
// Space and scale: particles live in world space (simulationSpace World) or move with the emitter
// (Local). The emitter's lossy scale (x) multiplies shape radius, start speed and start size. Cone and
// Hemisphere open along the emitter's local up axis (+y), so an unrotated effect sprays upwards.
//
// Drawing: a ParticleSystemRenderer on the same object says how (camera-facing quads, or a mesh per
// particle) and with which material; enabled ones are listed in RenderRegistry::particleRenderers
// (kind Particles), and system() gives the particles to draw. A system without one is not drawn.
#pragma once

#include <memory>
#include <vector>

#include "engine/log/assert.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"  // system() looks on its own object
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace pulpline {

// A value drawn per particle: one constant, or uniform between two constants.
struct MinMaxCurve {
    enum class Mode { Constant, TwoConstants };
    Mode mode = Mode::Constant;
    float constant = 0.0f;
    float constantMin = 0.0f;
    float constantMax = 0.0f;

    MinMaxCurve() = default;
    MinMaxCurve(float c) : constant(c), constantMin(c), constantMax(c) {}
    MinMaxCurve(float min, float max) : mode(Mode::TwoConstants), constantMin(min), constantMax(max) {}
    // The value for a new particle (draws from Random in TwoConstants mode).
    float Evaluate() const;
    // The largest value it can take.
    float max() const {
        return mode == Mode::Constant ? constant : (constantMin > constantMax ? constantMin : constantMax);
    }
};

// A colour drawn per particle: one colour, or a uniform blend between two colours.
struct MinMaxGradient {
    enum class Mode { Color, TwoColors };
    Mode mode = Mode::Color;
    Color color = Color::white();
    Color colorMin = Color::white();
    Color colorMax = Color::white();

    MinMaxGradient() = default;
    MinMaxGradient(Color c) : color(c), colorMin(c), colorMax(c) {}
    MinMaxGradient(Color min, Color max) : mode(Mode::TwoColors), color(max), colorMin(min), colorMax(max) {}
    Color Evaluate() const;
};

struct ParticleBurst {
    float time = 0.0f;         // seconds after the cycle starts
    MinMaxCurve count{30.0f};  // particles per burst (rounded)
    int cycleCount = 1;        // bursts fired per cycle (0 = every repeatInterval while emitting)
    float repeatInterval = 0.01f;

    ParticleBurst() = default;
    ParticleBurst(float t, MinMaxCurve c, int cycles = 1, float interval = 0.01f)
        : time(t), count(c), cycleCount(cycles), repeatInterval(interval) {}
};

struct EmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime{10.0f};  // particles per second

    int burstCount() const { return static_cast<int>(bursts.size()); }
    // Burst i (a default burst when out of range).
    ParticleBurst GetBurst(int i) const;
    // Replaces burst i; an index == burstCount() appends, others beyond it are ignored.
    void SetBurst(int i, const ParticleBurst& burst);
    void SetBursts(std::vector<ParticleBurst> list) { bursts = std::move(list); }

    std::vector<ParticleBurst> bursts;
};

enum class ParticleShapeType { Sphere, Hemisphere, Cone, Point };

struct ShapeModule {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float radius = 1.0f;           // world units (x the emitter's scale)
    float angle = 25.0f;           // cone opening, degrees from the axis
    float radiusThickness = 1.0f;  // 0: born on the surface, 1: anywhere in the volume
};

enum class ParticleStopAction { None, Disable, Destroy };
enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Cloneable<ParticleSystem> {
  public:
    // Main settings.
    float duration = 1.0f;  // seconds of one emission cycle
    bool loop = false;
    bool playOnAwake = true;          // plays each time the object becomes active
    MinMaxCurve startLifetime{1.0f};  // seconds
    MinMaxCurve startSpeed{5.0f};     // world units per second, along the shape's direction
    MinMaxCurve startSize{0.2f};      // world units
    MinMaxGradient startColor;
    float gravityModifier = 0.0f;  // x 9.81 m/s^2 downwards
    // World-space systems: a falling particle that reaches floorHeight (world y) stops there and lies
    // on the floor for the rest of its life.
    bool landOnFloor = false;
    float floorHeight = 0.0f;
    float drag = 0.0f;  // fraction of velocity lost per second
    // Over each particle's life its size goes from 1 to endSizeMultiplier x its start size and its
    // alpha from 1 to endAlphaMultiplier x its start alpha (linearly).
    float endSizeMultiplier = 1.0f;
    float endAlphaMultiplier = 1.0f;
    int maxParticles = 200;  // capacity; births beyond it are dropped
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;
    ParticleStopAction stopAction = ParticleStopAction::None;
    EmissionModule emission;
    ShapeModule shape;

    // Play, stop and clear, by default on every particle system below this object too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits `count` particles now (ignores the emission module).
    void Emit(int count);
    // Advances this system alone by `dt` seconds (Update does this with Time::deltaTime()).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isStopped() const { return !playing_ && count_ == 0; }
    // Still emitting or with live particles (with children: or any system below it).
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return count_; }
    float time() const { return time_; }  // seconds into the current cycle

    // Live particles, index 0..particleCount()-1. Positions are world space (see simulationSpace);
    // size and colour are the current ones (after the over-lifetime fades).
    Vector3 particlePosition(int i) const;
    Vector3 particleVelocity(int i) const { return velocity_[Live(i)]; }
    Color particleColor(int i) const;
    float particleSize(int i) const;
    float particleAge(int i) const { return age_[Live(i)]; }
    float particleLifetime(int i) const { return lifetime_[Live(i)]; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    // `i`, checked to name a live particle.
    int Live(int i) const {
        PULPLINE_ASSERT(i >= 0 && i < count_, "ParticleSystem: no live particle of that index");
        return i;
    }
    void EnsureCapacity();
    void Spawn(int count);
    void Kill(int i);
    void RunStopActionIfDone();
    float EmitterScale() const;

    bool playing_ = false;   // Play() was called and Stop() has not ended it with the particles
    bool emitting_ = false;  // emission running
    bool stopActionDone_ = true;
    float time_ = 0.0f;
    float rateAccumulator_ = 0.0f;
    int count_ = 0;
    std::vector<int> burstFired_;  // bursts fired this cycle, per burst
    // Flat particle arrays, capacity maxParticles.
    std::vector<Vector3> position_, velocity_;
    std::vector<Color> color_;
    std::vector<float> size_, age_, lifetime_;
};

// How a system's particles are drawn: each particle is a quad facing the camera (Billboard, side =
// particle size) or `mesh` scaled by the particle size (Mesh); the material (sharedMaterial / material())
// is tinted by each particle's colour; with no material the particles draw in flat unlit colour.
class ParticleSystemRenderer : public Cloneable<ParticleSystemRenderer, Renderer> {
  public:
    enum class RenderMode { Billboard, Mesh };
    RenderMode renderMode = RenderMode::Billboard;
    std::shared_ptr<Mesh> mesh;

    // The system on the same object (nullptr when there is none).
    ParticleSystem* system() const { return GetComponent<ParticleSystem>(); }
    RendererKind kind() const override { return RendererKind::Particles; }
    // Around the live particles (a point at the object when there are none).
    RenderBounds bounds() const override;
};

}  // namespace pulpline
