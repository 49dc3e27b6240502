// GroundArrowTutorialController: the line's point count as the character reaches the points, the
// all-completed list, points completed at once, unreachable heights, replacing and stopping a path,
// and the followed character going.
#include "game/ui/ground_arrow_tutorial_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/object/game_object.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Tests drive a path by moving `player` and stepping frames, then read the result from the line:
// its first point is the character and the rest are the points still to be reached.
class GroundArrowTest : public RuntimeTest {
  protected:
    GroundArrowTest() {
        player = GameObject::Create("Player");
        // The height of 0.5 differs from the points' own y of 0, so the tests can tell that the
        // line is drawn at the character's height.
        player->transform()->SetPosition({0, 0.5f, 0});
    }
    // The controller with its line on a child; `points` become baseTutorialPoints.
    GroundArrowTutorialController* Make(std::vector<ArrowPointModel> points = {}) {
        GameObject* g = GameObject::Create("GroundArrow");
        // Kept inactive until the character and the points are set, so the controller finds them
        // when it is activated.
        g->SetActive(false);
        GameObject::Create("Path", g->transform())->AddComponent<LineRenderer>()->flat = true;
        auto* c = g->AddComponent<GroundArrowTutorialController>();
        c->playerTarget = player->transform();
        c->baseTutorialPoints = std::move(points);
        g->SetActive(true);
        return c;
    }
    // The list is shared with the controller: a test that keeps the pointer sees the completion
    // marks the path writes into it.
    static std::shared_ptr<ArrowPointList> List(std::vector<ArrowPointModel> points) {
        return std::make_shared<ArrowPointList>(std::move(points));
    }
    void MovePlayer(Vector3 p) { player->transform()->SetPosition(p); }
    static int Count(const GroundArrowTutorialController* c) { return c->pathLine()->positionCount(); }
    // Valid for a line on a child object, which is hidden by switching that child off. The last
    // test has its line on the controller's own object and asks the renderer instead.
    static bool Shown(const GroundArrowTutorialController* c) {
        return c->pathLine()->gameObject()->activeSelf();
    }

    GameObject* player;
};

// Make and List take their points by value, so each test works on a copy and completion marks do
// not leak from one test to the next.
const std::vector<ArrowPointModel> kThree = {{false, {0, 0, 5}}, {false, {5, 0, 5}}, {false, {5, 0, 0}}};

TEST_F(GroundArrowTest, CreationEmptiesAndHidesTheLineAndMakesTheMarker) {
    GroundArrowTutorialController* c = Make();
    ASSERT_NE(c->pathLine(), nullptr);
    EXPECT_EQ(Count(c), 0);
    EXPECT_FALSE(Shown(c));
    ASSERT_NE(c->playerGhost(), nullptr);
    EXPECT_EQ(c->playerGhost()->gameObject()->name(), "PlayerGhost");
    Step(3);
    EXPECT_FALSE(Shown(c)) << "no points set with the scene: no path";
    EXPECT_FALSE(c->isPathRunning());
}

TEST_F(GroundArrowTest, ThreePointsShowFourThenThreeThenTwoThenTheLineGoes) {
    GroundArrowTutorialController* c = Make(kThree);
    Step();  // Start: the path shows its line and waits a frame
    EXPECT_TRUE(Shown(c));
    EXPECT_EQ(Count(c), 0);
    Step();
    // The character's own position plus the three open points.
    ASSERT_EQ(Count(c), 4);
    EXPECT_EQ(c->pathLine()->GetPosition(0), (Vector3{0, 0.5f, 0}));
    EXPECT_EQ(c->pathLine()->GetPosition(1), (Vector3{0, 0.5f, 5})) << "at the character's height";
    EXPECT_EQ(c->pathLine()->GetPosition(3), (Vector3{5, 0.5f, 0}));

    MovePlayer({1, 0.5f, 1});
    Step();
    EXPECT_EQ(c->pathLine()->GetPosition(0), (Vector3{1, 0.5f, 1})) << "point 0 follows the character";
    EXPECT_EQ(c->playerGhost()->position(), (Vector3{1, 0.5f, 1}));
    EXPECT_EQ(c->pathLine()->GetPosition(1), (Vector3{0, 0.5f, 5})) << "the others stay put";

    // Reached: seen one frame later, since each test uses the distance measured before the wait.
    MovePlayer({0, 0.5f, 4.5f});
    Step();
    EXPECT_EQ(Count(c), 4);
    Step();
    EXPECT_EQ(Count(c), 3);
    EXPECT_TRUE((*c->pathPoints())[0].isCompleted);
    EXPECT_EQ(c->pathLine()->GetPosition(1), (Vector3{5, 0.5f, 5}));

    MovePlayer({5, 0.5f, 5});
    // One frame measures the new distance and the next acts on it.
    Step(2);
    EXPECT_EQ(Count(c), 2);
    // Half a unit off on each axis, a distance of about 0.87, still counts as reached.
    MovePlayer({5.5f, 0.5f, 0.5f});
    Step(2);
    EXPECT_EQ(Count(c), 0);
    EXPECT_FALSE(Shown(c));
    EXPECT_FALSE(c->isPathRunning());
    EXPECT_FALSE(c->baseTutorialPoints[0].isCompleted) << "the scene's list itself is kept as set";
}

TEST_F(GroundArrowTest, AnAllCompletedListShowsAnEmptyLineForOneFrame) {
    GroundArrowTutorialController* c = Make();
    Step();
    // The path runs up to its first wait inside this call, so the line is already shown before the
    // next Step. The following frame finds no open point and hides it.
    c->SetPathTarget(List({{true, {0, 0, 5}}, {true, {5, 0, 5}}}));
    EXPECT_TRUE(Shown(c));
    EXPECT_EQ(Count(c), 0);
    Step();
    EXPECT_FALSE(Shown(c));
    EXPECT_EQ(Count(c), 0);
    EXPECT_FALSE(c->isPathRunning());
}

TEST_F(GroundArrowTest, PointsInReachCompleteAtOnceAndUnreachableHeightsWaitForEver) {
    GroundArrowTutorialController* c = Make({{false, {0, 0, 0.5f}},
                                             {false, {0.5f, 0.5f, 0.5f}},
                                             {false, {0, 3, 3}},  // reachable only in x and z
                                             {false, {0, 0, 9}}});
    // The first frame starts the path and the second draws it. Both near points are about 0.71
    // away from the character, which leaves the character and two open points on the line.
    Step(2);
    EXPECT_EQ(Count(c), 3) << "the first two completed in the same frame";
    // Directly below the third point, yet 2.5 units under it: height counts in the distance.
    MovePlayer({0, 0.5f, 3});
    Step(100);
    EXPECT_EQ(Count(c), 3);
    EXPECT_TRUE(c->isPathRunning());
    EXPECT_FALSE((*c->pathPoints())[2].isCompleted);
}

TEST_F(GroundArrowTest, CompletedPointsStayCompletedForLaterPathsOverTheSameList) {
    GroundArrowTutorialController* c = Make();
    auto list = List(kThree);
    // Called before the controller's first frame; its start finds no base points and leaves this
    // path running.
    c->SetPathTarget(list);
    Step();
    MovePlayer({0, 0.5f, 5});
    Step(2);
    EXPECT_EQ(Count(c), 3);
    // Stopping takes effect inside the call: hidden, emptied and no longer running without another
    // frame.
    c->StopPathTarget();
    EXPECT_FALSE(Shown(c));
    EXPECT_EQ(Count(c), 0);
    EXPECT_FALSE(c->isPathRunning());
    Step(3);
    EXPECT_EQ(Count(c), 0) << "a stopped path draws nothing more";

    // Back out of reach of the first point, so that a count of 3 can come only from the stored
    // mark; an unmarked list would show 4.
    MovePlayer({0, 0.5f, 0});
    c->SetPathTarget(list);
    Step();
    EXPECT_EQ(Count(c), 3) << "starts from the second point";
    EXPECT_TRUE((*list)[0].isCompleted);
}

TEST_F(GroundArrowTest, ANewPathReplacesTheRunningOne) {
    GroundArrowTutorialController* c = Make(kThree);
    Step(2);
    EXPECT_EQ(Count(c), 4);
    c->SetPathTarget(List({{false, {9, 0, 9}}}));
    Step();
    EXPECT_EQ(Count(c), 2);
    EXPECT_EQ(c->pathLine()->GetPosition(1), (Vector3{9, 0.5f, 9}));
    MovePlayer({0, 0.5f, 5});  // a point of the old path: nothing happens to it
    Step(3);
    EXPECT_EQ(Count(c), 2);
    // One running coroutine belongs to the new path, so the old one was stopped and not left
    // behind.
    EXPECT_EQ(rt.scheduler().runningCount(), 1);
    c->SetPathTarget(nullptr);  // stops, starts nothing
    EXPECT_FALSE(Shown(c));
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
}

TEST_F(GroundArrowTest, TheFollowedCharacterOrTheControllerGoingEndsThePath) {
    GroundArrowTutorialController* c = Make(kThree);
    Step(2);
    DestroyImmediate(player);
    Step();
    EXPECT_FALSE(Shown(c));
    EXPECT_FALSE(c->isPathRunning());

    // `player` pointed to the destroyed object and has to be replaced before it is used again. The
    // controller itself survived and can take a new path.
    player = GameObject::Create("Player2");
    c->playerTarget = player->transform();
    c->SetPathTarget(List(kThree));
    Step(2);
    EXPECT_EQ(Count(c), 4);
    DestroyImmediate(c->gameObject());
    Step(2);
    // The controller is gone and cannot be asked, so the scheduler has to show that its coroutine
    // ended too.
    EXPECT_EQ(rt.scheduler().runningCount(), 0);
}

// A line on the controller's own object is hidden by its renderer, not by switching the object (and
// the controller with it) off.
TEST_F(GroundArrowTest, ALineOnItsOwnObjectIsHiddenByItsRenderer) {
    // Built by hand because Make puts the line on a child.
    GameObject* g = GameObject::Create("GroundArrow");
    g->SetActive(false);
    auto* line = g->AddComponent<LineRenderer>();
    auto* c = g->AddComponent<GroundArrowTutorialController>();
    c->playerTarget = player->transform();
    c->baseTutorialPoints = kThree;
    g->SetActive(true);
    EXPECT_TRUE(g->activeSelf());
    EXPECT_FALSE(line->enabled());
    Step(2);
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->positionCount(), 4);
}

}  // namespace
}  // namespace pulpline::test
