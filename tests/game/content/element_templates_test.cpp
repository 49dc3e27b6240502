// Element templates: every fruit's ring of colliders is closed to the rope at floor level (as tight as
// the ring measured safe in ROPE.md, at any level scale, squeezed or not) and has enough colliders to
// squeeze; its mesh holder has the squeeze blend shape; every fruit type has debris that flies up and
// lands near the burst; splashes have their looks; every obstacle kind has its colliders on the
// obstacle layer, reaching the rope on the floor, and the parts its kind is driven by.
#include "game/content/element_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/math/mathf.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/rope/rope_settings.h"
#include "game/content/element_pools_builder.h"
#include "game/core/text_resources.h"
#include "game/elements/bomb_controller.h"
#include "game/elements/crab_hand_controller.h"
#include "game/elements/elements_manager.h"
#include "game/elements/fruit.h"
#include "game/elements/fruit_explosion.h"
#include "game/elements/fruit_particle_effect.h"
#include "game/elements/obstacle.h"
#include "game/elements/scissors_controller.h"
#include "game/elements/spin_obj.h"
#include "game/elements/splash.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// The default radius of a rope particle. The ring and obstacle tests below measure with it, so a
// change of the default changes what they demand of the templates.
const float kParticleRadius = RopeSettings{}.particleRadius;

// A sphere in world space, already scaled, with its centre's height above the floor in y.
struct Ball {
    Vector3 center;
    float radius;
};

// Width of the channel between two spheres left for the centre of a rope particle of radius rp lying
// on the floor (centre at height rp): the gap between the spheres' sections at that height, each grown
// by rp. Negative when the spheres close it; +infinity when either does not reach down that far.
float FloorChannel(const Ball& a, const Ball& b, float rp) {
    // How far from the sphere's axis, along the floor, it keeps a particle's centre away. Spheres
    // grown by rp are cut at height rp: for centre height 0.15, radius 0.12 and rp 0.06, h is
    // 0.09, r is 0.18 and the reach is about 0.156. Minus infinity marks a sphere that misses that
    // height.
    auto reach = [rp](const Ball& s) {
        const float h = s.center.y - rp, r = s.radius + rp;
        return h * h < r * r ? std::sqrt(r * r - h * h) : -Mathf::Infinity;
    };
    const float ra = reach(a), rb = reach(b);
    // This has to come before the subtraction: a reach of minus infinity marks a sphere the
    // particle passes under or over, so the pair counts as wide open whatever the other sphere
    // does.
    if (ra < 0.0f || rb < 0.0f) return Mathf::Infinity;
    const float dx = a.center.x - b.center.x, dz = a.center.z - b.center.z;
    // Only the horizontal distance counts, as both sections are already taken at the particle's
    // height. Two reaches of 0.156 with centres 0.311 apart leave about -0.001: just closed.
    return std::sqrt(dx * dx + dz * dz) - ra - rb;
}

// The ring ROPE.md measured: 12 spheres of radius 0.12 on a circle of radius 0.6, centres at 0.15.
float MeasuredRingChannel(float rp) {
    // Neighbours stand 30 degrees apart, which puts their centres 2 x 0.6 x sin(15 degrees) =
    // 0.311 apart. By symmetry one pair stands for the whole ring.
    const float step = 2.0f * Mathf::PI / 12.0f;
    const Ball a{{0.6f, 0.15f, 0.0f}, 0.12f};
    const Ball b{{0.6f * std::cos(step), 0.15f, 0.6f * std::sin(step)}, 0.12f};
    return FloorChannel(a, b, rp);
}

// The ring as closed as the one measured safe: open 0.036 for a particle of radius 0.05 (it slipped
// through), closed at 0.06 (8 of 8 runs held).
const float kSafeChannel = MeasuredRingChannel(0.06f);

// Checks FloorChannel itself against the two measured cases before the templates are judged by it.
// With radius 0.05 each reach is about 0.137, so 0.311 - 0.275 leaves 0.036.
TEST(FloorChannelTest, ReproducesTheMeasuredRing) {
    EXPECT_NEAR(MeasuredRingChannel(0.05f), 0.036f, 0.001f);
    EXPECT_NEAR(kSafeChannel, -0.001f, 0.0005f);
    // kSafeChannel is worked out with a literal 0.06 while the templates are measured with
    // kParticleRadius. If the default radius moves, this fails and shows that the limit was
    // measured for another rope.
    EXPECT_FLOAT_EQ(kParticleRadius, 0.06f);
}

// Relies on the enum's values running from 0 to kFruitTypeCount - 1 without holes. A type added
// inside that range is picked up by every suite below, Gift included.
std::vector<FruitType> AllFruitTypes() {
    std::vector<FruitType> all;
    for (int i = 0; i < kFruitTypeCount; ++i) all.push_back(static_cast<FruitType>(i));
    return all;
}

std::vector<ObstacleType> AllObstacleTypes() {
    std::vector<ObstacleType> all;
    for (int i = 0; i < kObstacleTypeCount; ++i) all.push_back(static_cast<ObstacleType>(i));
    return all;
}

// True only strictly below the root: the root itself does not count, and neither does null, so a
// part reference left unset fails the check.
bool IsBelow(const Transform* t, const Transform* root) { return t && t != root && t->IsChildOf(root); }

class FruitTemplateTest : public RuntimeTest, public ::testing::WithParamInterface<FruitType> {};

// Clones the template, collects the spheres under the fruit's collider holder, then for each pair
// of scales orders them round the ring and compares the widest gap between neighbours with
// kSafeChannel.
TEST_P(FruitTemplateTest, TheRingIsClosedToTheRopeAndLargeEnoughToSqueeze) {
    const FruitType type = GetParam();
    const GameObject& tpl = ElementTemplates::Get().fruit(type);
    const Fruit* tplFruit = tpl.GetComponent<Fruit>();
    ASSERT_NE(tplFruit, nullptr);
    EXPECT_EQ(tplFruit->fruitElement.fruitType, type);
    EXPECT_EQ(tplFruit->isGift, type == FruitType::Gift);
    EXPECT_NE(tpl.GetComponent<Rigidbody>(), nullptr);

    // The checks below rescale the fruit, and the template is const, so they work on a clone.
    GameObject* clone = Instantiate(tpl);
    Fruit* fruit = clone->GetComponent<Fruit>();
    Transform* holder = fruit->collider.get();
    ASSERT_TRUE(IsBelow(holder, clone->transform()));
    const int n = holder->childCount();
    // A squeeze count above the number of spheres in the holder could never be met by this ring.
    EXPECT_GE(n, fruit->countOfCollidersToSqueeze);
    EXPECT_GE(fruit->countOfCollidersToSqueeze, 1);
    std::vector<SphereCollider*> ring;
    for (int i = 0; i < n; ++i) {
        GameObject* c = holder->GetChild(i)->gameObject();
        EXPECT_EQ(c->layer(), TextResources::LAYER_FRUIT_COLLIDER) << c->name();
        auto* sphere = c->GetComponent<SphereCollider>();
        // Stops here because the sphere is used on the next lines, and a ring with one child left
        // out would show a false gap.
        ASSERT_NE(sphere, nullptr) << "child " << i;
        EXPECT_FALSE(sphere->isTrigger);
        ring.push_back(sphere);
    }
    // With fewer than three spheres there is no ring to close: two would only be measured against
    // each other twice.
    ASSERT_GE(ring.size(), 3u);
    EXPECT_GT(fruit->squeezedScale, 0.0f);
    EXPECT_LT(fruit->squeezedScale, 1.0f);

    // Level scales from half to twice the template's, each unsqueezed and fully squeezed.
    for (float levelScale : {0.5f, 1.0f, 1.5f, 2.0f}) {
        // The rope does not grow with the fruit, so large scales are the hard case. The measured
        // ring doubled has centres 0.621 apart and a reach of 0.18 each, which leaves it open by
        // 0.26; a template must be packed closer than that.
        for (float squeeze : {1.0f, fruit->squeezedScale}) {
            // The level scale goes on the root and the squeeze on the holder, so the two multiply.
            // Both are set outright, so nothing carries over from the pass before.
            clone->transform()->SetLocalScale(Vector3::one() * levelScale);
            holder->SetLocalScale(Vector3::one() * squeeze);
            std::vector<Ball> balls;
            Vector3 mid;
            for (SphereCollider* s : ring) {
                // Taken after both scales are set, so centre and radius are those of this pass.
                const WorldShape w = s->worldShape();
                balls.push_back({w.center, w.radius});
                mid += w.center / static_cast<float>(ring.size());
            }
            // Neighbours in turn around the ring.
            std::sort(balls.begin(), balls.end(), [mid](const Ball& a, const Ball& b) {
                // Sorting by angle about the ring's mean centre makes list neighbours ring
                // neighbours, whatever order the children have in the holder.
                return std::atan2(a.center.z - mid.z, a.center.x - mid.x) <
                       std::atan2(b.center.z - mid.z, b.center.x - mid.x);
            });
            // Starts at minus infinity because closed gaps are negative: a start at 0 would hide
            // them and fail every ring against the limit of about -0.001.
            float widest = -Mathf::Infinity;
            // The modulo closes the ring by pairing the last sphere with the first. One sphere out
            // of the rope's reach makes the widest gap infinite, which fails the check.
            for (size_t i = 0; i < balls.size(); ++i)
                widest =
                    std::max(widest, FloorChannel(balls[i], balls[(i + 1) % balls.size()], kParticleRadius));
            EXPECT_LT(widest, kSafeChannel)
                << ToString(type) << " at scale " << levelScale << ", squeezed to " << squeeze;
        }
    }
}

TEST_P(FruitTemplateTest, TheMeshHolderCarriesTheSqueezeShape) {
    const FruitType type = GetParam();
    const GameObject& tpl = ElementTemplates::Get().fruit(type);
    const Fruit* fruit = tpl.GetComponent<Fruit>();
    ASSERT_TRUE(IsBelow(fruit->meshHolderTr.get(), tpl.transform()));
    const auto* skin = fruit->meshHolderTr->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    // Mesh and material are asserted rather than expected, since the lines below dereference them.
    ASSERT_TRUE(skin->mesh);
    ASSERT_GE(skin->mesh->blendShapeCount(), 1);
    ASSERT_TRUE(skin->sharedMaterial);
    EXPECT_TRUE(skin->sharedMaterial->HasProperty("_BaseColor"));
    EXPECT_GT(fruit->squeezeDuration, 0.0f);
    // Squeezing has to raise the shape's weight, which is why shape 0 must be the narrow form and
    // not the normal one.
    EXPECT_GT(fruit->squeezeShapeKeyValue, fruit->normalShapeKeyValue);

    // Shape 0 is the squeezed one: at full weight the body is narrower, as the ring around it.
    const Mesh& mesh = *skin->mesh;
    const BlendShape& shape = mesh.blendShapes[0];
    // The loop below reads a delta for every vertex by the same index, so the two lists must be
    // equally long.
    ASSERT_EQ(shape.deltaVertices.size(), mesh.vertices.size());
    float wide = 0.0f, squeezed = 0.0f;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3 v = mesh.vertices[i], s = v + shape.deltaVertices[i];
        // The distance from the mesh's vertical axis. The widest vertex is found separately for
        // each form, as it need not be the same one; height plays no part.
        wide = std::max(wide, std::hypot(v.x, v.z));
        squeezed = std::max(squeezed, std::hypot(s.x, s.z));
    }
    // Asks for a visible change of more than 5 percent: a body 1.0 wide at its widest must shrink
    // below 0.95.
    EXPECT_LT(squeezed, wide * 0.95f);

    if (type == FruitType::Gift) {
        ASSERT_TRUE(IsBelow(fruit->giftLid.get(), tpl.transform()));
        EXPECT_GT(fruit->transitionSpeed, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFruit, FruitTemplateTest, ::testing::ValuesIn(AllFruitTypes()),
                         [](const auto& info) { return std::string(ToString(info.param)); });

class DebrisTemplateTest : public RuntimeTest, public ::testing::WithParamInterface<FruitType> {};

// Thrown by the explosion's own force in any direction it can take, a piece rises, stays near the
// burst where the camera sees it, and comes to rest on the floor instead of sinking through it.
TEST_P(DebrisTemplateTest, APieceFliesUpAndLandsNearTheBurst) {
    const FruitType type = GetParam();
    const GameObject& tpl = ElementTemplates::Get().debris(type);
    EXPECT_EQ(tpl.name(), std::string(ToString(type)) + "Piece");
    EXPECT_EQ(tpl.layer(), TextResources::LAYER_FRUIT_PIECES);
    EXPECT_FALSE(tpl.GetComponentsInChildren<MeshRenderer>(true).empty());
    const Rigidbody* tplBody = tpl.GetComponent<Rigidbody>();
    ASSERT_NE(tplBody, nullptr);
    EXPECT_FALSE(tplBody->isKinematic);

    // Read from the explosion template, so retuning the force there puts every debris piece to the
    // test again.
    const float force =
        ElementTemplates::Get().fruitExplosion().GetComponent<FruitExplosion>()->explosionForce;
    const Vector3 burst{0, 0.5f, 0};
    // Straight up, level, 45 degrees up and almost level, all of about unit length so that the
    // force is the same in each.
    for (Vector3 dir :
         {Vector3{0, 1, 0}, Vector3{1, 0, 0}, Vector3{0, 0.7071f, -0.7071f}, Vector3{-0.6f, 0.08f, 0.8f}}) {
        GameObject* piece = Instantiate(tpl, burst, Quaternion::identity(), nullptr);
        auto* body = piece->GetComponent<Rigidbody>();
        // As an impulse, the throw's speed depends on the piece's mass, so a change of mass moves
        // it against the height and distance limits below.
        body->AddForce(dir * force, ForceMode::Impulse);
        float highest = 0.0f, farthest = 0.0f, lowest = Mathf::Infinity;
        // The extremes are gathered on every step, but rest is judged only after the last: a piece
        // has 180 steps to settle.
        for (int frame = 0; frame < 180; ++frame) {
            Step();
            const Vector3 p = piece->transform()->position();
            highest = std::max(highest, p.y);
            farthest = std::max(farthest, std::hypot(p.x, p.z));
            // Followed through the whole flight, so a piece that dips through the floor and comes
            // back up fails too.
            for (const Collider* c : piece->GetComponentsInChildren<Collider>())
                lowest = std::min(lowest, c->bounds().min.y);
        }
        const std::string what = std::string(ToString(type)) + " thrown along " + std::to_string(dir.x) +
                                 ", " + std::to_string(dir.y) + ", " + std::to_string(dir.z);
        // Only the two steep throws (y of 1 and 0.7071) must rise, to above 0.8; the level ones
        // may simply fall.
        if (dir.y > 0.5f) {
            EXPECT_GT(highest, burst.y + 0.3f) << what;
        }
        EXPECT_LT(highest, burst.y + 3.0f) << what;
        EXPECT_LT(farthest, 4.0f) << what;
        ASSERT_LT(lowest, Mathf::Infinity) << what << ": a piece needs a collider to meet the floor";
        // Leaves 0.02 for the slight overlap of a resting contact.
        EXPECT_GT(lowest, -0.02f) << what;
        EXPECT_TRUE(body->grounded()) << what;
        // Cleared at once, so that the next throw does not meet this piece on the floor.
        DestroyImmediate(piece);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFruit, DebrisTemplateTest, ::testing::ValuesIn(AllFruitTypes()),
                         [](const auto& info) { return std::string(ToString(info.param)); });

TEST_F(RuntimeTest, ThePoolsGetATemplateOfEveryKind) {
    BuildElementPools();
    ElementsManager* elements = FindObjectOfType<ElementsManager>();
    ASSERT_NE(elements, nullptr);
    for (FruitType type : AllFruitTypes()) {
        // Compares addresses: for debris the manager hands out the template itself, while fruits,
        // obstacles and splashes are requested from a pool.
        EXPECT_EQ(elements->RequestFruitDebris(type), &ElementTemplates::Get().debris(type))
            << ToString(type);
        Fruit* f = elements->RequestFruitFromPool(type);
        ASSERT_NE(f, nullptr) << ToString(type);
        EXPECT_EQ(f->fruitElement.fruitType, type);
    }
    for (ObstacleType type : AllObstacleTypes()) EXPECT_NE(elements->RequestObstacleFromPool(type), nullptr);
    for (SplashType type : {SplashType::FruitSplash, SplashType::FootPrintSplash})
        EXPECT_NE(elements->RequestSplashFromPool(type), nullptr) << ToString(type);
}

TEST(SplashTemplateTest, LooksAndTheJuiceTrigger) {
    for (SplashType type : {SplashType::FruitSplash, SplashType::FootPrintSplash}) {
        const GameObject& tpl = ElementTemplates::Get().splash(type);
        const Splash* splash = tpl.GetComponent<Splash>();
        ASSERT_NE(splash, nullptr) << ToString(type);
        ASSERT_FALSE(splash->splashes.empty()) << ToString(type);
        for (const Ref<MeshRenderer>& look : splash->splashes) {
            ASSERT_TRUE(look) << ToString(type);
            // A look may sit on the splash's own object as well as below it, which IsBelow alone
            // would refuse.
            EXPECT_TRUE(IsBelow(look->transform(), tpl.transform()) || look->gameObject() == &tpl);
            EXPECT_FALSE(look->enabled()) << ToString(type) << ": nothing shows before it is activated";
            EXPECT_TRUE(look->sharedMaterial && look->sharedMaterial->HasProperty("_BaseColor"));
        }
    }
    // A juice splash is a trigger on the splash layer, on the object that carries the Splash, so a
    // character stepping in it takes its colour.
    const GameObject& juice = ElementTemplates::Get().splash(SplashType::FruitSplash);
    EXPECT_EQ(juice.layer(), TextResources::LAYER_FRUIT_SPLASH);
    const Collider* trigger = juice.GetComponent<Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
}

TEST(BurstEffectTemplateTest, ItsObjectAndEveryDirectChildCarryAnEmitter) {
    const GameObject& tpl = ElementTemplates::Get().fruitBurstEffect();
    EXPECT_NE(tpl.GetComponent<FruitParticleEffect>(), nullptr);
    EXPECT_NE(tpl.GetComponent<ParticleSystem>(), nullptr);
    // Without a child the loop below would pass having checked nothing.
    ASSERT_GT(tpl.transform()->childCount(), 0);
    for (int i = 0; i < tpl.transform()->childCount(); ++i)
        EXPECT_NE(tpl.transform()->GetChild(i)->gameObject()->GetComponent<ParticleSystem>(), nullptr)
            << tpl.transform()->GetChild(i)->gameObject()->name();
}

class ObstacleTemplateTest : public RuntimeTest, public ::testing::WithParamInterface<ObstacleType> {};

TEST_P(ObstacleTemplateTest, CollidersOnTheObstacleLayerAndThePartsOfItsKind) {
    const ObstacleType type = GetParam();
    const GameObject& tpl = ElementTemplates::Get().obstacle(type);
    const Obstacle* o = tpl.GetComponent<Obstacle>();
    ASSERT_NE(o, nullptr);
    const Transform* root = tpl.transform();

    // Every collider on the obstacle layer; a solid one reaches a rope lying on the floor.
    GameObject* clone = Instantiate(tpl);
    // Inactive objects are included, so a part that starts hidden must be on the right layer as
    // well.
    const std::vector<Collider*> colliders = clone->GetComponentsInChildren<Collider>(true);
    ASSERT_FALSE(colliders.empty());
    // Stays infinite when all the colliders are triggers, so an obstacle with nothing solid fails
    // the height check.
    float lowestSolid = Mathf::Infinity;
    for (const Collider* c : colliders) {
        EXPECT_EQ(c->gameObject()->layer(), TextResources::LAYER_OBSTACLE) << c->gameObject()->name();
        if (!c->isTrigger) lowestSolid = std::min(lowestSolid, c->bounds().min.y);
    }
    // Twice the particle radius, 0.12, is the top of a rope lying on the floor; a solid part must
    // begin below it to touch the rope.
    EXPECT_LT(lowestSolid, 2.0f * kParticleRadius);

    // The kind's parts, and none that its kind would never stop.
    struct Parts {
        bool spinner, flame, controller;
        std::vector<std::pair<const char*, AnimatorControllerParameterType>> parameters;
    };
    using P = AnimatorControllerParameterType;
    // A kind without a case below is expected to have no spinner, flame or controller, so a new
    // one that has any needs its own case.
    Parts want{false, false, false, {}};
    switch (type) {
        case ObstacleType::Bomb:
            want = {false, true, true, {{"Hide", P::Bool}}};
            break;
        case ObstacleType::Cutter:
        case ObstacleType::SpikeRotator:
            want = {true, false, false, {}};
            break;
        case ObstacleType::Flamethrower:
            want = {false, true, false, {}};
            break;
        case ObstacleType::Scissors:
            want = {false, false, true, {{"Close", P::Bool}, {"Hide", P::Bool}}};
            break;
        case ObstacleType::CrabHand:
            want = {false, false, true, {{"Attack", P::Trigger}, {"Hide", P::Bool}}};
            break;
        default:
            break;
    }
    EXPECT_EQ(static_cast<bool>(o->objSpinner), want.spinner);
    // Counts the spinners in the whole template, inactive ones too, so one that objSpinner does
    // not refer to is caught.
    EXPECT_EQ(tpl.GetComponentsInChildren<SpinObj>(true).size(), want.spinner ? 1u : 0u);
    if (o->objSpinner) {
        EXPECT_TRUE(IsBelow(o->objSpinner->transform(), root));
        EXPECT_TRUE(o->objSpinner->doSpin);
        // Either sign will do: the speed may turn it both ways, but not be zero.
        EXPECT_NE(o->objSpinner->spinSpeed, 0.0f);
        EXPECT_GT(o->objSpinner->direction.sqrMagnitude(), 0.0f);
    }
    EXPECT_EQ(static_cast<bool>(o->flameFXHolder), want.flame);
    if (o->flameFXHolder) {
        EXPECT_TRUE(IsBelow(o->flameFXHolder->transform(), root));
        EXPECT_TRUE(o->flameFXHolder->activeSelf());
        EXPECT_NE(o->flameFXHolder->GetComponentInChildren<ParticleSystem>(true), nullptr);
    }
    EXPECT_EQ(static_cast<bool>(o->obstacleController), want.controller);
    if (o->obstacleController) {
        // The reference is held by a general type, so the cast checks that the controller is the
        // class belonging to this kind.
        const Component* c = o->obstacleController.get();
        const bool matches = (type == ObstacleType::Bomb && dynamic_cast<const BombController*>(c)) ||
                             (type == ObstacleType::Scissors && dynamic_cast<const ScissorsController*>(c)) ||
                             (type == ObstacleType::CrabHand && dynamic_cast<const CrabHandController*>(c));
        EXPECT_TRUE(matches) << "the controller matches the kind";
        const Animator* anim = c->gameObject()->GetComponent<Animator>();
        ASSERT_NE(anim, nullptr) << "beside its controller";
        EXPECT_TRUE(anim->enabled());
        for (const auto& [name, kind] : want.parameters) {
            // Looked up by the hash of the name, so a misspelt or renamed parameter comes back
            // null here. Parameters beyond the wanted ones are not checked.
            const AnimatorControllerParameter* p = anim->parameter(Animator::StringToHash(name));
            ASSERT_NE(p, nullptr) << name;
            EXPECT_EQ(p->type, kind) << name;
        }
    }
    // Optional for every kind: when it is set, it must be a part below the root and not the root
    // itself.
    if (o->movableTransform) {
        EXPECT_TRUE(IsBelow(o->movableTransform.get(), root));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryObstacle, ObstacleTemplateTest, ::testing::ValuesIn(AllObstacleTypes()),
                         [](const auto& info) { return std::string(ToString(info.param)); });

}  // namespace
}  // namespace pulpline::test
