// vell-recognize: judges a recording of a sentence the way the app does.
//   vell-recognize --sentence "TEXT" FILE.wav [--json]
// Prints one line per expected word, "INDEX WORD correct|wrong"; with --json
// one JSON object with the verdicts, the heard words and timing figures.
// Exit status 1 when the recording or the model cannot be used, 2 on usage.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <map>

#include "engine/log/Log.h"
#include "engine/media/capture/QueuedAudioInput.h"
#include "recognizer/SpeechRecognizer.h"
#include "engine/text/LineWords.h"

namespace {

using namespace Vell::Recognizer;
namespace Text = Vell::Engine::Text;

// Holds one final verdict per word index, whatever order the reports come in. Reports for word 3
// of wrong, correct, wrong end as correct: the second overwrites the first, and the third finds an
// entry and changes nothing. An index with no report has no entry.
struct Collected : IRecognitionReports {
    std::map<int, bool> verdicts;  // a correct report is final
    std::vector<std::string> interim;
    // Plain assignment, so that a correct report replaces an earlier wrong one.
    void CorrectWordIndex(int index) override { verdicts[index] = true; }
    // try_emplace inserts only when the index has no verdict yet, so a late wrong report cannot
    // take back a correct one.
    void InCorrectWordIndex(int index) override { verdicts.try_emplace(index, false); }
    void RealtimeSpeechResult(const std::string& transcript) override { interim.push_back(transcript); }
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Judges a recording of a sentence word by word"};
    std::string sentence, file;
    bool json = false;
    RecognizerSettings settings;
    app.add_option("--sentence", sentence, "the sentence the speaker was asked to say")->required();
    app.add_option("file", file, "the recording (WAV)")->required();
    app.add_flag("--json", json, "print JSON with timing figures");
    app.add_option("--model", settings.decoder.acousticModel, "acoustic model folder");
    app.add_option("--dict", settings.decoder.dictionary, "pronunciation dictionary");
    std::vector<std::string> options;
    app.add_option("--option", options, "decoder option NAME=VALUE (repeatable)");
    bool verbose = false;
    app.add_flag("--heard", verbose, "also print what the grammar search heard (standard error)");
    // The leading "!" makes this a negative flag: giving it stores false in nearMisses, and
    // leaving it out keeps the default in the settings.
    app.add_flag("!--no-near-misses", settings.decoder.nearMisses, "no near misses of the expected words");
    app.add_option("--skip", settings.decoder.skipPenalty, "penalty for skipping a word (nats)");
    app.add_option("--enter", settings.decoder.garbageEntryPenalty, "penalty for entering garbage (nats)");
    app.add_option("--phone", settings.decoder.garbagePhonePenalty, "penalty per garbage phone (nats)");
    app.add_option("--inner-silence", settings.decoder.innerSilencePenalty, "penalty for a pause between words (nats)");
    app.add_option("--noise-floor", settings.decoder.noiseFloor, "white noise added to the audio, +-this many sample units");
    app.add_option("--edge-silence", settings.decoder.edgeSilencePenalty, "penalty for silence before or after the line (nats)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives here as an exception. exit() prints the right text and
        // returns 0 for help, while each real usage error becomes status 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    for (const std::string& option : options) {
        const auto eq = option.find('=');
        // Only the first "=" splits, so a value may itself hold "=". "NAME=" is accepted with an
        // empty value; "=5" is refused because it has no name.
        if (eq == std::string::npos || eq == 0) {
            std::cerr << "vell-recognize: --option wants NAME=VALUE, got " << option << "\n";
            return 2;
        }
        // A name given again replaces the default of that name in every list
        // (the library refuses a name given twice).
        const std::string name = option.substr(0, eq);
        for (auto* list : {&settings.decoder.options, &settings.decoder.grammarOptions,
                           &settings.decoder.phoneLoopOptions, &settings.decoder.sequenceOptions}) {
            std::erase_if(*list, [&](const auto& existing) { return existing.first == name; });
        }
        // Added to the common list, which SentenceDecoder::Create passes to the library for each
        // kind of search. As the erasure above covers this list too, the last of several --option
        // values for one name wins.
        settings.decoder.options.emplace_back(name, option.substr(eq + 1));
    }

    // The recogniser is given the address of this input and a reference to the reports, so both
    // are declared before it and are destroyed after it.
    Vell::Engine::Media::QueuedAudioInput input;
    if (!input.EnqueueWavFile(file)) return 1;
    Collected reports;
    SpeechRecognizer recognizer(settings, &input, reports);
    if (!recognizer.CanHear()) return 1;
    // The whole recording is already queued when listening starts. The figures and verdicts are
    // read only after StopListening.
    recognizer.StartListening(sentence);
    recognizer.Pump();
    recognizer.StopListening();
    const PeriodFigures& figures = recognizer.LastPeriod();

    // Verdicts are looked up by position in this list, so it has to number the words as the
    // recogniser's reports do. That is why the normalised sentence is split, not the text as
    // typed.
    const std::vector<std::string> words = Text::SplitAtSpaces(Text::NormaliseLine(sentence));
    // Written to standard error so that standard output stays plain verdict lines or one parseable
    // JSON object.
    if (verbose) std::cerr << "heard: " << TranscriptText(figures.finalHeard) << "\n";
    if (json) {
        nlohmann::ordered_json out;
        out["sentence"] = sentence;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto it = reports.verdicts.find(static_cast<int>(i));
            // A word that was never reported counts as not correct, the same as one reported
            // wrong.
            nlohmann::ordered_json entry = {{"index", i}, {"word", words[i]}, {"correct", it != reports.verdicts.end() && it->second}};
            // Confidence and evidence appear only for matched words; for others the keys are left
            // out. The bound check covers a list of judgements shorter than the sentence, such as
            // an empty one.
            if (i < figures.finalJudgements.size() && figures.finalJudgements[i].matched) {
                entry["confidence"] = figures.finalJudgements[i].confidence;
                entry["evidence"] = figures.finalJudgements[i].features;
            }
            list.push_back(entry);
        }
        out["words"] = list;
        out["heard"] = TranscriptText(figures.finalHeard);
        out["audio_seconds"] = figures.audioSeconds;
        out["decode_seconds"] = figures.decodeSeconds;
        // Decoding time per second of audio: 2 s spent on a 10 s recording gives 0.2. With no
        // audio the figure is 0, which avoids a division by zero.
        out["rtf"] = figures.audioSeconds > 0 ? figures.decodeSeconds / figures.audioSeconds : 0.0;
        out["stop_ms"] = figures.stopSeconds * 1000.0;
        std::cout << out.dump(2) << "\n";
    } else {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto it = reports.verdicts.find(static_cast<int>(i));
            const bool correct = it != reports.verdicts.end() && it->second;
            std::cout << i << " " << words[i] << " " << (correct ? "correct" : "wrong") << "\n";
        }
    }
    return 0;
}
