#pragma once
// One worker thread running posted tasks strictly in posting order. While no
// task waits it calls its idle work about every `idleInterval` (the
// recogniser decodes the audio that has arrived). Tasks and idle work never
// overlap. Destruction runs the tasks already posted, then joins.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Vell::Recognizer {

class SerialWorker {
public:
    using Task = std::function<void()>;

    explicit SerialWorker(Task idleWork = {}, std::chrono::milliseconds idleInterval = std::chrono::milliseconds(20));
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Any thread. Returns false (task dropped) once destruction has begun.
    bool Post(Task task);
    // Blocks until every task posted before the call has run. Not from the
    // worker itself. For tests, tools and shutdown only.
    void Flush();
    bool OnWorkerThread() const { return std::this_thread::get_id() == _thread.get_id(); }

private:
    void Run();

    Task _idleWork;
    std::chrono::milliseconds _idleInterval;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Task> _tasks;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace Vell::Recognizer
