#pragma once
// The content of the older, slider-based negotiation screen.
#include <string>
#include <vector>

#include "content/ContentTypes.h"
#include "engine/json/JsonReader.h"

namespace Vell::DataContainers {

struct NegotiationResponse {
    std::string ShortResponse;                             // _shortResponse: offered as a choice
    std::string LongResponse;                              // _longResponse: said when chosen
    CharacterEmotion Emotion = CharacterEmotion::Neutral;  // _emotion of the other party
    int MoodPoints = 0;                                    // _score: mood change when chosen
    friend bool operator==(const NegotiationResponse&, const NegotiationResponse&) = default;
};

struct NegotiationData {
    std::string OpeningPhrase;                   // _openingPhrase
    std::vector<std::string> ClosingPhrases;     // _closingPhrases
    std::vector<NegotiationResponse> Responses;  // _responses
    friend bool operator==(const NegotiationData&, const NegotiationData&) = default;
};

class Negotiation {
public:
    std::string TitleText;                         // _titleText
    std::string ContinueBtnText;                   // _continueBtnText
    std::string FailureTitleText;                  // _failureTitleText
    std::string FailureConversationTerminator;     // _failureConversationTerminator
    std::string FailureContinueBtnText;            // _failureContinueBtnText
    std::vector<NegotiationData> NegotiationParts;  // _negotiationParts
    friend bool operator==(const Negotiation&, const Negotiation&) = default;
};

Engine::Json ToJson(const NegotiationResponse& value);
Engine::Json ToJson(const NegotiationData& value);
Engine::Json ToJson(const Negotiation& value);
void Read(const Engine::JsonObjectReader& in, NegotiationResponse& out);
void Read(const Engine::JsonObjectReader& in, NegotiationData& out);
void Read(const Engine::JsonObjectReader& in, Negotiation& out);

}  // namespace Vell::DataContainers
