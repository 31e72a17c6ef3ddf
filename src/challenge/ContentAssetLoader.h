#pragma once
// Reads a content asset (Conversation, VoiceMail, BranchingConversation) that
// a scene names by its resource path. A missing or malformed file is logged
// with its path and the JSON location at fault; nothing is returned then.
#include <optional>
#include <string>

#include "content/ContentAssets.h"
#include "engine/core/FieldCodec.h"
#include "engine/log/Log.h"
#include "engine/storage/Resources.h"

namespace Vell::ChallengeUtility {

template <class T>
std::optional<T> LoadContentAsset(const Engine::ResourcePath& path) {
    if (path.Empty()) return std::nullopt;
    auto text = Engine::Resources::ReadText(path.path);
    if (!text) {
        Engine::Log::Error("Content asset not found: " + path.path);
        return std::nullopt;
    }
    try {
        return DataContainers::ParseContentAsset<T>(*text, path.path);
    } catch (const std::exception& error) {
        Engine::Log::Error(std::string("Content asset could not be read: ") + error.what());
        return std::nullopt;
    }
}

}  // namespace Vell::ChallengeUtility
