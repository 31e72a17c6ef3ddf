/*
 * Compares heard or typed words with the expected ones and reports each position's verdict as it
 * changes. Hypotheses go through Combine, which aligns each one and merges the results into two
 * flags per position; PartialJudged or FinalJudged then turns flags into reports. Callers with
 * decisions of their own can enter at those two directly. _state remembers what was reported and
 * _streak counts matching partials in a row, so one object must serve the whole listening period.
 */
#include "recognizer/WordVerdicts.h"

#include "recognizer/WordAlignment.h"
#include "engine/text/CharClass.h"
#include "engine/text/LineWords.h"
#include "engine/text/Utf8.h"

namespace Vell::Recognizer {

// The threshold is raised to at least 1, since at 0 a streak of 0 would report words nobody said.
// _expected must stay declared before _state and _streak, which take their length from it.
WordVerdicts::WordVerdicts(std::vector<std::string> expected, int stablePartials, Agreement agreement)
    : _expected(std::move(expected)),
      _stablePartials(stablePartials < 1 ? 1 : stablePartials),
      _agreement(agreement),
      _state(_expected.size(), State::Unreported),
      _streak(_expected.size(), 0) {}

void WordVerdicts::Combine(const std::vector<std::vector<std::string>>& hypotheses, std::vector<bool>& heard,
                           std::vector<bool>& settled) const {
    // Flags start true and the loop only clears them. With no hypotheses they start false,
    // otherwise silence would count as agreement.
    heard.assign(_expected.size(), !hypotheses.empty());
    settled.assign(_expected.size(), !hypotheses.empty());
    for (std::size_t k = 0; k < hypotheses.size(); ++k) {
        const std::vector<std::string>& words = hypotheses[k];
        const WordAlignment alignment = AlignWords(_expected, words);
        // Under Veto only the first hypothesis must contain the word. The others can clear a flag
        // by a substitution, but a word they merely miss does no harm.
        const bool decisive = k == 0 || _agreement == Agreement::All;
        for (std::size_t i = 0; i < _expected.size(); ++i) {
            // Index of the matching heard word, negative for none. With three words heard, h = 1
            // is settled because 2 < 3, while h = 2 is heard but not settled.
            const int h = alignment.matchedHeard[i];
            if (decisive) {
                if (h < 0) heard[i] = false;
                // The last heard word may still be growing into another word.
                if (!(h >= 0 && static_cast<std::size_t>(h) + 1 < words.size())) settled[i] = false;
            } else if (alignment.substituted[i]) {
                heard[i] = false;
                settled[i] = false;
            }
        }
    }
}

std::vector<WordVerdict> WordVerdicts::PartialOfAll(const std::vector<std::vector<std::string>>& hypotheses) {
    std::vector<bool> heard, settled;
    Combine(hypotheses, heard, settled);
    // Passes on settled rather than heard, so the last word of a partial does not add to its
    // streak.
    return PartialJudged(settled);
}

std::vector<WordVerdict> WordVerdicts::PartialJudged(const std::vector<bool>& early) {
    std::vector<WordVerdict> out;
    for (std::size_t i = 0; i < _expected.size(); ++i) {
        // One miss starts the count again: with a threshold of 2, yes, no, yes, yes gives 1, 0, 1,
        // 2 and reports on the fourth call. Positions beyond the end of early count as misses.
        _streak[i] = i < early.size() && early[i] ? _streak[i] + 1 : 0;
        if (_state[i] != State::Correct && _streak[i] >= _stablePartials) {
            _state[i] = State::Correct;
            out.push_back({static_cast<int>(i), true});
        }
    }
    return out;
}

std::vector<WordVerdict> WordVerdicts::FinalOfAll(const std::vector<std::vector<std::string>>& hypotheses) {
    std::vector<bool> matched, settled;
    Combine(hypotheses, matched, settled);
    return FinalJudged(matched);
}

std::vector<WordVerdict> WordVerdicts::FinalJudged(const std::vector<bool>& heard) {
    std::vector<WordVerdict> out;
    for (std::size_t i = 0; i < _expected.size(); ++i) {
        if (_state[i] == State::Correct) continue;
        if (i < heard.size() && heard[i]) {
            _state[i] = State::Correct;
            // Reached from Unreported and from Wrong, which is how a later answer can repair a
            // word. A word that is Wrong and still unmatched adds nothing, so repeated finals may
            // return fewer entries than there are positions.
            out.push_back({static_cast<int>(i), true});
        } else if (_state[i] == State::Unreported) {
            _state[i] = State::Wrong;
            out.push_back({static_cast<int>(i), false});
        }
    }
    return out;
}

std::vector<std::string> HeardWords(const std::string& text) {
    // A typographic apostrophe inside a word counts as the plain one; as a
    // quotation mark (‘Yes,’) it is punctuation like any other.
    const std::u32string chars = Engine::Text::Decode(text, Engine::Text::Malformed::Skip);
    std::u32string folded = chars;
    // Both bounds keep a neighbour on each side, and writing i + 1 < size avoids wrapping below
    // zero on empty text. Tests read chars and not folded, so one replacement cannot affect the
    // next.
    for (std::size_t i = 1; i + 1 < chars.size(); ++i) {
        const bool typographic = chars[i] == 0x2019 || chars[i] == 0x2018;
        if (typographic && Engine::Text::IsLetterOrDigit(chars[i - 1]) && Engine::Text::IsLetterOrDigit(chars[i + 1])) {
            folded[i] = U'\'';
        }
    }
    const std::string plain = Engine::Text::Encode(folded);
    // Any white space separates heard words.
    std::string spaced = Engine::Text::NormaliseLine(plain);
    // These are single ASCII bytes, which never occur inside a longer UTF-8 sequence, so replacing
    // them byte by byte leaves other characters whole.
    for (char& c : spaced) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') c = ' ';
    }
    return Engine::Text::ExpectedWords(spaced);
}

std::vector<WordVerdict> JudgeTypedText(const std::string& sentence, const std::string& typed) {
    // A new object has every position Unreported, so Final returns one verdict for each. The
    // threshold of 1 plays no part, as no partials are given.
    WordVerdicts verdicts(Engine::Text::ExpectedWords(sentence), 1);
    return verdicts.Final(HeardWords(typed));
}

}  // namespace Vell::Recognizer
