/*
 * Converts the slider-based negotiation to and from JSON at three nested levels: the whole
 * negotiation, its parts, and the responses of each part. The outer functions reach the inner ones
 * through ToJsonArray and ReadArray, which pick the overload by element type. A key must match in
 * the ToJson and Read of its record.
 */
#include "content/Negotiation.h"

#include "content/DialogueData.h"

namespace Vell::DataContainers {

using Engine::Json;
using Engine::JsonObjectReader;

Json ToJson(const NegotiationResponse& value) {
    Json out = Json::object();
    out["_shortResponse"] = value.ShortResponse;
    out["_longResponse"] = value.LongResponse;
    out["_emotion"] = static_cast<int>(value.Emotion);
    // The stored key is _score although the member is MoodPoints. It is written even when 0,
    // unlike the _moodPoints key of an Option.
    out["_score"] = value.MoodPoints;
    return out;
}

Json ToJson(const NegotiationData& value) {
    Json out = Json::object();
    out["_openingPhrase"] = value.OpeningPhrase;
    out["_closingPhrases"] = ToJson(value.ClosingPhrases);
    out["_responses"] = ToJsonArray(value.Responses);
    return out;
}

Json ToJson(const Negotiation& value) {
    Json out = Json::object();
    out["_titleText"] = value.TitleText;
    out["_continueBtnText"] = value.ContinueBtnText;
    out["_failureTitleText"] = value.FailureTitleText;
    out["_failureConversationTerminator"] = value.FailureConversationTerminator;
    out["_failureContinueBtnText"] = value.FailureContinueBtnText;
    out["_negotiationParts"] = ToJsonArray(value.NegotiationParts);
    return out;
}

void Read(const JsonObjectReader& in, NegotiationResponse& out) {
    out.ShortResponse = in.String("_shortResponse");
    out.LongResponse = in.String("_longResponse");
    // The number is cast straight to the enum, matching the cast to int on writing, so 3 becomes
    // Happy.
    out.Emotion = static_cast<CharacterEmotion>(in.Int("_emotion"));
    out.MoodPoints = in.Int("_score");
}

void Read(const JsonObjectReader& in, NegotiationData& out) {
    out.OpeningPhrase = in.String("_openingPhrase");
    out.ClosingPhrases = in.StringArray("_closingPhrases");
    // The list is built completely before it replaces out.Responses, so earlier contents are not
    // appended to.
    out.Responses = ReadArray<NegotiationResponse>(in, "_responses");
}

void Read(const JsonObjectReader& in, Negotiation& out) {
    out.TitleText = in.String("_titleText");
    out.ContinueBtnText = in.String("_continueBtnText");
    out.FailureTitleText = in.String("_failureTitleText");
    out.FailureConversationTerminator = in.String("_failureConversationTerminator");
    out.FailureContinueBtnText = in.String("_failureContinueBtnText");
    out.NegotiationParts = ReadArray<NegotiationData>(in, "_negotiationParts");
}

}  // namespace Vell::DataContainers
