#pragma once
// Backend replies to thunks may arrive after the store they write into is
// gone (a reply handler holds the store's dispatch and get-state). Each
// handler keeps a weak token taken when its request was sent; once the
// store's owner calls CancelPendingReplies (before the store goes away) the
// handlers still on their way do nothing. Main thread only.
#include <memory>

namespace Vell::Actions {

class PendingReplies {
public:
    // The token of requests sent from now on.
    static std::weak_ptr<char> Token();
    // Replies to requests sent so far will change nothing.
    static void CancelPendingReplies();
};

}  // namespace Vell::Actions
