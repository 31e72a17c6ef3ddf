#pragma once
// Levenshtein alignment of heard words to expected words. Each expected
// position is matched (heard as exactly that word) or not (substituted or
// omitted). Extra heard words cost an insertion and match nothing.
#include <string>
#include <vector>

namespace Vell::Recognizer {

struct WordAlignment {
    // For each expected position: the index of the heard word aligned to it
    // as a match, or -1.
    std::vector<int> matchedHeard;
    // For each expected position: aligned to a different heard word (rather
    // than matched or left out).
    std::vector<bool> substituted;

    bool Matched(std::size_t position) const { return matchedHeard.at(position) >= 0; }
    std::size_t MatchCount() const;
};

// Words are compared as given (callers pass lower-case forms). Among
// alignments of equal cost the one with most matches is chosen.
WordAlignment AlignWords(const std::vector<std::string>& expected, const std::vector<std::string>& heard);

}  // namespace Vell::Recognizer
