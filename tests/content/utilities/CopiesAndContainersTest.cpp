/*
 * Checks that content data survives the trip through its stored JSON form, and that animation
 * curves report their length and end values from their keys. DeepCopy is tried on a type that is
 * stored directly and on one that needs converters to and from a stored type. The list container
 * is written, read back and fed with broken text, where errors have to carry the path of the bad
 * value. The small account types exist just to show what a copy loses.
 */
#include <gtest/gtest.h>

#include "content/DialogueData.h"
#include "content/VocabData.h"
#include "content/utilities/CurveExtensions.h"
#include "content/utilities/ListSerializationContainer.h"
#include "content/utilities/ObjectExtensions.h"
#include "store/Challenge.h"

using namespace Vell::ChallengeUtility;
using namespace Vell::DataContainers;
using Vell::Engine::AnimationCurve;
using Vell::Engine::Json;
using Vell::Engine::JsonReadError;

namespace {

// A field left at its default here would compare equal even if the copy dropped it, so a newly
// stored field needs a distinct value in this sample to be covered.
DialogueData SampleLine() {
    DialogueData line;
    line.Name = "Ms Brown";
    line.Type = DialogueType::Read;
    line.Emotion = CharacterEmotion::Happy;
    line.English = "Nice to <u>meet</u> you";
    line.Japanese = "\xE3\x81\xAF\xE3\x81\x98\xE3\x82\x81\xE3\x81\xBE\xE3\x81\x97\xE3\x81\xA6";
    line.AudioLocation = "EP1_01";
    line.animationLayerAssets = {"wave", "nod"};
    line.HighlightDelays = {{2, 0.25f}, {1, 0.5f}};
    return line;
}

TEST(DeepCopy, CopiesEveryStoredFieldIntoAnIndependentObject) {
    DialogueData original = SampleLine();
    DialogueData copy = ObjectExtensions::DeepCopy(original);
    EXPECT_EQ(copy, original);
    // One change grows a list and the other writes into an element of a list, so storage shared at
    // either depth would show up in the original.
    copy.animationLayerAssets.push_back("extra");
    copy.HighlightDelays[0].Delay = 9;
    EXPECT_EQ(original.animationLayerAssets.size(), 2u);
    EXPECT_FLOAT_EQ(original.HighlightDelays[0].Delay, 0.25f);
}

// A record with a field that its stored form leaves out.
struct Account {
    std::string Name;
    std::vector<int> Scores;
    std::string Secret;  // not stored
};
// The form that passes through JSON. ToJson and Read stand in the same namespace as this type, so
// that templates elsewhere can find them through the argument's type.
struct StoredAccount {
    std::string Name;
    std::vector<int> Scores;
};
Json ToJson(const StoredAccount& stored) { return Json{{"Name", stored.Name}, {"Scores", stored.Scores}}; }
void Read(const Vell::Engine::JsonObjectReader& in, StoredAccount& out) {
    out.Name = in.String("Name");
    // The reader calls back for each element and hands over its path, which is passed on so that a
    // wrong element can be reported by its place.
    in.Array("Scores", [&](const Json& value, const std::string& path) {
        out.Scores.push_back(Vell::Engine::JsonAsInt(value, path));
    });
}

TEST(DeepCopy, ThroughTheStoredFormKeepsOnlyStoredFields) {
    Account account{"learner", {1, 2}, "secret"};
    // The first function narrows the account to its stored form before the copy, and the second
    // rebuilds an account from the result. The secret is in neither step, so it cannot come
    // through.
    Account copy = ObjectExtensions::DeepCopy(
        account, [](const Account& a) { return StoredAccount{a.Name, a.Scores}; },
        [](const StoredAccount& s) { return Account{s.Name, s.Scores, ""}; });
    EXPECT_EQ(copy.Name, "learner");
    EXPECT_EQ(copy.Scores, (std::vector<int>{1, 2}));
    EXPECT_EQ(copy.Secret, "");
    account.Scores.push_back(3);
    EXPECT_EQ(copy.Scores.size(), 2u);
}

TEST(ListSerializationContainer, WritesTheDataObjectAndReadsItBack) {
    ListSerializationContainer<VocabData> list({VocabData("meet", "a", ""), VocabData("greet", "b", "x")});
    // The whole text is compared, so the key names, their order and the absence of spaces are all
    // fixed here; reordering the written fields fails this check even though reading would still
    // work.
    EXPECT_EQ(list.ToJsonText(),
              R"({"Data":[{"_english":"meet","_japanese":"a","_audioLocation":""},)"
              R"({"_english":"greet","_japanese":"b","_audioLocation":"x"}]})");
    auto back = ListSerializationContainer<VocabData>::FromJsonText(list.ToJsonText());
    EXPECT_EQ(back.Data, list.Data);

    auto copy = ObjectExtensions::DeepCopy(list);
    EXPECT_EQ(copy.Data, list.Data);

    // A missing list and an empty one both read as no elements. A list of the wrong type is an
    // error instead, as the malformed text test shows.
    EXPECT_TRUE(ListSerializationContainer<VocabData>::FromJsonText(R"({"Other": 1})").Data.empty());
    EXPECT_TRUE(ListSerializationContainer<VocabData>::FromJsonText(R"({"Data": []})").Data.empty());
}

TEST(ListSerializationContainer, ReadsWithAGivenElementReader) {
    // The function given as second argument builds each element, so the element type needs no
    // reader of its own that the container would find. The extra Version key is passed over.
    auto list = ListSerializationContainer<Challenge>::FromJsonText(
        R"({"Data":[{"_id":4,"_challengeName":"Meet","_episodeName":"EP1","_sceneName":"EP1_Meet","_difficultyLevels":3}],
            "Version": 2})",
        [](const Vell::Engine::JsonObjectReader& in) { return ReadChallenge(in); });
    ASSERT_EQ(list.Data.size(), 1u);
    EXPECT_EQ(list.Data[0], Challenge(4, "Meet", "EP1", "EP1_Meet", 3));
    EXPECT_EQ(ListSerializationContainer<Challenge>(list.Data).ToJson()["Data"][0]["_sceneName"], "EP1_Meet");
}

TEST(ListSerializationContainer, MalformedTextNamesItsLocation) {
    EXPECT_THROW(ListSerializationContainer<VocabData>::FromJsonText("{\"Data\": [{"), JsonReadError);
    try {
        ListSerializationContainer<VocabData>::FromJsonText(R"({"Data":[{"_english":"a"},{"_english":5}]})");
        FAIL() << "a number for a text must not read";
    } catch (const JsonReadError& error) {
        // Positions in the path count from zero. The first element reads although it has just one
        // of its fields, so the error names element 1, whose text is a number.
        EXPECT_NE(std::string(error.what()).find("/Data/1/_english"), std::string::npos) << error.what();
    }
    EXPECT_THROW(ListSerializationContainer<VocabData>::FromJsonText(R"({"Data": 3})"), JsonReadError);
}

TEST(CurveExtensions, MeasuresComeFromTheKeys) {
    // Each key starts with its time and its value, so this curve runs from 2 at time 0 to 7 at
    // time 1.5.
    AnimationCurve curve({{0, 2, 0, 0}, {0.5f, 5, 0, 0}, {1.5f, 7, 0, 0}});
    EXPECT_FLOAT_EQ(Extensions::Duration(curve), 1.5f);
    EXPECT_FLOAT_EQ(Extensions::StartValue(curve), 2.0f);
    EXPECT_FLOAT_EQ(Extensions::EndValue(curve), 7.0f);

    AnimationCurve late({{1, 3, 0, 0}, {2, 4, 0, 0}});  // before the first key the curve holds it
    EXPECT_FLOAT_EQ(Extensions::StartValue(late), 3.0f);
    // The duration is the time of the last key, not the distance between first and last: keys at 1
    // and 2 give 2, not 1.
    EXPECT_FLOAT_EQ(Extensions::Duration(late), 2.0f);

    // Without keys there is no first or last one to read, and the measures fall back to zero.
    AnimationCurve empty;
    EXPECT_FLOAT_EQ(Extensions::Duration(empty), 0.0f);
    EXPECT_FLOAT_EQ(Extensions::EndValue(empty), 0.0f);
}

}  // namespace
