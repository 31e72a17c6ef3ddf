#include <gtest/gtest.h>

#include <map>

#include "SyntheticSpeech.h"
#include "engine/log/Log.h"
#include "engine/media/capture/QueuedAudioInput.h"
#include "recognizer/SpeechRecognizer.h"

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
            if (v.correct) outcome[v.index] = true;
            else outcome.try_emplace(v.index, false);
        }
        return outcome;
    }
};

TEST(TypedRecognizer, JudgesTypedWordsInTheCurrentOrNextPeriod) {
    Reports reports;
    SpeechRecognizer typed({}, nullptr, reports);
    typed.Say("I'm fine");  // before listening: waits for the period
    EXPECT_TRUE(reports.verdicts.empty());
    typed.StartListening(" I'm fine thanks");
    EXPECT_EQ(reports.verdicts, (std::vector<WordVerdict>{{0, true}, {1, true}, {2, false}}));
    typed.Say("thanks");
    EXPECT_EQ(reports.verdicts.back(), (WordVerdict{2, true})) << "wrong may turn correct";
    const std::size_t before = reports.verdicts.size();
    typed.Say("nothing right");
    EXPECT_EQ(reports.verdicts.size(), before) << "no contradiction of earlier reports";
    typed.StopListening();
    EXPECT_EQ(reports.verdicts.size(), before);
}

TEST(TypedRecognizer, PeriodsWithoutASentenceReportNothing) {
    Reports reports;
    SpeechRecognizer typed({}, nullptr, reports);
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
    typed.StartListening(" Could you send me the report");
    typed.Say("could you send me the report");
    EXPECT_EQ(reports.Outcome().size(), 6u);
    EXPECT_TRUE(reports.Outcome().at(5));
    typed.StopListening();
    typed.Say("ok");  // for the next period, but shutdown comes first
    typed.Shutdown();
    typed.StartListening(" ok");
    EXPECT_EQ(reports.verdicts.size(), 6u) << "shutdown forgets typed words";
}

}  // namespace
}  // namespace Vell::Recognizer
