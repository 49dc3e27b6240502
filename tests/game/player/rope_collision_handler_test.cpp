// RopeCollisionHandler: the collided-fruit map (the touch threshold, each child once in order of first
// touch, a holder's life, the leave gap that keeps a hovering holder), contacts that take no part, a
// stale collider ending the event, inertness outside Started; the cut (every crossing element torn and
// reported, the obstacle's reaction after it, one cut per level, a degenerate line), the crossing test
// in the floor plane; and the real solver's contacts filling the map and cutting the rope.
#include "game/player/rope_collision_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/physics/sphere_collider.h"
#include "engine/rope/collider_registry.h"
#include "engine/rope/rope.h"
#include "engine/rope/rope_solver.h"
#include "game/core/text_resources.h"
#include "game/elements/fruit.h"
#include "game/elements/obstacle.h"
#include "tests/game/elements/elements_scene.h"

namespace pulpline::test {
namespace {

using Map = RopeCollisionHandler::CollidedMap;

// A fruit's collider holder with child spheres on the fruit collider layer, away from the rope.
struct Holder {
    GameObject* holder = nullptr;
    std::vector<GameObject*> children;
    std::vector<int> colliders;  // registry indices, by child
    int32_t id() const { return static_cast<int32_t>(holder->GetInstanceID()); }
    int32_t child(int i) const { return static_cast<int32_t>(children[i]->GetInstanceID()); }
};

int Breaks(const Rope& rope) {
    int breaks = 0;
    for (int i = 0; i + 1 < rope.elementCount(); ++i)
        if (rope.element(i).particle2 != rope.element(i + 1).particle1) ++breaks;
    return breaks;
}

class RopeCollisionTest : public ElementsSceneTest {
  protected:
    RopeCollisionTest() {
        handlerObject = GameObject::Create("RopeSolver");
        handler = handlerObject->AddComponent<RopeCollisionHandler>();
        handler->targetLayer =
            LayerMask::Of({TextResources::LAYER_FRUIT_COLLIDER, TextResources::LAYER_OBSTACLE});
        handler->levelFinish = [this](bool won) { reports.push_back(won); };
        rope = GameObject::Create("Rope", handlerObject->transform())->AddComponent<Rope>();
        Step();  // the handler subscribes and finds its rope
    }

    Holder MakeHolder(Vector3 at, int children) {
        Holder h;
        GameObject* fruit = GameObject::Create("Fruit");
        fruit->transform()->SetPosition(at);
        h.holder = GameObject::Create("ColliderHolder", fruit->transform());
        for (int i = 0; i < children; ++i) {
            GameObject* c = GameObject::Create("Ring", h.holder->transform());
            c->set_layer(TextResources::LAYER_FRUIT_COLLIDER);
            c->transform()->SetLocalPosition({0.3f * static_cast<float>(i), 0.15f, 0.0f});
            auto* sphere = c->AddComponent<SphereCollider>();
            sphere->radius = 0.12f;
            h.children.push_back(c);
            h.colliders.push_back(registry().IndexOf(*sphere));
        }
        return h;
    }

    // A bomb whose collider is a child of the object carrying its Obstacle, as the templates have it.
    GameObject* MakeBomb(Vector3 at) {
        GameObject* root = GameObject::Create("Bomb");
        root->set_layer(TextResources::LAYER_OBSTACLE);
        root->AddComponent<Obstacle>()->InitObstacle(at, {}, 1.0f, {}, ObstacleType::Bomb);
        GameObject* c = GameObject::Create("Collider", root->transform());
        c->set_layer(TextResources::LAYER_OBSTACLE);
        c->AddComponent<SphereCollider>()->radius = 0.12f;
        return c;
    }
    int IndexOf(GameObject* g) { return registry().IndexOf(*g->GetComponent<SphereCollider>()); }

    static RopeContact Contact(int collider, float distance, Vector3 pointOnCollider = {}) {
        RopeContact c;
        c.collider = collider;
        c.distance = distance;
        c.pointOnCollider = pointOnCollider;
        return c;
    }
    void Event(std::vector<RopeContact> contacts) {
        handler->HandleCollision(RopeSolver::instance(), contacts);
    }
    const Map& map() const { return handler->GetCurrentCollidedObjectsWithParents(); }
    static ColliderRegistry& registry() { return ColliderRegistry::instance(); }

    // A rope lying along the floor that crosses the line x = 0.013 (|z| < 0.5) three times.
    void LayZigzag() {
        const float y = 0.06f;
        const std::vector<Vector3> path = {{-1, y, -0.3f}, {1, y, -0.3f}, {1, y, 0},
                                           {-1, y, 0},     {-1, y, 0.3f}, {1, y, 0.3f}};
        rope->simulation().BuildAlongPath(path);
    }

    GameObject* handlerObject;
    RopeCollisionHandler* handler;
    Rope* rope;
    std::vector<bool> reports;
};

TEST_F(RopeCollisionTest, OnlyAGapBelowOneHundredthTouches) {
    struct Row {
        float distance;
        bool touches;
    };
    const Row rows[] = {{0.01f, false},
                        {0.0099f, true},
                        {-0.03f, true},  // overlapping
                        {0.02f, false},
                        {std::numeric_limits<float>::quiet_NaN(), false}};
    const Holder h = MakeHolder({5, 0, 5}, 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.distance);
        Event({});
        Event({Contact(h.colliders[0], row.distance)});
        EXPECT_EQ(map().count(h.id()), row.touches ? 1u : 0u);
    }
}

TEST_F(RopeCollisionTest, EachChildIsListedOnceInOrderOfFirstTouch) {
    const Holder h = MakeHolder({5, 0, 5}, 3);
    const int a = h.colliders[0], b = h.colliders[1], c = h.colliders[2];
    Event({Contact(b, 0.0f), Contact(a, 0.0f), Contact(b, -0.01f), Contact(a, 0.005f)});
    EXPECT_EQ(map(), (Map{{h.id(), {h.child(1), h.child(0)}}}));

    // A, then B, then C, one at a time: the list keeps what is no longer touched.
    Event({});
    Event({Contact(a, 0.0f)});
    Event({Contact(b, 0.0f)});
    Event({Contact(c, 0.0f)});
    Event({Contact(c, 0.0f)});
    EXPECT_EQ(map(), (Map{{h.id(), {h.child(0), h.child(1), h.child(2)}}}));
}

TEST_F(RopeCollisionTest, AnUntouchedHolderLeavesAndALaterTouchStartsANewList) {
    const Holder first = MakeHolder({5, 0, 5}, 2), second = MakeHolder({-5, 0, 5}, 1);
    Event({Contact(first.colliders[0], 0.0f), Contact(second.colliders[0], 0.0f)});
    ASSERT_EQ(map().size(), 2u);
    const std::vector<int32_t>* live = &map().at(first.id());
    Event({Contact(first.colliders[1], 0.0f)});
    EXPECT_EQ(&map().at(first.id()), live) << "the readers' list is the live one";
    EXPECT_EQ(map(), (Map{{first.id(), {first.child(0), first.child(1)}}}));
    Event({Contact(second.colliders[0], 0.0f)});
    EXPECT_EQ(map(), (Map{{second.id(), {second.child(0)}}}));
    Event({Contact(first.colliders[1], 0.0f)});
    EXPECT_EQ(map(), (Map{{first.id(), {first.child(1)}}}));
}

// The gap of a wrapped fruit's last sphere hovers about 0.01 for a step or a few: the holder stays
// while a child is within the leave gap, but only a real touch makes an entry or lists a child.
TEST_F(RopeCollisionTest, AHolderStaysWhileAChildIsWithinTheLeaveGap) {
    const Holder h = MakeHolder({5, 0, 5}, 2);
    const int a = h.colliders[0], b = h.colliders[1];
    struct Row {
        const char* what;
        std::vector<RopeContact> contacts;
        Map expected;
    };
    const Row rows[] = {
        {"near, not touching: no entry", {Contact(a, 0.02f)}, {}},
        {"touch", {Contact(a, 0.005f)}, {{h.id(), {h.child(0)}}}},
        {"hovering above 0.01: kept, nothing listed",
         {Contact(a, 0.012f), Contact(b, 0.025f)},
         {{h.id(), {h.child(0)}}}},
        {"touching again", {Contact(a, 0.009f)}, {{h.id(), {h.child(0)}}}},
        {"one child near is enough", {Contact(b, 0.0299f)}, {{h.id(), {h.child(0)}}}},
        {"at the leave gap: gone", {Contact(a, 0.03f), Contact(b, 0.04f)}, {}},
        {"near again: still no entry", {Contact(b, 0.015f)}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Event(row.contacts);
        EXPECT_EQ(map(), row.expected);
    }
    EXPECT_LT(RopeCollisionHandler::kLeaveDistance, rope->settings.contactMargin)
        << "contacts within the leave gap must still be reported";
}

TEST_F(RopeCollisionTest, ContactsThatTakeNoPartAreSkipped) {
    const Holder h = MakeHolder({5, 0, 5}, 3);
    h.children[1]->set_layer(TextResources::LAYER_DECOR);  // outside targetLayer
    h.children[2]->SetActive(false);                       // its handle is emptied
    GameObject* orphan = GameObject::Create("Loose");      // a fruit collider without a parent
    orphan->set_layer(TextResources::LAYER_FRUIT_COLLIDER);
    orphan->transform()->SetPosition({-5, 0, -5});
    orphan->AddComponent<SphereCollider>();
    const int bare = registry().Add(WorldShape::Sphere({9, 0, 9}, 0.1f), TextResources::LAYER_FRUIT_COLLIDER);
    Event({Contact(h.colliders[1], 0.0f), Contact(h.colliders[2], 0.0f), Contact(IndexOf(orphan), 0.0f),
           Contact(registry().handleCount() + 3, 0.0f), Contact(-1, 0.0f), Contact(bare, 0.0f),
           Contact(h.colliders[0], 0.0f)});
    EXPECT_EQ(map(), (Map{{h.id(), {h.child(0)}}}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(RopeCollisionTest, AStaleColliderEndsTheEventAndLeavesTheMapAsItWas) {
    const Holder first = MakeHolder({5, 0, 5}, 1), second = MakeHolder({-5, 0, 5}, 1);
    // A live handle whose owning collider is gone.
    const int stale = registry().Add(WorldShape::Sphere({9, 0, 9}, 0.1f), TextResources::LAYER_FRUIT_COLLIDER,
                                     false, 424242u);
    Event({Contact(first.colliders[0], 0.0f)});
    Event({Contact(stale, 0.02f), Contact(second.colliders[0], 0.0f)});
    EXPECT_EQ(map().size(), 1u) << "a stale contact that does not touch is only skipped; pruned";
    EXPECT_EQ(map().count(second.id()), 1u);
    Event({Contact(stale, 0.0f), Contact(first.colliders[0], 0.0f)});
    EXPECT_EQ(map(), (Map{{second.id(), {second.child(0)}}})) << "stopped before the rest, no pruning";
    Event({Contact(first.colliders[0], 0.0f)});
    EXPECT_EQ(map(), (Map{{first.id(), {first.child(0)}}})) << "the next event proceeds normally";
}

TEST_F(RopeCollisionTest, OutsideStartedNothingChanges) {
    const Holder h = MakeHolder({5, 0, 5}, 2);
    GameObject* bomb = MakeBomb({0.013f, 0.06f, -0.5f});
    LayZigzag();
    Event({Contact(h.colliders[0], 0.0f)});
    GameManager& game = *MenuObjects().game;
    const int particles = rope->particleCount();
    for (int end = 0; end < 2; ++end) {
        if (end == 0)
            game.GameOver();
        else
            game.GameFinished(1.0f);
        SCOPED_TRACE(ToString(game.gameState()));
        Event({});
        Event({Contact(h.colliders[1], 0.0f), Contact(IndexOf(bomb), 0.0f, {0.013f, 0.06f, -0.4f})});
        EXPECT_EQ(map(), (Map{{h.id(), {h.child(0)}}}));
        EXPECT_FALSE(handler->WorldSpaceCut({0.013f, 0.06f, -0.5f}, {0.013f, 0.06f, 0.5f}));
        EXPECT_EQ(rope->particleCount(), particles);
        EXPECT_TRUE(reports.empty());
        EXPECT_TRUE(bomb->transform()->parent()->gameObject()->activeSelf());
        game.StartGame();
    }
}

TEST_F(RopeCollisionTest, ACutTearsEveryCrossingElementThenTheObstacleReacts) {
    LayZigzag();
    GameObject* bomb = MakeBomb({0.013f, 0.06f, -0.5f});
    GameObject* bombRoot = bomb->transform()->parent()->gameObject();
    bool reactedBeforeReport = false;
    handler->levelFinish = [&](bool won) {
        reports.push_back(won);
        reactedBeforeReport = reactedBeforeReport || !bombRoot->activeSelf();
    };
    const int particles = rope->particleCount();
    // Touching straight ahead of the bomb: the line runs 1 unit along +z, across all three rows.
    Event({Contact(IndexOf(bomb), 0.0f, {0.013f, 0.06f, -0.38f})});
    EXPECT_TRUE(handler->ropeCut());
    EXPECT_EQ(reports, (std::vector<bool>{false, false, false})) << "one report per torn element";
    EXPECT_EQ(Breaks(*rope), 3);
    EXPECT_EQ(rope->particleCount(), particles + 3);
    EXPECT_TRUE(rope->simulation().torn());
    EXPECT_FALSE(reactedBeforeReport);
    EXPECT_FALSE(bombRoot->activeSelf()) << "the bomb went off";
    EXPECT_EQ(ActiveEffects(EffectType::TNTExplosion), 1);

    // Cut once per level: a second obstacle touch neither tears, reports nor sets it off.
    GameObject* second = MakeBomb({0.5f, 0.06f, -0.5f});
    Event({Contact(IndexOf(second), 0.0f, {0.5f, 0.06f, -0.38f})});
    EXPECT_FALSE(
        handler->WorldLine(Contact(IndexOf(second), 0.0f, {0.5f, 0.06f, -0.38f}), {0.5f, 0.06f, -0.5f}));
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(Breaks(*rope), 3);
    EXPECT_TRUE(second->transform()->parent()->gameObject()->activeSelf());
}

TEST_F(RopeCollisionTest, NoLineWhenTheTouchIsAtTheObstacleAndNoCutWhenNothingCrosses) {
    LayZigzag();
    const Vector3 at{0.013f, 0.06f, -0.5f};
    EXPECT_FALSE(handler->WorldLine(Contact(0, 0.0f, at), at)) << "degenerate line";
    EXPECT_FALSE(handler->WorldLine(Contact(0, 0.0f, at + Vector3{0, 0, -0.1f}), at)) << "pointing away";
    EXPECT_FALSE(handler->ropeCut());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Breaks(*rope), 0);
    // Still able to cut afterwards.
    EXPECT_TRUE(handler->WorldLine(Contact(0, 0.0f, at + Vector3{0, 0, 0.1f}), at));
}

TEST(SegmentSegmentIntersection, CrossesInTheFloorPlaneEndsIncludedAndNothingPastThem) {
    struct Row {
        const char* what;
        Vector3 a, b, c, d;
        bool crosses;
        float r, s;
    };
    const Row rows[] = {
        {"crossing in x-y only, 2.5 apart in z", {0, 0, 0}, {2, 0, 5}, {1, -1, 0}, {1, 1, 0}, false, -1, -1},
        {"crossing in x-z at other heights", {0, 0, 0}, {2, 0, 2}, {0, 3, 2}, {2, -1, 0}, true, 0.5f, 0.5f},
        {"rope on the floor, line across it",
         {0, 0.06f, 0},
         {2, 0.06f, 0},
         {1, 0.06f, -1},
         {1, 0.06f, 1},
         true,
         0.5f,
         0.5f},
        {"quarter along the rope", {0, 0, 0}, {4, 0, 0}, {1, 0, 1}, {1, 0, -3}, true, 0.25f, 0.25f},
        {"rope starts on the line", {1, 0, 0}, {3, 0, 0}, {1, 0, -1}, {1, 0, 1}, true, 0, 0.5f},
        {"rope ends on the line", {-1, 0, 0}, {1, 0, 0}, {1, 0, -1}, {1, 0, 1}, true, 1, 0.5f},
        {"line starts on the rope", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 1}, true, 0.5f, 0},
        {"line ends on the rope", {0, 0, 0}, {2, 0, 0}, {1, 0, -1}, {1, 0, 0}, true, 0.5f, 1},
        {"just short of the rope's start",
         {1.001f, 0, 0},
         {3, 0, 0},
         {1, 0, -1},
         {1, 0, 1},
         false,
         -0.0005f,
         0.5f},
        {"line too short", {0, 0, 0}, {2, 0, 0}, {1, 0, 0.5f}, {1, 0, 1}, false, 0.5f, -1},
        // The far ends: a line that stops before the rope, a rope that stops before the line.
        {"line stops short of the rope", {0, 0, 0}, {2, 0, 0}, {1, 0, -2}, {1, 0, -1}, false, 0.5f, 2},
        {"line ends just short of the rope",
         {0, 0, 0},
         {2, 0, 0},
         {1, 0, -1},
         {1, 0, -0.001f},
         false,
         0.5f,
         1.001001f},
        {"rope stops short of the line", {-2, 0, 0}, {0, 0, 0}, {1, 0, -1}, {1, 0, 1}, false, 1.5f, 0.5f},
        {"rope ends just short of the line",
         {-1, 0, 0},
         {0.999f, 0, 0},
         {1, 0, -1},
         {1, 0, 1},
         false,
         1.0005003f,
         0.5f},
        {"both stop short", {0, 0, 0}, {1, 0, 0}, {2, 0, 2}, {2, 0, 1}, false, 2, 2},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, false, -1, -1},
        {"line of no length", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 0}, false, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        float r = 7, s = 7;
        EXPECT_EQ(RopeCollisionHandler::SegmentSegmentIntersection(row.a, row.b, row.c, row.d, r, s),
                  row.crosses);
        EXPECT_NEAR(r, row.r, 1e-5f);
        EXPECT_NEAR(s, row.s, 1e-5f);
    }
}

// The whole road through the real solver: a rope pulled taut on the floor beside a fruit's ring fills
// the map under the pool's holder id; moved away, the entry goes.
TEST_F(RopeCollisionTest, TheSolversContactsFillTheMapUnderThePoolsHolderId) {
    Fruit* fruit = elements().RequestFruitFromPool(FruitType::Orange);
    ASSERT_NE(fruit, nullptr);
    fruit->InitFruit({}, {}, 1.0f, {});
    // Beside the ring's sphere furthest along +z, 0.003 from touching (the spheres stand higher than
    // the rope's particles).
    const Transform* holder = fruit->collider.get();
    const Transform* far = holder->GetChild(0);
    for (int i = 1; i < holder->childCount(); ++i)
        if (holder->GetChild(i)->position().z > far->position().z) far = holder->GetChild(i);
    const float reach = far->gameObject()->GetComponent<SphereCollider>()->radius * far->lossyScale().x +
                        rope->settings.particleRadius + 0.003f;
    const float rise = far->position().y - rope->settings.particleRadius;
    const float z = far->position().z + std::sqrt(reach * reach - rise * rise);
    GameObject* spool = GameObject::Create("Spool");
    GameObject* character = GameObject::Create("Character");
    spool->transform()->SetPosition({-1.5f, 0.06f, z});
    character->transform()->SetPosition({1.53f, 0.06f, z});
    rope->startPin = spool->transform();
    rope->endPin = character->transform();
    rope->Build();
    Simulate(0.2f);
    ASSERT_EQ(map().size(), 1u);
    EXPECT_EQ(map().begin()->first, fruit->fruitElement.fruitCollHolderObjID);
    for (int32_t child : map().begin()->second) {
        bool ofHolder = false;
        for (int i = 0; i < holder->childCount(); ++i)
            ofHolder =
                ofHolder || static_cast<int32_t>(holder->GetChild(i)->gameObject()->GetInstanceID()) == child;
        EXPECT_TRUE(ofHolder);
    }
    spool->transform()->SetPosition({-1.5f, 0.06f, z + 1.0f});
    character->transform()->SetPosition({1.53f, 0.06f, z + 1.0f});
    Simulate(0.5f);
    EXPECT_TRUE(map().empty());
    EXPECT_TRUE(reports.empty());
}

// A rope on the floor touching a bomb from the side: the line runs along the floor, across the rope.
TEST_F(RopeCollisionTest, TheSolversObstacleContactCutsTheRopeOnTheFloor) {
    GameObject* bomb = MakeBomb({0, 0.06f, 0});
    GameObject* spool = GameObject::Create("Spool");
    GameObject* character = GameObject::Create("Character");
    spool->transform()->SetPosition({-1, 0.06f, 0.17f});
    character->transform()->SetPosition({1.03f, 0.06f, 0.17f});
    rope->startPin = spool->transform();
    rope->endPin = character->transform();
    rope->Build();
    Simulate(0.1f);
    EXPECT_TRUE(handler->ropeCut());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(Breaks(*rope), static_cast<int>(reports.size()));
    EXPECT_FALSE(bomb->transform()->parent()->gameObject()->activeSelf());
}

}  // namespace
}  // namespace pulpline::test
