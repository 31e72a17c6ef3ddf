/*
 * Keeps a record for each adopted coroutine and resumes it when its wait is over. Start and
 * StartChild adopt a coroutine and run it at once; the awaiters then store the wait in its record,
 * and the two frame passes or Finish resume it later. Records sit behind unique_ptr and leave the
 * list in Compact, so a record reference stays good while nested resumes append tasks. A resume
 * can start, finish or stop other tasks, which is why the loops go by index up to a count taken
 * beforehand.
 */
#include "engine/core/TaskScheduler.h"

#include <algorithm>

namespace Vell::Engine {

namespace {
// Summed frame times can fall just short of a deadline; without this slack a wait due at 0.5 would
// miss the frame whose clock reads 0.4999999999.
constexpr double kTimeEpsilon = 1e-9;
}

TaskScheduler::~TaskScheduler() {
    for (auto& record : _tasks) {
        if (record->coroutine) record->coroutine.destroy();
        record->coroutine = nullptr;
    }
}

TaskHandle TaskScheduler::Start(const Component* owner, Task task, std::string name) {
    Task::Handle coroutine = task.Release();
    if (!coroutine) return {};
    TaskHandle handle = Adopt(owner, coroutine, std::move(name));
    // Runs to the first wait, so the returned handle may already name an ended task.
    Resume(*Find(handle.Id()));
    return handle;
}

TaskHandle TaskScheduler::Adopt(const Component* owner, Task::Handle coroutine, std::string name) {
    auto record = std::make_unique<TaskRecord>();
    record->id = _nextId++;
    record->name = std::move(name);
    record->owner = owner;
    record->scheduler = this;
    record->coroutine = coroutine;
    coroutine.promise().record = record.get();
    uint64_t id = record->id;
    _tasks.push_back(std::move(record));
    return TaskHandle(this, id);
}

TaskRecord* TaskScheduler::Find(uint64_t id) const {
    // Records are kept in start order, so ids ascend.
    auto it = std::lower_bound(_tasks.begin(), _tasks.end(), id,
                               [](const std::unique_ptr<TaskRecord>& r, uint64_t value) { return r->id < value; });
    return (it != _tasks.end() && (*it)->id == id) ? it->get() : nullptr;
}

void TaskScheduler::Resume(TaskRecord& record) {
    record.running = true;
    record.wait = TaskWait::None;
    ++_resumeDepth;
    record.coroutine.resume();
    --_resumeDepth;
    record.running = false;
    AfterResume(record);
}

void TaskScheduler::AfterResume(TaskRecord& record) {
    // A task stopped during its own resume is destroyed here, once that resume has returned;
    // destroying a coroutine that is not suspended is undefined behaviour.
    if (record.stopped) {
        if (record.coroutine) record.coroutine.destroy();
        record.coroutine = nullptr;
        return;
    }
    if (record.coroutine.done()) Finish(record);
}

void TaskScheduler::Finish(TaskRecord& record) {
    record.finished = true;
    if (record.coroutine) record.coroutine.destroy();
    record.coroutine = nullptr;
    const uint64_t id = record.id;
    const size_t count = _tasks.size();
    for (size_t i = 0; i < count; ++i) {
        TaskRecord& waiter = *_tasks[i];
        if (waiter.wait != TaskWait::Task || waiter.waitingOn != id) continue;
        // A parent still inside StartChild counts as running and is passed over; StartChild itself
        // then sees that the child has ended.
        if (waiter.running || waiter.finished || waiter.stopped) continue;
        if (waiter.child == id) waiter.child = 0;
        waiter.waitingOn = 0;
        Resume(waiter);
    }
}

// Waiters are not woken here. ResumeFrameTasks picks them up, because IsDue sees that their target
// no longer runs.
void TaskScheduler::Stop(uint64_t id) {
    TaskRecord* record = Find(id);
    if (!record || record->finished || record->stopped) return;
    record->stopped = true;
    if (record->child) Stop(record->child);
    if (!record->running) {
        if (record->coroutine) record->coroutine.destroy();
        record->coroutine = nullptr;
    }
}

void TaskScheduler::StopByName(const Component* owner, std::string_view name) {
    const size_t count = _tasks.size();
    for (size_t i = 0; i < count; ++i) {
        TaskRecord& record = *_tasks[i];
        if (record.owner == owner && record.name == name) Stop(record.id);
    }
}

void TaskScheduler::StopOwnedBy(const Component* owner) {
    const size_t count = _tasks.size();
    for (size_t i = 0; i < count; ++i) {
        if (_tasks[i]->owner == owner) Stop(_tasks[i]->id);
    }
}

void TaskScheduler::StopAll() {
    const size_t count = _tasks.size();
    for (size_t i = 0; i < count; ++i) Stop(_tasks[i]->id);
}

bool TaskScheduler::IsRunning(uint64_t id) const {
    const TaskRecord* record = Find(id);
    return record && !record->finished && !record->stopped;
}

size_t TaskScheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(_tasks.begin(), _tasks.end(), [](const auto& r) {
        return !r->finished && !r->stopped;
    }));
}

bool TaskScheduler::IsDue(const TaskRecord& record) const {
    if (record.finished || record.stopped || record.running) return false;
    // A wait begun in frame 7 is due in frame 8 at the earliest, even with 0 seconds. Waits on a
    // task store 0 and so pass this test.
    if (_clock.FrameCount() <= record.waitFrame) return false;
    switch (record.wait) {
        case TaskWait::Seconds: return _clock.Time() + kTimeEpsilon >= record.resumeAt;
        case TaskWait::RealtimeSeconds: return _clock.UnscaledTime() + kTimeEpsilon >= record.resumeAt;
        case TaskWait::NextFrame: return true;
        case TaskWait::Task: return !IsRunning(record.waitingOn);
        case TaskWait::EndOfFrame:
        case TaskWait::None: return false;
    }
    return false;
}

void TaskScheduler::ResumeFrameTasks() {
    const size_t count = _tasks.size();
    for (size_t i = 0; i < count; ++i) {
        TaskRecord& record = *_tasks[i];
        if (!IsDue(record)) continue;
        if (record.wait == TaskWait::Task) {
            if (record.child == record.waitingOn) record.child = 0;
            record.waitingOn = 0;
        }
        Resume(record);
    }
}

void TaskScheduler::ResumeEndOfFrameTasks() {
    const size_t count = _tasks.size();
    for (size_t i = 0; i < count; ++i) {
        TaskRecord& record = *_tasks[i];
        if (record.wait != TaskWait::EndOfFrame || record.finished || record.stopped || record.running) continue;
        Resume(record);
    }
    // Records must not be erased while a resume further up the call stack still refers to one.
    if (_resumeDepth == 0) Compact();
}

void TaskScheduler::Compact() {
    std::erase_if(_tasks, [](const std::unique_ptr<TaskRecord>& record) {
        // Erasing keeps the start order that Find's binary search needs. An erased id is no longer
        // found, so old handles report the task as ended.
        return (record->finished || record->stopped) && !record->running && !record->coroutine;
    });
}

void TaskScheduler::SuspendFor(Task::Handle handle, TaskWait wait, double seconds) {
    TaskRecord& record = *handle.promise().record;
    record.wait = wait;
    record.waitFrame = _clock.FrameCount();
    double now = wait == TaskWait::RealtimeSeconds ? _clock.UnscaledTime() : _clock.Time();
    // The deadline is absolute on the chosen clock: 0.5 seconds asked for at time 2.0 gives 2.5.
    record.resumeAt = now + seconds;
}

void TaskScheduler::SuspendOnTask(Task::Handle handle, uint64_t target) {
    TaskRecord& record = *handle.promise().record;
    record.wait = TaskWait::Task;
    record.waitingOn = target;
    record.waitFrame = 0;  // may resume in the same frame the target ends
}

bool TaskScheduler::StartChild(Task::Handle parent, Task::Handle child) {
    TaskRecord& parentRecord = *parent.promise().record;
    TaskHandle childHandle = Adopt(parentRecord.owner, child, parentRecord.name);
    TaskRecord* childRecord = Find(childHandle.Id());
    // The link is recorded before the child runs, so that stopping the parent from inside the
    // child also reaches the child.
    parentRecord.wait = TaskWait::Task;
    parentRecord.waitingOn = childRecord->id;
    parentRecord.waitFrame = 0;
    parentRecord.child = childRecord->id;
    Resume(*childRecord);
    // Re-find: the child record may have been compacted only at end of frame, so it is still here.
    if (!IsRunning(parentRecord.child)) {
        parentRecord.wait = TaskWait::None;
        parentRecord.waitingOn = 0;
        parentRecord.child = 0;
        return false;  // the child ended at once: carry on without suspending
    }
    return true;
}

}  // namespace Vell::Engine
