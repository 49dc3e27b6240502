// Element pools: ids in creation order, growth with the next free id, the hand-out list and the lookup
// by collider holder (burst fruits included), hand-out poses, missing types, the debris table and the
// collected-fruit record.
#include <gtest/gtest.h>

#include <memory>

#include "engine/log/assert.h"
#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/elements/elements_manager.h"
#include "game/elements/fruit.h"
#include "game/elements/fruit_debris_pool.h"
#include "game/elements/fruit_pool.h"
#include "game/elements/obstacle.h"
#include "game/elements/obstacle_pool.h"
#include "game/elements/splash.h"
#include "game/elements/splash_pool.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Builds the least a fruit template needs for these tests: a Fruit whose collider and meshHolderTr
// point at child objects of the same root. The caller owns the result and has to keep it while a
// pool may still clone from it, which can be at any request and not just at the first fill.
std::unique_ptr<GameObject> SmallFruit(FruitType type) {
    auto root = GameObject::CreateTemplate(std::string(ToString(type)));
    auto* fruit = root->AddComponent<Fruit>();
    GameObject* holder = GameObject::Create("ColliderHolder", root->transform());
    for (int i = 0; i < 3; ++i) GameObject::Create("Ring", holder->transform());
    GameObject* mesh = GameObject::Create("MeshHolder", root->transform());
    mesh->AddComponent<SkinnedMeshRenderer>()->mesh = Mesh::Sphere(0.5f, 8, 6);
    // This child's instance id becomes the lookup key, so the field must be set before the pool
    // clones the template.
    fruit->collider = holder->transform();
    fruit->meshHolderTr = mesh->transform();
    fruit->fruitElement.fruitType = type;
    return root;
}

// The fixture holds the two templates for the whole test, since the pool's rows only refer to the
// Fruit components inside them.
class FruitPoolTest : public RuntimeTest {
  protected:
    FruitPoolTest() : banana(SmallFruit(FruitType::Banana)), orange(SmallFruit(FruitType::Orange)) {}

    // Makes a filled pool with a banana row before an orange row. That order fixes the ids: with
    // perType 3, bananas get 0 to 2 and oranges 3 to 5.
    FruitPool* MakePool(int perType) {
        GameObject* g = GameObject::Create("FruitPool");
        // The pool fills when its object becomes active, so it stays inactive until the count and
        // the rows are set.
        g->SetActive(false);
        auto* pool = g->AddComponent<FruitPool>();
        pool->fruitsPerType = perType;
        // The zeros are placeholders for the id and the holder key; the fill gives each clone its
        // own values.
        pool->fruitElements = {{0, FruitType::Banana, banana->GetComponent<Fruit>(), 0},
                               {0, FruitType::Orange, orange->GetComponent<Fruit>(), 0}};
        g->SetActive(true);
        return pool;
    }
    // Narrows the instance id to int, the type in which the pool stores and looks up its keys.
    static int HolderId(const Fruit* f) {
        return static_cast<int>(f->collider->gameObject()->GetInstanceID());
    }

    std::unique_ptr<GameObject> banana, orange;
};

TEST_F(FruitPoolTest, FillsInTemplateOrderWithIdsAndHolderKeys) {
    FruitPool* pool = MakePool(3);
    EXPECT_TRUE(pool->initialised());
    // Not reset between the two types, so the loop also proves that ids run on across the whole
    // pool instead of starting again for each type.
    int expectedId = 0;
    for (FruitType type : {FruitType::Banana, FruitType::Orange}) {
        const auto* list = pool->spawned(type);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), 3u);
        for (const FruitElement& e : *list) {
            EXPECT_EQ(e.fruitID, expectedId++);
            EXPECT_EQ(e.fruitType, type);
            ASSERT_TRUE(e.fruit);
            EXPECT_FALSE(e.fruit->gameObject()->activeSelf());
            EXPECT_EQ(e.fruit->transform()->parent(), pool->transform());
            // The key has to come from the clone's own holder. A key copied from the template
            // would be the same for all clones of a type.
            EXPECT_EQ(e.fruitCollHolderObjID, HolderId(e.fruit.get()));
            // The clone knows its own record.
            EXPECT_EQ(e.fruit->fruitElement.fruitID, e.fruitID);
            EXPECT_EQ(e.fruit->fruitElement.fruitCollHolderObjID, e.fruitCollHolderObjID);
        }
    }
    EXPECT_TRUE(pool->activated().empty());
    // A second fill changes nothing.
    const Fruit* first = (*pool->spawned(FruitType::Banana))[0].fruit.get();
    pool->InitFruits();
    EXPECT_EQ(pool->spawned(FruitType::Banana)->size(), 3u);
    // The size alone would also match if the clones had been replaced, so the pointer is compared
    // too.
    EXPECT_EQ((*pool->spawned(FruitType::Banana))[0].fruit.get(), first);
}

TEST_F(FruitPoolTest, AnExhaustedTypeGrowsWithTheNextFreeId) {
    FruitPool* pool = MakePool(3);
    Transform* level = GameObject::Create("Level")->transform();
    std::vector<Fruit*> handed;
    // A clone handed out is active and so no longer free. Three requests use up ids 0, 1 and 2;
    // the fourth finds none left and makes a new clone.
    for (int i = 0; i < 4; ++i) handed.push_back(pool->RequestFruit(FruitType::Banana, level));
    EXPECT_EQ(handed[0]->fruitElement.fruitID, 0);
    EXPECT_EQ(handed[2]->fruitElement.fruitID, 2);
    EXPECT_EQ(handed[3]->fruitElement.fruitID, 6);  // after the three oranges
    EXPECT_EQ(pool->spawned(FruitType::Banana)->size(), 4u);
    EXPECT_EQ(pool->spawned(FruitType::Banana)->back().fruitCollHolderObjID, HolderId(handed[3]));
    for (Fruit* f : handed) {
        EXPECT_TRUE(f->gameObject()->activeInHierarchy());
        EXPECT_EQ(f->transform()->parent(), level);
        EXPECT_EQ(f->transform()->localPosition(), Vector3::zero());
        // The level is never turned, so world and local rotation agree here.
        EXPECT_TRUE(Approximately(f->transform()->rotation(), Quaternion::Euler(-90, 0, 0)));
    }
    // The next orange still gets its prepared clone, id 3.
    EXPECT_EQ(pool->RequestFruit(FruitType::Orange, level)->fruitElement.fruitID, 3);
}

TEST_F(FruitPoolTest, ACountOfZeroClonesOnFirstRequest) {
    FruitPool* pool = MakePool(0);
    ASSERT_NE(pool->spawned(FruitType::Orange), nullptr);
    // A type with a template but no clones has an empty list, not a null one.
    EXPECT_TRUE(pool->spawned(FruitType::Orange)->empty());
    Fruit* f = pool->RequestFruit(FruitType::Orange, pool->transform());
    ASSERT_NE(f, nullptr);
    // Id 0 although orange is the second row: ids go to clones as they are made, and no banana was
    // made.
    EXPECT_EQ(f->fruitElement.fruitID, 0);
    EXPECT_EQ(pool->spawned(FruitType::Orange)->size(), 1u);
}

TEST_F(FruitPoolTest, TypesWithoutTemplatesGiveNothingSilently) {
    FruitPool* pool = MakePool(1);
    // Starts capturing after the pool is built, so only the two failed lookups are judged.
    LogCapture log;
    EXPECT_EQ(pool->RequestFruit(FruitType::Kiwi, pool->transform()), nullptr);
    EXPECT_EQ(pool->GetActivatedFruitWithColliderID(12345), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

// The activated list gains one entry per hand-out and keeps it when the fruit goes back, which is
// why a burst fruit can still be found by its holder.
TEST_F(FruitPoolTest, LookupFindsHandedOutFruitsEvenAfterTheyBurst) {
    FruitPool* pool = MakePool(1);
    Fruit* a = pool->RequestFruit(FruitType::Banana, pool->transform());
    Fruit* b = pool->RequestFruit(FruitType::Orange, pool->transform());
    EXPECT_EQ(pool->GetActivatedFruitWithColliderID(HolderId(a)), a);
    EXPECT_EQ(pool->GetActivatedFruitWithColliderID(HolderId(b)), b);
    Fruit* spare = pool->RequestFruit(FruitType::Banana, pool->transform());  // grows: a is in use
    EXPECT_NE(spare, a);
    // Frees the spare as well, so the later banana request has two free clones to choose from. It
    // gets a, which comes first in the list.
    spare->gameObject()->SetActive(false);
    // Burst and back in the pool: still found.
    a->ResetAndReturnFruitToPool();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(pool->GetActivatedFruitWithColliderID(HolderId(a)), a);
    // Handed out again: listed twice, the first entry answers.
    EXPECT_EQ(pool->RequestFruit(FruitType::Banana, pool->transform()), a);
    int listed = 0;
    for (const FruitElement& e : pool->activated()) listed += e.fruit.get() == a;
    EXPECT_EQ(listed, 2);
    // One entry for each request: a, b, spare and a again.
    EXPECT_EQ(pool->activated().size(), 4u);
    EXPECT_EQ(pool->GetActivatedFruitWithColliderID(HolderId(a)), a);
}

TEST_F(FruitPoolTest, ACopiedPoolFillsWithClonesOfItsOwn) {
    // Two pools handing out the same clones would put one fruit in two places.
    FruitPool* pool = MakePool(1);
    FruitPool* copy = Instantiate(*pool);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->initialised());
    // One clone, as fruitsPerType asks. Entries carried over from the source pool would show up
    // here as a second one, or below as the same pointer.
    ASSERT_EQ(copy->spawned(FruitType::Banana)->size(), 1u);
    const Fruit* mine = (*copy->spawned(FruitType::Banana))[0].fruit.get();
    EXPECT_NE(mine, (*pool->spawned(FruitType::Banana))[0].fruit.get());
    EXPECT_EQ(mine->transform()->parent(), copy->transform());
}

// Obstacle and splash pools share the filling and growth rules; they differ in the hand-out pose.
TEST_F(RuntimeTest, ObstaclesTurnOnHandOutSplashesKeepTheirRotation) {
    auto bomb = GameObject::CreateTemplate("Bomb");
    bomb->AddComponent<Obstacle>();
    auto print = GameObject::CreateTemplate("Print");
    print->AddComponent<Splash>();
    // A turn that the obstacles' hand-out pose would overwrite, so a splash that keeps it shows
    // the difference.
    print->transform()->SetEulerAngles({0, 30, 0});

    GameObject* o = GameObject::Create("ObstaclePool");
    o->SetActive(false);
    auto* obstacles = o->AddComponent<ObstaclePool>();
    obstacles->obstaclesPerType = 1;
    obstacles->obstacleElements = {{ObstacleType::Bomb, bomb->GetComponent<Obstacle>()}};
    o->SetActive(true);
    GameObject* s = GameObject::Create("SplashPool");
    s->SetActive(false);
    auto* splashes = s->AddComponent<SplashPool>();
    splashes->splashesPerType = 1;
    splashes->splashModels = {{SplashType::FootPrintSplash, print->GetComponent<Splash>()}};
    s->SetActive(true);

    Transform* parent = GameObject::Create("Parent")->transform();
    // Away from the origin, so the position check below can tell the parent's place from the
    // world's zero.
    parent->SetPosition({5, 0, 5});
    Obstacle* first = obstacles->RequestObstacle(ObstacleType::Bomb, parent);
    // Only one clone was prepared, so this one is made on demand; the pose checks below use it to
    // show that grown clones are placed like prepared ones.
    Obstacle* second = obstacles->RequestObstacle(ObstacleType::Bomb, parent);
    EXPECT_NE(first, second);
    EXPECT_EQ(obstacles->spawned(ObstacleType::Bomb)->size(), 2u);
    EXPECT_TRUE(Approximately(second->transform()->rotation(), Quaternion::Euler(-90, 0, 0)));
    EXPECT_TRUE(Approximately(second->transform()->position(), {5, 0, 5}));
    EXPECT_EQ(obstacles->RequestObstacle(ObstacleType::Cutter, parent), nullptr);

    Splash* splash = splashes->RequestSplash(SplashType::FootPrintSplash, parent);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->gameObject()->activeSelf());
    EXPECT_TRUE(Approximately(splash->transform()->rotation(), Quaternion::Euler(0, 30, 0)));
    EXPECT_EQ(splashes->RequestSplash(SplashType::FruitSplash, parent), nullptr);
}

// Pool misuse is a programmer error: heard by the assert handler, and the pool stays as it was.
TEST_F(RuntimeTest, APoolAskedBeforeItFilledOrGivenAKindTwiceIsHeard) {
#if !PULPLINE_ASSERTS
    GTEST_SKIP() << "asserts are off in this build";
#endif
    // Static so that the handler, a lambda without captures, can reach it. It outlives the test
    // body, hence the clear before use.
    static std::vector<std::string> heard;
    heard.clear();
    const AssertHandler previous =
        SetAssertHandler([](const AssertFailure& f) { heard.push_back(f.message); });
    auto bomb = GameObject::CreateTemplate("Bomb");
    bomb->AddComponent<Obstacle>();
    GameObject* o = GameObject::Create("ObstaclePool");
    o->SetActive(false);
    auto* pool = o->AddComponent<ObstaclePool>();
    pool->obstaclesPerType = 1;
    pool->obstacleElements = {{ObstacleType::Bomb, bomb->GetComponent<Obstacle>()},
                              {ObstacleType::Bomb, bomb->GetComponent<Obstacle>()}};
    // The pool is still inactive and therefore unfilled: this gives the first message and a null
    // result.
    EXPECT_EQ(pool->RequestObstacle(ObstacleType::Bomb, nullptr), nullptr);
    // Activation runs the fill, which meets the second Bomb row and gives the second message.
    o->SetActive(true);
    // Put back before the checks, so later asserts do not land in this test's list.
    SetAssertHandler(previous);
    EXPECT_EQ(heard, (std::vector<std::string>{"a pool was asked for a clone before it was filled",
                                               "a pool's templates name each kind once"}));
    // One clone from the first row; had the repeated row been filled too, there would be two.
    EXPECT_EQ(pool->spawned(ObstacleType::Bomb)->size(), 1u);
}

TEST_F(RuntimeTest, ManagerDefaultsParentsToThePoolsAndRecordsCollectedFruitsOnce) {
    auto kiwiPiece = GameObject::CreateTemplate("KiwiPiece");
    auto otherKiwi = GameObject::CreateTemplate("OtherKiwi");
    auto banana = SmallFruit(FruitType::Banana);

    GameObject* root = GameObject::Create("Elements");
    // Keeps the manager and both child pools asleep until their rows and references are set;
    // activating the root then wakes them together.
    root->SetActive(false);
    auto* manager = root->AddComponent<ElementsManager>();
    auto* fruits = GameObject::Create("Fruits", root->transform())->AddComponent<FruitPool>();
    fruits->fruitElements = {{0, FruitType::Banana, banana->GetComponent<Fruit>(), 0}};
    auto* debris = GameObject::Create("Debris", root->transform())->AddComponent<FruitDebrisPool>();
    // Unlike the clone pools' rows, this table may name a kind twice. A request returns the listed
    // template itself, not a clone.
    debris->fruitDebrisModels = {{FruitType::Kiwi, kiwiPiece.get()}, {FruitType::Kiwi, otherKiwi.get()}};
    manager->fruitPool = fruits;
    manager->fruitDebrisPool = debris;
    root->SetActive(true);

    Fruit* f = manager->RequestFruitFromPool(FruitType::Banana);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->transform()->parent(), fruits->transform());
    EXPECT_EQ(manager->GetFruitComponentForID(static_cast<int>(f->collider->gameObject()->GetInstanceID())),
              f);
    EXPECT_EQ(manager->RequestFruitDebris(FruitType::Kiwi), kiwiPiece.get());  // first entry wins
    EXPECT_EQ(manager->RequestFruitDebris(FruitType::Lemon), nullptr);
    // No obstacle or splash pool: nothing, no crash.
    EXPECT_EQ(manager->RequestObstacleFromPool(ObstacleType::Bomb), nullptr);
    EXPECT_EQ(manager->RequestSplashFromPool(SplashType::FruitSplash), nullptr);

    manager->OnFruitCollectedUI(FruitType::Kiwi);
    manager->OnFruitCollectedUI(FruitType::Kiwi);
    manager->OnFruitCollectedUI(FruitType::Lemon);
    // Three calls leave two entries: the repeated Kiwi is dropped, and the order is that of first
    // collection.
    EXPECT_EQ(manager->collectedFruits, (std::vector<FruitType>{FruitType::Kiwi, FruitType::Lemon}));
}

}  // namespace
}  // namespace pulpline::test
