// Frame tasks: C++20 coroutines advanced once per frame by the Scheduler.
//   Task Blink(Ref<Transform> t) { while (t) { ...; co_await NextFrame{}; } }
// A task waits one frame with `co_await NextFrame{}` or some scaled seconds with
// `co_await WaitSeconds{s}`. A Task object owns its coroutine until it is handed to a scheduler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/tasks/coro.h"
#include "engine/tasks/task_frames.h"

namespace pulpline {

// Identifies a running task; 0 is "no task".
struct TaskHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TaskHandle&) const = default;
};

struct NextFrame {};
struct WaitSeconds {
    float seconds = 0.0f;
};

class Task {
  public:
    struct promise_type {
        enum class Wait : uint8_t { None, Frame, Seconds };
        Wait wait = Wait::None;
        float seconds = 0.0f;

        // Frames are reused by size (task_frames.h): starting a task in a running game costs no heap.
        static void* operator new(std::size_t size) { return task_frames::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            task_frames::Free(frame, size);
        }

        Task get_return_object() { return Task(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        // Tasks start suspended; the scheduler takes their first step.
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        coro::suspend_always await_transform(NextFrame) {
            wait = Wait::Frame;
            return {};
        }
        coro::suspend_always await_transform(WaitSeconds w) {
            wait = Wait::Seconds;
            seconds = w.seconds;
            return {};
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Gives up ownership (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

}  // namespace pulpline
