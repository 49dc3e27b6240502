// Fruit explosions: the fixed pool and its warning, the missing-debris warning by the type's name,
// debris placement, direction, force and life time, pieces without a rigid body, the explosion object
// switching itself off once its puff has played, and the burst particles' recolouring.
#include "game/elements/fruit_explosion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/object/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/random/random.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "game/elements/fruit.h"
#include "game/elements/fruit_debris_pool.h"
#include "game/elements/fruit_explosions_manager.h"
#include "game/elements/fruit_particle_effect.h"
#include "tests/game/elements/elements_scene.h"

namespace pulpline::test {
namespace {

// Bursts are triggered either through real fruits or by asking the explosions manager directly,
// and the resulting debris, explosion objects, warnings and particle colours are inspected. A
// request takes a free explosion from a fixed pool, which throws copies of the type's debris
// template into the scene root and stays in use until its puff has played. Frames therefore
// matter: bursts made without stepping between them compete for the same free explosions. The
// recolouring tests work on a small emitter tree of their own, and the last test builds its own
// runtime. The warning text is compared with the log, so it has to match word for word.
constexpr const char* kPoolWarning = "There is no available explosion fruit in the pool!";

class FruitExplosionTest : public ElementsSceneTest {
  protected:
    // Debris has no parent, so it can be found among the active scene's roots by its template's
    // name plus "(Clone)". The pointers are valid just as long as the pieces live.
    std::vector<GameObject*> Roots(const std::string& name) {
        std::vector<GameObject*> out;
        Scene& scene = rt.scenes().activeScene();
        for (size_t i = 0; i < scene.rootCount(); ++i)
            if (scene.root(i)->name() == name) out.push_back(scene.root(i));
        return out;
    }
    FruitDebrisPool& debrisTable() { return *elements().fruitDebrisPool; }
    // Points the debris table's entry for `type` at `piece`.
    void UseDebris(FruitType type, const GameObject* piece) {
        // Each entry of the type is changed. A null piece keeps the entry but leaves it without a
        // template, which the missing-debris test relies on.
        for (FruitDebrisModel& m : debrisTable().fruitDebrisModels)
            if (m.fruitDebrisType == type) m.debrisTemplate = const_cast<GameObject*>(piece);
    }
    // Squeezes the fruit directly until it switches itself off, without running a frame.
    // Explosions already playing do not advance meanwhile, so several bursts in a row keep their
    // pool slots. The cap of 1000 rounds stops a fruit that never bursts from hanging the test.
    void BurstNow(Fruit* f) {
        for (int i = 0; i < 1000 && f->gameObject()->activeSelf(); ++i) {
            // No frame runs in this loop, so the frame time is set by hand.
            rt.time().deltaTime = 0.05f;
            // One entry for each collider that has to be squeezed, so the fruit counts as squeezed
            // enough in each round.
            f->SqueezeFruit(std::vector<int32_t>(f->countOfCollidersToSqueeze, 1), 0.0f);
        }
    }
};

// A piece that flies straight along its impulse: no gravity, no drag, unit mass.
std::unique_ptr<GameObject> FreePiece() {
    auto piece = GameObject::CreateTemplate("FreePiece");
    auto* body = piece->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->drag = 0.0f;
    // With unit mass an impulse equals the change in velocity, so a piece's speed can be compared
    // directly with the explosion force.
    body->mass = 1.0f;
    return piece;
}

TEST_F(FruitExplosionTest, FiveBurstsWithNoFreeExplosionWarnOnceAndThrowNoFifthDebris) {
    // The rest depends on four explosions for five fruits: the fifth burst is the one that finds
    // none free.
    ASSERT_EQ(explosions().models().size(), 4u);
    const FruitType types[] = {FruitType::Orange, FruitType::Kiwi, FruitType::Lemon, FruitType::Peach,
                               FruitType::Pear};
    std::vector<Fruit*> fruits;
    for (int i = 0; i < 5; ++i) {
        Fruit* f = elements().RequestFruitFromPool(types[i]);
        f->InitFruit({2.0f * i, 0, 0}, {0, 0, 0}, 1.0f, {});
        fruits.push_back(f);
    }
    // Gives the fruits their first frame before they are squeezed; the log is captured only
    // afterwards.
    Step();
    LogCapture log;
    for (int i = 0; i < 4; ++i) BurstNow(fruits[i]);
    std::vector<Vector3> placed;
    // The positions are noted before the fifth burst, to show later that it did not take over an
    // explosion still in use.
    for (const auto& m : explosions().models()) placed.push_back(m.obj->transform()->position());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    BurstNow(fruits[4]);

    EXPECT_EQ(log.Count(LogLevel::Warning, kPoolWarning), 1);
    // The total is checked too, so a further message of another kind or level would also fail.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(Roots("PearPiece(Clone)").empty());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Roots(std::string(ToString(types[i])) + "Piece(Clone)").size(), 10u) << ToString(types[i]);
    // The four in use are left where they were; the pear still burst.
    ASSERT_EQ(ActiveExplosions(), 4);
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(explosions().models()[i].obj->transform()->position(), placed[i]);
    // Running out of explosions costs just the debris; the fruit itself still bursts and leaves
    // play.
    EXPECT_FALSE(fruits[4]->gameObject()->activeSelf());
}

TEST_F(FruitExplosionTest, AnExplosionSwitchesItselfOffOnceItsPuffHasPlayedAndServesAgain) {
    LogCapture log;
    for (int i = 0; i < 4; ++i) explosions().RequestFruitExplosion(FruitType::Banana, {1.0f * i, 0.5f, 0});
    EXPECT_EQ(ActiveExplosions(), 4);
    // Four explosions at ten pieces each.
    EXPECT_EQ(Roots("BananaPiece(Clone)").size(), 40u);  // thrown at once, before the puff ends
    Step(3);
    EXPECT_EQ(ActiveExplosions(), 4);  // still playing
    Simulate(1.5f);
    EXPECT_EQ(ActiveExplosions(), 0);
    // Free again: four more bursts are served, in list order from the first.
    explosions().RequestFruitExplosion(FruitType::Kiwi, {5, 0.5f, 5});
    // The search for a free explosion starts at the front of the list, so the first object is the
    // one reused, moved to the new position.
    EXPECT_TRUE(explosions().models()[0].obj->activeSelf());
    EXPECT_TRUE(Approximately(explosions().models()[0].obj->transform()->position(), {5, 0.5f, 5}));
    for (int i = 0; i < 3; ++i) explosions().RequestFruitExplosion(FruitType::Kiwi, {0, 0.5f, 0});
    EXPECT_EQ(ActiveExplosions(), 4);
    // One request above and three in the loop make four, at ten pieces each; the kiwi count is
    // separate from banana pieces still lying about.
    EXPECT_EQ(Roots("KiwiPiece(Clone)").size(), 40u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(FruitExplosionTest, MissingDebrisIsReportedByTheTypesName) {
    struct Row {
        FruitType type;
        bool emptyEntry;  // the entry is there but names no template
    };
    // There are two ways to lack debris: no entry for the type, or an entry without a template.
    // Both must give the same warning.
    const Row rows[] = {
        {FruitType::Kiwi, false}, {FruitType::SpicyPaprika, false}, {FruitType::Watermalon, true}};
    for (const Row& r : rows) {
        auto& models = debrisTable().fruitDebrisModels;
        if (r.emptyEntry)
            UseDebris(r.type, nullptr);
        else
            std::erase_if(models, [&](const FruitDebrisModel& m) { return m.fruitDebrisType == r.type; });
    }
    LogCapture log;
    for (const Row& r : rows) {
        const std::string name(ToString(r.type));
        // Clearing before each request makes the counts below belong to that one type.
        log.Clear();
        explosions().RequestFruitExplosion(r.type, {0, 0.5f, 0});
        EXPECT_EQ(log.Count(LogLevel::Warning, "Couldn't find debris prefab for: " + name), 1) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
        EXPECT_TRUE(Roots(name + "Piece(Clone)").empty()) << name;
    }
    // The explosion objects were taken all the same.
    EXPECT_EQ(ActiveExplosions(), 3);
    // Other types still have theirs.
    log.Clear();
    explosions().RequestFruitExplosion(FruitType::Grape, {0, 0.5f, 0});
    EXPECT_EQ(Roots("GrapePiece(Clone)").size(), 10u);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FruitExplosionTest, DebrisIsNeverThrownDownward) {
    const auto piece = FreePiece();
    UseDebris(FruitType::Banana, piece.get());
    GameObject* thrower = GameObject::Create("Thrower");
    // An explosion component of its own is used instead of the pool, so it can be fired again and
    // again without waiting for a free slot.
    auto* explosion = thrower->AddComponent<FruitExplosion>();
    explosion->debrisCount = 25;
    const Vector3 at{1, 0.6f, -2};
    thrower->transform()->SetPosition(at);
    for (float force : {10.0f, 3.0f}) {
        explosion->explosionForce = force;
        int throws = 0, low = 0;
        bool west = false, east = false, north = false, south = false;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            // A fixed seed per round makes the random directions repeatable, so a failing throw
            // can be reproduced from the seed in its message.
            Random::InitState(seed);
            explosion->ExplodeFruit(FruitType::Banana);
            std::vector<GameObject*> pieces = Roots("FreePiece(Clone)");
            // The previous round's pieces were destroyed at the end of its loop, so exactly this
            // round's 25 are found.
            ASSERT_EQ(pieces.size(), 25u);
            for (GameObject* p : pieces) {
                // At the explosion, unturned, at the scene's root.
                EXPECT_EQ(p->transform()->position(), at);
                EXPECT_EQ(p->transform()->rotation(), Quaternion::identity());
                EXPECT_EQ(p->transform()->parent(), nullptr);
            }
            Step(1, 0.02f);  // one fixed step turns each impulse into the piece's velocity
            for (GameObject* p : pieces) {
                const Vector3 v = p->GetComponent<Rigidbody>()->velocity;
                ++throws;
                EXPECT_GE(v.y, 0.0f) << "seed " << seed;
                // The tolerance scales with the force: 0.01 for a force of 10 and 0.003 for 3.
                EXPECT_NEAR(v.magnitude(), force, 1e-3f * force) << "seed " << seed;
                // Counts the flat throws, those whose upward part is under a fifth of the speed;
                // the comparison adds 1 or 0.
                low += v.y < 0.2f * force;
                west |= v.x < -0.5f * force;
                east |= v.x > 0.5f * force;
                north |= v.z > 0.5f * force;
                south |= v.z < -0.5f * force;
                DestroyImmediate(p);
            }
        }
        // 40 seeds times 25 pieces, counted separately for each force.
        EXPECT_EQ(throws, 1000);
        // The directions fill the upper half: flat throws too, all round.
        EXPECT_GT(low, 100) << force;
        EXPECT_TRUE(west && east && north && south) << force;
    }
}

TEST_F(FruitExplosionTest, PiecesLiveBetweenOneAndFiveSecondsAndStillPiecesStayPut) {
    // A piece without a rigid body appears at the explosion and does not fly.
    auto still = GameObject::CreateTemplate("StillPiece");
    UseDebris(FruitType::Lemon, still.get());
    // The times simulated below are chosen around these limits, so the test stops here if they
    // change.
    ASSERT_FLOAT_EQ(explosions().models()[0].fruitExplosionController->minLife(), 1.0f);
    ASSERT_FLOAT_EQ(explosions().models()[0].fruitExplosionController->maxLife(), 5.0f);
    const Vector3 at{-2, 0.5f, 1};
    explosions().RequestFruitExplosion(FruitType::Lemon, at);
    // A Ref turns false once its object is destroyed, so expired pieces can be counted where raw
    // pointers would dangle.
    std::vector<Ref<GameObject>> pieces;
    for (GameObject* p : Roots("StillPiece(Clone)")) pieces.emplace_back(p);
    ASSERT_EQ(pieces.size(), 10u);
    auto alive = [&] {
        return static_cast<int>(std::count_if(pieces.begin(), pieces.end(),
                                              [](const Ref<GameObject>& p) { return static_cast<bool>(p); }));
    };
    Simulate(0.95f);
    // At 0.95 s the shortest life of 1 s has not yet run out.
    EXPECT_EQ(alive(), 10);
    for (const Ref<GameObject>& p : pieces) EXPECT_EQ(p->transform()->position(), at);
    Simulate(2.0f);
    // About 2.95 s have passed, well between the two limits, so some pieces should be gone and
    // some left.
    const int midway = alive();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 10);  // each has its own random life
    Simulate(2.2f);
    // The three stretches add up to 5.15 s, just past the longest life.
    EXPECT_EQ(alive(), 0);
}

// The burst effect's emitters: its own object's, then each direct child's in child order.
class ParticleEffectTest : public RuntimeTest {
  protected:
    // Builds a tree with one case of each kind: an emitter on the root, a child with a renderer, a
    // child without an emitter, a child emitter without a renderer, and a grandchild that has
    // both. The effect is added last, when the whole tree is in place.
    ParticleEffectTest() {
        root = GameObject::Create("Burst");
        own = root->AddComponent<ParticleSystem>();
        root->AddComponent<ParticleSystemRenderer>();
        first = Emitter("First", root, true);
        GameObject::Create("NoEmitter", root->transform());
        second = Emitter("Second", root, false);
        grandchild = Emitter("Grandchild", first->gameObject(), true);
        effect = root->AddComponent<FruitParticleEffect>();
    }
    static ParticleSystem* Emitter(const char* name, GameObject* parent, bool withRenderer) {
        GameObject* g = GameObject::Create(name, parent->transform());
        auto* ps = g->AddComponent<ParticleSystem>();
        if (withRenderer) g->AddComponent<ParticleSystemRenderer>();
        return ps;
    }
    // Both ends of the colour range must equal the colour, so a random pick between them always
    // gives that exact tint.
    static bool Tinted(const ParticleSystem* ps, Color c) {
        return ps->startColor.mode == MinMaxGradient::Mode::TwoColors && ps->startColor.colorMin == c &&
               ps->startColor.colorMax == c;
    }

    GameObject* root;
    ParticleSystem *own, *first, *second, *grandchild;
    FruitParticleEffect* effect;
};

TEST_F(ParticleEffectTest, RecolouringTintsTheOwnAndChildEmittersAndBuildsTheListOnce) {
    const Color juice{0.95f, 0.1f, 0.2f, 1.0f};
    const MinMaxGradient untouched = grandchild->startColor;
    // Recoloured before its first frame: the list is built on the spot.
    effect->ChangeParticleSystemsColor(juice);
    // Own, First and Second make three: the child without an emitter is skipped and the grandchild
    // is not searched for. The check is fatal because the list is indexed next.
    ASSERT_EQ(effect->particleSystems().size(), 3u);
    EXPECT_EQ(effect->particleSystems()[0].get(), own);
    EXPECT_EQ(effect->particleSystems()[1].get(), first);
    EXPECT_EQ(effect->particleSystems()[2].get(), second);
    for (ParticleSystem* ps : {own, first, second})
        EXPECT_TRUE(Tinted(ps, juice)) << ps->gameObject()->name();
    // The grandchild's colours are compared with the copy taken before the recolouring.
    EXPECT_EQ(grandchild->startColor.mode, untouched.mode);
    EXPECT_EQ(grandchild->startColor.colorMax, untouched.colorMax);

    // Kept across its first frame and later recolourings: an emitter added since is not picked up.
    Step();
    // This emitter would be in the list if it were rebuilt, so its missing tint shows that the old
    // list is still used.
    ParticleSystem* late = Emitter("Late", root, true);
    const Color green{0.4f, 0.8f, 0.2f, 1.0f};
    effect->ChangeParticleSystemsColor(green);
    EXPECT_EQ(effect->timesBuilt(), 1);
    for (ParticleSystem* ps : {own, first, second}) EXPECT_TRUE(Tinted(ps, green));
    EXPECT_FALSE(Tinted(late, green));
}

TEST_F(ParticleEffectTest, ItsFirstFrameBuildsTheListAndRemeshingSkipsEmittersWithoutRenderer) {
    Step();
    EXPECT_TRUE(effect->built());
    ASSERT_EQ(effect->particleSystems().size(), 3u);
    auto mesh = Mesh::Sphere(0.3f, 8, 6);
    auto material = std::make_shared<Material>("Seed");
    effect->ChangeParticleSystemMeshAndMaterial(mesh, material);
    // Second is in the list but has no renderer; the call has to pass over it and still complete.
    for (ParticleSystem* ps : {own, first}) {
        auto* r = ps->gameObject()->GetComponent<ParticleSystemRenderer>();
        EXPECT_EQ(r->mesh, mesh);
        // The renderer must hold the very material passed in, not a copy of it.
        EXPECT_EQ(r->material(), material.get());
    }
    // The grandchild has a renderer, so it stays unchanged because it is not in the list, not for
    // want of a renderer.
    EXPECT_NE(grandchild->gameObject()->GetComponent<ParticleSystemRenderer>()->mesh, mesh);
    EXPECT_EQ(effect->timesBuilt(), 1);
}

TEST_F(FruitExplosionTest, AReusedBurstEffectKeepsItsEmitterList) {
    Fruit* a = elements().RequestFruitFromPool(FruitType::Kiwi);
    a->InitFruit({0, 0, 0}, {0, 0, 0}, 1.0f, {});
    Step();
    BurstNow(a);
    ASSERT_EQ(ActiveEffects(EffectType::FruitSplash), 1);
    // The object is remembered so that the second burst can be shown to reuse it instead of making
    // another.
    GameObject* effect = effects().spawned(EffectType::FruitSplash)[0].obj.get();
    Simulate(3.0f);  // the juice burst has played and switched itself off
    ASSERT_FALSE(effect->activeSelf());

    Fruit* b = elements().RequestFruitFromPool(FruitType::Watermalon);
    b->InitFruit({3, 0, 0}, {0, 0, 0}, 1.0f, {});
    // Gives the new fruit its first frame before it is squeezed.
    Step();
    BurstNow(b);
    ASSERT_TRUE(effect->activeSelf());  // the same effect object, taken again
    auto* tint = effect->GetComponent<FruitParticleEffect>();
    // The count covers both bursts: switching the effect off and on again does not rebuild the
    // list.
    EXPECT_EQ(tint->timesBuilt(), 1);
    for (const Ref<ParticleSystem>& ps : tint->particleSystems()) {
        // The reused effect must carry the colour of the second fruit, not the one left from the
        // first burst.
        EXPECT_EQ(ps->startColor.colorMin, b->fruitSplashColor);
        EXPECT_EQ(ps->startColor.colorMax, b->fruitSplashColor);
    }
}

// A template whose clone gives way at once while coming alive: the pool holds what survived.
TEST(FruitExplosionsManagerPool, ClonesThatDoNotSurviveTheirCreationAreLeftOut) {
    struct GivesWay : Cloneable<GivesWay> {
        // Runs while the clone is being created, so the object is already gone when the pool comes
        // to store it.
        void Awake() override { DestroyImmediate(gameObject()); }
    };
    // This test has no fixture, so it needs a runtime of its own, created before the first game
    // object.
    Runtime rt;
    auto broken = GameObject::CreateTemplate("BrokenExplosion");
    broken->AddComponent<GivesWay>();
    GameObject* root = GameObject::Create("FruitExplosionsManager");
    root->SetActive(false);
    auto* manager = root->AddComponent<FruitExplosionsManager>();
    manager->fruitExplosionTemplate = broken.get();
    // Two clones are attempted when the root is switched on, and neither survives, so the list
    // must be empty instead of holding dead entries.
    manager->totalFruitExplosions = 2;
    root->SetActive(true);
    EXPECT_TRUE(manager->models().empty());
    LogCapture log;
    // An empty pool behaves like one whose explosions are all in use: one warning, and no access
    // to a missing object.
    manager->RequestFruitExplosion(FruitType::Kiwi, {0, 0, 0});
    EXPECT_EQ(log.Count(LogLevel::Warning, kPoolWarning), 1);
}

}  // namespace
}  // namespace pulpline::test
