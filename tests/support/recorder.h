// Test helpers: a component that records every lifecycle call, and a runtime fixture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"

namespace pulpline::test {

// Shared journal of "name:Call" entries.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Rare calls go to the journal, where their order across several recorders can be compared; the
// per-frame ones are counted, so long runs do not flood it.
class Recorder : public Cloneable<Recorder> {
  public:
    std::string tag = "r";
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override {
        // Notes the first Update alone, enough to place it after Start; later ones just raise the
        // counter.
        if (updates++ == 0) Note("Update");
    }
    void LateUpdate() override { ++lateUpdates; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }

  private:
    void Note(const char* what) { Journal().push_back(tag + ":" + what); }
};

class RuntimeTest : public ::testing::Test {
  protected:
    // The journal is static and outlives each test, so entries of the previous one are dropped
    // here.
    RuntimeTest() { Journal().clear(); }
    void Step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) rt.Frame(dt);
    }
    // Rounds to the nearest whole frame: 0.1 s at 1/60 gives about 6.5 after adding the half, cut
    // to 6. Plain truncation could lose a frame to float error.
    void Simulate(float seconds, float dt = 1.0f / 60.0f) { Step(static_cast<int>(seconds / dt + 0.5f), dt); }
    std::vector<std::string> TakeJournal() {
        auto j = Journal();
        Journal().clear();
        return j;
    }
    // The tag is set after AddComponent returns, so any call made during it is journaled under the
    // default "r".
    Recorder* AddRecorder(GameObject* g, const std::string& tag) {
        auto* r = g->AddComponent<Recorder>();
        r->tag = tag;
        return r;
    }

    Runtime rt;
};

}  // namespace pulpline::test
