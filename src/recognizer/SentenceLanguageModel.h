#pragma once
// A tiny per-sentence language model: the sentence's bigrams are very likely,
// and a strong back-off leads to about a thousand frequent words, which soak
// up whatever else is said. Written as ARPA text for the speech library.
#include <memory>
#include <string>
#include <vector>

namespace Vell::Recognizer {

// The `count` most frequent plain words (letters and apostrophes) of a general
// language model, most frequent first. Read once per (path, count); empty
// (logged) when the model cannot be read.
std::shared_ptr<const std::vector<std::string>> FrequentWords(const std::string& generalModelPath, std::size_t count);

struct SentenceModelWeights {
    double followProbability = 0.9;  // of the next word of the sentence
    double backOff = 0.05;           // weight of leaving the sentence's word pairs
    double sentenceMass = 0.3;       // unigram mass of the sentence's words
    double endMass = 0.01;           // unigram mass of the sentence end
};

// ARPA text for `sentence` (lower-case expected words) and `others`; the
// others share the unigram mass the sentence and its end leave.
// Every word must be free of white space; duplicates are merged.
std::string SentenceArpa(const std::vector<std::string>& sentence, const std::vector<std::string>& others,
                         const SentenceModelWeights& weights = {});

}  // namespace Vell::Recognizer
