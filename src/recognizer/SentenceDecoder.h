#pragma once
// One PocketSphinx decoder, restricted per sentence to that sentence's words.
//
// Two sentence searches exist; the recogniser runs both and accepts a word
// only when both heard it. The grammar search is a finite-state grammar: from the state before word
// i the decoder may say word i, skip it (a heavy penalty), or wander into a
// loop of single-phone pseudo-words that soaks up anything else said there
// (a penalty to enter and one per phone). A wrong or mispronounced word is
// thus heard as "skipped + garbage" rather than forced onto the expected word.
// The sentence language model search makes the sentence's word pairs very
// likely and lets about a thousand frequent words stand for anything else
// (see SentenceLanguageModel.h). The general search (a broad language model) exists as a baseline for the
// benchmark. A decoder belongs to one thread; never share it.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "recognizer/Pronunciations.h"
#include "recognizer/SentenceLanguageModel.h"

struct ps_decoder_s;

namespace Vell::Recognizer {

enum class SearchKind { SentenceGrammar, SentenceLanguageModel, GeneralLanguageModel };

struct DecoderSettings {
    std::string acousticModel = "/usr/share/pocketsphinx/model/en-us/en-us";
    std::string dictionary = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";
    std::string languageModel = "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin";
    SearchKind search = SearchKind::SentenceGrammar;
    // Grammar penalties, in nats of acoustic log-likelihood.
    double skipPenalty = 60.0;
    double garbageEntryPenalty = 30.0;
    double garbagePhonePenalty = 25.0;
    // Frequent words in the sentence language model, and its weights.
    std::size_t frequentWords = 1000;
    SentenceModelWeights sentenceModel;
    // Further decoder options as name/value pairs ("-beam", "1e-60"), for
    // every search and for the grammar search only. The grammar's skips
    // and garbage carry large penalties: narrow beams would prune them.
    std::vector<std::pair<std::string, std::string>> options = {{"-dither", "yes"}, {"-seed", "1"}, {"-fwdflat", "no"}};
    std::vector<std::pair<std::string, std::string>> grammarOptions = {
        {"-beam", "1e-80"}, {"-pbeam", "1e-80"}, {"-wbeam", "1e-60"}};
};

// Stands for anything heard that is not an expected word; it can never equal
// an expected word (those have no '<').
inline constexpr const char* GarbageWord = "<unk>";

class SentenceDecoder {
public:
    // Loads the model. Returns null after logging why when it cannot.
    static std::unique_ptr<SentenceDecoder> Create(const DecoderSettings& settings);
    ~SentenceDecoder();
    SentenceDecoder(const SentenceDecoder&) = delete;
    SentenceDecoder& operator=(const SentenceDecoder&) = delete;

    // Restricts the search to these expected words (lower case, word-index
    // order). Words missing from the dictionary get a derived pronunciation
    // (logged). False, logged, when the search cannot be built.
    bool Prepare(const std::vector<std::string>& expected);

    // Starts an utterance (a fresh stream). False, logged, on failure.
    bool Begin();
    void Process(std::span<const int16_t> samples);
    // The words heard so far; runs of garbage appear as one GarbageWord.
    std::vector<std::string> Hypothesis();
    // Ends the utterance and returns the final words.
    std::vector<std::string> Finish();
    bool InUtterance() const { return _inUtterance; }

    // Seconds of audio processed since Begin.
    double ProcessedSeconds() const { return static_cast<double>(_samples) / 16000.0; }

private:
    SentenceDecoder() = default;
    bool AddWord(const std::string& word, const std::string& name);
    bool PrepareGrammar(const std::vector<std::string>& names, const std::vector<bool>& sayable);
    bool PrepareLanguageModel(const std::vector<std::string>& names, const std::vector<bool>& sayable);
    std::vector<std::string> Words(const char* hypothesis) const;

    DecoderSettings _settings;
    ps_decoder_s* _decoder = nullptr;
    std::shared_ptr<const PronunciationDictionary> _dictionary;
    std::shared_ptr<const std::vector<std::string>> _frequent;
    std::map<std::string, std::string> _nameToWord;  // decoder names that differ from the word
    bool _prepared = false;
    bool _inUtterance = false;
    std::size_t _samples = 0;
};

// The words of a hypothesis without garbage, joined by spaces (the interim
// transcript).
std::string TranscriptText(const std::vector<std::string>& heard);

}  // namespace Vell::Recognizer
