#pragma once
// Drives an HTTP backend client the way the frame loop does: Update with a
// stepped clock (a quarter second a round), waiting on the transport's
// completion queue between rounds rather than sleeping.
#include <functional>

#include "backend/HttpBackendClient.h"

namespace Vell::Testing {

struct ClientPump {
    double Now = 0;
    // Rounds until done() holds; false when it did not within `rounds`.
    template <class Client>
    bool Until(Client& client, const std::function<bool()>& done, int rounds = 4000) {
        for (int round = 0; round < rounds; ++round) {
            if (done()) return true;
            client.Transport().WaitForCompleted(50);
            Now += 0.25;
            client.Update(Now);
        }
        return done();
    }
};

}  // namespace Vell::Testing
