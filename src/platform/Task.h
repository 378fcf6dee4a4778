// Task: a coroutine the engine resumes once per frame, for multi-frame work (scene loading,
// delayed saves, timed pauses) on the main thread. No threads.
//
//   Task Blink(Engine& e) { co_await NextFrame{}; co_await WaitSeconds{e, 0.5f}; ... }
//   engine.StartTask(Blink(engine), owner);   // stops when `owner` is destroyed
#pragma once

#include <coroutine>
#include <memory>
#include <utility>

namespace platform {

// Completion of an asynchronous engine operation (a scene load).
struct AsyncOperation {
    bool isDone = false;
};

// What a suspended task waits for. Kept trivially destructible on purpose: GCC 12 destroys
// temporaries in a co_await expression twice when they own resources, so awaiters hold only
// plain pointers and numbers (the coroutine's own locals keep the objects alive).
struct TaskWait {
    enum class Kind { NextFrame, Operation, Until } kind = Kind::NextFrame;
    const AsyncOperation* op = nullptr;
    const double* clock = nullptr;
    double until = 0;
    bool Ready() const {
        switch (kind) {
            case Kind::Operation: return !op || op->isDone;
            case Kind::Until: return *clock >= until;
            default: return true;
        }
    }
};

class Task {
public:
    struct promise_type {
        TaskWait wait;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // Runs at once up to its first wait, like a coroutine started from a button handler.
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Game rules never throw; an escaped exception is a programming error.
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_handle(h) {}
    Task(Task&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Task() {
        if (m_handle) m_handle.destroy();
    }

    bool done() const { return !m_handle || m_handle.done(); }
    // Resume if its wait is over. Returns true when the task has finished.
    bool Step() {
        if (done()) return true;
        // The Task object may move while the coroutine runs (its list grows): keep the handle.
        Handle h = m_handle;
        if (!h.promise().wait.Ready()) return false;
        h.resume();
        return h.done();
    }

private:
    Handle m_handle;
};

// Base of the awaiters: suspend unless already satisfied, and leave the wait in the promise.
template <class Self>
struct TaskAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        h.promise().wait = static_cast<const Self*>(this)->Wait();
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: continue on the next frame.
struct NextFrame : TaskAwaiter<NextFrame> {
    TaskWait Wait() const { return {}; }
};

// co_await WaitFor{op.get()}: continue once the operation is done (none: the next frame).
// Keep the operation's shared_ptr in a local of the coroutine.
struct WaitFor : TaskAwaiter<WaitFor> {
    const AsyncOperation* op = nullptr;
    explicit WaitFor(const AsyncOperation* o) : op(o) {}
    bool await_ready() const noexcept { return !op || op->isDone; }
    TaskWait Wait() const { return {TaskWait::Kind::Operation, op, nullptr, 0}; }
};

// co_await engine.WaitSeconds(s): continue once that much game time has passed.
struct WaitSeconds : TaskAwaiter<WaitSeconds> {
    const double* clock = nullptr;
    double until = 0;
    WaitSeconds(const double* c, double u) : clock(c), until(u) {}
    bool await_ready() const noexcept { return *clock >= until; }
    TaskWait Wait() const { return {TaskWait::Kind::Until, nullptr, clock, until}; }
};

// For any other condition: `while (!cond()) co_await NextFrame{};`

}  // namespace platform
