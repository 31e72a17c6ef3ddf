/*
 * Hands work from other threads to one thread through a queue. Post adds under the mutex and wakes
 * Run, which pops one task at a time and turns to idle work or sleep when the queue is empty. The
 * destructor sets the stop flag under the same mutex, and Run looks at it after finding the queue
 * empty, so tasks already posted still run.
 */
#include "recognizer/SerialWorker.h"

#include <future>

#include "engine/log/Log.h"

namespace Vell::Recognizer {

// The thread is the last member, so the mutex, queue and flag exist before Run starts.
SerialWorker::SerialWorker(Task idleWork, std::chrono::milliseconds idleInterval)
    : _idleWork(std::move(idleWork)), _idleInterval(idleInterval), _thread([this] { Run(); }) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

bool SerialWorker::Post(Task task) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return false;
        _tasks.push_back(std::move(task));
    }
    _wake.notify_one();
    return true;
}

void SerialWorker::Flush() {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    if (Post([&done] { done.set_value(); })) finished.wait();
}

void SerialWorker::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        if (!_tasks.empty()) {
            Task task = std::move(_tasks.front());
            _tasks.pop_front();
            // Released while the task runs, so that a task can itself call Post without deadlock.
            lock.unlock();
            try {
                task();
            } catch (const std::exception& e) {
                Engine::Log::Error(std::string("Recognizer worker: task failed: ") + e.what());
            } catch (...) {
                Engine::Log::Error("Recognizer worker: task failed");
            }
            lock.lock();
            continue;
        }
        if (_stopping) return;
        if (_idleWork) {
            _wake.wait_for(lock, _idleInterval);
            if (!_tasks.empty() || _stopping) continue;
            lock.unlock();
            try {
                _idleWork();
            } catch (const std::exception& e) {
                Engine::Log::Error(std::string("Recognizer worker: idle work failed: ") + e.what());
            }
            lock.lock();
        } else {
            _wake.wait(lock);
        }
    }
}

}  // namespace Vell::Recognizer
