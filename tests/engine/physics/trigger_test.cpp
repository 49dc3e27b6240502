// Trigger volumes: one enter when an overlap starts, one exit when it ends, to the components of both
// objects; the exit also comes when either side is deactivated, disabled or destroyed mid-overlap, and
// never twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

constexpr float kFixed = 0.02f;

// Writes "tag:Enter:other" and "tag:Exit:other" to the shared journal.
struct TriggerLog : Cloneable<TriggerLog> {
    std::string tag = "t";
    std::function<void(TriggerLog&, Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        Journal().push_back(tag + ":Enter:" + other.gameObject()->name());
        if (onEnter) onEnter(*this, other);
    }
    void OnTriggerExit(Collider& other) override {
        Journal().push_back(tag + ":Exit:" + other.gameObject()->name());
    }
};

int Count(const std::vector<std::string>& journal, const std::string& entry) {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

class TriggerTest : public RuntimeTest {
  protected:
    void FixedSteps(int n) { Step(n, kFixed); }

    // A static trigger box of edge 1 at the origin.
    GameObject* AddZone(const std::string& name = "zone", Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        auto* box = g->AddComponent<BoxCollider>();
        box->isTrigger = true;
        g->AddComponent<TriggerLog>()->tag = name;
        return g;
    }
    // A solid ball of radius 0.25 on a kinematic body, placed by hand.
    GameObject* AddBall(Vector3 at, const std::string& name = "ball") {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition(at);
        g->AddComponent<SphereCollider>()->radius = 0.25f;
        auto* body = g->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        g->AddComponent<TriggerLog>()->tag = name;
        return g;
    }
};

const Vector3 kInside{0.3f, 0, 0}, kOutside{3, 0, 0};

TEST_F(TriggerTest, EnterOnceWhileOverlappingExitOnceAfterBothSidesHearIt) {
    AddZone();
    GameObject* ball = AddBall(kOutside);
    FixedSteps(3);
    EXPECT_TRUE(TakeJournal().empty()) << "apart: no calls";

    ball->transform()->SetPosition(kInside);
    FixedSteps(1);
    std::vector<std::string> j = TakeJournal();
    EXPECT_EQ(Count(j, "zone:Enter:ball"), 1);
    EXPECT_EQ(Count(j, "ball:Enter:zone"), 1);
    EXPECT_EQ(j.size(), 2u);

    // Staying inside, and moving about inside, starts nothing new.
    for (int i = 0; i < 10; ++i) {
        ball->transform()->SetPosition(kInside + Vector3{0, 0.02f * static_cast<float>(i), 0});
        FixedSteps(1);
    }
    EXPECT_TRUE(TakeJournal().empty());

    ball->transform()->SetPosition(kOutside);
    FixedSteps(3);
    j = TakeJournal();
    EXPECT_EQ(Count(j, "zone:Exit:ball"), 1);
    EXPECT_EQ(Count(j, "ball:Exit:zone"), 1);
    EXPECT_EQ(j.size(), 2u);

    // Coming back is a new overlap.
    ball->transform()->SetPosition(kInside);
    FixedSteps(2);
    j = TakeJournal();
    EXPECT_EQ(Count(j, "zone:Enter:ball"), 1);
    EXPECT_EQ(Count(j, "ball:Enter:zone"), 1);
}

TEST_F(TriggerTest, TouchingInAndOutWithinOneStepIsNotSeen) {
    // Overlaps are sampled once per fixed step: a visit between two steps leaves no trace, and one
    // that spans a step is an enter and an exit, never an exit alone.
    AddZone();
    GameObject* ball = AddBall(kOutside);
    FixedSteps(1);
    ball->transform()->SetPosition(kInside);
    ball->transform()->SetPosition(kOutside);
    FixedSteps(1);
    EXPECT_TRUE(TakeJournal().empty());
}

// Which pairs report at all: a pair needs a trigger, a body on one side and layers that collide.
TEST_F(TriggerTest, OnlyPairsWithATriggerABodyAndCollidingLayersReport) {
    struct Case {
        const char* name;
        bool zoneTrigger;
        bool ballTrigger;
        bool ballBody;
        int ballLayer;
        bool reports;
    };
    const Case cases[] = {
        {"trigger zone, solid body", true, false, true, 0, true},
        {"solid zone, trigger body", false, true, true, 0, true},
        {"both triggers, one body", true, true, true, 0, true},
        {"solid zone, solid body", false, false, true, 0, false},
        {"no body on either side", true, false, false, 0, false},
        {"ignored layers", true, false, true, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime local;
        Journal().clear();
        Physics::IgnoreLayerCollision(8, 9);
        GameObject* zone = AddZone();
        zone->set_layer(8);
        zone->GetComponent<BoxCollider>()->isTrigger = c.zoneTrigger;
        GameObject* ball = AddBall(kOutside);
        ball->set_layer(c.ballLayer);
        ball->GetComponent<SphereCollider>()->isTrigger = c.ballTrigger;
        if (!c.ballBody) DestroyImmediate(ball->GetComponent<Rigidbody>());
        local.Frame(kFixed);
        ball->transform()->SetPosition(kInside);
        local.Frame(kFixed);
        local.Frame(kFixed);
        ball->transform()->SetPosition(kOutside);
        local.Frame(kFixed);
        const std::vector<std::string> j = TakeJournal();
        if (c.reports) {
            EXPECT_EQ(j, (std::vector<std::string>{"zone:Enter:ball", "ball:Enter:zone", "zone:Exit:ball",
                                                   "ball:Exit:zone"}));
        } else {
            EXPECT_TRUE(j.empty());
        }
    }
}

// An overlap that ends because one side stops taking part: exactly one exit on each side, the side
// going away included (it still exists when its exit is delivered), and nothing afterwards.
TEST_F(TriggerTest, OverlapEndsOnceWhenEitherSideStopsTakingPart) {
    struct Case {
        const char* name;
        std::function<void(GameObject* zone, GameObject* ball)> end;
    };
    const Case cases[] = {
        {"zone deactivated", [](GameObject* z, GameObject*) { z->SetActive(false); }},
        {"ball deactivated", [](GameObject*, GameObject* b) { b->SetActive(false); }},
        {"zone's parent deactivated",
         [](GameObject* z, GameObject*) { z->transform()->parent()->gameObject()->SetActive(false); }},
        {"zone collider disabled",
         [](GameObject* z, GameObject*) { z->GetComponent<Collider>()->set_enabled(false); }},
        {"ball collider disabled",
         [](GameObject*, GameObject* b) { b->GetComponent<Collider>()->set_enabled(false); }},
        {"zone destroyed now", [](GameObject* z, GameObject*) { DestroyImmediate(z); }},
        {"ball destroyed now", [](GameObject*, GameObject* b) { DestroyImmediate(b); }},
        {"zone destroyed at frame end", [](GameObject* z, GameObject*) { Destroy(z); }},
        {"ball destroyed at frame end", [](GameObject*, GameObject* b) { Destroy(b); }},
        {"ball collider destroyed",
         [](GameObject*, GameObject* b) { DestroyImmediate(b->GetComponent<Collider>()); }},
        // The pair loses its body: it ends in the next step, both sides still there.
        {"ball's body disabled",
         [](GameObject*, GameObject* b) { b->GetComponent<Rigidbody>()->set_enabled(false); }},
        {"ball's body destroyed",
         [](GameObject*, GameObject* b) { DestroyImmediate(b->GetComponent<Rigidbody>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime local;
        Journal().clear();
        GameObject* holder = GameObject::Create("holder");
        GameObject* zone = AddZone("zone", holder->transform());
        GameObject* ball = AddBall(kInside);
        local.Frame(kFixed);
        ASSERT_EQ(TakeJournal().size(), 2u) << "overlapping";
        c.end(zone, ball);
        for (int i = 0; i < 3; ++i) local.Frame(kFixed);
        const std::vector<std::string> j = TakeJournal();
        EXPECT_EQ(Count(j, "zone:Exit:ball"), 1);
        EXPECT_EQ(Count(j, "ball:Exit:zone"), 1);
        EXPECT_EQ(j.size(), 2u);
    }
}

TEST_F(TriggerTest, ReactivatedWhileStillOverlappingEntersAgainOnce) {
    GameObject* zone = AddZone();
    AddBall(kInside);
    FixedSteps(1);
    TakeJournal();
    zone->SetActive(false);
    FixedSteps(2);
    EXPECT_EQ(TakeJournal().size(), 2u) << "the two exits";
    zone->SetActive(true);
    FixedSteps(3);
    const std::vector<std::string> j = TakeJournal();
    EXPECT_EQ(Count(j, "zone:Enter:ball"), 1);
    EXPECT_EQ(Count(j, "ball:Enter:zone"), 1);
    EXPECT_EQ(j.size(), 2u);
}

TEST_F(TriggerTest, ABodysObjectHearsAboutItsChildColliders) {
    AddZone();
    GameObject* ball = AddBall(kOutside);
    DestroyImmediate(ball->GetComponent<Collider>());
    GameObject* hand = GameObject::Create("hand", ball->transform());
    hand->transform()->SetLocalPosition({0.5f, 0, 0});
    hand->AddComponent<SphereCollider>()->radius = 0.1f;
    hand->AddComponent<TriggerLog>()->tag = "hand";
    FixedSteps(1);
    ball->transform()->SetPosition({-0.3f, 0, 0});  // the hand reaches in, the ball's centre stays out
    FixedSteps(1);
    const std::vector<std::string> j = TakeJournal();
    EXPECT_EQ(Count(j, "zone:Enter:hand"), 1);
    EXPECT_EQ(Count(j, "hand:Enter:zone"), 1);
    EXPECT_EQ(Count(j, "ball:Enter:zone"), 1);
    EXPECT_EQ(j.size(), 3u);
}

// A collider belongs to the nearest Rigidbody on its parents, which changes as objects are moved in
// the hierarchy or bodies come and go; pairs start and end with it, and the body's object that heard
// an enter hears its exit.
TEST_F(TriggerTest, ACollidersBodyFollowsTheHierarchy) {
    struct Case {
        const char* name;
        bool underCarrier;   // the ball starts as a child of the carrier, which has a body
        bool shadowingBody;  // the ball has a disabled body of its own, hiding the carrier's
        std::function<void(GameObject* ball, GameObject* carrier)> change;
        bool overlappingBefore, overlappingAfter;
    };
    const Case cases[] = {
        {"moved under a body", false, false,
         [](GameObject* b, GameObject* c) { b->transform()->SetParent(c->transform()); }, false, true},
        {"taken from under its body", true, false,
         [](GameObject* b, GameObject*) { b->transform()->SetParent(nullptr); }, true, false},
        {"its disabled body destroyed", true, true,
         [](GameObject* b, GameObject*) { DestroyImmediate(b->GetComponent<Rigidbody>()); }, false, true},
        {"a disabled body added to it", true, false,
         [](GameObject* b, GameObject*) {
             // Made on an inactive object, so it never registers, then carried back in.
             b->SetActive(false);
             b->AddComponent<Rigidbody>()->set_enabled(false);
             b->SetActive(true);
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime local;
        Journal().clear();
        AddZone();
        GameObject* carrier = GameObject::Create("carrier");
        carrier->transform()->SetPosition({-5, 0, 0});
        auto* body = carrier->AddComponent<Rigidbody>();
        body->isKinematic = true;
        carrier->AddComponent<TriggerLog>()->tag = "carrier";
        GameObject* ball = GameObject::Create("ball");
        ball->transform()->SetPosition(kInside);
        ball->AddComponent<SphereCollider>()->radius = 0.25f;
        ball->AddComponent<TriggerLog>()->tag = "ball";
        if (c.shadowingBody) ball->AddComponent<Rigidbody>()->set_enabled(false);
        if (c.underCarrier) ball->transform()->SetParent(carrier->transform());
        local.Frame(kFixed);
        std::vector<std::string> j = TakeJournal();
        EXPECT_EQ(Count(j, "ball:Enter:zone"), c.overlappingBefore ? 1 : 0);
        EXPECT_EQ(Count(j, "carrier:Enter:zone"), c.overlappingBefore ? 1 : 0);
        c.change(ball, carrier);
        local.Frame(kFixed);
        local.Frame(kFixed);
        j = TakeJournal();
        const bool starts = !c.overlappingBefore && c.overlappingAfter;
        const bool ends = c.overlappingBefore && !c.overlappingAfter;
        EXPECT_EQ(Count(j, "zone:Enter:ball"), starts ? 1 : 0);
        EXPECT_EQ(Count(j, "carrier:Enter:zone"), starts ? 1 : 0);
        EXPECT_EQ(Count(j, "zone:Exit:ball"), ends ? 1 : 0);
        EXPECT_EQ(Count(j, "ball:Exit:zone"), ends ? 1 : 0);
        EXPECT_EQ(Count(j, "carrier:Exit:zone"), ends ? 1 : 0) << "the carrier heard the enter";
        EXPECT_EQ(j.size(), starts || ends ? 3u : 0u);
    }
}

// Handlers that end the overlap from inside its enter call, before the other side has heard it:
// every enter still gets exactly one exit after it, and nobody hears an exit for an overlap it never
// entered.
TEST_F(TriggerTest, OverlapEndedFromInsideAnEnterCallIsBalanced) {
    struct Case {
        const char* name;
        std::function<void(TriggerLog& self, Collider& other)> onEnter;
    };
    const Case cases[] = {
        {"destroys the other", [](TriggerLog&, Collider& other) { DestroyImmediate(other.gameObject()); }},
        {"deactivates the other", [](TriggerLog&, Collider& other) { other.gameObject()->SetActive(false); }},
        {"deactivates itself", [](TriggerLog& self, Collider&) { self.gameObject()->SetActive(false); }},
        {"destroys itself", [](TriggerLog& self, Collider&) { DestroyImmediate(self.gameObject()); }},
    };
    for (const bool zoneActs : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (zoneActs ? " (zone)" : " (ball)"));
            Runtime local;
            Journal().clear();
            GameObject* zone = AddZone();
            GameObject* ball = AddBall(kOutside);
            (zoneActs ? zone : ball)->GetComponent<TriggerLog>()->onEnter = c.onEnter;
            local.Frame(kFixed);
            ball->transform()->SetPosition(kInside);
            for (int i = 0; i < 3; ++i) local.Frame(kFixed);
            const std::vector<std::string> j = TakeJournal();
            // Each side hears the overlap as an enter then an exit, or not at all.
            for (const std::string side : {"zone", "ball"}) {
                SCOPED_TRACE(side);
                const std::string other = side == "zone" ? "ball" : "zone";
                std::vector<std::string> heard;
                for (const std::string& e : j)
                    if (e.rfind(side + ":", 0) == 0) heard.push_back(e);
                const std::vector<std::string> enterThenExit{side + ":Enter:" + other,
                                                             side + ":Exit:" + other};
                if (!heard.empty()) {
                    EXPECT_EQ(heard, enterThenExit);
                }
            }
            EXPECT_EQ(Count(j, zoneActs ? "zone:Enter:ball" : "ball:Enter:zone"), 1)
                << "the one acting heard it";
        }
    }
}

}  // namespace
}  // namespace pulpline::test
