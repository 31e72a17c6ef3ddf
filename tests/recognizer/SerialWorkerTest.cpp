/*
 * Checks a worker that runs posted tasks one after another on a thread of its own. Flush waits
 * until the tasks posted so far have run, and destruction does the same for those still queued. An
 * optional callback runs on the same thread when no task waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "recognizer/SerialWorker.h"

namespace Vell::Recognizer {
namespace {

TEST(SerialWorker, RunsTasksInPostingOrderOnItsOwnThread) {
    std::vector<int> order;
    std::thread::id workerThread;
    {
        SerialWorker worker;
        for (int i = 0; i < 100; ++i) {
            worker.Post([&, i] {
                order.push_back(i);
                workerThread = std::this_thread::get_id();
            });
        }
        // The vector and the thread id are written without a lock; reading them here is sound only
        // because Flush has waited for the tasks.
        worker.Flush();
        EXPECT_EQ(order.size(), 100u);
        EXPECT_NE(workerThread, std::this_thread::get_id());
    }
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(SerialWorker, DestructionRunsWhatWasPosted) {
    std::atomic<int> ran{0};
    {
        SerialWorker worker;
        for (int i = 0; i < 10; ++i) worker.Post([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 10);
}

TEST(SerialWorker, AFailingTaskDoesNotStopTheWorker) {
    SerialWorker worker;
    bool after = false;
    worker.Post([] { throw std::runtime_error("boom"); });
    worker.Post([&] { after = true; });
    worker.Flush();
    EXPECT_TRUE(after);
}

TEST(SerialWorker, IdleWorkRunsWhenNoTaskWaits) {
    std::promise<std::thread::id> idleThread;
    std::atomic<bool> told{false};
    SerialWorker worker(
        [&] {
            // Idle work can run many times, and a second set_value would throw, so only the first
            // run sets the promise.
            if (!told.exchange(true)) idleThread.set_value(std::this_thread::get_id());
        },
        std::chrono::milliseconds(1));
    std::thread::id taskThread;
    worker.Post([&] { taskThread = std::this_thread::get_id(); });
    worker.Flush();
    std::future<std::thread::id> idle = idleThread.get_future();
    ASSERT_EQ(idle.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(idle.get(), taskThread);
}

}  // namespace
}  // namespace Vell::Recognizer
