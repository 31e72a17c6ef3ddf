#pragma once
// Reading content assets (Conversation, VoiceMail, BranchingConversation,
// Negotiation) from their JSON text.
#include <string>
#include <string_view>

#include "content/BranchingConversation.h"
#include "content/Conversation.h"
#include "content/Negotiation.h"
#include "content/VoiceMail.h"
#include "engine/storage/StoredFile.h"

namespace Vell::DataContainers {

// Parses text as one asset of type T. Throws Engine::JsonReadError whose
// message starts with sourceName and names the JSON location at fault (the
// line and column of a syntax error, the JSON path of a wrong value).
template <class T>
T ParseContentAsset(std::string_view text, std::string_view sourceName) {
    Engine::Json json;
    try {
        json = Engine::ParseJsonText(text);
    } catch (const Engine::JsonReadError& error) {
        throw Engine::JsonReadError(std::string(sourceName) + ": " + error.what());
    }
    try {
        T asset;
        Read(Engine::JsonObjectReader(json, ""), asset);
        return asset;
    } catch (const Engine::JsonReadError& error) {
        throw Engine::JsonReadError(std::string(sourceName) + ": " + error.what());
    }
}

}  // namespace Vell::DataContainers
