#include "game/core/mono_singleton.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Each test uses its own manager types, so the class-wide values of one test never leak into another
// even when the whole binary runs in one process.

// A scene-bound manager with registration on creation, counting its Init calls and frames.
template <int N>
class Manager : public Cloneable<Manager<N>, MonoSingleton<Manager<N>>> {
  public:
    static inline int inits = 0;
    int updates = 0;
    void Init() override {
        ++inits;
        MonoSingleton<Manager<N>>::persistOnSceneLoad = false;
        MonoSingleton<Manager<N>>::Init();
    }
    void Update() override { ++updates; }
};

// A manager that defines its own creation step: registration does not run, the first lookup registers.
template <int N>
class OwnStepManager : public Cloneable<OwnStepManager<N>, MonoSingleton<OwnStepManager<N>>> {
  public:
    static inline int inits = 0;
    static inline int creations = 0;
    void Awake() override { ++creations; }
    void Init() override {
        ++inits;
        MonoSingleton<OwnStepManager<N>>::persistOnSceneLoad = false;
        MonoSingleton<OwnStepManager<N>>::Init();
    }
};

// No Init override: persistOnSceneLoad stays true, so registration keeps it alive.
class Persistent : public Cloneable<Persistent, MonoSingleton<Persistent>> {};

// Its creation step destroys it at once, so a temporary instance can never be made.
class SelfDestructing : public Cloneable<SelfDestructing, MonoSingleton<SelfDestructing>> {
  public:
    static inline int inits = 0;
    void Awake() override { DestroyImmediate(this); }
    void Init() override { ++inits; }
};

class MonoSingletonTest : public RuntimeTest {
  protected:
    MonoSingletonTest() {
        rt.scenes().Register(1, [this] {
            if (sceneBuilder) sceneBuilder();
        });
    }
    void LoadScene1() {
        rt.scenes().LoadScene(1);
        Step();
    }
    std::function<void()> sceneBuilder;
    LogCapture log;
};

TEST_F(MonoSingletonTest, LookupFindsAManagerAlreadyInTheSceneWithoutCreatingOne) {
    using M = OwnStepManager<1>;
    GameObject* g = GameObject::Create("Managers");
    M* placed = g->AddComponent<M>();
    EXPECT_EQ(M::inits, 0);  // its own creation step registers nothing and calls no Init

    EXPECT_EQ(M::instance(), placed);
    EXPECT_EQ(M::instance(), placed);
    EXPECT_EQ(M::inits, 1);
    EXPECT_FALSE(M::isTemporaryInstance());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(rt.scenes().activeScene().rootCount(), 1u);
}

TEST_F(MonoSingletonTest, MissingManagerGetsExactlyOneTemporaryInstanceAndOneWarning) {
    using M = Manager<2>;
    M* first = M::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "Temp Instance of Manager<2>");
    EXPECT_TRUE(M::isTemporaryInstance());
    EXPECT_EQ(M::inits, 1);

    Step(2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(M::instance(), first);
    EXPECT_EQ(log.Count(LogLevel::Warning, "No instance of Manager<2>, a temporary one is created."), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(rt.scenes().activeScene().rootCount(), 1u);
    EXPECT_EQ(M::inits, 1);
    // The flags are per type: another type's lookup state is untouched.
    EXPECT_FALSE(Manager<3>::isTemporaryInstance());
}

TEST_F(MonoSingletonTest, SecondManagerOfATypeLogsAndRemovesOnlyItsComponent) {
    using M = Manager<4>;
    M* first = GameObject::Create("First")->AddComponent<M>();
    GameObject* secondObject = GameObject::Create("Second");
    Ref<GameObject> secondAlive(secondObject);
    // Gone at once: AddComponent hands back null and the object keeps living without it.
    EXPECT_EQ(secondObject->AddComponent<M>(), nullptr);

    EXPECT_EQ(
        log.Count(LogLevel::Error, "Another instance of Manager<4> is already exist! Destroying self..."), 1);
    EXPECT_EQ(secondObject->GetComponent<M>(), nullptr);
    Step(3);
    ASSERT_TRUE(secondAlive);
    EXPECT_EQ(secondObject->GetComponent<M>(), nullptr);
    EXPECT_EQ(M::instance(), first);
    EXPECT_EQ(first->updates, 3);
    EXPECT_EQ(M::inits, 1);
}

TEST_F(MonoSingletonTest, SceneReloadFindsTheNewManagerAndDoesNotInitAgain) {
    using M = Manager<5>;
    using O = OwnStepManager<5>;
    sceneBuilder = [] {
        GameObject* g = GameObject::Create("Managers");
        g->AddComponent<M>();
        g->AddComponent<O>();
    };
    LoadScene1();
    Ref<M> oldM(M::instance());
    Ref<O> oldO(O::instance());
    ASSERT_TRUE(oldM);
    ASSERT_TRUE(oldO);
    EXPECT_EQ(M::inits, 1);
    EXPECT_EQ(O::inits, 1);

    LoadScene1();
    EXPECT_FALSE(oldM);  // bound to its scene: gone with it, not kept alive
    EXPECT_FALSE(oldO);
    M* newM = M::instance();
    O* newO = O::instance();
    ASSERT_NE(newM, nullptr);
    ASSERT_NE(newO, nullptr);
    EXPECT_EQ(newM->gameObject()->scene(), &rt.scenes().activeScene());
    EXPECT_EQ(O::creations, 2);
    EXPECT_EQ(M::inits, 1);
    EXPECT_EQ(O::inits, 1);
    EXPECT_FALSE(M::isTemporaryInstance());
    EXPECT_FALSE(O::isTemporaryInstance());
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(MonoSingletonTest, RegistrationKeepsAliveOnlyWhilePersistOnSceneLoadIsSet) {
    sceneBuilder = [] { GameObject::Create("Keeper")->AddComponent<Persistent>(); };
    LoadScene1();
    Ref<Persistent> kept(Persistent::instance());
    LoadScene1();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->gameObject()->scene(), &rt.scenes().persistentScene());
    // The reloaded scene's copy is a duplicate of the kept one.
    EXPECT_EQ(
        log.Count(LogLevel::Error, "Another instance of Persistent is already exist! Destroying self..."), 1);
    EXPECT_EQ(Persistent::instance(), kept.get());
}

TEST_F(MonoSingletonTest, QuitMakesTheRegisteredInstanceAbsent) {
    using O = OwnStepManager<6>;
    O* a = GameObject::Create("A")->AddComponent<O>();
    O* b = GameObject::Create("B")->AddComponent<O>();
    EXPECT_EQ(O::instance(), a);
    a->gameObject()->SetActive(false);
    EXPECT_EQ(O::instance(), a);  // still registered, though no search would find it now
    rt.Quit();
    EXPECT_EQ(O::instance(), b);  // searched for again
    EXPECT_EQ(O::inits, 1);
}

TEST_F(MonoSingletonTest, FailedTemporaryCreationLogsAndReturnsNoInstance) {
    EXPECT_EQ(SelfDestructing::instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "No instance of SelfDestructing, a temporary one is created."), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Problem during the creation of SelfDestructing"), 1);
    EXPECT_EQ(SelfDestructing::inits, 0);
    EXPECT_TRUE(SelfDestructing::isTemporaryInstance());
}

}  // namespace
}  // namespace pulpline::test
