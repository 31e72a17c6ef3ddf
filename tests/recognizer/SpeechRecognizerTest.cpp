/*
 * Checks, with synthesised speech and typed text, how a sentence and what was said against it
 * become per-word verdicts, transcripts and scores. Typed text enters through Say; audio is queued
 * on a QueuedAudioInput, taken in by Pump and settled by StopListening, and the results land in a
 * Reports object. Further tests work below the recogniser on SentenceDecoder, which is prepared
 * with words before it scores sequences, and on PeriodSequenceScorer, which remembers what it has
 * scored until it is reset. Synthesis needs espeak-ng, decoding needs the speech model, and the
 * pitch test also needs sox.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "SyntheticSpeech.h"
#include "engine/log/Log.h"
#include "engine/media/capture/QueuedAudioInput.h"
#include "recognizer/SpeechRecognizer.h"
#include "engine/text/LineWords.h"

namespace Vell::Recognizer {
namespace {

using Engine::Media::QueuedAudioInput;

// Records reports in arrival order.
struct Reports : IRecognitionReports {
    std::vector<WordVerdict> verdicts;
    std::vector<std::string> transcripts;
    void CorrectWordIndex(int index) override { verdicts.push_back({index, true}); }
    void InCorrectWordIndex(int index) override { verdicts.push_back({index, false}); }
    void RealtimeSpeechResult(const std::string& transcript) override { transcripts.push_back(transcript); }

    // Final verdict per position: correct once any correct report came.
    std::map<int, bool> Outcome() const {
        std::map<int, bool> outcome;
        for (const auto& v : verdicts) {
            // A correct report overwrites, while try_emplace adds false only where the position
            // has no entry yet. So {2, false} and {2, true} give true in either order. A position
            // without a report is absent, which is why tests assert the size before they call
            // at().
            if (v.correct) outcome[v.index] = true;
            else outcome.try_emplace(v.index, false);
        }
        return outcome;
    }
};

TEST(TypedRecognizer, JudgesTypedWordsInTheCurrentOrNextPeriod) {
    Reports reports;
    // With a null input there is no audio to hear and the recogniser judges typed text alone. It
    // reports through a reference, so the Reports object is declared first and outlives it.
    SpeechRecognizer typed({}, nullptr, reports);
    typed.Say("I'm fine");  // before listening: waits for the period
    EXPECT_TRUE(reports.verdicts.empty());
    typed.StartListening(" I'm fine thanks");
    EXPECT_EQ(reports.verdicts, (std::vector<WordVerdict>{{0, true}, {1, true}, {2, false}}));
    EXPECT_EQ(reports.transcripts.back(), "i'm fine [thanks]");
    // Only the missing word is typed, yet the transcript becomes complete: what was judged correct
    // earlier in the period is kept and not judged afresh with each Say.
    typed.Say("thanks");
    EXPECT_EQ(reports.verdicts.back(), (WordVerdict{2, true})) << "wrong may turn correct";
    EXPECT_EQ(reports.transcripts.back(), "i'm fine thanks");
    const std::size_t before = reports.verdicts.size();
    typed.Say("nothing right");
    EXPECT_EQ(reports.verdicts.size(), before) << "no contradiction of earlier reports";
    // All three positions are already correct, so the stop has nothing left to settle and adds no
    // verdicts.
    typed.StopListening();
    EXPECT_EQ(reports.verdicts.size(), before);
}

TEST(TypedRecognizer, PeriodsWithoutASentenceReportNothing) {
    Reports reports;
    SpeechRecognizer typed({}, nullptr, reports);
    // There are two ways to have nothing to judge: no sentence at all, and, in the second period,
    // a sentence of punctuation only, which yields no expected words.
    typed.StartListening(std::nullopt);
    typed.Say("hello");
    typed.StopListening();
    typed.StartListening(std::string(" ?!"));
    typed.Say("hello");
    typed.StopListening();
    EXPECT_TRUE(reports.verdicts.empty());
}

TEST(TypedRecognizer, ANewPeriodDropsTheOldSentence) {
    Reports reports;
    SpeechRecognizer typed({}, nullptr, reports);
    typed.StartListening(" Could you send me the file");
    // The second period starts without a stop in between. The first sentence must leave no
    // verdicts behind, so the total stays at six, and position 5 is judged against "report" and
    // not "file".
    typed.StartListening(" Could you send me the report");
    typed.Say("could you send me the report");
    EXPECT_EQ(reports.Outcome().size(), 6u);
    EXPECT_TRUE(reports.Outcome().at(5));
    typed.StopListening();
    typed.Say("ok");  // for the next period, but shutdown comes first
    typed.Shutdown();
    // Had the "ok" typed after the stop survived Shutdown, it would be judged here and make a
    // seventh verdict.
    typed.StartListening(" ok");
    EXPECT_EQ(reports.verdicts.size(), 6u) << "shutdown forgets typed words";
}

// A fresh recogniser for each decoding test below: its channel
// normalisation adapts to what it hears, so a shared one would judge a test's
// lines by what the tests before it said.
class SpeechRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = new QueuedAudioInput();
        reports = new Reports();
        recognizer = new SpeechRecognizer({}, input, *reports);
        ASSERT_TRUE(recognizer->CanHear()) << "the speech model should be installed";
    }
    void TearDown() override {
        // The recogniser goes first because it still refers to the input and the reports; deleting
        // either before it would leave it with a dangling reference during its own destruction.
        delete recognizer;
        delete reports;
        delete input;
        recognizer = nullptr;
        reports = nullptr;
        input = nullptr;
    }

    // Streams `audio` in 100 ms pieces, as the microphone would, then stops.
    // Returns the verdicts reported before the stop.
    static std::vector<WordVerdict> Listen(const std::string& sentence, const std::vector<int16_t>& audio) {
        recognizer->StartListening(" " + sentence);
        // At 16 kHz, 1600 samples are 100 ms. The last piece may be shorter, hence the min.
        // Pumping after each piece gives the recogniser the chance to report words before the line
        // is complete, which one large piece at the end would not show.
        for (std::size_t at = 0; at < audio.size(); at += 1600) {
            const auto end = std::min(audio.size(), at + 1600);
            input->Enqueue(std::vector<int16_t>(audio.begin() + static_cast<std::ptrdiff_t>(at),
                                                audio.begin() + static_cast<std::ptrdiff_t>(end)));
            recognizer->Pump();
        }
        // Copied before the stop, because StopListening adds the final verdicts to the same
        // vector. Listen does not clear earlier verdicts, so a test that decodes several lines has
        // to clear them itself before each call.
        std::vector<WordVerdict> early = reports->verdicts;
        recognizer->StopListening();
        return early;
    }

    static std::vector<int16_t> Say(const std::string& text) {
        std::vector<int16_t> audio = Testing::Synthesise(text, {"en-us+f3", 160});
        // An EXPECT and not an ASSERT, since a fatal assertion needs a function returning void. If
        // synthesis fails, the test goes on with nothing but the silence added below.
        EXPECT_FALSE(audio.empty()) << "espeak-ng should be installed";
        // 3200 zero samples are 200 ms of silence, standing for the moment between the last word
        // and the release.
        audio.insert(audio.end(), 3200, 0);
        return audio;
    }

    // Static so that the static helpers Listen and Say can reach them. SetUp fills them anew for
    // each test and TearDown clears them, so no state passes from one test to the next.
    static QueuedAudioInput* input;
    static Reports* reports;
    static SpeechRecognizer* recognizer;
};

QueuedAudioInput* SpeechRecognizerTest::input = nullptr;
Reports* SpeechRecognizerTest::reports = nullptr;
SpeechRecognizer* SpeechRecognizerTest::recognizer = nullptr;

// Eight words, at positions 0 to 7: "send" is 2, "me" 3, "the" 4, "report" 5, "by" 6 and "Friday"
// 7. The position numbers in the tests below count on this order.
const char* Line = "Could you send me the report by Friday";

TEST_F(SpeechRecognizerTest, ALineSaidRightIsAllCorrect) {
    Listen(Line, Say(Line));
    const auto outcome = reports->Outcome();
    ASSERT_EQ(outcome.size(), 8u);
    for (const auto& [index, correct] : outcome) EXPECT_TRUE(correct) << "word " << index;
    EXPECT_FALSE(reports->transcripts.empty());
    EXPECT_EQ(reports->transcripts.back(), "could you send me the report by friday");
}

TEST_F(SpeechRecognizerTest, AWrongWordIsReportedWrongAtItsPosition) {
    // Words that differ in one syllable only ("Sunday" for "Friday") are
    // not reliably told apart; these differ throughout. The wrong word's
    // neighbours share the blurred edges of its frames: only the words away
    // from it must be correct.
    struct Case { const char* said; int wrong; };
    const std::vector<Case> cases = {
        {"Could you bring me the report by Friday", 2},
        {"Could you send us the report by Friday", 3},
        {"Could you send me the letter by Friday", 5},
        {"Could you send me the report by Monday", 7},
    };
    for (const Case& c : cases) {
        reports->verdicts.clear();
        Listen(Line, Say(c.said));
        const auto outcome = reports->Outcome();
        // Each of the eight positions must have a verdict after the stop, whatever was said; at()
        // below would throw for one that was left out.
        ASSERT_EQ(outcome.size(), 8u) << c.said;
        EXPECT_FALSE(outcome.at(c.wrong)) << c.said;
        for (int i = 0; i < 8; ++i) {
            // For the wrong word at 2 this checks positions 0 and 4 to 7 and leaves 1 and 3 open.
            if (std::abs(i - c.wrong) > 1) {
                EXPECT_TRUE(outcome.at(i)) << c.said << ": word " << i << " away from it";
            }
        }
    }
}

TEST_F(SpeechRecognizerTest, AnOmittedWordIsReportedWrongAtItsPosition) {
    // Short words left out are what the grammar search squeezes into the
    // gap between their neighbours.
    struct Case { const char* said; int omitted; };
    const std::vector<Case> cases = {
        {"Could you send the report by Friday", 3},
        {"Could you send me report by Friday", 4},
        {"Could you send me the report Friday", 6},
    };
    for (const Case& c : cases) {
        reports->verdicts.clear();
        Listen(Line, Say(c.said));
        const auto outcome = reports->Outcome();
        ASSERT_EQ(outcome.size(), 8u) << c.said;
        EXPECT_FALSE(outcome.at(c.omitted)) << c.said;
        // These three words are said in each of the cases. The others are left out of the check,
        // as in one case or another they are missing or stand close to the gap.
        for (int i : {0, 1, 7}) EXPECT_TRUE(outcome.at(i)) << c.said << ": word " << i << " away from the gap";
    }
}

TEST_F(SpeechRecognizerTest, WordsAfterAPauseAreJudgedWhereTheyWereSaid) {
    // A learner stopping to think in mid-line: the words after the pause are
    // checked against the stretch of audio in which they were said.
    for (const char* voice : {"en-us+f3", "en-gb-x-rp"}) {
        std::vector<int16_t> audio = Testing::Synthesise("Could you send me", {voice, 160});
        const std::vector<int16_t> rest = Testing::Synthesise("the report by Friday", {voice, 160});
        ASSERT_FALSE(audio.empty() || rest.empty()) << "espeak-ng should be installed";
        // 16000 * 6 / 5 is 19200 samples, a pause of 1.2 seconds. The two halves are synthesised
        // apart so that the length of the pause is set here and not by the synthesiser.
        audio.insert(audio.end(), 16000 * 6 / 5, 0);
        audio.insert(audio.end(), rest.begin(), rest.end());
        audio.insert(audio.end(), 3200, 0);
        // One recogniser hears both voices in turn, so the second is judged with the normalisation
        // adapted to the first; only the verdicts are cleared.
        reports->verdicts.clear();
        Listen(Line, audio);
        const auto outcome = reports->Outcome();
        ASSERT_EQ(outcome.size(), 8u) << voice;
        for (const auto& [index, correct] : outcome) EXPECT_TRUE(correct) << voice << ": word " << index;
    }
}

TEST_F(SpeechRecognizerTest, ReportsWhileSpeakingAreNeverContradicted) {
    // The early verdicts are a copy taken before the stop, while reports->verdicts holds those and
    // the final ones. The first set shows what is said while speaking, the second that the stop
    // does not contradict or repeat it.
    const std::vector<WordVerdict> early = Listen(Line, Say(Line));
    EXPECT_FALSE(early.empty()) << "words are reported before the stop";
    for (const WordVerdict& v : early) EXPECT_TRUE(v.correct) << "only correct words are reported early";
    // Each position: at most one report of each kind, and never wrong after correct.
    std::map<int, int> correct, wrong;
    for (const WordVerdict& v : reports->verdicts) {
        if (v.correct) ++correct[v.index];
        else {
            EXPECT_EQ(correct[v.index], 0) << "word " << v.index << " reported wrong after correct";
            ++wrong[v.index];
        }
    }
    for (auto [index, n] : correct) EXPECT_EQ(n, 1) << "word " << index;
    for (auto [index, n] : wrong) EXPECT_EQ(n, 1) << "word " << index;
}

TEST_F(SpeechRecognizerTest, ANearMissIsNotSettledAsTheWordWhileSpeaking) {
    // "abailable" (v said as b) and "nexto": while the line goes on, the
    // grammar search holds "available" with more heard after it; only at
    // the release does its near miss win. A word reported correct cannot
    // be taken back, so it must not be reported before.
    const std::string sentence = "Certainly are you available next Tuesday afternoon";
    // The misspellings make the synthesiser say the near misses. Position 3 is "available" with B
    // for V, and position 4 is "next" with a vowel added; the expected sentence keeps the right
    // spelling.
    std::vector<int16_t> audio = Testing::Synthesise("Certainly. Are you abailable nexto Tuesday afternoon?", {"en-us", 160});
    ASSERT_FALSE(audio.empty()) << "espeak-ng should be installed";
    audio.insert(audio.end(), 3200, 0);
    const std::vector<WordVerdict> early = Listen(sentence, audio);
    for (const WordVerdict& v : early) {
        EXPECT_NE(v.index, 3) << "\"available\" reported while speaking";
        EXPECT_NE(v.index, 4) << "\"next\" reported while speaking, its added vowel heard as garbage after it";
    }
    const auto outcome = reports->Outcome();
    ASSERT_EQ(outcome.size(), 7u);
    EXPECT_FALSE(outcome.at(3)) << "the near miss is judged wrong at the release";
    EXPECT_FALSE(outcome.at(4)) << "so is the added vowel";
    // The brackets hold the expected word and, after the bar, the confusion heard in its place, so
    // the transcript tells which near miss won and not only that the word was wrong.
    EXPECT_EQ(reports->transcripts.back(), "certainly are you [available|v>b] [next|+vowel] tuesday afternoon");
    // Without this the loop above would also pass if nothing at all were reported while speaking.
    EXPECT_FALSE(early.empty()) << "the words without a close near miss are still reported while speaking";
}

// Each confusion has its own penalty: a th said as s is heard as that near
// miss at its own penalty, and taken for the word itself at the penalty of
// the added vowel, the dearest.
TEST(SpeechRecognizerConfusions, EachConfusionIsHeardAtItsOwnPenalty) {
    std::vector<int16_t> audio = Testing::Synthesise("Sank you for your quick reply.", {"en-us", 160});
    ASSERT_FALSE(audio.empty()) << "espeak-ng should be installed";
    audio.insert(audio.end(), 3200, 0);
    struct Case { std::optional<double> penalty; const char* transcript; };
    const std::vector<Case> cases = {
        {std::nullopt, "[thank|th>s] you for your quick reply"},
        {DecoderSettings{}.confusionPenalties.at("+vowel"), "thank you for your quick reply"},
    };
    for (const Case& c : cases) {
        RecognizerSettings settings;
        // Only this one entry is replaced; the other confusions keep their defaults. With no
        // penalty given, the defaults stay as they are, and the failure message shows -1.
        if (c.penalty) settings.decoder.confusionPenalties["th>s"] = *c.penalty;
        QueuedAudioInput input;
        Reports reports;
        SpeechRecognizer recognizer(settings, &input, reports);
        ASSERT_TRUE(recognizer.CanHear()) << "the speech model should be installed";
        recognizer.StartListening("Thank you for your quick reply");
        // The whole line is queued at once and taken in by one Pump, unlike the 100 ms pieces of
        // Listen. That is enough here because only the final transcript is checked.
        input.Enqueue(audio);
        recognizer.Pump();
        recognizer.StopListening();
        ASSERT_FALSE(reports.transcripts.empty());
        EXPECT_EQ(reports.transcripts.back(), c.transcript) << "th>s penalty " << c.penalty.value_or(-1);
    }
}

TEST_F(SpeechRecognizerTest, SilenceGivesNoCorrectWord) {
    // Two seconds of zero samples. The stop must still give a verdict for each of the eight words,
    // and each must be wrong: silence is an answer that missed every word, not a period without a
    // result.
    Listen(Line, std::vector<int16_t>(16000 * 2, 0));
    const auto outcome = reports->Outcome();
    ASSERT_EQ(outcome.size(), 8u);
    for (const auto& [index, correct] : outcome) EXPECT_FALSE(correct) << "word " << index;
}

TEST_F(SpeechRecognizerTest, AWordOutsideTheDictionaryCanStillBeHeard) {
    std::vector<std::string> warnings;
    // The observer writes to the local vector through a reference, so it is disposed as soon as
    // listening is over. The warning is searched for in lower case, the form words take once the
    // sentence is split.
    Engine::Rx::Subscription observer = Engine::Log::AddObserver([&](Engine::LogLevel level, std::string_view text) {
        if (level == Engine::LogLevel::Warning) warnings.emplace_back(text);
    });
    Listen("Please call Zarvinsky today", Say("Please call Zarvinsky today"));
    observer.Dispose();
    const auto outcome = reports->Outcome();
    ASSERT_EQ(outcome.size(), 4u);
    EXPECT_TRUE(outcome.at(2));
    bool named = false;
    for (const auto& w : warnings) named = named || w.find("zarvinsky") != std::string::npos;
    EXPECT_TRUE(named) << "the derived pronunciation is logged";
}

TEST_F(SpeechRecognizerTest, TypedAnswersAreJudgedWhileListening) {
    recognizer->StartListening(std::string(" Thank you for your quick reply"));
    // "kind" stands where "quick" is expected, so position 4 is wrong, but "reply" after it still
    // matches position 5: one wrong word does not shift the words that follow. No audio is queued,
    // so the verdicts rest on the typed text.
    recognizer->Say("thank you for your kind reply");
    recognizer->StopListening();
    const auto outcome = reports->Outcome();
    ASSERT_EQ(outcome.size(), 6u);
    EXPECT_FALSE(outcome.at(4));
    EXPECT_TRUE(outcome.at(5));
}

// Decodes one line in a fresh recogniser; the confidence of each word.
std::vector<double> Confidences(const std::string& sentence, const std::vector<int16_t>& audio) {
    // The input, reports and recogniser are local, so two threads can call this at once without
    // sharing an object of the test's own. The thread test below depends on that.
    QueuedAudioInput input;
    Reports reports;
    SpeechRecognizer recognizer({}, &input, reports);
    recognizer.StartListening(" " + sentence);
    for (std::size_t at = 0; at < audio.size(); at += 1600) {
        const auto end = std::min(audio.size(), at + 1600);
        input.Enqueue(std::vector<int16_t>(audio.begin() + static_cast<std::ptrdiff_t>(at),
                                           audio.begin() + static_cast<std::ptrdiff_t>(end)));
        recognizer.Pump();
    }
    recognizer.StopListening();
    std::vector<double> confidences;
    // LastPeriod is read after the stop, when the final judgements are in place. There is one
    // confidence per expected word, in sentence order.
    for (const PositionJudgement& j : recognizer.LastPeriod().finalJudgements) confidences.push_back(j.confidence);
    return confidences;
}

// The word sequence search on its own, over synthetic audio. A fresh decoder
// for each test: a search given no mean uses the channel normalisation the
// decoder adapted to, which a shared one would carry from test to test.
class WordSequenceSearch : public ::testing::Test {
protected:
    void SetUp() override {
        DecoderSettings settings;
        settings.search = SearchKind::WordSequence;
        // The fixture owns the decoder through the unique_ptr; decoder is a plain pointer to the
        // same object for short access in the tests. It stays null if creation fails, and the
        // assertion then ends the set-up before Prepare is called.
        owned = SentenceDecoder::Create(settings);
        decoder = owned.get();
        ASSERT_NE(decoder, nullptr) << "the speech model should be installed";
        ASSERT_TRUE(decoder->Prepare({"send", "me", "the", "report"}));
    }
    std::unique_ptr<SentenceDecoder> owned;
    SentenceDecoder* decoder = nullptr;
};

// The channel normalisation a grammar search adapts to after hearing the
// audio, as the recogniser passes it on.
std::vector<float> AdaptedMean(const std::vector<int16_t>& audio) {
    std::unique_ptr<SentenceDecoder> grammar = SentenceDecoder::Create({});
    // The calls depend on each other and run from left to right: create, prepare the words, begin
    // the utterance. If one fails, the mean is empty, which the caller has to check before using
    // it.
    if (!grammar || !grammar->Prepare({"send", "me", "the", "report"}) || !grammar->Begin()) return {};
    grammar->Process(audio);
    grammar->Finish();
    return grammar->CepstralMean();
}

TEST_F(WordSequenceSearch, AWordSaidCostsMuchToLeaveOutAndAWordNotSaidDoesNot) {
    // The two sequences differ only in "me", so the difference of their scores is what that word
    // gains or costs. Higher is better: scores of -50 and -80 would differ by 30 and pass the
    // first limit, while a negative difference means the shorter sequence fits better.
    const std::vector<std::vector<std::string>> sequences = {{"send", "me", "the"}, {"send", "the"}};
    struct Case { const char* said; bool meSaid; };
    for (const Case& c : {Case{"send me the", true}, Case{"send the", false}}) {
        const std::vector<int16_t> audio = Testing::Synthesise(c.said, {"en-us", 160});
        ASSERT_FALSE(audio.empty()) << "espeak-ng should be installed";
        // The mean comes from a separate grammar decoder that has heard the same audio. Passing it
        // in keeps the scores of the second recording from depending on what this decoder adapted
        // to during the first.
        const std::vector<float> mean = AdaptedMean(audio);
        ASSERT_FALSE(mean.empty());
        const auto scores = decoder->SequenceScores(sequences, audio, mean);
        ASSERT_EQ(scores.size(), 2u);
        ASSERT_TRUE(scores[0] && scores[1]) << c.said << ": both sequences can be followed";
        if (c.meSaid) {
            EXPECT_GT(*scores[0] - *scores[1], 20.0) << c.said << ": leaving \"me\" out loses much";
        } else {
            EXPECT_LT(*scores[0] - *scores[1], 0.0) << c.said << ": \"me\" squeezed in does worse";
        }
    }
}

TEST_F(WordSequenceSearch, AWordPreparedAgainNamesItsNearMissesOnce) {
    const std::vector<std::string> first = decoder->NearMissNames("report");
    ASSERT_FALSE(first.empty()) << "\"report\" has near misses (r/l at least)";
    ASSERT_TRUE(decoder->Prepare({"the", "report", "is", "ready"}));  // a later line with the same word
    // The whole list is compared, order included. If the second Prepare added the variants of
    // "report" again, the names would appear twice and this would fail.
    EXPECT_EQ(decoder->NearMissNames("report"), first);
}

TEST_F(WordSequenceSearch, SequencesThatCannotBeFollowedScoreNothing) {
    const std::vector<int16_t> audio = Testing::Synthesise("send me the report", {"en-us", 160});
    ASSERT_FALSE(audio.empty()) << "espeak-ng should be installed";
    const std::vector<std::vector<std::string>> sequences = {
        {"send", "me", "the", "report"},
        {"send", "zebra"},              // not a word of the sentence
        {},                             // nothing to follow
        {"send", "me", "_dh", "report"},  // a phone pseudo-word for "the"
        {"send", "me", "the", "report"},
    };
    // Results keep the order of the sequences, and one that cannot be followed gives an empty
    // entry in its place. The indices checked below therefore match the list above, and the bad
    // entries must not disturb the good ones around them.
    const auto scores = decoder->SequenceScores(sequences, audio, {});
    ASSERT_EQ(scores.size(), sequences.size());
    ASSERT_TRUE(scores[0].has_value());
    EXPECT_FALSE(scores[1].has_value());
    EXPECT_FALSE(scores[2].has_value());
    ASSERT_TRUE(scores[3].has_value()) << "garbage phones are names a sequence may hold";
    EXPECT_GT(*scores[0], *scores[3]) << "the words said beat one phone stretched over them";
    EXPECT_EQ(scores[4], scores[0]) << "a repeated sequence scores the same";
    EXPECT_LE(*scores[0], 0.0) << "scores are relative to the best state of each frame";
    // Compares all five entries, the empty ones included. It would fail if scoring changed the
    // normalisation that a later call without a mean starts from.
    const auto again = decoder->SequenceScores(sequences, audio, {});
    EXPECT_EQ(again, scores) << "the same audio always scores the same";
    EXPECT_FALSE(decoder->SequenceScores({{"send"}}, {}, {}).front().has_value()) << "no audio";
}

TEST_F(WordSequenceSearch, APeriodsScorerDecodesEachStretchOnce) {
    const std::vector<int16_t> audio = Testing::Synthesise("send me the report", {"en-us", 160});
    ASSERT_FALSE(audio.empty()) << "espeak-ng should be installed";
    PeriodSequenceScorer scorer(*decoder, audio);
    scorer.Reset({});
    // A frame is 160 samples, or 10 ms at 16 kHz. Taking three off keeps the range short of the
    // end of the audio: 16000 samples would give 97 and not 100.
    const int frames = static_cast<int>(audio.size() / 160) - 3;
    const std::vector<std::vector<std::string>> sequences = {{"send", "me", "the", "report"}};
    // Scores the stretch of audio from the first frame number to the second. Decodes counts how
    // often the decoder really ran, which is how the test tells a remembered answer from a new
    // one.
    const auto first = scorer.Score(sequences, 0, frames);
    ASSERT_TRUE(first.at(0).has_value());
    EXPECT_EQ(scorer.Decodes(), 1);
    EXPECT_EQ(scorer.Score(sequences, 0, frames), first);
    EXPECT_EQ(scorer.Decodes(), 1) << "the same stretch again is remembered";
    // Moving the start by a single frame makes it another stretch, so the remembered result must
    // not be used for it.
    scorer.Score(sequences, 1, frames);
    EXPECT_EQ(scorer.Decodes(), 2) << "another stretch is decoded";
    EXPECT_FALSE(scorer.Score(sequences, frames + 100, frames + 200).at(0).has_value()) << "beyond the audio heard";
    EXPECT_FALSE(scorer.Score(sequences, 10, 5).at(0).has_value()) << "an empty stretch";
    EXPECT_EQ(scorer.Decodes(), 2) << "neither is decoded";
    scorer.Reset({});
    scorer.Score(sequences, 0, frames);
    // The count is back at 1 and not at 3: Reset clears the counter along with the remembered
    // scores, and the same stretch then had to be decoded again.
    EXPECT_EQ(scorer.Decodes(), 1) << "a reset forgets";
}

TEST_F(WordSequenceSearch, AStretchIsAlignedPhoneByPhone) {
    const std::vector<int16_t> audio = Testing::Synthesise("send me the report", {"en-us", 160});
    ASSERT_FALSE(audio.empty()) << "espeak-ng should be installed";
    // "_m" and "_iy" spell out "me" phone by phone, so the path shows where each sound lies while
    // the words around it stay whole.
    const std::vector<std::string> sequence = {"send", "_m", "_iy", "the", "report"};
    std::vector<Heard> paths;
    const auto scores = decoder->SequenceScores({sequence, {"zebra"}}, audio, {}, &paths);
    // There is one path for each sequence even if it was not followed, so the paths and the scores
    // share their indices.
    ASSERT_EQ(paths.size(), 2u);
    ASSERT_TRUE(scores[0].has_value());
    EXPECT_TRUE(paths[1].segments.empty()) << "a sequence not followed has no path";
    ASSERT_EQ(paths[0].segments.size(), sequence.size());
    double sum = 0.0;
    for (std::size_t k = 0; k < sequence.size(); ++k) {
        EXPECT_EQ(paths[0].segments[k].name, sequence[k]);
        if (k > 0) {
            // Segments must not overlap: each starts after the last frame of the one before. They
            // need not touch, as silence may lie between them.
            EXPECT_GT(paths[0].segments[k].firstFrame, paths[0].segments[k - 1].lastFrame) << sequence[k];
        }
        sum += paths[0].segments[k].acoustic;
    }
    // A segment has two labels: name is the entry of the sequence, here "_m", while word is the
    // same garbage label for phone entries.
    EXPECT_EQ(paths[0].segments[1].word, GarbageWord) << "a phone is heard as garbage";
    // Silence between segments can only lower the score, since each frame is scored against its
    // best state, so the sum over the segments is at least as high. The small tolerance allows for
    // rounding.
    EXPECT_GE(sum, *scores[0] - 1e-6) << "the score also holds the silence between the segments";

    PeriodSequenceScorer scorer(*decoder, audio);
    scorer.Reset({});
    const int frames = static_cast<int>(audio.size() / 160) - 3;
    std::vector<Heard> whole, later;
    ASSERT_TRUE(scorer.Score({sequence}, 0, frames, &whole).at(0).has_value());
    // Decoding starts at frame 5 here, so the frames found have to be shifted by that start before
    // they can be compared with those of the whole stretch. Left unshifted, the first segment
    // could begin before frame 5.
    ASSERT_TRUE(scorer.Score({sequence}, 5, frames, &later).at(0).has_value());
    ASSERT_EQ(later.at(0).segments.size(), sequence.size());
    ASSERT_EQ(whole.at(0).segments.size(), sequence.size());
    EXPECT_GE(later[0].segments.front().firstFrame, 5) << "frames count from the start of the utterance";
    // Index 2 is "_iy". The two decodings start at different frames, so small differences are
    // allowed: up to three frames, which is 30 ms.
    EXPECT_NEAR(later[0].segments[2].lastFrame, whole[0].segments[2].lastFrame, 3) << "the same phone ends about the same frame";
    EXPECT_EQ(scorer.Decodes(), 2);
    std::vector<Heard> again;
    scorer.Score({sequence}, 5, frames, &again);
    EXPECT_EQ(scorer.Decodes(), 2) << "a stretch asked again is remembered, its paths too";
    ASSERT_EQ(again.size(), 1u);
    // The remembered paths must come back with their frames already counted from the start of the
    // utterance, the same as when they were first decoded; the last frame below shows it.
    EXPECT_EQ(again[0].segments.size(), later[0].segments.size());
    EXPECT_EQ(again[0].segments.back().lastFrame, later[0].segments.back().lastFrame);
}

TEST(SpeechRecognizerFirstLine, TheFirstLineOfASessionKeepsItsLastWord) {
    // Before the live normalisation has adapted to a voice, the moment of
    // silence before the release used to swallow the line's last word.
    QueuedAudioInput input;
    Reports reports;
    SpeechRecognizer recognizer({}, &input, reports);
    ASSERT_TRUE(recognizer.CanHear()) << "the speech model should be installed";
    std::vector<int16_t> audio = Testing::Synthesise("Could you bring me the report by Friday", {"en-us+f3", 160});
    ASSERT_FALSE(audio.empty()) << "espeak-ng should be installed";
    audio.insert(audio.end(), 3200, 0);
    recognizer.StartListening(std::string(Line));
    input.Enqueue(audio);
    recognizer.Pump();
    recognizer.StopListening();
    const auto outcome = reports.Outcome();
    ASSERT_EQ(outcome.size(), 8u);
    EXPECT_FALSE(outcome.at(2)) << "the wrong word";
    // Positions 1 and 3 are left out, being the neighbours of the wrong word. Position 7 is the
    // one this test is about.
    for (int i : {0, 4, 5, 6, 7}) EXPECT_TRUE(outcome.at(i)) << "word " << i;
}

// A voice whose formants lie well above the model's speakers' (a pitch
// shift moves them with it) scores best with the frequencies divided by more
// than one; one shifted well below them, with less. The choice holds for the
// rest of the session.
TEST(SpeechRecognizerSpeakerWarp, TheWarpTheFirstLinesScoredBestIsKept) {
    struct Case { const char* pitch; double chosen; };
    // The sox pitch effect counts in hundredths of a semitone, so 500 raises the voice by five
    // semitones and -300 lowers it by three.
    const std::vector<Case> cases = {{"500", 1.1}, {"-300", 0.9}};
    for (const Case& c : cases) {
        RecognizerSettings settings;
        settings.speakerWarps = {0.9, 1.1};
        // The choice is made after a single period. The first period therefore still runs at 1.0
        // and the second at the chosen warp, which is what the loop below expects.
        settings.warpChoicePeriods = 1;
        QueuedAudioInput input;
        Reports reports;
        // One recogniser serves both periods, as the choice is part of its state; a new one for
        // each period would start again at 1.0.
        SpeechRecognizer recognizer(settings, &input, reports);
        ASSERT_TRUE(recognizer.CanHear()) << "the speech model should be installed";
        std::vector<int16_t> audio = Testing::SoxEffects(Testing::Synthesise(Line, {"en-us", 160}), {"pitch", c.pitch});
        ASSERT_FALSE(audio.empty()) << "espeak-ng and sox should be installed";
        audio.insert(audio.end(), 3200, 0);
        for (int period = 0; period < 2; ++period) {
            reports.verdicts.clear();
            recognizer.StartListening(std::string(Line));
            input.Enqueue(audio);
            recognizer.Pump();
            recognizer.StopListening();
            EXPECT_EQ(recognizer.LastPeriod().warp, period == 0 ? 1.0 : c.chosen) << "pitch " << c.pitch << ", period " << period;
            std::size_t correct = 0;
            for (const auto& [index, right] : reports.Outcome()) correct += right;
            // Adding the bools counts the correct words. Six of the eight are enough, because the
            // shifted voice is used to test the warp and not the judgement of each word.
            EXPECT_GE(correct, 6u) << "pitch " << c.pitch << ", period " << period;
        }
    }
}

// The speech library keeps its front end's frequency warp for the whole
// process: a warped decoder must hear with its warp whatever decoders were
// made before it, and an unwarped one without.
TEST(SentenceDecoderWarp, EachDecoderHearsWithItsOwnWarpWhateverWasMadeBefore) {
    const std::vector<int16_t> audio = Testing::Synthesise(Line, {"en-us", 160});
    ASSERT_FALSE(audio.empty()) << "espeak-ng should be installed";
    DecoderSettings warped;
    warped.search = SearchKind::PhoneLoop;
    warped.warp = 1.1;
    DecoderSettings plain = warped;
    plain.warp = 1.0;
    // Makes a decoder, takes its mean and destroys it before the next one is made, so only
    // process-wide state could carry over. The mean depends on the audio and the front end, and
    // the audio is the same each time, so a difference between means shows the warp.
    auto meanOf = [&](const DecoderSettings& settings) {
        std::unique_ptr<SentenceDecoder> decoder = SentenceDecoder::Create(settings);
        return decoder ? decoder->UtteranceCepstralMean(audio) : std::vector<float>{};
    };
    // Warped and plain decoders take turns so that each is made after one of the other kind. The
    // second round catches a warp that stays on for a plain decoder or is missing when asked for
    // again.
    const std::vector<float> first = meanOf(warped);
    const std::vector<float> unwarped = meanOf(plain);
    const std::vector<float> again = meanOf(warped);
    const std::vector<float> unwarpedAgain = meanOf(plain);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, unwarped) << "the warp changes what is heard";
    EXPECT_EQ(again, first) << "a warp asked for again after an unwarped decoder";
    EXPECT_EQ(unwarpedAgain, unwarped);
}

TEST(SpeechRecognizerThreads, WhatOtherThreadsDecodeChangesNothing) {
    const std::vector<int16_t> mine = Testing::Synthesise(Line, {"en-us+m3", 170});
    const std::vector<int16_t> theirs = Testing::Synthesise("Thank you for your quick reply", {"en-us", 160});
    ASSERT_FALSE(mine.empty() || theirs.empty()) << "espeak-ng should be installed";
    const std::vector<double> alone = Confidences(Line, mine);
    // Asserted before the thread starts: a fatal assertion returns from the test, and leaving
    // while a std::thread is still joinable would end the process.
    ASSERT_EQ(alone.size(), 8u);
    std::thread other([&] {
        // Two decodings in a row make it likelier that the other thread is still busy for the
        // whole of the decoding below.
        for (int k = 0; k < 2; ++k) Confidences("Thank you for your quick reply", theirs);
    });
    const std::vector<double> together = Confidences(Line, mine);
    other.join();
    // Compared exactly, without a tolerance: the same audio must give the same numbers to the last
    // bit, so even a small influence from the other thread shows.
    EXPECT_EQ(alone, together) << "the same audio is heard the same way";
}

TEST(SpeechRecognizerFailures, AMissingModelLeavesTypedJudgementWorking) {
    // A folder that is not there, and one the file system refuses to look
    // up (a name too long; a folder without search permission does the same
    // for anyone but root).
    for (const std::string& model : {std::string("/nonexistent/model"), "/tmp/" + std::string(300, 'm') + "/model"}) {
        std::vector<std::string> errors;
        // Added before the recogniser is made, because the missing model is logged while it is
        // being constructed.
        Engine::Rx::Subscription observer = Engine::Log::AddObserver([&](Engine::LogLevel level, std::string_view text) {
            if (level == Engine::LogLevel::Error) errors.emplace_back(text);
        });
        RecognizerSettings settings;
        settings.decoder.acousticModel = model;
        QueuedAudioInput input;
        // One second of a constant, non-zero signal, so there is something queued for Pump when it
        // is called without a model.
        input.Enqueue(std::vector<int16_t>(16000, 100));
        Reports reports;
        SpeechRecognizer recognizer(settings, &input, reports);
        observer.Dispose();
        EXPECT_FALSE(recognizer.CanHear()) << model;
        EXPECT_FALSE(errors.empty()) << model;
        recognizer.StartListening(std::string(" fine thanks"));
        recognizer.Pump();
        recognizer.StopListening();
        // Without a model the spoken period ends with no verdicts at all. That differs from
        // silence heard by a working model, which makes each word wrong.
        EXPECT_TRUE(reports.verdicts.empty()) << "nothing can be judged from the audio";
        recognizer.StartListening(std::string(" fine thanks"));
        recognizer.Say("fine thanks");
        EXPECT_EQ(reports.verdicts, (std::vector<WordVerdict>{{0, true}, {1, true}})) << model;
    }
}


// Voices whose lines, with the digital silence of a synthesiser around and
// between the words, used to be heard as silence or garbage from the first
// word on: every word of the line was lost.
struct MuffledVoiceCase {
    const char* voice;
    int wordsPerMinute;
    const char* line;
};

// The fixture adds no state of its own. It only gives the cases a parameter type, so that each
// voice runs as a test of its own and one failing does not hide the others.
class SpeechRecognizerDigitalSilence : public ::testing::TestWithParam<MuffledVoiceCase> {};

TEST_P(SpeechRecognizerDigitalSilence, TheLineIsHeard) {
    const MuffledVoiceCase& c = GetParam();
    QueuedAudioInput input;
    Reports reports;
    SpeechRecognizer recognizer({}, &input, reports);
    ASSERT_TRUE(recognizer.CanHear()) << "the speech model should be installed";
    std::vector<int16_t> audio = Testing::Synthesise(c.line, {c.voice, c.wordsPerMinute});
    ASSERT_FALSE(audio.empty()) << "espeak-ng should be installed";
    // 400 ms of pure zeros before the line and 200 ms after it. The leading part matters most
    // here, as the line has to be picked up after digital silence.
    audio.insert(audio.begin(), 6400, 0);
    audio.insert(audio.end(), 3200, 0);
    recognizer.StartListening(std::string(c.line));
    input.Enqueue(audio);
    recognizer.Pump();
    recognizer.StopListening();
    const auto outcome = reports.Outcome();
    const auto words = Engine::Text::ExpectedWords(c.line).size();
    ASSERT_EQ(outcome.size(), words);
    std::size_t correct = 0;
    for (const auto& [index, right] : outcome) correct += right;
    // Two words may be missed: at least 6 of 8 or 5 of 7 must be correct. The subtraction is
    // unsigned, so a line added to the cases needs two words or more, or the limit would wrap to a
    // huge number.
    EXPECT_GE(correct, words - 2) << "of " << words << " words";
}

INSTANTIATE_TEST_SUITE_P(Voices, SpeechRecognizerDigitalSilence,
                         ::testing::Values(MuffledVoiceCase{"en-us+Andy", 180, "Could you send me the report by Friday"},
                                           MuffledVoiceCase{"en-gb-x-gbcwmd", 150, "I'm fine thanks and how are you"},
                                           MuffledVoiceCase{"en-us+Andy", 180, "Would you like to join our team"}));

}  // namespace
}  // namespace Vell::Recognizer
