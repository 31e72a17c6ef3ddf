#pragma once
// How reports and analytics reach the backend: JSON posts to its feedback
// routes with the session of the game-backend client.
//
// Contract: main thread only. Post sends once and answers once through
// onDone (later, from the owner's per-frame update). PostDurable writes the
// request to the durable outbox before it returns; it is sent, in order
// with the other durable requests, until the server answers, across runs.
// A key makes the server apply the request once; Post and PostDurable of
// one request take the same key.
#include <functional>
#include <string>

namespace Vell::Backend {

struct FeedbackReply {
    int Status = 0;  // 0 when no answer came
    std::string Body;
    std::string Error;
    bool TransportFailed() const { return Status == 0; }
    // Worth sending again later: no answer, a server fault, or not logged in yet.
    bool WorthRetrying() const { return Status == 0 || Status >= 500 || Status == 429 || Status == 401; }
};

class IFeedbackTransport {
public:
    virtual ~IFeedbackTransport() = default;
    virtual void Post(const std::string& path, const std::string& body, const std::string& key,
                      std::function<void(const FeedbackReply&)> onDone) = 0;
    virtual void PostDurable(const std::string& path, const std::string& body, const std::string& key) = 0;
};

}  // namespace Vell::Backend
