// The content assets: the first byte picks the kind (conversation, voice mail,
// branching conversation, negotiation); the rest is the asset's text.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "content/ContentAssets.h"
#include "engine/json/JsonReader.h"

namespace {

template <typename T>
void Parse(std::string_view text) {
    try {
        T asset = Vell::DataContainers::ParseContentAsset<T>(text, "fuzz input");
        (void)asset;
    } catch (const Vell::Engine::JsonReadError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vell::Fuzz::QuietProcessSetup();
    if (size == 0) return 0;
    std::string_view text = Vell::Fuzz::AsText(data + 1, size - 1);
    using namespace Vell::DataContainers;
    switch (data[0] % 4) {
        case 0: Parse<Conversation>(text); break;
        case 1: Parse<VoiceMail>(text); break;
        case 2: Parse<BranchingConversation>(text); break;
        default: Parse<Negotiation>(text); break;
    }
    return 0;
}
