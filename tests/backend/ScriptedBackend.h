#pragma once
// A scripted stand-in for the game backend: records every request and answers
// from replies queued per request kind. By default a reply is held until
// DeliverAll (like a real reply that arrives on a later frame); with
// SetAnswerAtOnce(true) it is delivered inside the call. A request with no
// scripted reply stays unanswered.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/IBackendClient.h"

namespace Vell::Testing {

class ScriptedBackend : public Backend::IBackendClient {
public:
    std::vector<Backend::AuthenticationRequest> Authentications;
    std::vector<Backend::AccountDetailsRequest> AccountDetailsRequests;
    std::vector<Backend::GetMyTeamsRequest> MyTeamsRequests;
    std::vector<Backend::LogEventRequest> LogEvents;

    void ScriptAuthentication(Backend::AuthenticationReply reply) { _authReplies.push_back(std::move(reply)); }
    void ScriptAccountDetails(Backend::AccountDetailsReply reply) { _accountReplies.push_back(std::move(reply)); }
    void ScriptMyTeams(Backend::GetMyTeamsReply reply) { _teamReplies.push_back(std::move(reply)); }
    void ScriptLogEvent(Backend::LogEventReply reply) { _logReplies.push_back(std::move(reply)); }
    // A reply only for events with this key: other events (such as the
    // app-state event sent at start-up, whenever it comes) leave it queued.
    void ScriptLogEvent(const std::string& eventKey, Backend::LogEventReply reply) {
        _keyedLogReplies[eventKey].push_back(std::move(reply));
    }

    void SetAnswerAtOnce(bool atOnce) { _answerAtOnce = atOnce; }
    std::size_t PendingCount() const { return _pending.size(); }
    // Delivers every held reply, in request order.
    void DeliverAll() {
        auto pending = std::move(_pending);
        _pending.clear();
        for (auto& deliver : pending) deliver();
    }

    void Authenticate(const Backend::AuthenticationRequest& request,
                      ReplyHandler<Backend::AuthenticationReply> onReply) override {
        Authentications.push_back(request);
        Answer(_authReplies, std::move(onReply));
    }
    void AccountDetails(const Backend::AccountDetailsRequest& request,
                        ReplyHandler<Backend::AccountDetailsReply> onReply) override {
        AccountDetailsRequests.push_back(request);
        Answer(_accountReplies, std::move(onReply));
    }
    void GetMyTeams(const Backend::GetMyTeamsRequest& request, ReplyHandler<Backend::GetMyTeamsReply> onReply) override {
        MyTeamsRequests.push_back(request);
        Answer(_teamReplies, std::move(onReply));
    }
    void LogEvent(const Backend::LogEventRequest& request, ReplyHandler<Backend::LogEventReply> onReply) override {
        LogEvents.push_back(request);
        auto keyed = _keyedLogReplies.find(request.EventKey);
        Answer(keyed != _keyedLogReplies.end() && !keyed->second.empty() ? keyed->second : _logReplies,
               std::move(onReply));
    }

    bool IsAvailable() const override { return Available; }
    bool IsAuthenticated() const override { return Authenticated; }
    // Like the real client, a disconnected service is unavailable (and says
    // so); a connect makes it available only when the test says so (SetAvailable).
    void Connect() override { ++Connects; }
    void Disconnect() override {
        ++Disconnects;
        if (Available) SetAvailable(false);
    }
    Engine::Rx::Subscription AddAvailabilityHandler(AvailabilityHandler handler) override {
        const int id = _nextHandlerId++;
        _availability->emplace(id, std::move(handler));
        std::weak_ptr<std::map<int, AvailabilityHandler>> weak = _availability;
        return Engine::Rx::Subscription([weak, id] {
            if (auto handlers = weak.lock()) handlers->erase(id);
        });
    }
    std::size_t AvailabilityHandlerCount() const { return _availability->size(); }
    void SetAvailable(bool available) {
        Available = available;
        std::vector<int> ids;
        for (const auto& [id, handler] : *_availability) ids.push_back(id);
        for (int id : ids) {
            auto it = _availability->find(id);
            if (it == _availability->end()) continue;  // removed by an earlier handler
            AvailabilityHandler handler = it->second;
            handler(available);
        }
    }

    bool Available = true;
    bool Authenticated = false;
    int Connects = 0;
    int Disconnects = 0;

private:
    template <class Reply>
    void Answer(std::deque<Reply>& replies, ReplyHandler<Reply> onReply) {
        if (replies.empty() || !onReply) return;
        Reply reply = std::move(replies.front());
        replies.pop_front();
        auto deliver = [reply = std::move(reply), onReply = std::move(onReply)] { onReply(reply); };
        if (_answerAtOnce) deliver();
        else _pending.push_back(std::move(deliver));
    }

    std::deque<Backend::AuthenticationReply> _authReplies;
    std::deque<Backend::AccountDetailsReply> _accountReplies;
    std::deque<Backend::GetMyTeamsReply> _teamReplies;
    std::deque<Backend::LogEventReply> _logReplies;
    std::map<std::string, std::deque<Backend::LogEventReply>> _keyedLogReplies;
    std::vector<std::function<void()>> _pending;
    std::shared_ptr<std::map<int, AvailabilityHandler>> _availability =
        std::make_shared<std::map<int, AvailabilityHandler>>();
    int _nextHandlerId = 0;
    bool _answerAtOnce = false;
};

}  // namespace Vell::Testing
