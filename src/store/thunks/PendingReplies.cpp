/*
 * Holds one process-wide token; replacing it drops its only shared owner, so weak copies handed
 * out earlier expire.
 */
#include "store/thunks/PendingReplies.h"

namespace Vell::Actions {
namespace {
std::shared_ptr<char>& Current() {
    static std::shared_ptr<char> token = std::make_shared<char>();
    return token;
}
}  // namespace

std::weak_ptr<char> PendingReplies::Token() { return Current(); }

void PendingReplies::CancelPendingReplies() { Current() = std::make_shared<char>(); }

}  // namespace Vell::Actions
