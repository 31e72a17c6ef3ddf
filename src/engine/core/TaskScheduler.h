#pragma once
// Runs frame tasks for one world; see Task.h for the contract.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameClock.h"
#include "engine/core/Task.h"

namespace Vell::Engine {

class Component;

enum class TaskWait { None, Seconds, RealtimeSeconds, NextFrame, EndOfFrame, Task };

struct TaskRecord {
    uint64_t id = 0;
    std::string name;
    const Component* owner = nullptr;
    TaskScheduler* scheduler = nullptr;
    Task::Handle coroutine;
    TaskWait wait = TaskWait::None;
    double resumeAt = 0;
    uint64_t waitFrame = 0;
    uint64_t waitingOn = 0;  // the task this one waits for
    uint64_t child = 0;      // a child started by co_await of a Task
    bool running = false;    // inside resume right now
    bool finished = false;
    bool stopped = false;
};

class TaskScheduler {
public:
    explicit TaskScheduler(const GameClock& clock) : _clock(clock) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    TaskHandle Start(const Component* owner, Task task, std::string name = {});
    void Stop(uint64_t id);
    void StopByName(const Component* owner, std::string_view name);
    void StopOwnedBy(const Component* owner);
    void StopAll();

    bool IsRunning(uint64_t id) const;
    // Tasks not yet ended or stopped.
    size_t RunningCount() const;

    // Resume tasks whose wait is over (not EndOfFrame waits), in start order.
    void ResumeFrameTasks();
    // Resume tasks waiting for the end of the frame, then drop finished ones.
    void ResumeEndOfFrameTasks();

    const GameClock& Clock() const { return _clock; }

    // Used by the awaiters.
    void SuspendFor(Task::Handle handle, TaskWait wait, double seconds);
    void SuspendOnTask(Task::Handle handle, uint64_t target);
    bool StartChild(Task::Handle parent, Task::Handle child);

private:
    TaskRecord* Find(uint64_t id) const;
    void Resume(TaskRecord& record);
    void AfterResume(TaskRecord& record);
    void Finish(TaskRecord& record);
    bool IsDue(const TaskRecord& record) const;
    TaskHandle Adopt(const Component* owner, Task::Handle coroutine, std::string name);
    void Compact();

    const GameClock& _clock;
    uint64_t _nextId = 1;
    std::vector<std::unique_ptr<TaskRecord>> _tasks;  // in start order
    int _resumeDepth = 0;
};

}  // namespace Vell::Engine
