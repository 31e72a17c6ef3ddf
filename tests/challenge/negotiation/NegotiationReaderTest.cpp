// The negotiation reader on its own: a world with the bus, the real App and
// user data manager; content built in the test. Each case drives the reader
// with a list of steps ("next", "choose N") and compares what its listeners
// saw, in order: "line:<English>", "options:<a>|<b>", "nested:<a>|<b>", "finished".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../AppFixture.h"
#include "../ChallengeTestSupport.h"
#include "challenge/negotiation/NegotiationReader.h"
#include "persistence/UserDataManager.h"

using namespace Vell;
using ChallengeUtility::NegotiationReader;
using DataContainers::BranchElement;
using DataContainers::BranchingConversation;
using DataContainers::BranchingOption;
using DataContainers::DialogueData;
using DataContainers::DialogueType;
using DataContainers::Option;

namespace {

// The speaker's name follows the type, so spoken lines belong to one party and the rest to the
// other. Read is the default because most of the content here only has to be shown.
DialogueData Line(const std::string& english, DialogueType type = DialogueType::Read) {
    DialogueData line;
    line.Name = type == DialogueType::Spoken ? "Ken" : "Ms. Reyes";
    line.Type = type;
    line.English = english;
    return line;
}

// Makes Read lines from plain texts in the given order. A test that needs spoken lines builds them
// with Line directly.
std::vector<DialogueData> Lines(std::initializer_list<const char*> texts) {
    std::vector<DialogueData> lines;
    for (const char* text : texts) lines.push_back(Line(text));
    return lines;
}

// The arguments stand in the order in which the reader plays them: the option's own lines, then
// its nested choices, then the lines common to all nested choices. The last two default to empty,
// which makes a plain option.
Option MakeOption(std::string description, std::vector<DialogueData> lines, std::vector<BranchingOption> nested = {},
                  std::vector<DialogueData> common = {}) {
    Option option;
    option.OptionDescription = std::move(description);
    option.OptionConversation = std::move(lines);
    option.BranchingOptions = std::move(nested);
    option.BothBranchCommonConversation = std::move(common);
    return option;
}

// A nested choice has a description and lines of its own. What follows it comes from the common
// lines of the option around it.
BranchingOption Nested(std::string description, std::vector<DialogueData> lines) {
    BranchingOption option;
    option.OptionDescription = std::move(description);
    option.OptionConversation = std::move(lines);
    return option;
}

// One stage is its initial lines followed by the options offered after them. Either list may be
// empty, and tests below cover both gaps.
BranchElement Stage(std::vector<DialogueData> initial, std::vector<Option> options) {
    BranchElement stage;
    stage.InitialConversation = std::move(initial);
    stage.Options = std::move(options);
    return stage;
}

BranchingConversation Content(std::vector<BranchElement> stages) {
    BranchingConversation content;
    content.Branches = std::move(stages);
    return content;
}

// Works for Option and BranchingOption alike, since it only needs OptionDescription. The bar goes
// before every entry but the first, so two choices give "options:Agree|Refuse".
template <class Choice>
std::string Joined(const std::string& kind, const std::vector<Choice>& choices) {
    std::string text = kind + ":";
    for (size_t i = 0; i < choices.size(); ++i) text += (i ? "|" : "") + choices[i].OptionDescription;
    return text;
}

// Connects the reader's four events to one list, so the order between lines, offers and the end is
// checked too, not just the order within each kind.
class NegotiationReaderTest : public Testing::ChallengeWorld {
protected:
    NegotiationReaderTest() : userData(&app.app, nullptr) {
        // The manager is initialised before the reader receives it.
        userData.Initialize();
        object = &world.CreateObject("NegotiationStructure");
        reader = &object->AddComponent<NegotiationReader>();
        reader->SetServices(&app.app, &userData);
        // The listeners are attached before InitialiseReader is called, so they also see whatever
        // it might raise.
        reader->OnDialogueChanged().AddListener([this](const DialogueData& line) { seen.push_back("line:" + line.English); }).AddTo(bag);
        reader->OnUserReachedOptions().AddListener([this](const std::vector<Option>& o) { seen.push_back(Joined("options", o)); }).AddTo(bag);
        reader->OnUserReachedBranchingOptions()
            .AddListener([this](const std::vector<BranchingOption>& o) { seen.push_back(Joined("nested", o)); })
            .AddTo(bag);
        reader->OnConversationFinished().AddListener([this] { seen.push_back("finished"); }).AddTo(bag);
    }

    // Runs the steps and returns what the listeners saw.
    std::vector<std::string> Play(const BranchingConversation& content, const std::vector<std::string>& steps) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(reader->InitialiseReader(content));
        for (const auto& step : steps) {
            if (step == "next") {
                reader->Next();
            } else {
                // Anything but "next" is read as a choice: the text after the seven characters of
                // "choose " becomes the index, so "choose 1" selects the second choice. A step
                // that has no number there makes std::stoi throw.
                reader->UserSelectedOption(std::stoi(step.substr(std::string("choose ").size())));
            }
        }
        // Returns everything seen since the fixture was made or the list was last cleared, not
        // just what this call added.
        return seen;
    }

    Testing::AppFixture app;
    // Takes the address of the app, so it has to stay below the app in this list: members are
    // built in declaration order.
    GameControllers::UserDataManager userData;
    Engine::GameObject* object = nullptr;
    NegotiationReader* reader = nullptr;
    // What the listeners saw, oldest first.
    std::vector<std::string> seen;
    Engine::Rx::DisposeBag bag;
};

// Two stages: the first with an option of nested choices and common lines,
// an option with nested choices only and a plain option; the second plain.
BranchingConversation TwoStages() {
    // Its three first options cover the ways a choice can go on: nested choices with common lines
    // after them, nested choices alone, and neither. The second stage shows where each way comes
    // out.
    return Content({
        Stage(Lines({"Hello.", "Shall we talk?"}),
              {MakeOption("Nested and common", Lines({"Option A."}),
                          {Nested("A one", Lines({"Nested A1."})), Nested("A two", Lines({"Nested A2."}))},
                          Lines({"Common 1.", "Common 2."})),
               MakeOption("Nested only", Lines({"Option B."}), {Nested("B one", Lines({"Nested B1."}))}),
               MakeOption("Plain", Lines({"Option C.", "Option C again."}))}),
        Stage(Lines({"About the price."}), {MakeOption("Agree", Lines({"Agreed."})), MakeOption("Refuse", Lines({"No."}))}),
    });
}

// The steps to perform and the full list that must come out of them. An extra event fails the case
// as surely as a lost one.
struct FlowCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> expected;
};

class NegotiationFlowTest : public NegotiationReaderTest, public ::testing::WithParamInterface<FlowCase> {};

// Compares the whole sequence, so a line from a branch that was not chosen would show up as a
// difference. The log is checked as well, because a refused step could otherwise pass unnoticed.
TEST_P(NegotiationFlowTest, ListenersSeeTheLinesOfTheChosenBranchesOnly) {
    EXPECT_EQ(Play(TwoStages(), GetParam().steps), GetParam().expected);
    EXPECT_FALSE(log.Has(Engine::LogLevel::Error, ""));
}

// These must list the descriptions in the order of TwoStages, joined as Joined does it. A change
// of an option there has to be repeated here.
const std::string FirstOptions = "options:Nested and common|Nested only|Plain";
const std::string SecondOptions = "options:Agree|Refuse";

// In the first three cases each step adds exactly one entry: choosing shows the first line of the
// choice at once, and the next after its last line offers the nested choices, plays a common line
// or opens the next stage. In the fourth, the extra next at the first options adds no entry, while
// the extra one at the nested choices repeats them.
INSTANTIATE_TEST_SUITE_P(
    Branches, NegotiationFlowTest,
    ::testing::Values(
        FlowCase{"NestedChoiceThenCommonLinesThenNextStage",
                 {"next", "next", "next", "choose 0", "next", "choose 1", "next", "next", "next", "next", "choose 1", "next"},
                 {"line:Hello.", "line:Shall we talk?", FirstOptions, "line:Option A.", "nested:A one|A two",
                  "line:Nested A2.", "line:Common 1.", "line:Common 2.", "line:About the price.", SecondOptions, "line:No.",
                  "finished"}},
        FlowCase{"NestedChoiceWithoutCommonLinesGoesStraightToTheNextStage",
                 {"next", "next", "next", "choose 1", "next", "choose 0", "next", "next", "choose 0", "next"},
                 {"line:Hello.", "line:Shall we talk?", FirstOptions, "line:Option B.", "nested:B one", "line:Nested B1.",
                  "line:About the price.", SecondOptions, "line:Agreed.", "finished"}},
        FlowCase{"OptionWithoutNestedChoicesOrCommonLines",
                 {"next", "next", "next", "choose 2", "next", "next", "next", "choose 0", "next"},
                 {"line:Hello.", "line:Shall we talk?", FirstOptions, "line:Option C.", "line:Option C again.",
                  "line:About the price.", SecondOptions, "line:Agreed.", "finished"}},
        // Next while a choice waits changes nothing but offering it again; the
        // choice that follows is still the nested one.
        FlowCase{"NextWhileChoicesWaitOffersThemAgain",
                 {"next", "next", "next", "next", "choose 0", "next", "next", "choose 0", "next"},
                 {"line:Hello.", "line:Shall we talk?", FirstOptions, "line:Option A.", "nested:A one|A two",
                  "nested:A one|A two", "line:Nested A1.", "line:Common 1."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The choice itself shows "Chosen.", so four steps give four entries and the reader is still in
// Response. The end is announced by the next step, not together with the last line, which leaves
// time to read it.
TEST_F(NegotiationReaderTest, OneStageWithOnePlainOptionFinishesAfterTheOptionsLine) {
    const auto content = Content({Stage(Lines({"One.", "Two."}), {MakeOption("Only", Lines({"Chosen."}))})});
    EXPECT_EQ(Play(content, {"next", "next", "next", "choose 0"}),
              (std::vector<std::string>{"line:One.", "line:Two.", "options:Only", "line:Chosen."}));
    EXPECT_EQ(reader->CurrentBranchState(), NegotiationReader::BranchState::Response);
    reader->Next();
    EXPECT_EQ(seen.back(), "finished");
    EXPECT_TRUE(reader->HasFinishedReading());
    // After the end there is no current line, so a caller must expect a null pointer here.
    EXPECT_EQ(reader->CurrentDialogue(), nullptr);

    // A further step after the end must not announce the end again; it only logs an error.
    seen.clear();
    reader->Next();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(log.HasError("Trying to advance dialogue reader when no conversation are left!"));
}

// Walks through the first stage and checks the state at each turn. Start lasts from initialisation
// through all the initial lines, and Response covers the option's lines, the nested lines and the
// common lines.
TEST_F(NegotiationReaderTest, StatesFollowTheStage) {
    using State = NegotiationReader::BranchState;
    ASSERT_TRUE(reader->InitialiseReader(TwoStages()));
    EXPECT_EQ(reader->CurrentBranchState(), State::Start);
    reader->Next();
    reader->Next();
    EXPECT_EQ(reader->CurrentBranchState(), State::Start);
    EXPECT_EQ(reader->CurrentDialogue()->English, "Shall we talk?");
    // With both initial lines read, this step offers the options instead of another line.
    reader->Next();
    EXPECT_EQ(reader->CurrentBranchState(), State::Options);
    reader->UserSelectedOption(0);
    EXPECT_EQ(reader->CurrentBranchState(), State::Response);
    // Stops the test if no option is remembered, because the next line dereferences it.
    ASSERT_TRUE(reader->SelectedOptionBranch());
    EXPECT_EQ(reader->SelectedOptionBranch()->OptionDescription, "Nested and common");
    reader->Next();
    EXPECT_EQ(reader->CurrentBranchState(), State::BranchingOption);
    // The same method serves both kinds of choice; the state decides that this 0 means the first
    // nested choice and not the first option.
    reader->UserSelectedOption(0);
    EXPECT_EQ(reader->CurrentBranchState(), State::Response);
    // Three steps are needed: one for each of the two common lines and one that leaves the stage.
    reader->Next();  // common lines
    reader->Next();
    reader->Next();  // the next stage
    EXPECT_EQ(reader->CurrentBranchState(), State::Start);
    // The remembered option belongs to its stage and is cleared when the next one begins.
    EXPECT_FALSE(reader->SelectedOptionBranch());
}

// Gaps in the content do not stall the negotiation.
TEST_F(NegotiationReaderTest, StagesWithoutInitialLinesOfferTheirOptionsAtOnce) {
    // Neither stage has initial lines, so the step that leaves "One." has to open the second stage
    // and offer its options in one go. Otherwise a press would have no visible effect.
    const auto content = Content({Stage({}, {MakeOption("First", Lines({"One."}))}),
                                  Stage({}, {MakeOption("Second", Lines({"Two."}))})});
    EXPECT_EQ(Play(content, {"next", "choose 0", "next", "choose 0", "next"}),
              (std::vector<std::string>{"options:First", "line:One.", "options:Second", "line:Two.", "finished"}));
}

// Neither the option nor its nested choice has lines. The first choice therefore leads straight to
// the nested offer, and the second straight to "Common.", without a next in between.
TEST_F(NegotiationReaderTest, AChoiceWithoutLinesContinuesAsIfItsLinesWereDone) {
    const auto content = Content({Stage(Lines({"Hi."}), {MakeOption("Silent", {}, {Nested("Quiet", {})}, Lines({"Common."}))})});
    EXPECT_EQ(Play(content, {"next", "next", "choose 0", "choose 0", "next"}),
              (std::vector<std::string>{"line:Hi.", "options:Silent", "nested:Quiet", "line:Common.", "finished"}));
}

// The second next moves directly from "Intro." to the next stage. No empty offer is announced, as
// it would leave the user with nothing to choose.
TEST_F(NegotiationReaderTest, AStageWithoutOptionsEndsWithItsInitialLines) {
    const auto content = Content({Stage(Lines({"Intro."}), {}), Stage(Lines({"Next."}), {MakeOption("Go", Lines({"Gone."}))})});
    EXPECT_EQ(Play(content, {"next", "next", "next", "choose 0", "next"}),
              (std::vector<std::string>{"line:Intro.", "line:Next.", "options:Go", "line:Gone.", "finished"}));
}

// Valid indexes run from 0 to the count minus one, so 3 of 3 is the first one too high. The test
// covers the options from both sides and the nested choices from above, and a refusal must leave
// the state as it was.
TEST_F(NegotiationReaderTest, AnIndexOutsideTheOfferedChoicesIsRefused) {
    struct Case {
        std::vector<std::string> before;
        int index;
        const char* message;
    };
    // The three messages differ, so an error logged by an earlier case cannot satisfy a later one.
    for (const Case& c : {Case{{"next", "next", "next"}, 3, "no option 3 of 3"},
                          Case{{"next", "next", "next"}, -1, "no option -1 of 3"},
                          Case{{"next", "next", "next", "choose 0", "next"}, 2, "no nested choice 2 of 2"}}) {
        // A new reader for each case, because every case has to start from the beginning of the
        // content.
        auto* fresh = &world.CreateObject("Reader").AddComponent<NegotiationReader>();
        fresh->SetServices(&app.app, &userData);
        ASSERT_TRUE(fresh->InitialiseReader(TwoStages()));
        // Unlike in Play, any step other than "next" stands for choice 0 here, whatever number it
        // names.
        for (const auto& step : c.before) {
            if (step == "next") fresh->Next();
            else fresh->UserSelectedOption(0);
        }
        const auto state = fresh->CurrentBranchState();
        fresh->UserSelectedOption(c.index);
        EXPECT_TRUE(log.HasError(c.message)) << c.message;
        EXPECT_EQ(fresh->CurrentBranchState(), state) << c.message;
    }
}

// The first line is showing and no options have been offered yet, so the choice must change
// neither the line nor the state.
TEST_F(NegotiationReaderTest, AChoiceWhenNoneIsOfferedIsIgnored) {
    ASSERT_TRUE(reader->InitialiseReader(TwoStages()));
    reader->Next();
    reader->UserSelectedOption(0);
    EXPECT_EQ(reader->CurrentDialogue()->English, "Hello.");
    EXPECT_EQ(reader->CurrentBranchState(), NegotiationReader::BranchState::Start);
}

// The match is exact: a small first letter or a trailing space leaves the status at asking the
// boss first. The wording in the content and the constant in the reader therefore have to stay
// identical.
TEST_F(NegotiationReaderTest, TheDecideNowOptionRecordsTheDecisionOnceAndOnlyWhenSpelledExactly) {
    struct Case {
        const char* description;
        DataContainers::MeetingStatus expected;
    };
    for (const Case& c : {Case{"Decide now, choose the date", DataContainers::MeetingStatus::Decide_now},
                          Case{"decide now, choose the date", DataContainers::MeetingStatus::Ask_your_boss_First},
                          Case{"Decide now, choose the date ", DataContainers::MeetingStatus::Ask_your_boss_First}}) {
        // Each case gets its own app, since a decision recorded by the first case would still be
        // in the state for the others.
        Testing::AppFixture fresh;
        GameControllers::UserDataManager freshUserData(&fresh.app, nullptr);
        freshUserData.Initialize();
        auto* other = &world.CreateObject("Reader").AddComponent<NegotiationReader>();
        other->SetServices(&fresh.app, &freshUserData);
        int dispatches = 0;
        auto watch = fresh.app.Store()->Subscribe([&](const Store::State&) { ++dispatches; });
        // Taken after subscribing, so a call made by the subscription itself would not be counted.
        const int before = dispatches;
        ASSERT_TRUE(other->InitialiseReader(Content({Stage(Lines({"Well?"}), {MakeOption(c.description, Lines({"Done."}))})})));
        other->Next();
        other->Next();
        other->UserSelectedOption(0);
        other->Next();
        EXPECT_EQ(fresh.State().UserData.MeetingStatus, c.expected) << c.description;
        // Compares the text with the reader's own constant, so the expected number of dispatches
        // follows that constant. The number covers the whole run from initialisation to the last
        // step: one for the exact text, none for the others.
        const bool exact = std::string(c.description) == NegotiationReader::DecideNowDescription;
        EXPECT_EQ(dispatches - before, exact ? 1 : 0) << c.description;
    }
}

// The list takes the initial lines first and then, option by option, its own lines, its nested
// lines and its common lines, leaving out the Read ones. Punctuation and tags are removed but
// apostrophes and case stay, so "One's <u>nested</u>." becomes "One's nested".
TEST_F(NegotiationReaderTest, TheLanguageModelListsSpokenLinesOfInitialOptionNestedAndCommonLinesInOrder) {
    const auto spoken = [](const char* text) { return Line(text, DialogueType::Spoken); };
    BranchingConversation content = Content({Stage(
        {Line("Read first."), spoken("Initial, spoken!")},
        {MakeOption("Zero", {spoken("Option zero."), Line("Read reply.")}, {Nested("Zero nested", {spoken("Zero's nested.")})},
                    {spoken("Common, too."), Line("Common read.")}),
         MakeOption("One", {spoken("Option one.")}, {Nested("One nested", {spoken("One's <u>nested</u>.")})})})});
    EXPECT_EQ(NegotiationReader::BuildLanguageModel(content),
              (std::vector<std::string>{"Initial spoken", "Option zero", "Zero's nested", "Common too", "Option one", "One's nested"}));
    // Initialising the reader has to send the same list once, with bars between the entries.
    ASSERT_TRUE(reader->InitialiseReader(content));
    EXPECT_EQ(events.With("CreateLanguageModel:"),
              (std::vector<std::string>{"CreateLanguageModel:Initial spoken|Option zero|Zero's nested|Common too|Option one|One's nested"}));
}

// Without stages, initialising fails, logs an error and removes the reader's object. No language
// model is requested, so the check for content has to come before that request.
TEST_F(NegotiationReaderTest, ContentWithoutStagesRemovesTheReader) {
    EXPECT_FALSE(reader->InitialiseReader(Content({})));
    EXPECT_TRUE(log.HasError("No branching conversation has been specified or it has no branches"));
    // The object is looked up after a frame has run. The fixture's reader and object pointers must
    // not be used after this.
    world.Step(1.0 / 60);
    EXPECT_EQ(world.Find("NegotiationStructure"), nullptr);
    EXPECT_TRUE(events.With("CreateLanguageModel:").empty());
}

// Replaces the services given by the fixture. Otherwise valid content is used, so the missing
// manager is the only reason for the refusal.
TEST_F(NegotiationReaderTest, AReaderWithoutAUserDataManagerRefusesToStart) {
    reader->SetServices(&app.app, nullptr);
    EXPECT_FALSE(reader->InitialiseReader(TwoStages()));
    EXPECT_TRUE(log.HasError("No UserDataManager specified"));
}

// The level is appended to each clip name, so "Init" becomes "Init_2" for level 2, in all four
// places where lines can stand. An empty name stays empty; with the suffix it would name a clip
// although the line has none.
TEST_F(NegotiationReaderTest, TheLevelVariantNamesEveryLinesAudioForItsLevel) {
    auto withAudio = [](const char* text, const char* clip) {
        DialogueData line = Line(text);
        line.AudioLocation = clip;
        return line;
    };
    const auto content = Content({Stage({withAudio("A", "Init"), withAudio("B", "")},
                                        {MakeOption("O", {withAudio("C", "Opt")}, {Nested("N", {withAudio("D", "Nest")})},
                                                    {withAudio("E", "Common")})})});
    const auto level = DataContainers::LevelVariant(content, 2);
    const auto& stage = level.Branches[0];
    EXPECT_EQ(stage.InitialConversation[0].AudioLocation, "Init_2");
    EXPECT_EQ(stage.InitialConversation[1].AudioLocation, "");
    EXPECT_EQ(stage.Options[0].OptionConversation[0].AudioLocation, "Opt_2");
    EXPECT_EQ(stage.Options[0].BranchingOptions[0].OptionConversation[0].AudioLocation, "Nest_2");
    EXPECT_EQ(stage.Options[0].BothBranchCommonConversation[0].AudioLocation, "Common_2");
    // The variant is a separate copy. The source keeps its plain names, so a variant for another
    // level can be made from it without piling up suffixes.
    EXPECT_EQ(content.Branches[0].InitialConversation[0].AudioLocation, "Init");
}

}  // namespace
