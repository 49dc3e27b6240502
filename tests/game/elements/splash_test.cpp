// Splashes: where a shown splash lies and how it is scaled and tinted, one look at a time and every
// look reachable, when a timed splash is freed and handed out again, timed splashes whose parts are
// gone, a splash without looks, and the juice colour a burst fruit leaves for footprints to read.
#include "game/elements/splash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/object/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/elements/fruit.h"
#include "game/elements/splash_pool.h"
#include "tests/game/elements/elements_scene.h"

namespace pulpline::test {
namespace {

class SplashTest : public ElementsSceneTest {
  protected:
    Splash* Take(SplashType type, Transform* parent = nullptr) {
        Splash* s = elements().RequestSplashFromPool(type, parent);
        EXPECT_NE(s, nullptr) << ToString(type);
        return s;
    }
    // Indices of the looks whose renderer is on.
    static std::vector<int> Shown(const Splash* s) {
        std::vector<int> on;
        for (size_t i = 0; i < s->splashes.size(); ++i)
            if (s->splashes[i] && s->splashes[i]->enabled()) on.push_back(static_cast<int>(i));
        return on;
    }
    static MeshRenderer* ShownLook(const Splash* s) {
        const std::vector<int> on = Shown(s);
        return on.size() == 1 ? s->splashes[on[0]].get() : nullptr;
    }
};

TEST_F(SplashTest, ShowsOneLookJustAboveTheFloorScaledAndTinted) {
    struct Row {
        const char* name;
        SplashType type;
        Vector3 position;
        float scale;
        Color color;
        bool underParent;
    };
    const Row rows[] = {
        {"passed high", SplashType::FruitSplash, {1.0f, 2.5f, -3.0f}, 1.0f, {0.95f, 0.15f, 0.2f, 1}, false},
        {"passed below the floor",
         SplashType::FruitSplash,
         {-4.0f, -1.0f, 2.0f},
         1.6f,
         {0.4f, 0.8f, 0.2f, 1},
         false},
        {"passed on the floor",
         SplashType::FootPrintSplash,
         {0.5f, 0.0f, 0.5f},
         0.8f,
         {1, 0.6f, 0.1f, 0.5f},
         false},
        {"under a raised, turned parent",
         SplashType::FootPrintSplash,
         {2.0f, 1.0f, 6.0f},
         1.2f,
         {0.2f, 0.3f, 0.9f, 1},
         true},
    };
    Transform* parent = GameObject::Create("Raised")->transform();
    parent->SetPosition({3, 2, -1});
    parent->SetEulerAngles({20, 45, 0});
    for (const Row& r : rows) {
        Splash* s = Take(r.type, r.underParent ? parent : nullptr);
        ASSERT_NE(s, nullptr);
        ASSERT_FALSE(s->splashes.empty()) << r.name;
        s->ActiveSplash(r.position, r.color, r.scale, 0.0f);
        EXPECT_TRUE(Approximately(s->transform()->position(), {r.position.x, 0.04f, r.position.z}, 1e-4f))
            << r.name;
        EXPECT_TRUE(Approximately(s->transform()->localScale(), Vector3::one() * r.scale)) << r.name;
        EXPECT_EQ(s->GetSplashColor(), r.color) << r.name;
        MeshRenderer* look = ShownLook(s);
        ASSERT_NE(look, nullptr) << r.name << ": exactly one look is shown";
        EXPECT_EQ(look->material()->GetColor("_BaseColor"), r.color) << r.name;
    }
    // Tinted through each clone's own material: the templates' looks stay as they were.
    for (SplashType type : {SplashType::FruitSplash, SplashType::FootPrintSplash})
        for (const Ref<MeshRenderer>& look :
             ElementTemplates::Get().splash(type).GetComponent<Splash>()->splashes)
            EXPECT_EQ(look->sharedMaterial->GetColor("_BaseColor"), Color::white()) << ToString(type);
}

TEST_F(SplashTest, EachShowingHidesTheLastLookAndEveryLookComesUp) {
    for (SplashType type : {SplashType::FruitSplash, SplashType::FootPrintSplash}) {
        Splash* s = Take(type);
        ASSERT_NE(s, nullptr);
        std::set<int> seen;
        for (int i = 0; i < 60; ++i) {
            s->ActiveSplash({0, 0, 0}, Color::white(), 1.0f, 0.0f);
            const std::vector<int> on = Shown(s);
            ASSERT_EQ(on.size(), 1u) << ToString(type) << " showing " << i;
            seen.insert(on[0]);
        }
        // The look is drawn from all of them, the last one included.
        EXPECT_EQ(seen.size(), s->splashes.size()) << ToString(type);
    }
}

TEST_F(SplashTest, ATimedSplashIsFreedAfterItsTimeAndHandedOutAgain) {
    struct Row {
        SplashType type;
        float activeTime;
        bool freed;
    };
    // Footprints show for 5 s; a burst fruit's splash (0) stays; so does one with a negative time.
    const Row rows[] = {{SplashType::FootPrintSplash, 5.0f, true},
                        {SplashType::FootPrintSplash, 1.5f, true},
                        {SplashType::FruitSplash, 0.0f, false},
                        {SplashType::FruitSplash, -2.0f, false}};
    for (const Row& r : rows) {
        const std::string name = std::string(ToString(r.type)) + " for " + std::to_string(r.activeTime);
        Splash* s = Take(r.type);
        ASSERT_NE(s, nullptr);
        s->ActiveSplash({1, 0, 1}, {1, 0, 0, 1}, 1.0f, r.activeTime);
        MeshRenderer* look = ShownLook(s);
        ASSERT_NE(look, nullptr) << name;
        const float shown = r.activeTime > 0.0f ? r.activeTime : 5.0f;
        Simulate(shown - 0.1f);
        EXPECT_TRUE(s->gameObject()->activeSelf()) << name;
        EXPECT_TRUE(look->enabled()) << name;
        Simulate(0.2f);
        EXPECT_EQ(s->gameObject()->activeSelf(), !r.freed) << name;
        EXPECT_EQ(look->enabled(), !r.freed) << name;
        if (r.freed) {
            // Free again: the pool's first free clone of its kind is this one.
            EXPECT_EQ(elements().RequestSplashFromPool(r.type), s) << name;
        } else {
            Simulate(30.0f);
            EXPECT_TRUE(s->gameObject()->activeSelf()) << name;
            EXPECT_NE(elements().RequestSplashFromPool(r.type), s) << name;
        }
        s->gameObject()->SetActive(false);  // clean slate for the next row
    }
}

TEST_F(SplashTest, ATimedSplashWhosePartsAreGoneEndsQuietly) {
    Splash* gone = Take(SplashType::FootPrintSplash);
    Splash* lookless = Take(SplashType::FootPrintSplash);
    ASSERT_NE(gone, lookless);
    const Ref<GameObject> goneObject(gone->gameObject());
    gone->ActiveSplash({0, 0, 0}, Color::white(), 1.0f, 2.0f);
    lookless->ActiveSplash({0, 0, 0}, Color::white(), 1.0f, 2.0f);
    MeshRenderer* look = ShownLook(lookless);
    ASSERT_NE(look, nullptr);
    Simulate(0.5f);
    Destroy(gone->gameObject());
    Destroy(look);
    Simulate(2.0f);
    EXPECT_FALSE(goneObject);
    // The splash whose shown look was destroyed is still freed.
    EXPECT_FALSE(lookless->gameObject()->activeSelf());
}

TEST_F(RuntimeTest, ASplashWithoutLooksShowsNothingAndIsNeverFreed) {
    GameObject::Create("CoroutineUtils")->AddComponent<CoroutineUtils>();
    GameObject* g = GameObject::Create("Bare");
    auto* s = g->AddComponent<Splash>();
    g->transform()->SetPosition({1, 2, 3});
    Step();
    s->ActiveSplash({5, 0, 5}, {1, 0, 0, 1}, 2.0f, 1.0f);
    Simulate(3.0f);
    EXPECT_TRUE(g->activeSelf());
    EXPECT_EQ(g->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(s->GetSplashColor(), Color::white());
}

TEST_F(SplashTest, ABurstFruitLeavesItsJuiceColourForFootprints) {
    for (FruitType type : {FruitType::Watermalon, FruitType::Kiwi, FruitType::Cocos}) {
        Fruit* f = elements().RequestFruitFromPool(type);
        f->InitFruit({2, 0, 2}, {0, 0, 0}, 1.2f, {});
        Step();
        for (int i = 0; i < 1000 && f->gameObject()->activeSelf(); ++i) {
            rt.time().deltaTime = 0.05f;
            f->SqueezeFruit(std::vector<int32_t>(f->countOfCollidersToSqueeze, 1), 0.0f);
        }
        ASSERT_FALSE(f->gameObject()->activeSelf()) << ToString(type);
        Simulate(0.2f);
        Splash* juice = nullptr;
        for (const SplashModel& m : *elements().splashPool->spawned(SplashType::FruitSplash))
            if (m.splash->gameObject()->activeSelf()) juice = m.splash.get();
        ASSERT_NE(juice, nullptr) << ToString(type);
        MeshRenderer* look = ShownLook(juice);
        ASSERT_NE(look, nullptr) << ToString(type);
        EXPECT_EQ(look->material()->GetColor("_BaseColor"), f->fruitSplashColor) << ToString(type);

        // A footprint made from it wears the same colour and is gone after its 5 s.
        Splash* print = Take(SplashType::FootPrintSplash);
        ASSERT_NE(print, nullptr);
        print->ActiveSplash({2.5f, 0, 2}, juice->GetSplashColor(), 1.0f, 5.0f);
        ASSERT_NE(ShownLook(print), nullptr);
        EXPECT_EQ(ShownLook(print)->material()->GetColor("_BaseColor"), f->fruitSplashColor);
        Simulate(5.1f);
        EXPECT_FALSE(print->gameObject()->activeSelf()) << ToString(type);
        EXPECT_TRUE(juice->gameObject()->activeSelf()) << ToString(type);
        juice->gameObject()->SetActive(false);  // the next fruit's splash is then the only one shown
    }
}

}  // namespace
}  // namespace pulpline::test
