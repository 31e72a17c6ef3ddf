/*
 * Posting threads append to one vector under the mutex; Drain takes that vector in a single swap
 * and runs its messages with the mutex released.
 */
#include "engine/core/MessageQueue.h"

namespace Vell::Engine {

void MessageQueue::Post(Closure closure) {
    std::lock_guard lock(_mutex);
    _messages.push_back(Message{std::move(closure), {}});
}

void MessageQueue::PostNamed(std::string target, std::string method, std::string argument) {
    std::lock_guard lock(_mutex);
    _messages.push_back(Message{nullptr, NamedMessage{std::move(target), std::move(method), std::move(argument)}});
}

size_t MessageQueue::Drain(const NamedHandler& namedHandler) {
    std::vector<Message> batch;
    {
        std::lock_guard lock(_mutex);
        // A handler may post again: the mutex is free by then, and its message waits in the
        // emptied list.
        batch.swap(_messages);
    }
    for (Message& message : batch) {
        if (message.closure) {
            message.closure();
        } else if (namedHandler) {
            namedHandler(message.named);
        }
    }
    return batch.size();
}

size_t MessageQueue::Pending() const {
    std::lock_guard lock(_mutex);
    return _messages.size();
}

}  // namespace Vell::Engine
