// The frame's phases in their order, seen from inside: a probe component notes every hook it gets and
// every engine call around it (input sampled, trigger calls, the rope's contact event, timed calls,
// tasks, the render hook), and two frames of its life are held against the table of what comes when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/rope/rope_solver.h"
#include "engine/scene/runtime.h"
#include "engine/tasks/task.h"

namespace pulpline {
namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

Task NoteEveryFrame() {
    for (;;) {
        Calls().push_back("Task");
        co_await NextFrame{};
    }
}

class PhaseProbe : public Cloneable<PhaseProbe> {
  public:
    void Awake() override {
        Calls().push_back("Awake");
        // Asked for during a frame, so due in a later frame's timed-call phase even with no delay.
        Invoke("Note", 0.0f, [] { Calls().push_back("TimedCall"); });
    }
    void OnEnable() override { Calls().push_back("OnEnable"); }
    void Start() override {
        Calls().push_back("Start");
        StartTask(NoteEveryFrame());  // its first step runs inside this call
    }
    void FixedUpdate() override { Calls().push_back("FixedUpdate"); }
    void OnTriggerEnter(Collider&) override { Calls().push_back("OnTriggerEnter"); }
    void Update() override { Calls().push_back("Update"); }
    void LateUpdate() override {
        Calls().push_back("LateUpdate");
        if (++lateUpdates == 2) Runtime::Current()->Destroy(gameObject());
    }
    void OnDisable() override { Calls().push_back("OnDisable"); }
    void OnDestroy() override { Calls().push_back("OnDestroy"); }

  private:
    int lateUpdates = 0;
};

struct NotedInput : InputSource {
    void Sample(InputState&, int, float) override { Calls().push_back("Input"); }
};

TEST(FramePhaseOrderTest, EveryPhaseComesInItsPlace) {
    Calls().clear();
    Runtime rt;
    NotedInput input;
    rt.SetInputSource(&input);
    rt.SetRenderHook([] { Calls().push_back("Render"); });
    rt.Service<RopeSolver>().Subscribe([](const RopeSolver&, auto) { Calls().push_back("RopeContacts"); });
    rt.scenes().Register(1, [] {
        Calls().push_back("SceneBuilt");
        // A trigger box on the probe, and a body inside it: their overlap begins in the first step.
        GameObject* zone = GameObject::Create("zone");
        zone->AddComponent<BoxCollider>()->isTrigger = true;
        zone->AddComponent<PhaseProbe>();
        GameObject* ball = GameObject::Create("ball");
        ball->AddComponent<SphereCollider>()->radius = 0.25f;
        Rigidbody* body = ball->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
    });
    rt.scenes().LoadScene(1);

    const struct {
        float dt;  // 0.02 is one fixed step, 0.04 two
        std::vector<std::string> calls;
    } frames[] = {
        {0.02f,
         {"SceneBuilt", "Awake", "OnEnable",                // 1. the load asked for before
          "Start", "Task",                                  // 2. Start, a task's first step
          "Input",                                          // 3.
          "FixedUpdate", "OnTriggerEnter", "RopeContacts",  // 4. one fixed step
          "Update",                                         // 5.
          "LateUpdate", "Render"}},                         // 7., 8.
        {0.04f,
         {"Input",                                                       // 3.
          "FixedUpdate", "RopeContacts", "FixedUpdate", "RopeContacts",  // 4. two steps, each whole
          "Update",                                                      // 5.
          "TimedCall", "Task",                                           // 6. timed calls, then tasks
          "LateUpdate", "Render",                                        // 7., 8.
          "OnDisable", "OnDestroy"}},                                    // 8. the destroy asked for above
        {0.02f, {"Input", "RopeContacts", "Render"}},                    // gone: only the engine's own calls
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        Calls().clear();
        rt.Frame(frames[i].dt);
        EXPECT_EQ(Calls(), frames[i].calls);
    }
}

}  // namespace
}  // namespace pulpline
