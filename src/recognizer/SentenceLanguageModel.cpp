/*
 * Builds the two ingredients of a search that favours one sentence: a list of common words to
 * stand for anything else, and a small bigram model written as ARPA text. FrequentWords ranks a
 * general model's unigrams and keeps each result for the life of the process, shared between
 * threads under a mutex. SentenceArpa touches no shared state: it counts the sentence's word
 * pairs, splits the probability mass between sentence words, sentence end and other words, and
 * prints the logarithms.
 */
#include "recognizer/SentenceLanguageModel.h"

#include <sphinxbase/logmath.h>
#include <sphinxbase/ngram_model.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "engine/log/Log.h"
#include "recognizer/SphinxLog.h"

namespace Vell::Recognizer {
namespace {

bool PlainWord(const std::string& word) {
    // Markers such as "<s>" fail here, as do capitals and digits, so none of them can enter the
    // frequent list.
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '\''; });
}

std::string Fixed(double log10Value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.5f", log10Value);
    return buffer;
}

}  // namespace

std::shared_ptr<const std::vector<std::string>> FrequentWords(const std::string& generalModelPath, std::size_t count) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::size_t>, std::shared_ptr<const std::vector<std::string>>> cache;
    std::lock_guard lock(mutex);
    // A new key yields a null pointer, which means "not loaded yet". The lock is held through the
    // load, so a second caller waits instead of reading the model again.
    auto& slot = cache[{generalModelPath, count}];
    if (slot) return slot;
    RouteSphinxLog();
    auto words = std::make_shared<std::vector<std::string>>();
    logmath_t* logmath = logmath_init(1.0001, 0, 0);
    ngram_model_t* model = logmath ? ngram_model_read(nullptr, generalModelPath.c_str(), NGRAM_AUTO, logmath) : nullptr;
    if (!model) {
        Engine::Log::Error("Recognizer: cannot read the general language model " + generalModelPath);
    } else {
        std::vector<std::pair<int32, std::string>> scored;
        const uint32 unigrams = ngram_model_get_counts(model)[0];
        for (uint32 wid = 0; wid < unigrams; ++wid) {
            const char* word = ngram_word(model, static_cast<int32>(wid));
            if (!word || !PlainWord(word)) continue;
            // With no history words before the terminating null this is the unigram score, a log
            // probability: higher means more frequent.
            scored.emplace_back(ngram_score(model, word, nullptr), word);
        }
        std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < scored.size() && i < count; ++i) words->push_back(scored[i].second);
        ngram_model_free(model);
    }
    if (logmath) logmath_free(logmath);
    // After a failed read this stores an empty list, so the same path and count are not tried
    // again.
    slot = words;
    return slot;
}

std::string SentenceArpa(const std::vector<std::string>& sentence, const std::vector<std::string>& others,
                         const SentenceModelWeights& weights) {
    const double SentenceMass = weights.sentenceMass;
    const double EndMass = weights.endMass;
    // The floor keeps the logarithm finite when the other two masses use up everything.
    const double OtherMass = std::max(1e-6, 1.0 - SentenceMass - EndMass);
    const double FollowProbability = weights.followProbability;
    const double BackOff = weights.backOff;
    const std::set<std::string> inSentence(sentence.begin(), sentence.end());
    std::vector<std::string> otherWords;
    // Starting from the sentence's words keeps each word to a single unigram entry.
    std::set<std::string> seen = inSentence;
    for (const auto& word : others) {
        if (seen.insert(word).second) otherWords.push_back(word);
    }

    // Successors of each context in the sentence, "<s>" first and "</s>" last.
    std::map<std::string, std::map<std::string, int>> follows;
    // "the cat the dog" gives "the" two successors, cat and dog, with one count each.
    std::string previous = "<s>";
    for (const auto& word : sentence) {
        ++follows[previous][word];
        previous = word;
    }
    ++follows[previous]["</s>"];

    const double sentenceEach = inSentence.empty() ? 0.0 : SentenceMass / static_cast<double>(inSentence.size());
    const double otherEach = otherWords.empty() ? 0.0 : OtherMass / static_cast<double>(otherWords.size());
    // Words that start no bigram get log weight 0, a factor of 1.
    auto backOff = [&](const std::string& word) { return follows.count(word) ? std::log10(BackOff) : 0.0; };

    std::string unigrams;
    std::size_t unigramCount = 0;
    auto addUnigram = [&](const std::string& word, double probability) {
        unigrams += Fixed(std::log10(probability)) + " " + word + " " + Fixed(backOff(word)) + "\n";
        ++unigramCount;
    };
    // -99 is ARPA's customary log of zero: "<s>" serves only as context.
    unigrams += "-99.00000 <s> " + Fixed(backOff("<s>")) + "\n";
    ++unigramCount;
    unigrams += Fixed(std::log10(EndMass)) + " </s>\n";
    ++unigramCount;
    for (const auto& word : inSentence) addUnigram(word, sentenceEach);
    for (const auto& word : otherWords) addUnigram(word, otherEach);

    std::string bigrams;
    std::size_t bigramCount = 0;
    for (const auto& [context, next] : follows) {
        int total = 0;
        for (const auto& [word, n] : next) total += n;
        for (const auto& [word, n] : next) {
            // With a follow probability of 0.9, one of two successors gets 0.45, printed as
            // -0.34679.
            bigrams += Fixed(std::log10(FollowProbability * n / total)) + " " + context + " " + word + "\n";
            ++bigramCount;
        }
    }

    std::string arpa = "\\data\\\nngram 1=" + std::to_string(unigramCount) + "\nngram 2=" + std::to_string(bigramCount) +
                       "\n\n\\1-grams:\n" + unigrams + "\n\\2-grams:\n" + bigrams + "\n\\end\\\n";
    return arpa;
}

}  // namespace Vell::Recognizer
