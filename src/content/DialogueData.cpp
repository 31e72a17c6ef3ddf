/*
 * Writes and reads one dialogue line with its slide-in and highlight records. It also holds the
 * string-list and image-list conversions that other content records reuse. Each ToJson has a
 * matching Read on the same keys, and a DialogueData is built from the smaller records through
 * ToJsonArray, ReadArray and ReadObject.
 */
#include "content/DialogueData.h"

namespace Vell::DataContainers {

using Engine::Json;
using Engine::JsonObjectReader;

Json ToJson(const HighlightDelay& value) {
    Json out = Json::object();
    out["_wordsToHighlight"] = value.WordsToHighlight;
    out["_delay"] = Engine::FloatToJson(value.Delay);
    return out;
}

Json ToJson(const SlideInLayerData& value) {
    Json out = Json::object();
    out["_isSlideIn"] = value.SlideIn;
    out["_assetName"] = value.AssetName;
    return out;
}

Json ToJson(const std::vector<std::string>& texts) {
    Json array = Json::array();
    for (const auto& text : texts) array.push_back(text);
    return array;
}

// Only the path is stored, as a plain string, because the name is worked out from it on demand.
Json ToJson(const std::vector<ImageReference>& images) {
    Json array = Json::array();
    for (const auto& image : images) array.push_back(image.Path);
    return array;
}

// File order is kept, which matters when two paths share a name: FindImage returns the earlier
// one.
std::vector<ImageReference> ReadImages(const JsonObjectReader& in, std::string_view key) {
    std::vector<ImageReference> images;
    for (auto& path : in.StringArray(key)) images.push_back(ImageReference{std::move(path)});
    return images;
}

Json ToJson(const DialogueData& value) {
    Json out = Json::object();
    out["_name"] = value.Name;
    // Enums are stored as their numbers, so renumbering an enumerator would change the meaning of
    // existing content.
    out["_type"] = static_cast<int>(value.Type);
    out["_emotion"] = static_cast<int>(value.Emotion);
    out["_english"] = value.English;
    out["_japanese"] = value.Japanese;
    out["_audioLocation"] = value.AudioLocation;
    out["_BGM"] = value.BGM;
    out["_backgroundAssets"] = value.backgroundAssets;
    out["_characterAssets"] = value.characterAssets;
    out["_animationLayerAssets"] = ToJson(value.animationLayerAssets);
    out["_slideInData"] = ToJson(value.SlideInData);
    out["_highlightDelays"] = ToJsonArray(value.HighlightDelays);
    return out;
}

void Read(const JsonObjectReader& in, HighlightDelay& out) {
    out.WordsToHighlight = in.Int("_wordsToHighlight");
    out.Delay = in.Float("_delay");
}

void Read(const JsonObjectReader& in, SlideInLayerData& out) {
    out.SlideIn = in.Bool("_isSlideIn");
    out.AssetName = in.String("_assetName");
}

// Fields are assigned one after another, so an exception partway leaves out partly filled.
// ReadArray and ReadObject read into a local value and hand it over only once it is complete.
void Read(const JsonObjectReader& in, DialogueData& out) {
    out.Name = in.String("_name");
    out.Type = static_cast<DialogueType>(in.Int("_type"));
    out.Emotion = static_cast<CharacterEmotion>(in.Int("_emotion"));
    out.English = in.String("_english");
    out.Japanese = in.String("_japanese");
    out.AudioLocation = in.String("_audioLocation");
    out.BGM = in.String("_BGM");
    out.backgroundAssets = in.String("_backgroundAssets");
    out.characterAssets = in.String("_characterAssets");
    out.animationLayerAssets = in.StringArray("_animationLayerAssets");
    out.SlideInData = ReadObject<SlideInLayerData>(in, "_slideInData");
    out.HighlightDelays = ReadArray<HighlightDelay>(in, "_highlightDelays");
}

}  // namespace Vell::DataContainers
