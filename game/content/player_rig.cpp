#include "game/content/player_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/math/gradient.h"
#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/interpolated_pose.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/rope/rope.h"
#include "engine/rope/rope_cursor.h"
#include "engine/rope/rope_line_view.h"
#include "game/content/content_kit.h"
#include "game/content/theme_content.h"
#include "game/core/splash_type.h"
#include "game/core/text_resources.h"
#include "game/elements/spin_obj.h"
#include "game/elements/splash.h"
#include "game/player/character_animation_controller.h"
#include "game/player/footprint_controller.h"
#include "game/player/player_controller.h"
#include "game/player/rope_collision_handler.h"
#include "game/player/sweat_drip_controller.h"

namespace pulpline {

namespace {

using AT = AnimatorControllerParameterType;

constexpr float kRopeHeight = 0.06f;  // a particle's radius: the rope lies on the floor
// The rope is drawn thicker than it is simulated, so it reads at phone size (about 11 px across on a
// 540-px-wide screen); the tube is lifted to rest on the floor.
constexpr float kRopeDrawWidth = 0.21f;
constexpr float kGearRadius = 0.45f;
constexpr float kWoundRadius = kGearRadius * 0.72f;  // the rope wound on the drum
constexpr int kGearTeeth = 10;
// The Visual node applies this to everything below it. The capsule and rope anchor hang on the
// player node instead and must multiply by it themselves, or they stop matching the drawn body.
constexpr float kCharacterScale = 1.35f;

struct Looks {
    std::shared_ptr<Material> skin =
        kit::Mat("Skin", Color::Rgb(255, 214, 170), TextureKind::None, Color::white(), 4, 0.3f);
    std::shared_ptr<Material> shirt =
        kit::Mat("Shirt", Color::Rgb(255, 255, 255), TextureKind::None, Color::white(), 4, 0.25f);
    std::shared_ptr<Material> shorts = kit::Mat("Shorts", Color::Rgb(60, 90, 200));
    std::shared_ptr<Material> shoe =
        kit::Mat("Shoe", Color::Rgb(40, 40, 48), TextureKind::None, Color::white(), 4, 0.5f);
    std::shared_ptr<Material> eye =
        kit::Mat("Eye", Color::Rgb(25, 25, 30), TextureKind::None, Color::white(), 4, 0.9f);
    std::shared_ptr<Material> cap =
        kit::Mat("Cap", Color::Rgb(240, 70, 60), TextureKind::None, Color::white(), 4, 0.4f);
    std::shared_ptr<Material> wood = kit::Mat("SpoolWood", Color::Rgb(196, 140, 86), TextureKind::Stripes,
                                              Color::Rgb(170, 118, 70), 10, 0.3f);
    std::shared_ptr<Material> metal =
        kit::Mat("SpoolMetal", Color::Rgb(120, 126, 136), TextureKind::None, Color::white(), 4, 0.8f);
    std::shared_ptr<Material> sweat = [] {
        auto m = kit::Mat("Sweat", Color::Rgb(150, 210, 255));
        m->unlit = true;
        m->transparent = true;
        return m;
    }();
    std::shared_ptr<Material> rope = [] {
        auto m = kit::Mat("Rope", Color::Rgb(61, 123, 217));
        StyleRopeMaterial(*m);
        return m;
    }();
    std::shared_ptr<Material> crank =
        kit::Mat("SpoolCrank", Color::Rgb(230, 60, 50), TextureKind::None, Color::white(), 4, 0.6f);
};

// Built on the first call and kept until the program ends, so all rigs share one set. The
// reference is const, but the materials behind its pointers are not: changing one affects every
// user of it, later rigs included.
const Looks& L() {
    static const Looks l;
    return l;
}

// Position, angles (in degrees) and scale are relative to the parent. The child is returned so a
// caller can fetch its renderer, as is done for the wound rope.
GameObject* Part(GameObject* parent, const char* name, std::shared_ptr<Mesh> mesh,
                 std::shared_ptr<Material> m, Vector3 pos = {}, Vector3 euler = {},
                 Vector3 scale = Vector3::one()) {
    GameObject* g = kit::Child(parent, name, pos, euler, scale);
    kit::AddRenderer(g, std::move(mesh), std::move(m));
    return g;
}

// A round little runner about 1.1 units tall, facing +z.
struct Character {
    // The limb pointers are empty pivots at the shoulders and hips with the meshes hung below
    // them, so turning a pivot swings the limb from its joint and not about its middle.
    GameObject* leftLeg;
    GameObject* rightLeg;
    GameObject* leftArm;
    GameObject* rightArm;
    GameObject* torso;
    SkinnedMeshRenderer* coil;
};

// The nesting decides what moves together: head, coil and arms sit under the torso and follow its
// lean, while the legs sit under the hips and stay out of it.
Character BuildCharacterLook(GameObject* visual) {
    const Looks& l = L();
    Character c{};
    GameObject* hips = kit::Child(visual, "Hips", {0, 0.42f, 0});
    c.torso = kit::Child(hips, "Torso");
    Part(c.torso, "Body", Mesh::Capsule(0.22f, 0.5f, 20, 10), l.shirt, {0, 0.16f, 0});
    Part(c.torso, "Belt", Mesh::Cylinder(0.225f, 0.1f, 24), l.shorts, {0, -0.02f, 0});
    GameObject* head = kit::Child(c.torso, "Head", {0, 0.55f, 0});
    Part(head, "Face", Mesh::Sphere(0.24f, 24, 16), l.skin);
    Part(head, "EyeL", Mesh::Sphere(0.04f, 10, 8), l.eye, {-0.08f, 0.03f, 0.21f});
    Part(head, "EyeR", Mesh::Sphere(0.04f, 10, 8), l.eye, {0.08f, 0.03f, 0.21f});
    Part(head, "Cap", Mesh::Ellipsoid({0.25f, 0.13f, 0.25f}, 20, 10), l.cap, {0, 0.12f, -0.01f});
    Part(head, "Brim", Mesh::Cylinder(0.15f, 0.03f, 18), l.cap, {0, 0.1f, 0.2f}, {0, 0, 0},
         {1.0f, 1.0f, 0.8f});
    // The rope's coil worn on the back, recoloured with the level's rope.
    GameObject* coil = kit::Child(c.torso, "RopeCoil", {0, 0.2f, -0.25f}, {0, 0, 0});
    c.coil = coil->AddComponent<SkinnedMeshRenderer>();
    c.coil->mesh = Mesh::Torus(0.14f, 0.06f, 24, 10);
    c.coil->sharedMaterial = l.rope;
    coil->transform()->SetLocalEulerAngles({0, 0, 0});

    c.leftArm = kit::Child(c.torso, "ArmL", {-0.26f, 0.3f, 0});
    Part(c.leftArm, "Sleeve", Mesh::Capsule(0.07f, 0.34f, 12, 6), l.skin, {-0.02f, -0.14f, 0}, {0, 0, -10});
    c.rightArm = kit::Child(c.torso, "ArmR", {0.26f, 0.3f, 0});
    Part(c.rightArm, "Sleeve", Mesh::Capsule(0.07f, 0.34f, 12, 6), l.skin, {0.02f, -0.14f, 0}, {0, 0, 10});

    c.leftLeg = kit::Child(hips, "LegL", {-0.1f, -0.06f, 0});
    Part(c.leftLeg, "Thigh", Mesh::Capsule(0.08f, 0.36f, 12, 6), l.shorts, {0, -0.16f, 0});
    Part(c.leftLeg, "Shoe", Mesh::Ellipsoid({0.08f, 0.06f, 0.13f}, 14, 8), l.shoe, {0, -0.33f, 0.04f});
    c.rightLeg = kit::Child(hips, "LegR", {0.1f, -0.06f, 0});
    Part(c.rightLeg, "Thigh", Mesh::Capsule(0.08f, 0.36f, 12, 6), l.shorts, {0, -0.16f, 0});
    Part(c.rightLeg, "Shoe", Mesh::Ellipsoid({0.08f, 0.06f, 0.13f}, 14, 8), l.shoe, {0, -0.33f, 0.04f});
    return c;
}

// Run: legs and arms swing in opposition, the body bobs; all faster with Speed.
void AddRunClips(Animator& anim, const Character& c, int run, int speed) {
    // The limbs share one frequency and both parameters, so phase alone sets their timing apart; a
    // different frequency on one limb would let it drift out of step.
    auto swing = [&](GameObject* bone, float degrees, float phase) {
        ProceduralClip clip;
        clip.mode = ClipMode::Cycle;
        clip.bone = anim.AddBone(bone->transform());
        clip.parameter = run;
        clip.rateParameter = speed;
        clip.eulerOffset = {degrees, 0, 0};
        clip.frequency = 2.6f;
        clip.phaseOffset = phase;
        clip.blendSpeed = 10.0f;
        anim.AddClip(clip);
    };
    // PI is half a cycle, which keeps the legs opposed. Each arm shares the phase of the opposite
    // leg: left leg and right arm at 0, right leg and left arm at PI.
    swing(c.leftLeg, 40.0f, 0.0f);
    swing(c.rightLeg, 40.0f, Mathf::PI);
    swing(c.leftArm, 35.0f, Mathf::PI);
    swing(c.rightArm, 35.0f, 0.0f);
    // This one is a Blend, so it sets no frequency, phase or rate parameter. Positive x tips the
    // top of the torso toward +z, the way the runner faces.
    ProceduralClip lean;
    lean.mode = ClipMode::Blend;
    lean.bone = anim.AddBone(c.torso->transform());
    lean.parameter = run;
    lean.eulerOffset = {12, 0, 0};
    lean.blendSpeed = 6.0f;
    anim.AddClip(lean);
}

// The gradient is read at strain - minRopeTension. The two tension keys hold the theme's tension
// colour from the squeeze down; the two slack keys take the rope's own colour. A rope walked out
// freely sits at a strain of about 0.86-0.95 (its rest length trails the walk), so the rope keeps its
// colour there and brightens toward the tension colour only over the last stretch before the squeeze.
Gradient TensionGradient(const PlayerController& controller) {
    const float squeeze = controller.squeezeTension - controller.minRopeTension;
    Gradient g;
    g.SetKeys({{kDefaultTensionColor, 0.0f},
               {kDefaultTensionColor, squeeze},
               {Color::white(), squeeze + 0.075f},
               {Color::white(), 1.0f}},
              {{1.0f, 0.0f}, {1.0f, 1.0f}});
    return g;
}

}  // namespace

PlayerRigParts BuildPlayerRig(GameObject* levelRoot, const PlayerRigPlacement& placement) {
    const Looks& l = L();
    PlayerRigParts parts;

    // The spool: a wooden drum on a stand, its axle along z, the rope leaving it at the floor.
    GameObject* spool = kit::Child(levelRoot, "Spool", placement.spool);
    Part(spool, "Stand", Mesh::RoundedBox({1.3f, 0.16f, 0.5f}, 0.05f), l.metal, {0, 0.08f, 0});
    Part(spool, "PostL", Mesh::Box({0.08f, 0.55f, 0.08f}), l.metal, {-0.55f, 0.4f, 0});
    Part(spool, "PostR", Mesh::Box({0.08f, 0.55f, 0.08f}), l.metal, {0.55f, 0.4f, 0});
    GameObject* gear = kit::Child(spool, "Gear", {0, kGearRadius + 0.2f, 0}, {0, 90, 0});
    auto* spin = gear->AddComponent<SpinObj>();
    spin->direction = Vector3::zero();
    spin->spinSpeed = 360.0f;
    Part(gear, "FlangeA", Mesh::Cylinder(kGearRadius, 0.06f, 28), l.wood, {0, 0, 0.4f}, {90, 0, 0});
    Part(gear, "FlangeB", Mesh::Cylinder(kGearRadius, 0.06f, 28), l.wood, {0, 0, -0.4f}, {90, 0, 0});
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 60.0f;
        Part(gear, "Spoke", Mesh::Box({0.05f, kGearRadius * 1.7f, 0.04f}), l.metal, {0, 0, 0.44f}, {0, 0, a});
    }
    // Seen from above the drum is a plain cylinder: teeth on the flanges' rims and a crank on one side
    // show it turning.
    const std::shared_ptr<Mesh> tooth = Mesh::Box({0.09f, 0.1f, 0.1f});
    for (int i = 0; i < kGearTeeth; ++i) {
        const float a = static_cast<float>(i) * 360.0f / kGearTeeth;
        const float rad = a * Mathf::Deg2Rad, r = kGearRadius + 0.03f;
        const Vector3 rim{std::cos(rad) * r, std::sin(rad) * r, 0.0f};
        Part(gear, "ToothA", tooth, l.metal, rim + Vector3{0, 0, 0.4f}, {0, 0, a});
        Part(gear, "ToothB", tooth, l.metal, rim + Vector3{0, 0, -0.4f}, {0, 0, a});
    }
    // The crank sits outside the stand's post, on the axle that runs through both posts.
    Part(gear, "Axle", Mesh::Cylinder(0.04f, 1.32f, 12), l.metal, {}, {90, 0, 0});
    Part(gear, "CrankArm", Mesh::Box({0.07f, 0.36f, 0.04f}), l.metal, {0, 0.14f, 0.64f});
    Part(gear, "CrankKnob", Mesh::Cylinder(0.055f, 0.14f, 14), l.crank, {0, 0.29f, 0.72f}, {90, 0, 0});
    GameObject* wound =
        Part(gear, "WoundRope", Mesh::Cylinder(kWoundRadius, 0.74f, 28), l.rope, {}, {90, 0, 0});
    parts.gearRope = wound->GetComponent<MeshRenderer>();
    // The rope leaves the spool in front of the drum, toward the character.
    GameObject* exit =
        kit::Child(levelRoot, "SpoolExit", {placement.spool.x, kRopeHeight, placement.spool.z + 0.35f});

    // The character.
    GameObject* player = kit::Child(levelRoot, "Player", placement.playerPosition, placement.playerRotation);
    player->set_layer(TextResources::LAYER_PLAYER);
    auto* body = player->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->isKinematic = true;
    body->bounciness = 0.0f;
    auto* capsule = player->AddComponent<CapsuleCollider>();
    capsule->radius = 0.28f * kCharacterScale;
    capsule->height = 1.1f * kCharacterScale;
    capsule->center = {0, 0.55f * kCharacterScale, 0};
    auto* animator = player->AddComponent<Animator>();
    auto* animation = player->AddComponent<CharacterAnimationController>();
    animation->animationConfigs = {{AnimationParameter::Run, 1.0f, AnimatorParameterType::Bool},
                                   {AnimationParameter::Speed, 1.0f, AnimatorParameterType::Float}};
    auto* controller = player->AddComponent<PlayerController>();
    parts.player = controller;

    // Drawn larger than it is built, so it reads at phone size from the level cameras.
    GameObject* visual = kit::Child(player, "Visual", {}, {}, Vector3::one() * kCharacterScale);
    visual->AddComponent<InterpolatedPose>();
    const Character look = BuildCharacterLook(visual);
    parts.playerRope = look.coil;
    const int run = animator->AddParameter("Run", AT::Bool);
    const int speed = animator->AddParameter("Speed", AT::Float);
    AddRunClips(*animator, look, run, speed);

    GameObject* leftFoot = kit::Child(visual, "LeftFoot", {-0.1f, 0.0f, 0.04f});
    GameObject* rightFoot = kit::Child(visual, "RightFoot", {0.1f, 0.0f, 0.04f});
    auto* prints = player->AddComponent<FootprintController>();
    prints->leftFootTransform = leftFoot->transform();
    prints->rightFootTransform = rightFoot->transform();
    prints->footprintSplashType = SplashType::FootPrintSplash;
    prints->footprintSize = 0.35f;
    prints->footprintInterval = 0.3f;

    GameObject* sweatObj = kit::Child(visual, "Sweat", {0, 1.05f, 0});
    auto* sweat = sweatObj->AddComponent<ParticleSystem>();
    sweat->loop = true;
    sweat->startLifetime = MinMaxCurve{0.6f};
    sweat->startSpeed = MinMaxCurve{1.2f};
    sweat->startSize = MinMaxCurve{0.07f};
    sweat->gravityModifier = 0.5f;
    sweat->endAlphaMultiplier = 0.0f;
    sweat->maxParticles = 24;
    sweat->emission.rateOverTime = MinMaxCurve{0.0f};
    sweat->shape.radius = 0.15f;
    sweat->shape.angle = 35.0f;
    sweatObj->transform()->SetLocalEulerAngles({-90, 0, 0});
    auto* drip = sweatObj->AddComponent<SweatDripController>();
    drip->minEmission = 0.0f;
    drip->maxEmission = 12.0f;

    // The rope's end rides on the character's back, at floor height.
    GameObject* anchor = kit::Child(player, "RopeAnchor", {0, kRopeHeight, -0.3f * kCharacterScale});

    // The rope.
    GameObject* ropeObj = kit::Child(levelRoot, "Rope");
    auto* rope = ropeObj->AddComponent<Rope>();
    rope->startPin = exit->transform();
    rope->endPin = anchor->transform();
    rope->settings.collisionMask =
        (1u << TextResources::LAYER_FRUIT_COLLIDER) | (1u << TextResources::LAYER_OBSTACLE);
    auto* ropeCursor = ropeObj->AddComponent<RopeCursor>();
    ropeCursor->rope = rope;
    auto* handler = ropeObj->AddComponent<RopeCollisionHandler>();
    handler->targetLayer =
        LayerMask::Of({TextResources::LAYER_FRUIT_COLLIDER, TextResources::LAYER_OBSTACLE});
    auto* line = ropeObj->AddComponent<LineRenderer>();
    line->startWidth = line->endWidth = kRopeDrawWidth;
    line->sharedMaterial = l.rope;
    auto* view = ropeObj->AddComponent<RopeLineView>();
    view->rope = rope;
    view->lift = std::max(0.0f, kRopeDrawWidth * 0.5f - rope->settings.particleRadius);
    GameObject* tail = kit::Child(ropeObj, "RopeTail");
    auto* tailLine = tail->AddComponent<LineRenderer>();
    tailLine->startWidth = tailLine->endWidth = line->startWidth;
    tailLine->sharedMaterial = l.rope;
    tailLine->set_enabled(false);
    view->tailLine = tailLine;
    parts.rope = line;

    controller->acceleration = kPlayerTopSpeed / 0.02f;
    controller->worldBoundaries = {placement.bounds[0], placement.bounds[1], placement.bounds[2],
                                   placement.bounds[3], placement.bounds[4], placement.bounds[5]};
    controller->frontViewDist = 1.0f;
    controller->rotationSpeed = 720.0f;
    // Rest length follows the walk at twice the default rate: a short rope does not drag the first
    // steps, and a long one squeezes once it reaches the level's cap rather than by pace alone.
    controller->stretchSpeed = 2.0f;
    controller->characterAnimationController = animation;
    controller->rope = rope;
    controller->cursor = ropeCursor;
    controller->ropeCollisionHandler = handler;
    controller->tensionGradientColor = TensionGradient(*controller);
    controller->baseGear = spin;
    // The drum turns as the rope leaves it: one radian per wound radius of rope.
    controller->gearDegreesPerUnit = Mathf::Rad2Deg / kWoundRadius;
    return parts;
}

}  // namespace pulpline
