#pragma once
// Main-thread message queue. Any thread may post; the frame loop drains the
// queue once per frame on the main thread, in posting order. Messages posted
// while draining are delivered on the next frame.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Vell::Engine {

// "Call method Method on the object named Target with one text argument."
struct NamedMessage {
    std::string target;
    std::string method;
    std::string argument;
};

class MessageQueue {
public:
    using Closure = std::function<void()>;
    using NamedHandler = std::function<void(const NamedMessage&)>;

    void Post(Closure closure);
    void PostNamed(std::string target, std::string method, std::string argument);

    // Delivers everything posted before this call. Named messages go to the
    // handler given here (the world routes them to the object by name).
    // Returns the number of messages delivered.
    size_t Drain(const NamedHandler& namedHandler);

    size_t Pending() const;

private:
    struct Message {
        Closure closure;
        NamedMessage named;
    };
    mutable std::mutex _mutex;
    std::vector<Message> _messages;
};

}  // namespace Vell::Engine
