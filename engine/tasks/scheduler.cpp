#include "engine/tasks/scheduler.h"

#include <algorithm>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/scene/runtime.h"

namespace pulpline {

// Room for more tasks at once than a level runs, so starting one never grows the list mid-level.
Scheduler::Scheduler() { entries_.reserve(kReservedEntries); }

Scheduler::~Scheduler() {
    for (Entry& e : entries_)
        if (e.coroutine) e.coroutine.destroy();
}

TaskHandle Scheduler::Run(Task task, Ref<Object> target) {
    Entry e;
    e.coroutine = task.Release();
    // A Ref that was set counts as a target even if it already reads empty: such a task never runs.
    e.hasTarget = target.control() != nullptr;
    e.target = std::move(target);
    return Start(std::move(e));
}

TaskHandle Scheduler::RunOwned(Task task, Component* owner) {
    Entry e;
    e.coroutine = task.Release();
    e.owner = owner;
    e.hasOwner = true;
    return Start(std::move(e));
}

TaskHandle Scheduler::Start(Entry entry) {
    if (!entry.coroutine) return {};
    entry.id = nextId_++;
    // Waits started now count from the current frame's time, not the last task phase's.
    if (Runtime* rt = Runtime::Current()) {
        now_ = rt->scaledClock();
        entry.startFrame = rt->time().frameCount;
    }
    const TaskHandle handle{entry.id};
    entries_.push_back(std::move(entry));
    if (!Advance(entries_.size() - 1, now_)) {
        if (running_ == 0) Sweep();
    }
    return handle;
}

bool Scheduler::ShouldStop(const Entry& e) const {
    if (e.killed) return true;
    if (e.hasTarget && !e.target) return true;
    if (e.hasOwner) {
        Component* owner = e.owner.get();
        const GameObject* g = owner ? owner->gameObject() : nullptr;
        if (!g || !g->live() || !g->activeInHierarchy()) return true;
    }
    return false;
}

bool Scheduler::Advance(size_t index, double now) {
    Entry& e = entries_[index];
    if (ShouldStop(e)) {
        e.killed = true;
        return false;
    }
    Task::Handle h = e.coroutine;
    ++running_;
    h.resume();
    --running_;
    Entry& after = entries_[index];  // the vector may have grown while the task ran
    if (after.killed || h.done()) {
        after.killed = true;
        return false;
    }
    auto& p = h.promise();
    after.resumeAt = p.wait == Task::promise_type::Wait::Seconds ? now + p.seconds : now;
    return true;
}

void Scheduler::Step(double now) {
    now_ = now;
    // A task started earlier in this frame (Start, Update, a timed call) has taken its first step
    // already; stepping it again now would run two steps in one frame.
    Runtime* rt = Runtime::Current();
    const int frame = rt ? rt->time().frameCount : -2;
    const size_t count = entries_.size();  // tasks started during this phase wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.killed || e.startFrame == frame) continue;
        if (ShouldStop(e)) {
            e.killed = true;
            continue;
        }
        const auto wait = e.coroutine.promise().wait;
        // Same slack as timed calls, so rounding of a wait's seconds never costs it a frame.
        if (wait == Task::promise_type::Wait::Seconds && now + 1e-6 < e.resumeAt) continue;
        Advance(i, now);
    }
    Sweep();
}

void Scheduler::Sweep() {
    auto dead = [](Entry& e) {
        if (!e.killed) return false;
        if (e.coroutine) e.coroutine.destroy();
        if (e.hasOwner)
            if (Component* owner = e.owner.get()) --owner->ownedTasks_;
        return true;
    };
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), dead), entries_.end());
}

void Scheduler::Kill(TaskHandle handle) {
    for (Entry& e : entries_)
        if (e.id == handle.id) e.killed = true;
    if (running_ == 0) Sweep();
}

void Scheduler::KillAll() {
    for (Entry& e : entries_) e.killed = true;
    if (running_ == 0) Sweep();
}

void Scheduler::KillOwnedBy(const Component* owner) {
    for (Entry& e : entries_)
        if (e.hasOwner && e.owner.get() == owner) e.killed = true;
    if (running_ == 0) Sweep();
}

bool Scheduler::IsRunning(TaskHandle handle) const {
    for (const Entry& e : entries_)
        if (e.id == handle.id) return !e.killed && !ShouldStop(e);
    return false;
}

int Scheduler::runningCount() const {
    int n = 0;
    for (const Entry& e : entries_)
        if (!e.killed) ++n;
    return n;
}

TaskHandle RunTask(Task task, Ref<Object> target) {
    return Runtime::Current()->scheduler().Run(std::move(task), std::move(target));
}
void KillTask(TaskHandle handle) { Runtime::Current()->scheduler().Kill(handle); }
void KillAllTasks() { Runtime::Current()->scheduler().KillAll(); }

}  // namespace pulpline
