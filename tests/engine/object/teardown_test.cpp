// Teardown whatever callbacks do: re-parenting out of a dying parent, switching things back on,
// destroying from a switch-off, and what teardown callbacks create.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/log/log.h"
#include "engine/object/instantiate.h"
#include "support/recorder.h"
#include "tests/engine/object/lifecycle_ledger.h"

namespace pulpline::test {
namespace {

using Hook = Ledger::Hook;
using Strings = std::vector<std::string>;
// Frame length for the runtimes that a test creates itself and drives by hand.
constexpr float kFrame = 1.0f / 60.0f;

class TeardownTest : public RuntimeTest {
  protected:
    TeardownTest() {
        // The totals outlive each test, so they start from zero here, except alive: ledgers still
        // in memory will count themselves down later. Zeroing it with two left would end at -2.
        const int alive = Ledgers().alive;
        Ledgers() = {};
        Ledgers().alive = alive;
        // Scene 1 builds nothing, so loading it amounts to tearing down the current scene and
        // leaving an empty one.
        rt.scenes().Register(1, [] {});
    }
    // On an active object AddComponent runs Awake and OnEnable before the tag and action are set,
    // so the action sees only later hooks. On an inactive object it sees those two as well, once
    // the object is activated.
    static Ledger* AddLedger(GameObject* g, std::string tag, Ledger::Action action = {}) {
        auto* l = g->AddComponent<Ledger>();
        l->tag = std::move(tag);
        l->action = std::move(action);
        return l;
    }
    // Every ledger made so far has had its whole life: as many OnDestroy as Awake, as many OnDisable
    // as OnEnable, and no call out of turn.
    static void ExpectAllBalanced() {
        // Compared with an empty list, not tested for emptiness, so that a failure prints the
        // faults.
        EXPECT_EQ(Ledgers().faults, Strings{});
        // Holds only once every ledger that awoke has been destroyed; one still living would leave
        // awakes ahead by one.
        EXPECT_EQ(Ledgers().awakes, Ledgers().destroys);
        EXPECT_EQ(Ledgers().enables, Ledgers().disables);
    }
};

TEST_F(TeardownTest, AChildReparentingItselfInOnDestroyDiesWithItsParentAndTeardownEnds) {
    for (const std::string how : {"DestroyImmediate", "Destroy", "scene load", "shutdown"}) {
        SCOPED_TRACE(how);
        // Declared outside the inner block so that they can still be read after the local runtime
        // has ended.
        Ref<GameObject> level, child;
        {
            LogCapture log;  // the refused move is reported
            // A runtime of its own for each pass. Its destruction at the end of the block is the
            // whole of the "shutdown" case.
            Runtime local;
            local.scenes().Register(1, [] {});
            level = GameObject::Create("level");
            child = GameObject::Create("child", level->transform());
            AddLedger(child.get(), "child", [](Ledger& self, Hook hook) {
                // By OnDestroy it is too late to leave. If the move worked, the child would
                // outlive its parent as a root, and a teardown that runs until no root is left
                // might never finish.
                if (hook == Hook::OnDestroy) self.transform()->SetParent(nullptr);
            });
            local.Frame(kFrame);
            if (how == "DestroyImmediate") DestroyImmediate(level.get());
            if (how == "Destroy") Destroy(level.get());
            if (how == "scene load") local.scenes().LoadScene(1);
            if (how != "shutdown") {
                local.Frame(kFrame);
                EXPECT_FALSE(child);
                // A later load tears down whatever is left and ends.
                local.scenes().LoadScene(1);
                local.Frame(kFrame);
                // Scene 1 is empty, so any root found here would be a child that had slipped out.
                EXPECT_EQ(local.scenes().activeScene().rootCount(), 0u);
            }
        }
        EXPECT_FALSE(level);
        EXPECT_FALSE(child);
        ExpectAllBalanced();
    }
}

TEST_F(TeardownTest, AnElementMovedToAKeptAlivePoolWhileItsParentIsDestroyedLivesOnBalanced) {
    struct Row {
        bool poolActive;
        std::string how;
    };
    for (const Row& row : {Row{true, "DestroyImmediate"}, Row{true, "Destroy"}, Row{true, "scene load"},
                           Row{false, "DestroyImmediate"}, Row{false, "scene load"}}) {
        SCOPED_TRACE((row.poolActive ? "active pool, " : "inactive pool, ") + row.how);
        GameObject* pool = GameObject::Create("pool");
        // Keeps the pool out of reach of LoadScene, which would otherwise destroy it along with
        // the level.
        rt.scenes().KeepAlive(pool);
        pool->SetActive(row.poolActive);
        Ref<Transform> poolTransform(pool->transform());
        GameObject* level = GameObject::Create("level");
        GameObject* element = GameObject::Create("element", level->transform());
        Ledger* first = AddLedger(element, "first");
        // Moving away in OnDisable still rescues the element, unlike a move in OnDestroy. The
        // mover sits in the middle, so "last" is already off and "first" still on when it acts: an
        // active pool has to switch "last" on again, an inactive one has to leave "first" off too.
        AddLedger(element, "mover", [poolTransform](Ledger& self, Hook hook) {
            if (hook == Hook::OnDisable) self.transform()->SetParent(poolTransform.get());
        });
        AddLedger(element, "last");
        Ref<GameObject> survivor(element);
        Step();

        if (row.how == "DestroyImmediate") DestroyImmediate(level);
        if (row.how == "Destroy") Destroy(level);
        if (row.how == "scene load") rt.scenes().LoadScene(1);
        Step();
        ASSERT_TRUE(survivor);
        EXPECT_EQ(survivor->transform()->parent(), pool->transform());
        EXPECT_EQ(LedgersOutOfStep(), Strings{});
        const int updates = first->frameCalls;
        Step(2);
        // Under the active pool the count must grow over the two frames; under the inactive one it
        // must stand still, so both sides are false.
        EXPECT_EQ(first->frameCalls > updates, row.poolActive);
        // Still an ordinary object: switched off and on again, then destroyed with its pool.
        survivor->SetActive(false);
        // Under an inactive pool this sets only the object's own flag, and its ledgers must stay
        // switched off.
        survivor->SetActive(true);
        EXPECT_EQ(LedgersOutOfStep(), Strings{});
        // The mover may ask for the pool again during this teardown, but the pool is now what is
        // dying, so the element has to go with it.
        DestroyImmediate(pool);
        EXPECT_FALSE(survivor);
        ExpectAllBalanced();
    }
}

TEST_F(TeardownTest, EveryEnabledComponentGetsOnDisableBeforeOnDestroy) {
    // Each row: how the victim's ledger acts, and what starts the teardown.
    struct Row {
        const char* name;
        std::function<void(GameObject* parent, GameObject* victim)> build;
        std::function<void(GameObject* parent, GameObject* victim)> trigger;
    };
    // Turns a plain function into an Action that answers to OnDisable alone. It is captured by
    // copy because the ledger keeps the Action after this call has returned.
    auto onDisable = [](std::function<void(Ledger&)> fn) {
        return [fn](Ledger& self, Hook hook) {
            if (hook == Hook::OnDisable) fn(self);
        };
    };
    const Row rows[] = {
        {"a child's OnDisable destroys its parent while the parent is switched off",
         [&](GameObject* parent, GameObject* victim) {
             Ref<GameObject> p(parent);
             // Runs inside the parent's own SetActive(false). Children are switched off first, so
             // the parent's ledger is still on and has to get its OnDisable from the destroy.
             AddLedger(victim, "killer", onDisable([p](Ledger&) { DestroyImmediate(p.get()); }));
         },
         [](GameObject* parent, GameObject*) { parent->SetActive(false); }},
        {"an OnDisable destroys its own object while it is switched off",
         [&](GameObject*, GameObject* victim) {
             AddLedger(victim, "killer",
                       onDisable([](Ledger& self) { DestroyImmediate(self.gameObject()); }));
         },
         [](GameObject*, GameObject* victim) { victim->SetActive(false); }},
        {"a component switches itself back on in its OnDisable while its object is destroyed",
         [&](GameObject*, GameObject* victim) {
             AddLedger(victim, "toggler", onDisable([](Ledger& self) {
                           // The component's own flag is still true while its object is torn down,
                           // so it has to go off first for the next line to be a change at all.
                           self.set_enabled(false);
                           self.set_enabled(true);
                       }));
         },
         [](GameObject*, GameObject* victim) { DestroyImmediate(victim); }},
        {"a component switches itself back on in its OnDisable while it is destroyed",
         [&](GameObject*, GameObject* victim) {
             // The same toggle, but the trigger destroys only this ledger, the last one added,
             // while its object and "sibling" live on until the cleanup.
             AddLedger(victim, "toggler", onDisable([](Ledger& self) {
                           self.set_enabled(false);
                           self.set_enabled(true);
                       }));
         },
         [](GameObject*, GameObject* victim) { DestroyImmediate(victim->GetComponents<Ledger>().back()); }},
        {"an OnDisable switches its object off and on again while it is destroyed",
         [&](GameObject*, GameObject* victim) {
             AddLedger(victim, "toggler", onDisable([](Ledger& self) {
                           // The nested switch-off can reach "sibling" before the teardown does.
                           // Whatever becomes of the switch-on after it, no ledger may get two
                           // OnDisable calls in a row.
                           self.gameObject()->SetActive(false);
                           self.gameObject()->SetActive(true);
                       }));
         },
         [](GameObject* parent, GameObject*) { DestroyImmediate(parent); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameObject* parent = GameObject::Create("parent");
        AddLedger(parent, "parent");
        GameObject* victim = GameObject::Create("victim", parent->transform());
        // Added before the row's own ledger and therefore switched off after it, so it is still on
        // when that ledger's OnDisable acts.
        AddLedger(victim, "sibling");
        row.build(parent, victim);
        Ref<GameObject> p(parent);
        Step();
        row.trigger(parent, victim);
        Step();
        // Two rows have already destroyed the parent; in the others it must go now, or its ledger
        // would upset the balance.
        if (p) DestroyImmediate(p.get());
        ExpectAllBalanced();
    }
}

TEST_F(TeardownTest, WhatTeardownCallbacksCreateGetsAFullBalancedLife) {
    // What a "made" ledger saw, written at its OnDestroy: awakes, enables, disables.
    static std::vector<std::array<int, 3>> lives;
    // Needs no capture because lives is static, so each copy of the action, those in clones
    // included, writes to the same list.
    const Ledger::Action noteLife = [](Ledger& self, Hook hook) {
        if (hook == Hook::OnDestroy) lives.push_back({self.awakes, self.enables, self.disables});
    };
    auto tmpl = GameObject::CreateTemplate("made");
    // A clone takes over the tag and the action but starts with its counters at 0. The template's
    // own ledger never awakes, so it adds no entry to lives.
    AddLedger(tmpl.get(), "made", noteLife);

    for (const Hook when : {Hook::OnDisable, Hook::OnDestroy}) {
        for (const std::string what :
             {"component on its object", "child of its object", "clone under its object", "new root"}) {
            for (const std::string how : {"DestroyImmediate", "scene load"}) {
                SCOPED_TRACE(std::string(when == Hook::OnDisable ? "OnDisable" : "OnDestroy") + " makes a " +
                             what + " on " + how);
                lives.clear();
                GameObject* level = GameObject::Create("level");
                GameObject* maker = GameObject::Create("maker", level->transform());
                // The lambda copies this plain pointer while tmpl keeps ownership and outlives all
                // the passes.
                const GameObject* source = tmpl.get();
                // The done flag is kept inside the stored action, hence mutable. It holds the
                // maker to one creation even if its hook runs again, which would otherwise leave
                // two entries in lives.
                AddLedger(maker, "maker", [=, done = false](Ledger& self, Hook hook) mutable {
                    if (hook != when || done) return;
                    done = true;
                    GameObject* g = self.gameObject();
                    if (what == "component on its object") AddLedger(g, "made", noteLife);
                    if (what == "child of its object")
                        AddLedger(GameObject::Create("made", g->transform()), "made", noteLife);
                    if (what == "clone under its object") Instantiate(*source, g->transform());
                    if (what == "new root") AddLedger(GameObject::Create("made"), "made", noteLife);
                });
                Step();
                if (how == "DestroyImmediate") DestroyImmediate(level);
                if (how == "scene load") rt.scenes().LoadScene(1);
                Step();
                // A new root is not under the level and can outlive its destruction, so everything
                // left is ended here before the counts are compared.
                rt.scenes().DestroyAll();
                ASSERT_EQ(lives.size(), 1u);
                // One Awake, one OnEnable and one OnDisable by the time of OnDestroy, even for
                // something made halfway through a teardown.
                EXPECT_EQ(lives[0], (std::array<int, 3>{1, 1, 1}));
                ExpectAllBalanced();
            }
        }
    }
}

}  // namespace
}  // namespace pulpline::test
