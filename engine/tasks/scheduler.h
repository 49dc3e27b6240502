// Scheduler: runs frame tasks. Each running task advances once per frame (frame phase "tasks"), waits
// one frame or some scaled seconds, and can be killed by its handle. A task may name a target object
// or an owning component: it ends before its next step once the target is destroyed, or once the
// owner is destroyed or its object is inactive, so no task ever touches a destroyed object.
#pragma once

#include <vector>

#include "engine/object/ref.h"
#include "engine/tasks/task.h"

namespace pulpline {

class Component;

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Starts `task` and takes its first step at once. `target`: the task ends once it is destroyed, and
    // never runs when it already is.
    TaskHandle Run(Task task, Ref<Object> target = {});
    // Kills one task (no further step). Safe from inside a running task, including itself.
    void Kill(TaskHandle handle);
    void KillAll();
    bool IsRunning(TaskHandle handle) const;
    int runningCount() const;

    // Frame phase: advances every task whose wait is over. `now` is the scaled time in seconds.
    void Step(double now);

    // Used by Component::StartTask and by deactivation.
    TaskHandle RunOwned(Task task, Component* owner);
    void KillOwnedBy(const Component* owner);

  private:
    struct Entry {
        Task::Handle coroutine;
        uint64_t id = 0;
        Ref<Object> target;
        bool hasTarget = false;
        Ref<Component> owner;
        bool hasOwner = false;
        double resumeAt = 0.0;  // for second waits
        int startFrame = -1;    // frame it was started in; its next step belongs to a later frame
        bool killed = false;
    };

    TaskHandle Start(Entry entry);
    // Runs one step of entries_[index]; returns false when the task has ended.
    bool Advance(size_t index, double now);
    bool ShouldStop(const Entry& e) const;
    void Sweep();

    static constexpr size_t kReservedEntries = 256;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    double now_ = 0.0;
    int running_ = 0;  // depth of Advance calls, so kills inside a task are deferred
};

// Convenience wrappers on the live runtime's scheduler.
TaskHandle RunTask(Task task, Ref<Object> target = {});
void KillTask(TaskHandle handle);
void KillAllTasks();

}  // namespace pulpline
