/*
 * Connects the coroutine types to the scheduler. An awaiter finds its scheduler through the record
 * in the waiting coroutine's promise, or through the handle it was given, and leaves it to the
 * scheduler when to resume. A Task owns its coroutine frame until Release hands it over, while a
 * TaskHandle holds only an id and can outlast the task.
 */
#include "engine/core/Task.h"

#include <exception>

#include "engine/core/TaskScheduler.h"
#include "engine/log/Log.h"

namespace Vell::Engine {

// Returning normally lets the coroutine reach its final suspend point, so the scheduler finishes
// it and wakes its waiters as after a normal end.
void Task::promise_type::unhandled_exception() {
    std::string name = record ? record->name : std::string();
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error("Frame task '" + name + "' failed: " + error.what());
    } catch (...) {
        Log::Error("Frame task '" + name + "' failed with an unknown exception");
    }
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = other._handle;
        other._handle = nullptr;
    }
    return *this;
}

Task::~Task() {
    if (_handle) _handle.destroy();
}

static TaskScheduler& SchedulerOf(Task::Handle handle) { return *handle.promise().record->scheduler; }

bool Task::ChildAwaiter::await_suspend(Handle parent) {
    return SchedulerOf(parent).StartChild(parent, child);
}

bool TaskHandle::IsRunning() const { return _scheduler && _scheduler->IsRunning(_id); }

void TaskHandle::Stop() const {
    if (_scheduler) _scheduler->Stop(_id);
}

// True skips the suspension: awaiting an empty handle or an ended task carries on at once.
bool TaskHandle::Awaiter::await_ready() const noexcept { return !scheduler || !scheduler->IsRunning(id); }

void TaskHandle::Awaiter::await_suspend(Task::Handle waiting) const { scheduler->SuspendOnTask(waiting, id); }

void WaitForSeconds::await_suspend(Task::Handle waiting) const {
    SchedulerOf(waiting).SuspendFor(waiting, TaskWait::Seconds, seconds);
}

void WaitForSecondsRealtime::await_suspend(Task::Handle waiting) const {
    SchedulerOf(waiting).SuspendFor(waiting, TaskWait::RealtimeSeconds, seconds);
}

void NextFrame::await_suspend(Task::Handle waiting) const {
    SchedulerOf(waiting).SuspendFor(waiting, TaskWait::NextFrame, 0);
}

void EndOfFrame::await_suspend(Task::Handle waiting) const {
    SchedulerOf(waiting).SuspendFor(waiting, TaskWait::EndOfFrame, 0);
}

}  // namespace Vell::Engine
