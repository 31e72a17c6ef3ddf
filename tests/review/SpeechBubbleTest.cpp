/*
 * Checks how key words get underlined, how long transcripts shrink and what the speech bubble's
 * labels show. Plain tests call the static helpers UnderlineKeyWords, ReplaceAll and HeardFontSize
 * with tables of input and expected output. The others use a fixture that builds a small scene,
 * feeds a dialogue line or a transcript to the bubble and reads the text back from the labels by
 * object name. Those tests share the scene, the line and the key list, all made anew for each
 * test, so a test may change the display mode or rebuild the scene without touching the next.
 */
#include <algorithm>
// Key-word underlining and what the speech bubble shows.
#include <gtest/gtest.h>

#include "../effects/PresentationTestSupport.h"
#include "review/ReviewRegistration.h"
#include "review/SpeechBubble.h"

namespace Vell::Testing {
namespace {

using UI::SpeechBubble;

struct UnderlineCase {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
    std::string expected;
};

TEST(UnderlineKeyWords, EveryKeyWordIsUnderlinedWithTheSpacesOfAPhraseOutsideTheTags) {
    // In "as soon as" the word "as" comes twice, yet each expected "as" has a single pair of tags;
    // running ReplaceAll once per word would wrap them twice. In "take  care" the double space
    // yields an empty word, which must add no tags, and both spaces stay in the result.
    const std::vector<UnderlineCase> cases = {
        {"one word", {"meeting"}, "The meeting starts now", "The <u>meeting</u> starts now"},
        {"a phrase underlines each word", {"take care"}, "Please take care of it", "Please <u>take</u> <u>care</u> of it"},
        {"three-word phrase", {"as soon as"}, "Call me as soon as you can",
         "Call me <u>as</u> <u>soon</u> <u>as</u> you can"},
        {"an entry that does not occur changes nothing", {"invoice"}, "The meeting starts now", "The meeting starts now"},
        {"letter case must match", {"Meeting"}, "The meeting starts now", "The meeting starts now"},
        {"every occurrence", {"call"}, "call me or I call you", "<u>call</u> me or I <u>call</u> you"},
        {"inside a longer word too (ordinal)", {"meeting"}, "meetings", "<u>meeting</u>s"},
        {"several entries in list order", {"Tuesday", "afternoon"}, "Tuesday afternoon works",
         "<u>Tuesday</u> <u>afternoon</u> works"},
        {"empty entries and empty words mark nothing", {"", "take  care"}, "Please take  care", "Please <u>take</u>  <u>care</u>"},
        {"Japanese text", {"会議"}, "明日の会議は十時です", "明日の<u>会議</u>は十時です"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeechBubble::UnderlineKeyWords(c.keys, c.text), c.expected) << c.name;
    }
}

TEST(UnderlineKeyWords, ReplaceAllScansLeftToRightWithoutOverlapsAndIgnoresAnEmptyPattern) {
    // A match is used up before the scan goes on: "aa" is found at 0 and then at 2, not at 1,
    // which gives two replacements.
    EXPECT_EQ(SpeechBubble::ReplaceAll("aaaa", "aa", "b"), "bb");
    // An empty pattern would match at every position without moving forward, so the text has to
    // come back unchanged.
    EXPECT_EQ(SpeechBubble::ReplaceAll("abc", "", "x"), "abc");
    // The replacement contains the pattern. The scan must go on behind the inserted text, or it
    // would find its own output again and never end.
    EXPECT_EQ(SpeechBubble::ReplaceAll("a-a", "a", "aa"), "aa-aa");
}

// Fixture with one bubble and four child labels. The component's fields refer to the labels by
// path, such as "SpeechBubble/Name", while the tests look them up by the bare object name.
class Bubble : public PresentationTest {
protected:
    Bubble() {
        // Comes before Build because the scene names its component types as strings, SpeechBubble
        // among them.
        UI::RegisterReviewComponents();
        Build({{"objects",
                {{{"name", "SpeechBubble"},
                  {"components",
                   {{{"type", "SpeechBubble"},
                     {"name", "SpeechBubble/Name"},
                     {"bubbleText", "SpeechBubble/BubbleText"},
                     {"translatedBubbleText", "SpeechBubble/TranslationText"},
                     {"realtimeSpeechResult", "SpeechBubble/Heard"}}}},
                  {"children",
                   {{{"name", "Name"}, {"components", {{{"type", "Text"}}}}},
                    {{"name", "BubbleText"}, {"components", {{{"type", "Text"}}}}},
                    {{"name", "TranslationText"}, {"components", {{{"type", "Text"}}}}},
                    {{"name", "Heard"}, {"components", {{{"type", "Text"}, {"text", "..."}}}}}}}}}}});
        // Points into the scene built just above, so it can be set only after Build. A test that
        // builds another scene takes a reference of its own.
        bubble = &Get<SpeechBubble>("SpeechBubble");
        line.Name = "Carter";
        line.English = "Please take care of the meeting";
        line.Japanese = "会議の件、よろしくお願いします";
    }
    // Returns the label's raw text with the tags still in it, which is why expected strings
    // contain <u>.
    std::string Shown(const std::string& object) { return Get<Engine::RichTextLabel>(object).Text(); }

    SpeechBubble* bubble = nullptr;
    DataContainers::DialogueData line;
    // One entry fits the English line and one the Japanese, so the same list serves both display
    // modes; the entry in the other language does not occur and changes nothing.
    std::vector<std::string> keys{"take care", "会議"};
};

TEST_F(Bubble, ShowsTheLineItsTranslationAndTheSpeaker) {
    bubble->DisplayDialogue(line, nullptr, false);
    EXPECT_EQ(Shown("Name"), "Carter");
    EXPECT_EQ(Shown("BubbleText"), line.English);
    EXPECT_EQ(Shown("TranslationText"), line.Japanese);
}

TEST_F(Bubble, KeyWordsAreUnderlinedOnlyWithAListAndShowBlanks) {
    // Underlining needs both the list and the flag. The first two calls each leave one out and
    // must show the plain line; the third gives both. Each call also has to replace what the one
    // before it showed.
    bubble->DisplayDialogue(line, &keys, false);
    EXPECT_EQ(Shown("BubbleText"), line.English);
    bubble->DisplayDialogue(line, nullptr, true);
    EXPECT_EQ(Shown("BubbleText"), line.English);
    bubble->DisplayDialogue(line, &keys, true);
    EXPECT_EQ(Shown("BubbleText"), "Please <u>take</u> <u>care</u> of the meeting");
    // Counts Please, take, care, of, the, meeting.
    EXPECT_EQ(Get<Engine::RichTextLabel>("BubbleText").WordCount(), 6) << "tags do not change the word numbering";
    const std::vector<std::string> absent{"invoice"};
    bubble->DisplayDialogue(line, &absent, true);
    EXPECT_EQ(Shown("BubbleText"), line.English);
}

TEST_F(Bubble, InJapaneseDisplayTheBubbleShowsTheJapaneseAndMarksItsKeyWords) {
    // Set before the line is displayed, as it decides which language goes to which label. The
    // English then moves to the translation label and stays unmarked, although "take care" is in
    // the list and occurs in it.
    bubble->SetDisplay(SpeechBubble::TextDisplay::Japanese);
    bubble->DisplayDialogue(line, &keys, true);
    EXPECT_EQ(Shown("BubbleText"), "<u>会議</u>の件、よろしくお願いします");
    EXPECT_EQ(Shown("TranslationText"), line.English);
}

TEST_F(Bubble, TheLiveTranscriptChangesOnlyWithAText) {
    bubble->SetRealtimeSpeechResult(std::string("please take"));
    EXPECT_EQ(Shown("Heard"), "please take");
    // No value means nothing new was heard, so the old text stays. An empty string is different:
    // it clears the label, as the last case of the next test shows.
    bubble->SetRealtimeSpeechResult(std::nullopt);
    EXPECT_EQ(Shown("Heard"), "please take");
}

TEST_F(Bubble, TheHeardLineMarksWrongWordsAndHintsAtTheConfusion) {
    struct Case { std::string transcript, shown; std::vector<int> wrong; };
    // Square brackets mark a wrong word and are removed from the display. A part such as "|d>t"
    // names a confusion: this one adds a hint after two spaces, while "q>x" adds none. The numbers
    // in wrong count words from 0, so "could you [send] me" gives 2.
    const std::vector<Case> cases = {
        {"could you send", "could you send", {}},
        {"could you [send] me", "could you send me", {2}},
        {"[could] you [send|d>t] me", "could you send me  語尾の「d」に注意: keep the final d voiced", {0, 2}},
        {"the [report|q>x]", "the report", {1}},
        {"", "", {}},
    };
    // One bubble takes the transcripts in turn, so colours must not carry over: the third case
    // marks words 0 and 2, the fourth word 1 alone.
    for (const Case& c : cases) {
        bubble->SetRealtimeSpeechResult(c.transcript);
        EXPECT_EQ(Shown("Heard"), c.shown) << c.transcript;
        const auto words = bubble->RealtimeSpeechResult()->WordsWithColors();
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Words of the hint are checked too. Their indexes are not in the list, so they must
            // not have the wrong-word colour.
            const bool wrong = std::find(c.wrong.begin(), c.wrong.end(), static_cast<int>(i)) != c.wrong.end();
            EXPECT_EQ(words[i].color == SpeechBubble::WrongWordColor, wrong) << c.transcript << " word " << i;
        }
    }
}

TEST(SpeechBubbleHeardLine, ALongTranscriptGetsASmallerFontDownToHalf) {
    struct Case { std::string text; float size; };
    // Size depends on width, not on the number of characters. In the last case eight Japanese
    // characters count 16 and the "r" counts 1, so 30 + 17 = 47 and the font shrinks, while 45
    // still has the full 28. At 180 the size is half, 14.
    const std::vector<Case> cases = {
        {"could you send me the report", 28.0f},
        {std::string(45, 'a'), 28.0f},
        {std::string(30, 'a') + "注意", 28.0f},  // 34 wide
        {std::string(90, 'a'), 28.0f * 0.72f},
        {std::string(180, 'a'), 14.0f},
        {std::string(30, 'a') + "「r」の発音に注意", 28.0f * 0.72f},  // 47 wide: the Japanese counts twice
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SpeechBubble::HeardFontSize(c.text, 28.0f), c.size) << c.text;
}

TEST_F(Bubble, ABubbleWithoutItsLabelsShowsWhatItCanAndCarriesOn) {
    // This bubble is given the name label alone; the other three fields are left out of the scene
    // data.
    Build({{"objects",
            {{{"name", "Bare"},
              {"components", {{{"type", "SpeechBubble"}, {"name", "Bare/Name"}}}},
              {"children", {{{"name", "Name"}, {"components", {{{"type", "Text"}}}}}}}}}}});
    auto& bare = Get<SpeechBubble>("Bare");
    // Displayed twice on purpose: the missing bubble text must be logged on the first call and not
    // again on the second.
    bare.DisplayDialogue(line, &keys, true);
    bare.DisplayDialogue(line, nullptr, false);
    bare.SetRealtimeSpeechResult(std::string("hello"));
    EXPECT_EQ(Shown("Name"), "Carter");
    EXPECT_EQ(log.Count("no bubble text"), 1) << "reported once";
}

}  // namespace
}  // namespace Vell::Testing
