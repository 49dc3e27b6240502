// PULPLINE_ASSERT: the default handler stops the program with the message and its place; a replaced
// handler hears every programmer error, and the code behind the assert keeps its own guard.
#include "engine/log/assert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/rope/collider_registry.h"
#include "engine/rope/rope.h"
#include "engine/rope/rope_simulation.h"
#include "engine/rope/rope_solver.h"
#include "support/recorder.h"

namespace pulpline::test {
namespace {

// Lives outside AssertRecorder because the handler is a lambda without captures and cannot reach a
// recorder object. All recorders therefore share this one list.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// Records instead of stopping, for as long as it lives.
class AssertRecorder {
  public:
    // Swaps the handler in and remembers the one it replaced, then drops what an earlier recorder
    // heard. Create it after the setup, so that the list holds only what the tested calls raise.
    AssertRecorder()
        : previous_(SetAssertHandler([](const AssertFailure& f) { Heard().push_back(f.message); })) {
        Heard().clear();
    }
    ~AssertRecorder() { SetAssertHandler(previous_); }
    // A copy would put the previous handler back a second time, and perhaps while the other
    // recorder is still in use.
    AssertRecorder(const AssertRecorder&) = delete;
    AssertRecorder& operator=(const AssertRecorder&) = delete;
    const std::vector<std::string>& heard() const { return Heard(); }

  private:
    AssertHandler previous_;
};

#if PULPLINE_ASSERTS
// A constant rather than #if around the tests, so their code is compiled in both kinds of build
// and skipped at run time.
constexpr bool kAsserts = true;
#else
constexpr bool kAsserts = false;
#endif

TEST(AssertTest, AFalseConditionReachesTheHandlerWithItsPlaceAndATrueOneDoesNot) {
    if (!kAsserts) GTEST_SKIP() << "asserts are off in this build";
    // Static because a lambda without captures can use it only then. The empty braces make message
    // null, which stands for "nothing heard yet".
    static AssertFailure last{};
    const AssertHandler previous = SetAssertHandler([](const AssertFailure& f) { last = f; });
    int evaluated = 0;
    // The condition has a side effect on purpose: evaluated goes from 0 to 1, and a second
    // evaluation would make it 2 and be caught below.
    PULPLINE_ASSERT(++evaluated == 1, "not heard");
    EXPECT_EQ(last.message, nullptr);
    // The assert must stay on the very next line; anything put between the two makes the expected
    // line number wrong.
    const int line = __LINE__ + 1;
    PULPLINE_ASSERT(evaluated == 2, "heard");
    SetAssertHandler(previous);
    EXPECT_EQ(evaluated, 1) << "the condition is evaluated once";
    EXPECT_STREQ(last.message, "heard");
    EXPECT_STREQ(last.condition, "evaluated == 2");
    EXPECT_EQ(last.line, line);
    EXPECT_NE(std::string(last.file).find("assert_test.cpp"), std::string::npos);
    EXPECT_EQ(SetAssertHandler(nullptr), previous) << "the handler given back is the one in place";
}

TEST(AssertDeathTest, TheDefaultHandlerStopsWithTheMessageAndItsPlace) {
    if (!kAsserts) GTEST_SKIP() << "asserts are off in this build";
    // Runs the test program afresh for the child instead of going on from a plain fork, which is
    // safer if threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is a regular expression, so the brackets and the plus of the printed condition
    // are escaped.
    EXPECT_DEATH(PULPLINE_ASSERT(1 + 1 == 3, "arithmetic holds"),
                 "assert_test.cpp:[0-9]+: assertion failed: arithmetic holds \\(1 \\+ 1 == 3\\)");
}

TEST(AssertDeathTest, ARopeElementOutOfRangeStopsTheProgram) {
    if (!kAsserts) GTEST_SKIP() << "asserts are off in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto holder = GameObject::CreateTemplate("Rope");
    // Nothing has been built for this rope, so even index 0 is out of range.
    const Rope* rope = holder->AddComponent<Rope>();
    EXPECT_DEATH(rope->element(0), "Rope::element: index out of range");
}

TEST(AssertTest, TearingAnElementThatIsNotThereIsHeardAndChangesNothing) {
    if (!kAsserts) GTEST_SKIP() << "asserts are off in this build";
    RopeSimulation rope;
    rope.Build({0, 0.06f, 0}, {2, 0.06f, 0}, 2.0f);
    const int particles = rope.particleCount();
    const int elements = static_cast<int>(rope.elements().size());
    AssertRecorder asserts;
    // -1 and elements lie just outside the valid range of 0 to elements - 1. The recorder lets the
    // program run on after the assert, so it is Tear's own guard that has to leave the rope alone.
    rope.Tear(-1);
    rope.Tear(elements);
    EXPECT_EQ(asserts.heard(), (std::vector<std::string>{"Tear: no such element", "Tear: no such element"}));
    EXPECT_EQ(rope.particleCount(), particles);
    // A valid index raises no assert, and the tear adds one particle.
    rope.Tear(0);
    EXPECT_EQ(asserts.heard().size(), 2u);
    EXPECT_EQ(rope.particleCount(), particles + 1);
}

// Adds a rope to its solver from inside the solver's own step.
class AddsWhileStepping : public RopePinDriver {
  public:
    // Neither pointer is owned; the test sets both before the solver steps.
    RopeSolver* solver = nullptr;
    RopeSimulation* other = nullptr;
    void BeforeRopeStep(RopeSimulation&, float) override { solver->Add(*other); }
};

TEST(AssertTest, ChangingTheSolversRopesWhileItStepsThemIsHeard) {
    if (!kAsserts) GTEST_SKIP() << "asserts are off in this build";
    ColliderRegistry registry;
    RopeSolver solver(registry);
    RopeSimulation rope, other;
    rope.Build({0, 0.06f, 0}, {2, 0.06f, 0}, 2.0f);
    other.Build({0, 0.06f, 1}, {2, 0.06f, 1}, 2.0f);
    AddsWhileStepping driver;
    driver.solver = &solver;
    driver.other = &other;
    // Only rope goes in here, with the driver that adds other once Step is under way.
    solver.Add(rope, &driver);
    AssertRecorder asserts;
    solver.Step(0.02f);
    EXPECT_EQ(asserts.heard(), std::vector<std::string>{"RopeSolver::Add while the solver steps its ropes"});
    solver.Remove(other);
    EXPECT_EQ(asserts.heard().size(), 1u) << "between steps the list may change";
}

// Runs a frame of its own from inside the frame.
class FrameInAFrame : public Cloneable<FrameInAFrame> {
  public:
    void Update() override {
        // The flag is set before the inner Frame call, so if that frame reaches this Update again
        // it does not start yet another.
        if (!ran) {
            ran = true;
            Runtime::Current()->Frame(0.0f);
        }
    }
    bool ran = false;
};

TEST_F(RuntimeTest, AFrameRunInsideAFrameIsHeard) {
    if (!kAsserts) GTEST_SKIP() << "asserts are off in this build";
    GameObject::Create("Nested")->AddComponent<FrameInAFrame>();
    AssertRecorder asserts;
    Step();
    EXPECT_EQ(asserts.heard(), std::vector<std::string>{"Runtime::Frame called from inside a frame"});
}

}  // namespace
}  // namespace pulpline::test
