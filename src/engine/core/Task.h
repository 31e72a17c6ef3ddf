#pragma once
// Frame tasks: C++20 coroutines resumed by the frame loop.
//
//   Task Blink(Image& image) {
//       co_await WaitForSeconds{0.5f};      // game clock; stands still at time scale 0
//       co_await WaitForSecondsRealtime{1}; // unscaled clock
//       co_await NextFrame{};
//       co_await EndOfFrame{};
//       co_await OtherRoutine();            // runs as a child; resumes when it ends
//       co_await someHandle;                // until another started task ends
//   }
//
// Contract: a task runs at once, when started, up to its first wait. A wait
// never ends in the frame it began. Waiting tasks are resumed once per frame,
// after the components' Update, in the order they were started; EndOfFrame
// waits resume after LateUpdate. When a task ends, the tasks waiting on it
// resume right away. A stopped task never resumes (its coroutine frame is
// destroyed); stopping a task stops the child it is waiting on.
#include <coroutine>
#include <cstdint>
#include <string>

namespace Vell::Engine {

class TaskScheduler;
struct TaskRecord;

class Task {
public:
    struct promise_type {
        TaskRecord* record = nullptr;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) : _handle(handle) {}
    Task(Task&& other) noexcept : _handle(other._handle) { other._handle = nullptr; }
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    // Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle handle = _handle;
        _handle = nullptr;
        return handle;
    }
    explicit operator bool() const { return static_cast<bool>(_handle); }

    // co_await of a not yet started task: it runs as a child of the awaiting one.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

private:
    Handle _handle;
};

// Identifies a started task. Cheap to copy; stays valid (and reports the
// task as finished) after the task ends.
class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(TaskScheduler* scheduler, uint64_t id) : _scheduler(scheduler), _id(id) {}
    bool IsValid() const { return _scheduler != nullptr && _id != 0; }
    // True while the task has neither ended nor been stopped.
    bool IsRunning() const;
    uint64_t Id() const { return _id; }
    void Stop() const;
    bool operator==(const TaskHandle& other) const { return _id == other._id && _scheduler == other._scheduler; }

    struct Awaiter {
        TaskScheduler* scheduler;
        uint64_t id;
        bool await_ready() const noexcept;
        void await_suspend(Task::Handle waiting) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{_scheduler, _id}; }

private:
    TaskScheduler* _scheduler = nullptr;
    uint64_t _id = 0;
};

struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle waiting) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle waiting) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle waiting) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle waiting) const;
    void await_resume() const noexcept {}
};

}  // namespace Vell::Engine
