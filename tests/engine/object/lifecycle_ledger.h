// Test helper: a component that counts its lifecycle calls and notes every call that breaks the balance
// rules (OnDisable before OnDestroy, enables = disables (+ 1 while switched on), nothing on a switched-off
// or destroyed component). An optional action runs inside every hook, so tests can re-parent, deactivate
// or destroy from any of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/object/transform.h"
#include "engine/scene/runtime.h"

namespace pulpline::test {

struct LedgerTotals {
    int alive = 0;  // Ledger instances in memory (templates and copies included)
    int awakes = 0, enables = 0, disables = 0, destroys = 0;
    std::vector<std::string> faults;
};

inline LedgerTotals& Ledgers() {
    static LedgerTotals totals;
    return totals;
}

class Ledger : public Cloneable<Ledger> {
  public:
    enum class Hook { Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy };
    using Action = std::function<void(Ledger&, Hook)>;

    std::string tag = "ledger";
    Action action;
    int awakes = 0, enables = 0, disables = 0, destroys = 0, frameCalls = 0;

    Ledger() { ++Ledgers().alive; }
    // A copy has the settings, not the history.
    Ledger(const Ledger& o) : Cloneable(o), tag(o.tag), action(o.action) { ++Ledgers().alive; }
    ~Ledger() override {
        --Ledgers().alive;
        if (awakes != destroys) Fault("freed without OnDestroy");
    }

    bool switchedOn() const { return enables == disables + 1; }

    void Awake() override {
        if (awakes > 0) Fault("second Awake");
        ++awakes;
        ++Ledgers().awakes;
        Act(Hook::Awake);
    }
    void OnEnable() override {
        if (!awakes || destroys || enables != disables) Fault("OnEnable out of turn");
        ++enables;
        ++Ledgers().enables;
        Act(Hook::OnEnable);
    }
    void Start() override { FrameCall("Start", Hook::Start); }
    void FixedUpdate() override { FrameCall("FixedUpdate", Hook::FixedUpdate); }
    void Update() override { FrameCall("Update", Hook::Update); }
    void LateUpdate() override { FrameCall("LateUpdate", Hook::LateUpdate); }
    void OnDisable() override {
        if (!switchedOn() || destroys) Fault("OnDisable out of turn");
        ++disables;
        ++Ledgers().disables;
        Act(Hook::OnDisable);
    }
    void OnDestroy() override {
        if (enables != disables) Fault("OnDestroy while enabled");
        if (!awakes || destroys) Fault("OnDestroy out of turn");
        ++destroys;
        ++Ledgers().destroys;
        Act(Hook::OnDestroy);
    }

  private:
    void FrameCall(const char* what, Hook hook) {
        if (!switchedOn() || destroys) Fault(std::string(what) + " on a switched-off component");
        ++frameCalls;
        Act(hook);
    }
    void Act(Hook hook) {
        if (action) action(*this, hook);
    }
    void Fault(const std::string& what) const { Ledgers().faults.push_back(tag + ": " + what); }
};

// Every Ledger under the loaded scenes, inactive ones included.
inline std::vector<Ledger*> LiveLedgers() {
    std::vector<Ledger*> out;
    SceneManager& scenes = Runtime::Current()->scenes();
    for (Scene* s : {&scenes.activeScene(), &scenes.persistentScene()})
        for (size_t i = 0; i < s->rootCount(); ++i) s->root(i)->GetComponentsInChildren<Ledger>(out, true);
    return out;
}

// Switched on exactly when active and enabled, for every live Ledger; returns the offenders' tags.
inline std::vector<std::string> LedgersOutOfStep() {
    std::vector<std::string> out;
    for (Ledger* l : LiveLedgers())
        if (l->switchedOn() != l->isActiveAndEnabled()) out.push_back(l->tag);
    return out;
}

}  // namespace pulpline::test
