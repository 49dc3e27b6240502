/*
 * Builds the template object for each kind of obstacle out of simple meshes, colliders and small
 * procedural animations. BuildBareObstacle creates the root with its Obstacle component, lets the
 * builder for the kind add parts and fill in that component, and finally puts the whole tree on
 * the obstacle layer. BuildObstacleTemplate then adds the floor marks, whose outline ReachOutline
 * measures on a separate bare copy and caches per kind. Materials are created once and shared
 * between templates. Part names matter, because the marks find the part they belong to by name.
 */
#include "game/content/obstacle_templates.h"

#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/content/content_kit.h"
#include "game/content/floor_reach.h"
#include "game/content/hazard_marks.h"
#include "game/core/text_resources.h"
#include "game/effects/flame_flicker.h"
#include "game/elements/bomb_controller.h"
#include "game/elements/crab_hand_controller.h"
#include "game/elements/obstacle.h"
#include "game/elements/scissors_controller.h"
#include "game/elements/spin_obj.h"

namespace pulpline {

namespace {

using AT = AnimatorControllerParameterType;

// The materials the builders have in common. Parts hold shared pointers to them, so changing one
// material here changes it on every part that uses it, across kinds.
struct Palette {
    std::shared_ptr<Material> metal =
        kit::Mat("DarkMetal", {0.22f, 0.24f, 0.27f}, TextureKind::None, Color::white(), 4, 0.7f);
    std::shared_ptr<Material> steel =
        kit::Mat("Steel", {0.7f, 0.72f, 0.76f}, TextureKind::None, Color::white(), 4, 0.85f);
    std::shared_ptr<Material> red =
        kit::Mat("WarningRed", {0.88f, 0.1f, 0.08f}, TextureKind::None, Color::white(), 4, 0.5f);
    std::shared_ptr<Material> hazard =
        kit::Mat("Hazard", {1.0f, 0.8f, 0.05f}, TextureKind::Stripes, {0.08f, 0.08f, 0.08f}, 6, 0.4f);
    std::shared_ptr<Material> redWhite =
        kit::Mat("RedWhite", {0.9f, 0.1f, 0.08f}, TextureKind::Stripes, {0.97f, 0.97f, 0.97f}, 4, 0.4f);
    std::shared_ptr<Material> black =
        kit::Mat("Bomb", {0.06f, 0.06f, 0.07f}, TextureKind::None, Color::white(), 4, 0.8f);
    std::shared_ptr<Material> snow =
        kit::Mat("Snow", {0.96f, 0.97f, 1.0f}, TextureKind::Noise, {0.85f, 0.9f, 0.98f}, 6, 0.2f);
    std::shared_ptr<Material> carrot = kit::Mat("Carrot", {1.0f, 0.5f, 0.08f});
    std::shared_ptr<Material> bark =
        kit::Mat("Bark", {0.5f, 0.33f, 0.17f}, TextureKind::Stripes, {0.38f, 0.24f, 0.12f}, 8);
    std::shared_ptr<Material> palm =
        kit::Mat("PalmLeaf", {0.2f, 0.62f, 0.2f}, TextureKind::None, Color::white(), 4, 0.5f);
    std::shared_ptr<Material> coconut = kit::Mat("Coconut", {0.4f, 0.25f, 0.12f});
    std::shared_ptr<Material> crab =
        kit::Mat("Crab", {0.92f, 0.25f, 0.12f}, TextureKind::Dots, {1.0f, 0.55f, 0.35f}, 6, 0.6f);
    std::shared_ptr<Material> hole = kit::Mat("Hole", {0.05f, 0.05f, 0.05f});
    std::shared_ptr<Material> can =
        kit::Mat("TrashCan", {0.55f, 0.58f, 0.6f}, TextureKind::Stripes, {0.42f, 0.45f, 0.48f}, 12, 0.7f);
    std::shared_ptr<Material> flame = [] {
        auto m = kit::Mat("Flame", {1.0f, 0.55f, 0.1f});
        m->unlit = true;
        m->transparent = true;
        return m;
    }();
};

// Created on the first call rather than at program start, then kept, so each builder gets the same
// materials.
const Palette& Colors() {
    static const Palette p;
    return p;
}

// A see-through glowing material for one layer of a flame.
std::shared_ptr<Material> FlameLayer(const char* name, Color c) {
    auto m = kit::Mat(name, c);
    m->unlit = true;
    m->transparent = true;
    return m;
}

// A flame's tongue along +y from its base at 0 to its tip at `length`: round at the base, widest near
// it, narrowing to a point that licks up toward -z (a flame sprays forward and rises).
std::shared_ptr<Mesh> Tongue(float length, float radius, float rise) {
    // A sphere of radius 0.5 has y from -0.5 to 0.5, so y + 0.5 is directly the fraction of the
    // way from base to tip.
    auto mesh = Mesh::Sphere(0.5f, 16, 12);
    for (Vector3& v : mesh->vertices) {
        const float t = Mathf::Clamp01(v.y + 0.5f);  // 0 base .. 1 tip
        // The radius of the sphere's own ring at this height. Rounding near the poles could push
        // the difference below zero, hence the max before the root.
        const float r = std::sqrt(std::max(0.0f, 0.25f - v.y * v.y));
        // The radius wanted at t. The sine peaks where t to the power 0.55 is 0.5, at t of about
        // 0.28, so the tongue is widest a little over a quarter of the way up and closes at both
        // ends.
        const float want = radius * std::pow(std::sin(Mathf::PI * std::pow(t, 0.55f)), 0.8f);
        // Scales the ring from its old radius to the wanted one. At the poles the old radius is 0
        // and the division would be meaningless, so the vertex is put on the axis instead.
        const float k = r > 1e-4f ? want / r : 0.0f;
        // The lean grows with t squared: none at the base, a quarter of `rise` halfway up and all
        // of it at the tip, so the base stays on its nozzle or fuse.
        v = {v.x * k, t * length, v.z * k - rise * t * t};
    }
    // The vertices have moved, so the sphere's normals and bounds no longer fit the mesh.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// Nested tongues, red outside to white-hot inside, and a few licks round them, each fluttering out of
// step with the others.
void AddFlameShape(GameObject* parent, float length, float radius) {
    // Static, so that all flames share these three materials instead of making new ones for each
    // template.
    static const auto outer = FlameLayer("FlameOuter", {1.0f, 0.32f, 0.05f, 0.55f});
    static const auto middle = FlameLayer("FlameMiddle", {1.0f, 0.6f, 0.1f, 0.75f});
    static const auto core = FlameLayer("FlameCore", {1.0f, 0.93f, 0.55f, 0.9f});
    // Lengths and radii are shares of the flame's own. For the flamethrower's 2.1 by 0.34 the
    // outer tongue keeps both, while the core is about 0.88 long and 0.13 wide in radius, which
    // leaves it nested inside the others.
    const struct {
        const char* name;
        float length, radius;
        const std::shared_ptr<Material>* mat;
    } layers[] = {{"FlameOuter", 1.0f, 1.0f, &outer},
                  {"FlameMiddle", 0.72f, 0.68f, &middle},
                  {"FlameCore", 0.42f, 0.38f, &core}};
    for (int i = 0; i < 3; ++i) {
        GameObject* g = kit::Child(parent, layers[i].name);
        auto* r = kit::AddRenderer(
            g,
            Tongue(length * layers[i].length, radius * layers[i].radius, length * 0.18f * layers[i].length),
            *layers[i].mat);
        r->castShadows = false;
        auto* flicker = g->AddComponent<FlameFlicker>();
        // Phases of 0, 0.37 and 0.74 keep the layers from moving together; the length amount also
        // rises inward, from 0.12 to 0.16 to 0.20.
        flicker->phase = 0.37f * static_cast<float>(i);
        flicker->lengthAmount = 0.12f + 0.04f * static_cast<float>(i);
    }
    // Licks: short tongues leaning out of the body of the flame.
    for (int i = 0; i < 4; ++i) {
        // Gives 45, 135, 225 and 315 degrees, one lick per quarter turn.
        const float az = 90.0f * static_cast<float>(i) + 45.0f;
        // Odd and even licks start at different heights, 0.28 and 0.18 of the length, so they
        // don't form a ring. The 22 degrees about z tip each one away from the axis.
        GameObject* g =
            kit::Child(parent, "FlameLick", {0, length * (0.18f + 0.1f * (i % 2)), 0}, {0, az, 22.0f});
        auto* r = kit::AddRenderer(g, Tongue(length * 0.45f, radius * 0.45f, length * 0.08f),
                                   i % 2 ? middle : outer);
        r->castShadows = false;
        auto* flicker = g->AddComponent<FlameFlicker>();
        // Starts past the phases of the layers above, so no lick repeats the phase of a tongue.
        flicker->phase = 1.1f + 0.53f * static_cast<float>(i);
        flicker->lengthAmount = 0.25f;
        flicker->speed = 1.3f;
    }
}

// A claw's finger along +z from its joint: thick at the base, curving toward the claw's middle
// (`inward` +1 or -1 along x) and tapering to a hooked point.
std::shared_ptr<Mesh> ClawFinger(float inward, float length, float radius) {
    auto mesh = std::make_shared<Mesh>("ClawFinger");
    // The capsule is made upright; turning it 90 degrees about x lays it along z, and the shift by
    // half its length puts its rear end at the joint.
    kit::AddPart(*mesh, *Mesh::Capsule(radius, length, 16, 6), {0, 0, length * 0.5f}, {90, 0, 0});
    for (Vector3& v : mesh->vertices) {
        // The share of the way to the tip, clamped so that a vertex behind the joint counts as 0
        // and is neither tapered nor bent.
        const float u = Mathf::Clamp01(v.z / length);
        const float taper = 1.0f - 0.78f * u * u;
        // Tapers first and then bends, so the bend is not shrunk by the taper. At the tip the
        // finger keeps 0.22 of its thickness and sits two radii inward; halfway along it keeps
        // 0.805 and has moved half a radius. BuildCrabHand places the tip and the teeth by this
        // same curve, so the two must change together.
        v.x = v.x * taper + inward * 2.0f * radius * u * u;
        v.y = v.y * taper;
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// Adds a visible child without a collider. The position, angles and scale are relative to
// `parent`, so a part follows whatever its parent does when it spins, lunges or shrinks.
GameObject* Part(GameObject* parent, const char* name, std::shared_ptr<Mesh> mesh,
                 std::shared_ptr<Material> mat, Vector3 pos = {}, Vector3 euler = {},
                 Vector3 scale = Vector3::one()) {
    GameObject* g = kit::Child(parent, name, pos, euler, scale);
    kit::AddRenderer(g, std::move(mesh), std::move(mat));
    return g;
}

// Sets this one object only; its children are reached by the recursive call at the end of
// BuildBareObstacle.
void Layer(GameObject* g) { g->set_layer(TextResources::LAYER_OBSTACLE); }

// The collider gets a child object of its own, placed and turned through that child's transform.
// Under a moving parent such as a rotor or a blade it moves with the visible parts.
BoxCollider* Box(GameObject* parent, Vector3 center, Vector3 size, Vector3 euler = {}) {
    GameObject* g = kit::Child(parent, "Collider", center, euler);
    Layer(g);
    auto* c = g->AddComponent<BoxCollider>();
    c->size = size;
    return c;
}

// An upright capsule whose lower end reaches below the floor, so a rope lying around it touches it at
// its full radius; its top is at `top`.
CapsuleCollider* FloorCapsule(GameObject* parent, float radius, float top) {
    GameObject* g = kit::Child(parent, "Collider");
    Layer(g);
    auto* c = g->AddComponent<CapsuleCollider>();
    c->radius = radius;
    // Together with the centre below, this spans from -radius to `top`, so the lower round end is
    // centred on the floor at y 0. For radius 0.42 and top 0.92 the height is 1.34 and the centre
    // 0.25, reaching from -0.42 to 0.92. `top` should not be less than `radius`, or the height
    // would be smaller than the capsule's diameter.
    c->height = top + radius;
    c->direction = 1;
    c->center = {0, (top - radius) * 0.5f, 0};
    return c;
}

// A looping emitter of small hot particles, spraying along its local up axis.
ParticleSystem* Fire(GameObject* g, float size, float speed, float lifetime, float rate, float angle) {
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->loop = true;
    ps->duration = 1.0f;
    ps->startLifetime = MinMaxCurve(lifetime * 0.7f, lifetime);
    ps->startSpeed = MinMaxCurve(speed * 0.8f, speed);
    ps->startSize = MinMaxCurve(size * 0.6f, size);
    // Each particle's colour is drawn between yellow and orange-red.
    ps->startColor = MinMaxGradient(Color{1.0f, 0.85f, 0.2f, 1.0f}, Color{1.0f, 0.35f, 0.05f, 1.0f});
    ps->endSizeMultiplier = 0.3f;
    ps->endAlphaMultiplier = 0.0f;
    ps->emission.rateOverTime = MinMaxCurve(rate);
    ps->shape.shapeType = ParticleShapeType::Cone;
    ps->shape.angle = angle;
    ps->shape.radius = 0.03f;
    // In world space, particles already in the air keep their own path when the emitter moves or
    // turns.
    ps->simulationSpace = ParticleSimulationSpace::World;
    // Rate times the longest lifetime is about the number alive at once, and 20 are added as
    // headroom. At a rate of 70 and a lifetime of 0.4 that is 28 + 20 = 48.
    ps->maxParticles = static_cast<int>(rate * lifetime) + 20;
    auto* r = g->AddComponent<ParticleSystemRenderer>();
    r->sharedMaterial = Colors().flame;
    r->castShadows = false;
    return ps;
}

// A clip driven by a Bool parameter. `bone` and `parameter` are the indices returned by AddBone
// and AddParameter on the same Animator, so they can't be carried over to another one.
ProceduralClip Blend(int bone, int parameter, Vector3 position, Vector3 euler, Vector3 scale, float speed) {
    ProceduralClip c;
    c.mode = ClipMode::Blend;
    c.bone = bone;
    c.parameter = parameter;
    c.positionOffset = position;
    c.eulerOffset = euler;
    c.scaleOffset = scale;
    c.blendSpeed = speed;
    return c;
}

// A clip driven by a Trigger parameter; it has a duration where Blend has a speed, and leaves the
// scale offset at its default.
ProceduralClip Pulse(int bone, int trigger, Vector3 position, Vector3 euler, float duration) {
    ProceduralClip c;
    c.mode = ClipMode::Pulse;
    c.bone = bone;
    c.parameter = trigger;
    c.positionOffset = position;
    c.eulerOffset = euler;
    c.duration = duration;
    return c;
}

// Needs no Obstacle pointer, since nothing on it moves or burns. The collider follows the outline
// of the parts: 0.42 is the radius of the foot, and 0.92 is the top of the cap, 0.86 plus half of
// 0.12.
void BuildNormal(GameObject* root) {
    const Palette& p = Colors();
    Part(root, "Post", Mesh::Cylinder(0.35f, 0.8f, 28), p.redWhite, {0, 0.4f, 0});
    Part(root, "Cap", Mesh::Cylinder(0.38f, 0.12f, 28), p.metal, {0, 0.86f, 0});
    Part(root, "Foot", Mesh::Cylinder(0.42f, 0.08f, 28), p.metal, {0, 0.04f, 0});
    FloorCapsule(root, 0.42f, 0.92f);
}

// Everything, the collider included, hangs under Body instead of the root, so the Hide clip that
// shrinks Body takes the collider with it.
void BuildBomb(GameObject* root, Obstacle* o) {
    const Palette& p = Colors();
    GameObject* body = kit::Child(root, "Body");
    Part(body, "Shell", Mesh::Sphere(0.42f, 28, 18), p.black, {0, 0.42f, 0});
    Part(body, "Band", Mesh::Torus(0.4f, 0.04f, 32, 8), p.red, {0, 0.42f, 0});
    Part(body, "Neck", Mesh::Cylinder(0.1f, 0.12f, 12), p.metal, {0, 0.86f, 0});
    Part(body, "Fuse", Mesh::Cylinder(0.025f, 0.25f, 8), p.carrot, {0.05f, 1.02f, 0}, {0, 0, -20});
    // Sits at the upper end of the fuse: half its length of 0.25, tilted 20 degrees, leads from
    // (0.05, 1.02) to about (0.09, 1.14).
    GameObject* spark = kit::Child(body, "FuseSpark", {0.1f, 1.14f, 0});
    Fire(spark, 0.09f, 1.2f, 0.35f, 40.0f, 35.0f);
    AddFlameShape(spark, 0.22f, 0.06f);
    FloorCapsule(body, 0.44f, 0.84f);

    auto* anim = root->AddComponent<Animator>();
    const int hide = anim->AddParameter("Hide", AT::Bool);
    // The scale offset of -0.97 brings a body of scale 1 down to 0.03, close to nothing but not
    // zero.
    anim->AddClip(Blend(anim->AddBone(body->transform()), hide, {}, {}, {-0.97f, -0.97f, -0.97f}, 5.0f));
    o->obstacleController = root->AddComponent<BombController>();
    o->flameFXHolder = spark;
}

// Builds both spinning kinds: a toothed disc, or three arms with spiked balls when `spikes` is
// set. The mount is the part handed over as movable and the rotor below it does the spinning, so
// the two motions act on different transforms. The colliders are on the rotor and turn with it.
void BuildSpinner(GameObject* root, Obstacle* o, bool spikes) {
    const Palette& p = Colors();
    Part(root, "Base", Mesh::Cylinder(0.28f, 0.22f, 24), p.hazard, {0, 0.11f, 0});
    GameObject* mount = kit::Child(root, "Mount", {0, 0.17f, 0});
    GameObject* rotor = kit::Child(mount, spikes ? "Rotor" : "Blade");
    auto* spin = rotor->AddComponent<SpinObj>();
    spin->direction = {0, 1, 0};
    spin->spinSpeed = spikes ? 150.0f : 420.0f;
    if (!spikes) {
        Part(rotor, "Disc", Mesh::Cylinder(0.72f, 0.04f, 40), p.steel);
        Part(rotor, "Hub", Mesh::Cylinder(0.16f, 0.09f, 16), p.red);
        // Fourteen teeth stand about 25.7 degrees apart; each hangs from an unmoved pivot child,
        // so turning the pivot carries the tooth round the rim.
        for (int i = 0; i < 14; ++i) {
            const float az = 360.0f * i / 14.0f;
            GameObject* tooth = kit::Child(rotor, "Tooth", {}, {0, az, 0});
            Part(tooth, "Edge", Mesh::Cone(0.07f, 0.16f, 4), p.red, {0.77f, 0, 0}, {0, 0, -90});
        }
        // Four long boxes through the centre, at 0, 45, 90 and 135 degrees, make a star of eight
        // points that stands in for the round disc. Each reaches 1.66 / 2 = 0.83 from the axis,
        // past the disc's 0.72 so that the teeth are covered as well.
        for (int i = 0; i < 4; ++i) Box(rotor, {}, {1.66f, 0.26f, 0.36f}, {0, 45.0f * i, 0});
    } else {
        Part(rotor, "Hub", Mesh::Sphere(0.2f, 16, 12), p.red);
        for (int i = 0; i < 3; ++i) {
            GameObject* arm = kit::Child(rotor, "Arm", {}, {0, 120.0f * i, 0});
            Part(arm, "Bar", Mesh::Box({1.1f, 0.1f, 0.12f}), p.metal, {0.6f, 0, 0});
            Part(arm, "Ball", Mesh::Sphere(0.16f, 16, 12), p.red, {1.15f, 0, 0});
            for (int s = 0; s < 6; ++s) {
                // Offsets from the ball's centre, matched by index with the angles in `e` that
                // point each cone the same way. There is no spike toward -x, where the bar comes
                // in.
                const Vector3 dir[] = {{0, 1, 0},  {0, -1, 0}, {0, 0, 1},
                                       {0, 0, -1}, {1, 0, 0},  {0.6f, 0.6f, 0.6f}};
                const Vector3 e[] = {{0, 0, 0},   {180, 0, 0}, {90, 0, 0},
                                     {-90, 0, 0}, {0, 0, -90}, {35, 0, -45}};
                Part(arm, "Spike", Mesh::Cone(0.06f, 0.18f, 8), p.steel, Vector3{1.15f, 0, 0} + dir[s] * 0.2f,
                     e[s]);
            }
            // Covers the arm from the axis out to 1.3, where the ball ends at 1.15 + 0.16 = 1.31.
            Box(arm, {0.65f, 0, 0}, {1.3f, 0.26f, 0.3f});
        }
    }
    o->objSpinner = spin;
    // The mount rather than the rotor, so the base stays where it is while the spinning part is
    // moved.
    o->movableTransform = mount->transform();
    o->onStopPos = {0, -0.14f, 0};
    o->onStopAnimSpeed = 4.0f;
}

// The nozzle carries the barrel and the flame, so moving it moves the fire too. The flame object
// holds the particles, the tongue and the cutting box, so whatever is done to flameFXHolder as an
// object reaches all three.
void BuildFlamethrower(GameObject* root, Obstacle* o) {
    const Palette& p = Colors();
    Part(root, "Body", Mesh::RoundedBox({0.6f, 0.4f, 0.6f}, 0.06f), p.hazard, {0, 0.2f, 0});
    Part(root, "Tank", Mesh::Capsule(0.14f, 0.6f, 16, 6), p.red, {0, 0.55f, -0.15f});
    GameObject* nozzle = kit::Child(root, "Nozzle", {0, 0.24f, 0.3f});
    Part(nozzle, "Barrel", Mesh::Cylinder(0.08f, 0.35f, 16), p.metal, {0, 0, 0.12f}, {90, 0, 0});
    // The flame sprays along +z (the emitter's up axis turned forward) and is itself the cutting volume.
    GameObject* flame = kit::Child(nozzle, "Flame", {0, 0, 0.3f}, {90, 0, 0});
    Fire(flame, 0.3f, 4.5f, 0.4f, 70.0f, 12.0f);
    // The tongue of fire over the cutting volume; the particles are its sparks and licks.
    AddFlameShape(flame, 2.1f, 0.34f);
    // In the flame's turned space y points forward, so the box runs from 0 to 2 along the spray,
    // just short of the 2.1 long tongue. Its 0.5 thickness around the nozzle height of 0.24 spans
    // from -0.01 to 0.49, which takes in a rope lying on the floor.
    BoxCollider* hot = Box(flame, {0, 1.0f, 0}, {0.5f, 2.0f, 0.5f});
    // A trigger reports an overlap without pushing, so things can pass into the fire; the box on
    // the body below remains solid.
    hot->isTrigger = true;
    Box(root, {0, 0.2f, 0}, {0.62f, 0.42f, 0.62f});
    o->flameFXHolder = flame;
    o->movableTransform = nozzle->transform();
    // Has the same height as the nozzle's starting place, 0.24, and differs in z alone: 0.05
    // against 0.3, back toward the body.
    o->onStopPos = {0, 0.24f, 0.05f};
    o->onStopAnimSpeed = 3.0f;
}

// The face looks toward -z, which is why the nose is turned by -90 degrees and the eyes have
// negative z. One capsule a little wider than the base stands for the whole figure up to 1.3, so
// the head rises above it.
void BuildSnowman(GameObject* root) {
    const Palette& p = Colors();
    Part(root, "Base", Mesh::Sphere(0.45f, 24, 16), p.snow, {0, 0.42f, 0});
    Part(root, "Chest", Mesh::Sphere(0.32f, 24, 16), p.snow, {0, 1.0f, 0});
    Part(root, "Head", Mesh::Sphere(0.23f, 20, 14), p.snow, {0, 1.45f, 0});
    Part(root, "Nose", Mesh::Cone(0.05f, 0.22f, 10), p.carrot, {0, 1.45f, -0.3f}, {-90, 0, 0});
    Part(root, "EyeL", Mesh::Sphere(0.035f, 8, 6), p.black, {-0.08f, 1.52f, -0.2f});
    Part(root, "EyeR", Mesh::Sphere(0.035f, 8, 6), p.black, {0.08f, 1.52f, -0.2f});
    Part(root, "Scarf", Mesh::Torus(0.24f, 0.06f, 24, 8), p.red, {0, 1.27f, 0});
    Part(root, "HatBrim", Mesh::Cylinder(0.26f, 0.03f, 20), p.black, {0, 1.64f, 0});
    Part(root, "Hat", Mesh::Cylinder(0.17f, 0.26f, 20), p.black, {0, 1.78f, 0});
    FloorCapsule(root, 0.46f, 1.3f);
}

// Each blade's origin is the pivot, with the edge ahead of it and the handle behind, so turning
// the blade object swings both ends like real scissors. The blades lie at heights 0.12 and 0.17;
// with edges 0.05 thick they pass over each other without cutting through.
void BuildScissors(GameObject* root, Obstacle* o) {
    const Palette& p = Colors();
    GameObject* body = kit::Child(root, "Body");
    GameObject* blades[2];
    for (int side = 0; side < 2; ++side) {
        const float open = side == 0 ? 22.0f : -22.0f;
        GameObject* blade =
            kit::Child(body, side == 0 ? "BladeA" : "BladeB", {0, 0.12f + 0.05f * side, 0}, {0, open, 0});
        Part(blade, "Edge", Mesh::Box({0.14f, 0.05f, 1.1f}), p.steel, {0, 0, 0.55f});
        Part(blade, "Tip", Mesh::Cone(0.07f, 0.2f, 4), p.steel, {0, 0, 1.18f}, {90, 0, 0});
        Part(blade, "Handle", Mesh::Torus(0.18f, 0.05f, 24, 8), p.red, {side == 0 ? 0.1f : -0.1f, 0, -0.32f});
        // Taller than the blade and set slightly lower, so that it comes down to the floor: the
        // lower blade's box spans from -0.05 to 0.25, the upper one's from 0 to 0.30.
        Box(blade, {0, -0.02f, 0.55f}, {0.2f, 0.3f, 1.2f});
        blades[side] = blade;
    }
    Part(body, "Pivot", Mesh::Cylinder(0.06f, 0.16f, 12), p.metal, {0, 0.14f, 0});

    auto* anim = root->AddComponent<Animator>();
    const int close = anim->AddParameter("Close", AT::Bool);
    const int hide = anim->AddParameter("Hide", AT::Bool);
    // The offsets of -22 and 22 cancel the opening angles given to the blades above, so closed
    // blades lie along z. Changing the opening angle means changing these too.
    anim->AddClip(Blend(anim->AddBone(blades[0]->transform()), close, {}, {0, -22, 0}, {}, 12.0f));
    anim->AddClip(Blend(anim->AddBone(blades[1]->transform()), close, {}, {0, 22, 0}, {}, 12.0f));
    // Acts on Body, above the blades, so hiding and closing can overlap without writing to the
    // same transform.
    anim->AddClip(
        Blend(anim->AddBone(body->transform()), hide, {0, -0.3f, 0}, {}, {-0.95f, -0.95f, -0.95f}, 4.0f));
    o->obstacleController = root->AddComponent<ScissorsController>();
}

void BuildPalmTree(GameObject* root) {
    const Palette& p = Colors();
    Part(root, "Sand", Mesh::Ellipsoid({0.45f, 0.12f, 0.45f}, 20, 8),
         kit::Mat("Sand", {0.93f, 0.82f, 0.55f}));
    // Each segment is 0.5 long but only 0.45 above the last, so they overlap and leave no gap as
    // the trunk bends. The fifth has radius 0.14, x 0.2, y 2.05 and a tilt of -16 degrees, which
    // leads up to the crown at (0.22, 2.3).
    for (int i = 0; i < 5; ++i) {
        const float r = 0.2f - 0.015f * i;
        Part(root, "Trunk", Mesh::Cylinder(r, 0.5f, 14), p.bark, {0.05f * i, 0.25f + 0.45f * i, 0},
             {0, 0, -4.0f * i});
    }
    GameObject* crown = kit::Child(root, "Crown", {0.22f, 2.3f, 0});
    for (int i = 0; i < 7; ++i) {
        GameObject* frond = kit::Child(crown, "Frond", {}, {0, 360.0f * i / 7.0f, 25.0f + 10.0f * (i % 2)});
        Part(frond, "Leaf", Mesh::Ellipsoid({0.7f, 0.03f, 0.2f}, 16, 6), p.palm, {0.6f, -0.1f, 0});
    }
    // The angle is in radians here: 2.1 is about 120 degrees, which spreads the three round the
    // trunk.
    for (int i = 0; i < 3; ++i)
        Part(crown, "Coconut", Mesh::Sphere(0.1f, 12, 8), p.coconut,
             {0.12f * std::cos(2.1f * i), -0.1f, 0.12f * std::sin(2.1f * i)});
    // Only the lower trunk blocks; the leaning upper part and the crown have no collider.
    FloorCapsule(root, 0.3f, 1.2f);
}

// The hole belongs to the root while the arm belongs to Body, so hiding the hand leaves the hole
// on the floor. Under Body, the arm carries the claw and the claw carries the two pincers, so a
// lunge of the arm moves them all while each pincer can still turn at its own joint.
void BuildCrabHand(GameObject* root, Obstacle* o) {
    const Palette& p = Colors();
    GameObject* body = kit::Child(root, "Body");
    Part(root, "Hole", kit::FlatDisc(0.45f, 0.45f), p.hole, {0, 0.005f, 0});
    GameObject* arm = kit::Child(body, "Arm", {0, 0.25f, 0});
    Part(arm, "Shoulder", Mesh::Ellipsoid({0.3f, 0.25f, 0.3f}, 20, 12), p.crab);
    Part(arm, "Forearm", Mesh::Capsule(0.14f, 0.8f, 16, 6), p.crab, {0, 0, 0.4f}, {90, 0, 0});
    GameObject* claw = kit::Child(arm, "Claw", {0, 0, 0.85f});
    // A big swollen hand, then two curved fingers with dark tips and teeth along their inner edges.
    Part(claw, "Palm", Mesh::Ellipsoid({0.34f, 0.25f, 0.36f}, 20, 12), p.crab, {0, 0, -0.02f});
    static const auto tipMat =
        kit::Mat("ClawTip", {0.18f, 0.08f, 0.06f}, TextureKind::None, Color::white(), 4, 0.7f);
    static const auto toothMat = kit::Mat("ClawTooth", {1.0f, 0.88f, 0.75f});
    GameObject* pincers[2];
    for (int side = 0; side < 2; ++side) {
        // The pincer on the -x side curves toward +x and the other one toward -x, so the two hooks
        // face each other.
        const float inward = side == 0 ? 1.0f : -1.0f;
        GameObject* pincer =
            kit::Child(claw, side == 0 ? "PincerL" : "PincerR", {side == 0 ? -0.16f : 0.16f, 0, 0.12f},
                       {0, side == 0 ? -24.0f : 24.0f, 0});
        const float length = side == 0 ? 0.58f : 0.5f;  // the moving finger a little shorter
        constexpr float kFinger = 0.14f;
        Part(pincer, "Finger", ClawFinger(inward, length, kFinger), p.crab);
        // Placed at the end of the finger's curve: two radii inward, 0.28, as in ClawFinger at the
        // tip.
        Part(pincer, "Tip", Mesh::Cone(0.04f, 0.13f, 8), tipMat, {inward * 2.0f * kFinger, 0, length - 0.03f},
             {90, 0, -inward * 45.0f});
        for (int t = 0; t < 3; ++t) {
            const float z = 0.18f + 0.12f * static_cast<float>(t);
            const float u = z / length;
            // The x follows the finger's inner edge, its tapered radius plus its bend at that z.
            // For the first tooth on the 0.58 finger, z 0.18 gives u of about 0.31 and x of about
            // 0.13 + 0.03 = 0.16.
            Part(pincer, "Tooth", Mesh::Cone(0.035f, 0.08f, 6), toothMat,
                 {inward * (kFinger * (1.0f - 0.78f * u * u) + 2.0f * kFinger * u * u), 0, z},
                 {0, 0, -inward * 90.0f});
        }
        // Set below the claw's height of 0.25 so that it spans from about -0.03 to 0.33 and meets
        // a rope on the floor.
        Box(pincer, {0, -0.1f, 0.27f}, {0.2f, 0.36f, 0.55f});
        pincers[side] = pincer;
    }
    Box(arm, {0, -0.1f, 0.45f}, {0.3f, 0.4f, 0.9f});
    FloorCapsule(body, 0.3f, 0.5f);

    auto* anim = root->AddComponent<Animator>();
    const int attack = anim->AddParameter("Attack", AT::Trigger);
    const int hide = anim->AddParameter("Hide", AT::Bool);
    // A strike lunges the arm forward and snaps the pincers shut.
    anim->AddClip(Pulse(anim->AddBone(arm->transform()), attack, {0, 0, 0.7f}, {}, 0.45f));
    // The 24 degrees undo the angle each pincer is built open with, so at full offset both point
    // straight ahead. The duration equals the arm's, which keeps the snap and the lunge in step.
    anim->AddClip(Pulse(anim->AddBone(pincers[0]->transform()), attack, {}, {0, 24, 0}, 0.45f));
    anim->AddClip(Pulse(anim->AddBone(pincers[1]->transform()), attack, {}, {0, -24, 0}, 0.45f));
    anim->AddClip(
        Blend(anim->AddBone(body->transform()), hide, {0, -0.6f, 0}, {}, {-0.9f, -0.9f, -0.9f}, 3.0f));
    o->obstacleController = root->AddComponent<CrabHandController>();
}

// The collider takes the lid's radius of 0.4, the widest part, so a rope keeps clear of the
// narrower can below it.
void BuildTrashCan(GameObject* root) {
    const Palette& p = Colors();
    Part(root, "Can", Mesh::Cylinder(0.36f, 0.85f, 28), p.can, {0, 0.425f, 0});
    Part(root, "Rim", Mesh::Torus(0.36f, 0.03f, 28, 6), p.metal, {0, 0.85f, 0});
    Part(root, "Lid", Mesh::Cylinder(0.4f, 0.06f, 28), p.metal, {0, 0.9f, 0});
    Part(root, "Handle", Mesh::Torus(0.1f, 0.025f, 16, 6), p.metal, {0, 0.95f, 0}, {90, 0, 0});
    FloorCapsule(root, 0.4f, 0.95f);
}

// The template as it cuts: meshes, colliders, parts and animations, without its reach marks.
std::unique_ptr<GameObject> BuildBareObstacle(ObstacleType type) {
    auto root = GameObject::CreateTemplate(std::string(ToString(type)));
    Layer(root.get());
    // Added before the switch, because several builders store their moving parts and controllers
    // in it.
    auto* o = root->AddComponent<Obstacle>();
    // No default case: a kind added to the enum without a case here would give a root with an
    // Obstacle but no parts. The cutter and the spike rotator share one builder.
    switch (type) {
        case ObstacleType::Normal:
            BuildNormal(root.get());
            break;
        case ObstacleType::Bomb:
            BuildBomb(root.get(), o);
            break;
        case ObstacleType::Cutter:
            BuildSpinner(root.get(), o, false);
            break;
        case ObstacleType::Flamethrower:
            BuildFlamethrower(root.get(), o);
            break;
        case ObstacleType::Snowman:
            BuildSnowman(root.get());
            break;
        case ObstacleType::Scissors:
            BuildScissors(root.get(), o);
            break;
        case ObstacleType::PalmTree:
            BuildPalmTree(root.get());
            break;
        case ObstacleType::CrabHand:
            BuildCrabHand(root.get(), o);
            break;
        case ObstacleType::TrashCan:
            BuildTrashCan(root.get());
            break;
        case ObstacleType::SpikeRotator:
            BuildSpinner(root.get(), o, true);
            break;
    }
    // Runs after the builders, since Part leaves its objects on their default layer and only
    // existing children are reached.
    kit::SetLayerRecursive(root.get(), TextResources::LAYER_OBSTACLE);
    return root;
}

// A kind's reach, measured once on a private template of its own (the clips are played through).
const std::vector<Vector2>& ReachOutline(ObstacleType type) {
    // One slot per kind, indexed by the enum's value, so the values must stay within 0 and
    // kObstacleTypeCount - 1. The separate flag lets an empty outline count as measured too. The
    // returned reference stays valid because the array is static.
    static std::vector<Vector2> outlines[kObstacleTypeCount];
    static bool measured[kObstacleTypeCount] = {};
    const int i = static_cast<int>(type);
    if (!measured[i]) {
        measured[i] = true;
        // Measures a bare obstacle so that the marks can't add to the reach they are drawn from;
        // the temporary is destroyed once the measuring is done.
        outlines[i] = MeasureFloorReach(*BuildBareObstacle(type));
    }
    return outlines[i];
}

// Returns the first match or null. Some names occur several times in a template, such as "Arm" or
// "Collider", so a name used for a lookup should be unique within its kind.
GameObject* FindPart(GameObject& root, const char* name) {
    for (Transform* t : root.GetComponentsInChildren<Transform>(true))
        if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
}

}  // namespace

// The marks go on after the layer pass, so they are not put on the obstacle layer by it. A kind
// without a holder name gets no hazard marks, and neither does one whose named part isn't found;
// renaming a part in a builder would therefore drop its marks without an error.
std::unique_ptr<GameObject> BuildObstacleTemplate(ObstacleType type) {
    std::unique_ptr<GameObject> root = BuildBareObstacle(type);
    AddRouteMark(*root);
    if (const char* holder = HazardMarkHolder(type))
        if (GameObject* part = FindPart(*root, holder)) AddHazardMarks(*root, *part, ReachOutline(type));
    return root;
}

}  // namespace pulpline
