// Scene churn: a level loaded a thousand times, its pooled elements moving between kept-alive pools and
// the level, and every lifecycle hook now and then re-parenting, switching off, destroying or creating.
// Teardown must always end, every component must stay balanced, and nothing may pile up.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/random/random.h"
#include "support/recorder.h"
#include "tests/engine/object/lifecycle_ledger.h"

namespace pulpline::test {
namespace {

using Hook = Ledger::Hook;
using Strings = std::vector<std::string>;

constexpr int kLoads = 1000;
constexpr int kElements = 12;  // elements handed to each level
constexpr int kFramesPerLevel = 3;

// What the callbacks reach: the pools, the current level's rows, and the generator that picks actions.
struct ChurnWorld {
    Ref<GameObject> holder;
    Ref<Transform> activePool, idlePool;
    std::vector<Ref<Transform>> rows;
    Rng rng{20240611};
};

ChurnWorld& World() {
    static ChurnWorld world;
    return world;
}

bool IsPool(const Transform* t) {
    const ChurnWorld& w = World();
    return t && (t == w.activePool.get() || t == w.idlePool.get() || t == w.holder->transform());
}

Ledger* AddMade(GameObject* g) {
    Ledger* l = g->AddComponent<Ledger>();
    if (l) l->tag = "made";
    return l;
}

// One in three hook calls does something to the element, its parent or its neighbours.
void Act(Ledger& self, Hook) {
    ChurnWorld& w = World();
    const uint32_t pick = w.rng.NextBelow(51);
    if (pick >= 17) return;
    GameObject* g = self.gameObject();
    Transform* parent = self.transform()->parent();
    switch (pick) {
        case 0:
            self.transform()->SetParent(w.activePool.get());
            break;
        case 1:
            self.transform()->SetParent(w.idlePool.get());
            break;
        case 2:
            if (!w.rows.empty()) self.transform()->SetParent(w.rows[w.rng.NextBelow(3)].get());
            break;
        case 3:
            self.transform()->SetParent(nullptr);
            break;
        case 4:
            g->SetActive(false);
            break;
        case 5:
            g->SetActive(true);
            break;
        case 6:
            if (parent && !IsPool(parent)) parent->gameObject()->SetActive(false);
            break;
        case 7:
            Destroy(g);
            break;
        case 8:
            DestroyImmediate(g);
            break;
        case 9:
            DestroyImmediate(&self);
            break;
        case 10:
            self.set_enabled(false);
            break;
        case 11: {
            std::vector<Ref<Ledger>> siblings;
            for (Ledger* l : g->GetComponents<Ledger>()) siblings.emplace_back(l);
            for (Ref<Ledger>& sibling : siblings)
                if (sibling) sibling->set_enabled(true);
            break;
        }
        case 12:
            AddMade(GameObject::Create("made", self.transform()));
            break;
        case 13:
            AddMade(g);
            break;
        case 14:
            if (parent && !IsPool(parent)) DestroyImmediate(parent->gameObject());
            break;
        case 15:
            AddMade(GameObject::Create("made"));
            break;
        case 16:
            if (parent && !IsPool(parent)) parent->gameObject()->SetActive(true);
            break;
    }
}

// An element: two acting components and an acting part below it.
std::unique_ptr<GameObject> ElementTemplate() {
    auto element = GameObject::CreateTemplate("element");
    for (const char* tag : {"element", "element2"}) {
        Ledger* l = element->AddComponent<Ledger>();
        l->tag = tag;
        l->action = Act;
    }
    GameObject* part = GameObject::Create("part", element->transform());
    Ledger* l = part->AddComponent<Ledger>();
    l->tag = "part";
    l->action = Act;
    return element;
}

// Takes back what earlier levels left (pooled, or loose among the kept-alive roots), drops what callbacks
// made on it, hands kElements to the level's rows and destroys the rest.
void BuildLevel(const GameObject& element) {
    ChurnWorld& w = World();
    GameObject* level = GameObject::Create("level");
    w.rows.clear();
    for (int i = 0; i < 3; ++i) w.rows.push_back(GameObject::Create("row", level->transform())->transform());
    w.rows[2]->gameObject()->SetActive(false);

    std::vector<Ref<GameObject>> back;
    for (const Ref<Transform>& pool : {w.activePool, w.idlePool})
        for (int i = 0; pool && i < pool->childCount(); ++i)
            back.emplace_back(pool->GetChild(i)->gameObject());
    Scene& kept = Runtime::Current()->scenes().persistentScene();
    for (size_t i = 0; i < kept.rootCount(); ++i)
        if (kept.root(i) != w.holder.get()) back.emplace_back(kept.root(i));

    int handed = 0;
    for (Ref<GameObject>& g : back) {
        if (!g) continue;
        if (handed == kElements || !w.rows[handed % 3]) {
            DestroyImmediate(g.get());
            continue;
        }
        for (int i = g->transform()->childCount(); i-- > 0;)
            if (Transform* c = g->transform()->GetChild(i); c && c->gameObject()->name() == "made")
                DestroyImmediate(c->gameObject());
        for (Ledger* l : g ? g->GetComponents<Ledger>() : std::vector<Ledger*>{})
            if (l->tag == "made") DestroyImmediate(l);
        if (g) g->transform()->SetParent(w.rows[handed % 3].get());
        ++handed;
    }
    for (; handed < kElements; ++handed)
        if (w.rows[handed % 3]) Instantiate(element, w.rows[handed % 3].get());
}

class SceneChurnTest : public RuntimeTest {};

TEST_F(SceneChurnTest, AThousandLoadsWithPooledElementsStayBalancedAndFlat) {
    const int alive = Ledgers().alive;
    Ledgers() = {};
    Ledgers().alive = alive;
    LogCapture log;  // refused moves are reported; they are part of the churn
    auto element = ElementTemplate();
    const int inTemplates = Ledgers().alive;

    ChurnWorld& w = World();
    w = ChurnWorld{};
    GameObject* holder = GameObject::Create("pools");
    rt.scenes().KeepAlive(holder);
    w.holder = holder;
    w.activePool = GameObject::Create("active pool", holder->transform())->transform();
    w.idlePool = GameObject::Create("idle pool", holder->transform())->transform();
    w.idlePool->gameObject()->SetActive(false);
    rt.scenes().Register(1, [&] { BuildLevel(*element); });

    std::vector<size_t> components;
    for (int load = 0; load < kLoads; ++load) {
        rt.scenes().LoadScene(1);
        for (int f = 0; f < kFramesPerLevel; ++f) {
            Step();
            const Strings outOfStep = LedgersOutOfStep();
            ASSERT_EQ(outOfStep, Strings{}) << "load " << load << " frame " << f;
        }
        ASSERT_EQ(Ledgers().faults, Strings{}) << "load " << load;
        ASSERT_TRUE(w.holder && w.activePool && w.idlePool);
        components.push_back(rt.liveComponentCount());
        log.Clear();
    }
    ASSERT_EQ(rt.scenes().loads().size(), static_cast<size_t>(kLoads));

    // Flat: what a load leaves behind swings with the callbacks' picks but does not grow; the last hundred
    // loads hold on average no more than the first hundred, and no load twice the first hundred's most.
    auto mean = [&](size_t from) {
        double sum = 0;
        for (size_t i = from; i < from + 100; ++i) sum += static_cast<double>(components[i]);
        return sum / 100.0;
    };
    const size_t early = *std::max_element(components.begin(), components.begin() + 100);
    EXPECT_LE(*std::max_element(components.begin(), components.end()), 2 * early);
    EXPECT_LE(mean(kLoads - 100), 1.2 * mean(0));

    rt.scenes().DestroyAll();
    EXPECT_EQ(rt.liveComponentCount(), 0u);
    EXPECT_EQ(Ledgers().faults, Strings{});
    EXPECT_EQ(Ledgers().awakes, Ledgers().destroys);
    EXPECT_EQ(Ledgers().enables, Ledgers().disables);
    EXPECT_GT(Ledgers().awakes, kLoads * kElements);
    EXPECT_EQ(Ledgers().alive, inTemplates);
    w = ChurnWorld{};
}

}  // namespace
}  // namespace pulpline::test
