// The conversation reader: language model, advancing, finishing, reset.
#include <gtest/gtest.h>

#include "challenge/ConversationReader.h"
#include "ChallengeTestSupport.h"

using namespace Vell;
using namespace Vell::ChallengeUtility;
using DataContainers::DialogueData;
using DataContainers::DialogueType;
using DataContainers::RuntimeConversation;

namespace {

// Lines are Spoken unless a test says otherwise, because Spoken lines are the ones that feed the
// language model.
DialogueData Line(std::string english, DialogueType type = DialogueType::Spoken) {
    DialogueData line;
    line.English = std::move(english);
    line.Type = type;
    return line;
}

RuntimeConversation Conversation(std::vector<DialogueData> lines) {
    RuntimeConversation conversation;
    conversation.Dialogue = std::move(lines);
    return conversation;
}

// Both listeners are attached in the constructor, before a test initialises the reader, so shown
// and finished record a conversation from its first line. The bag holds the subscriptions for the
// life of the fixture.
class ReaderTest : public Testing::ChallengeWorld {
protected:
    ReaderTest() : object(world.CreateObject("Challenge")), reader(object.AddComponent<ConversationReader>()) {
        reader.OnDialogueChanged().AddListener([this](const DialogueData& line) { shown.push_back(line.English); }).AddTo(listeners);
        reader.OnConversationFinished().AddListener([this] { ++finished; }).AddTo(listeners);
    }

    Engine::GameObject& object;
    ConversationReader& reader;
    std::vector<std::string> shown;
    int finished = 0;
    Engine::Rx::DisposeBag listeners;
};

TEST_F(ReaderTest, LanguageModelHoldsOneNormalisedSentencePerSpokenLine) {
    reader.InitialiseReader(Conversation({
        Line("Good morning, Ms. Brown.", DialogueType::Read),
        Line("Don't go, Mr. Smith!"),
        Line("The <u>meeting</u> is at ten."),
        Line("Pick one.", DialogueType::VocabTest),
        Line("Thanks  a lot."),
    }));
    // The Read and VocabTest lines add nothing. Of the rest, full stops, the exclamation mark and
    // the tag symbols go, while apostrophes and spacing stay: "<u>meeting</u>" loses its brackets
    // and slash but keeps both letters u, giving "umeetingu", and the double space in "Thanks  a
    // lot" survives.
    EXPECT_EQ(events.Events(),
              (std::vector<std::string>{"CreateLanguageModel:Don't go Mr Smith|The umeetingu is at ten|Thanks  a lot"}));
}

TEST_F(ReaderTest, NoSpokenLinesGiveAnEmptyLanguageModel) {
    reader.InitialiseReader(Conversation({Line("Hello.", DialogueType::Read)}));
    // The event is still published when there is nothing to recognise; its text is just empty.
    EXPECT_EQ(events.Events(), (std::vector<std::string>{"CreateLanguageModel:"}));
}

TEST_F(ReaderTest, WalksEveryLineOfEveryTypeThenFinishesOnce) {
    reader.InitialiseReader(Conversation({Line("one", DialogueType::Read), Line("two"), Line("three", DialogueType::VocabTest)}));
    // Initialising shows no line. The reader stands before the first one until NextDialogue is
    // called, so there is no current dialogue, yet it does not count as finished.
    EXPECT_FALSE(reader.CurrentDialogue().has_value());
    EXPECT_FALSE(reader.HasFinishedReading());

    reader.NextDialogue();
    EXPECT_EQ(reader.CurrentDialogue()->English, "one");
    reader.NextDialogue();
    reader.NextDialogue();
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", "three"}));
    // Three calls have shown three lines, and the last is still current. The finish belongs to the
    // fourth call, which finds no line left.
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(reader.HasFinishedReading());

    reader.NextDialogue();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(shown.size(), 3u);  // no line change for the end
    EXPECT_TRUE(reader.HasFinishedReading());
    EXPECT_FALSE(reader.CurrentDialogue().has_value());
}

TEST_F(ReaderTest, OneLineConversationAndAdvancingPastTheEnd) {
    reader.InitialiseReader(Conversation({Line("only")}));
    reader.NextDialogue();
    EXPECT_EQ(shown, (std::vector<std::string>{"only"}));
    reader.NextDialogue();
    EXPECT_EQ(finished, 1);

    reader.NextDialogue();
    // The second call already ended the conversation, so this third one is a caller's mistake: it
    // is logged and the finished event is not raised again.
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error,
                        "Trying to advance dialogue reader when no conversation are left! Either let auto progress "
                        "control reading or perform a check using HasFinishedReading"));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(reader.HasFinishedReading());
}

TEST_F(ReaderTest, ResetStartsAgainAtTheFirstLine) {
    reader.InitialiseReader(Conversation({Line("a"), Line("b")}));
    reader.NextDialogue();
    reader.NextDialogue();
    reader.NextDialogue();
    ASSERT_TRUE(reader.HasFinishedReading());

    reader.ResetDialougeReader();
    EXPECT_FALSE(reader.HasFinishedReading());
    EXPECT_FALSE(reader.CurrentDialogue().has_value());
    reader.NextDialogue();
    EXPECT_EQ(reader.CurrentDialogue()->English, "a");
    // The reset itself raises no line change; the second "a" comes from the NextDialogue after it.
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(ReaderTest, InitialisingAgainKeepsTheQueue) {
    reader.InitialiseReader(Conversation({Line("a"), Line("b")}));
    reader.NextDialogue();
    reader.InitialiseReader(Conversation({Line("x"), Line("y"), Line("z")}));
    reader.NextDialogue();
    // The second initialisation leaves both the queue and the position alone: "b" follows "a", and
    // neither "x" nor "z" from the new conversation is reached.
    EXPECT_EQ(reader.CurrentDialogue()->English, "b");
}

TEST_F(ReaderTest, AListenerMayAdvanceTheReaderWhileBeingCalled) {
    reader.InitialiseReader(Conversation({Line("skip me", DialogueType::Read), Line("stop here"), Line("last")}));
    // The fixture's recording listener was added first, so it notes "skip me" before this one
    // makes the nested call. The nested call shows a Spoken line, which ends the recursion.
    auto skipRead = reader.OnDialogueChanged().AddListener([this](const DialogueData& line) {
        if (line.Type == DialogueType::Read) reader.NextDialogue();
    });
    reader.NextDialogue();
    EXPECT_EQ(shown, (std::vector<std::string>{"skip me", "stop here"}));
    // The current line must still be the one reached by the nested call after the outer call has
    // returned.
    EXPECT_EQ(reader.CurrentDialogue()->English, "stop here");
}

TEST_F(ReaderTest, EmptyConversationRemovesTheReaderAndIsLogged) {
    reader.InitialiseReader(Conversation({}));
    EXPECT_TRUE(log.Has(Engine::LogLevel::Error, "No conversation has been specified or it has no dialogue"));
    // Destruction has only been requested here, so the reader can still be called a few lines
    // below.
    EXPECT_TRUE(object.IsDestroyRequested());
    EXPECT_TRUE(events.Events().empty());
    reader.NextDialogue();  // nothing to read: logged, no line raised
    EXPECT_TRUE(shown.empty());
}

}  // namespace
