/*
 * Checks that posted work runs in order when the queue is drained, and that named messages reach
 * the drain's handler with their parts intact.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/MessageQueue.h"

using namespace Vell::Engine;

TEST(MessageQueue, DeliversInPostingOrderAcrossThreadsAndDefersMessagesPostedWhileDraining) {
    MessageQueue queue;
    std::vector<int> order;
    std::thread producer([&] {
        for (int i = 0; i < 1000; ++i) queue.Post([&order, i] { order.push_back(i); });
    });
    producer.join();
    // Drain runs the 1000 numbered messages and this outer one, hence 1001. The inner message is
    // posted during that drain, so it stays pending for the next, where it appends -1.
    queue.Post([&] { queue.Post([&] { order.push_back(-1); }); });
    EXPECT_EQ(queue.Drain(nullptr), 1001u);
    ASSERT_EQ(order.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(queue.Pending(), 1u);
    queue.Drain(nullptr);
    EXPECT_EQ(order.back(), -1);
}

TEST(MessageQueue, NamedMessagesGoToTheHandler) {
    MessageQueue queue;
    queue.PostNamed("SpeechController", "ReceivedRealtimeSpeechResult", "hello there");
    NamedMessage seen;
    queue.Drain([&](const NamedMessage& message) { seen = message; });
    EXPECT_EQ(seen.target, "SpeechController");
    EXPECT_EQ(seen.method, "ReceivedRealtimeSpeechResult");
    EXPECT_EQ(seen.argument, "hello there");
}
