#pragma once
// One line of dialogue and its timing records.
//
// Members are the records' properties; the JSON form uses the serialised
// names (_name, _type, ...). Copies are independent (value semantics), so a
// copy is also a deep copy.
#include <string>
#include <vector>

#include "content/ContentTypes.h"
#include "engine/json/JsonReader.h"

namespace Vell::DataContainers {

struct HighlightDelay {
    int WordsToHighlight = 0;  // _wordsToHighlight: how many further words to mark
    float Delay = 0;           // _delay: seconds after the previous step (or the audio start)
    friend bool operator==(const HighlightDelay&, const HighlightDelay&) = default;
};

struct SlideInLayerData {
    bool SlideIn = false;   // _isSlideIn: true slides in, false slides out
    std::string AssetName;  // _assetName: empty means no slide-in
    friend bool operator==(const SlideInLayerData&, const SlideInLayerData&) = default;
};

struct DialogueData {
    std::string Name;                        // _name: speaker
    DialogueType Type = DialogueType::Spoken;  // _type
    CharacterEmotion Emotion = CharacterEmotion::Neutral;  // _emotion
    std::string English;                     // _english (may hold <u></u><i></i>)
    std::string Japanese;                    // _japanese
    std::string AudioLocation;               // _audioLocation: empty means no audio
    std::string BGM;                         // _BGM: empty means none
    std::string backgroundAssets;            // _backgroundAssets: empty keeps the current image
    std::string characterAssets;             // _characterAssets: empty keeps the current image
    std::vector<std::string> animationLayerAssets;  // _animationLayerAssets
    SlideInLayerData SlideInData;            // _slideInData
    std::vector<HighlightDelay> HighlightDelays;  // _highlightDelays

    friend bool operator==(const DialogueData&, const DialogueData&) = default;
};

Engine::Json ToJson(const HighlightDelay& value);
Engine::Json ToJson(const SlideInLayerData& value);
Engine::Json ToJson(const DialogueData& value);
void Read(const Engine::JsonObjectReader& in, HighlightDelay& out);
void Read(const Engine::JsonObjectReader& in, SlideInLayerData& out);
void Read(const Engine::JsonObjectReader& in, DialogueData& out);

// JSON arrays of records, in order.
template <class T>
Engine::Json ToJsonArray(const std::vector<T>& values) {
    Engine::Json array = Engine::Json::array();
    for (const auto& value : values) array.push_back(ToJson(value));
    return array;
}

template <class T>
std::vector<T> ReadArray(const Engine::JsonObjectReader& in, std::string_view key) {
    std::vector<T> result;
    in.ObjectArray(key, [&](const Engine::JsonObjectReader& element) {
        T value;
        Read(element, value);
        result.push_back(std::move(value));
    });
    return result;
}

template <class T>
T ReadObject(const Engine::JsonObjectReader& in, std::string_view key) {
    T value;
    Read(in.Object(key), value);
    return value;
}

Engine::Json ToJson(const std::vector<std::string>& texts);
Engine::Json ToJson(const std::vector<ImageReference>& images);
std::vector<ImageReference> ReadImages(const Engine::JsonObjectReader& in, std::string_view key);

}  // namespace Vell::DataContainers
