#pragma once
// Turns successive hypotheses for one listening period into word reports that
// never contradict each other: a position reported correct stays correct; a
// position reported wrong may later be reported correct, never wrong again.
#include <string>
#include <vector>

namespace Vell::Recognizer {

struct WordVerdict {
    int index = 0;
    bool correct = false;
    bool operator==(const WordVerdict&) const = default;
};

// How the hypotheses of several searches combine into one verdict per word.
enum class Agreement {
    All,   // every search matched the word
    Veto,  // the first matched it and no other heard a different word there
};

class WordVerdicts {
public:
    // stablePartials: how many consecutive partial hypotheses must match a
    // word (with more heard after it) before it is reported early.
    WordVerdicts(std::vector<std::string> expected, int stablePartials, Agreement agreement = Agreement::All);

    const std::vector<std::string>& Expected() const { return _expected; }

    // Interim hypotheses while the learner speaks, one per search; a word
    // counts as heard only when every hypothesis holds it. Returns the
    // positions that have just become stably correct, in position order.
    std::vector<WordVerdict> PartialOfAll(const std::vector<std::vector<std::string>>& hypotheses);
    std::vector<WordVerdict> Partial(const std::vector<std::string>& heard) { return PartialOfAll({heard}); }

    // The final hypothesis: every position not yet reported correct gets its
    // verdict (correct when matched; wrong when unmatched and not already
    // reported wrong). In position order. Also used for each typed answer,
    // so a later answer can still turn a wrong word correct.
    std::vector<WordVerdict> FinalOfAll(const std::vector<std::vector<std::string>>& hypotheses);
    std::vector<WordVerdict> Final(const std::vector<std::string>& heard) { return FinalOfAll({heard}); }

    // The same from decisions already made per position: `early` marks the
    // words that may be reported while the learner speaks (counted towards
    // the stable streak), `heard` the final decision.
    std::vector<WordVerdict> PartialJudged(const std::vector<bool>& early);
    std::vector<WordVerdict> FinalJudged(const std::vector<bool>& heard);

private:
    enum class State { Unreported, Wrong, Correct };
    std::vector<std::string> _expected;
    // Per position: whether the hypotheses hear the word, and whether the
    // heard word is followed by more (settled).
    void Combine(const std::vector<std::vector<std::string>>& hypotheses, std::vector<bool>& heard,
                 std::vector<bool>& settled) const;

    int _stablePartials;
    Agreement _agreement;
    std::vector<State> _state;
    std::vector<int> _streak;
};

// Typed judgement in one step: the typed text is normalised like a sentence
// and aligned to the sentence's expected words. One verdict per position.
std::vector<WordVerdict> JudgeTypedText(const std::string& sentence, const std::string& typed);

// The comparison form of heard or typed words: normalised, lower case, split.
std::vector<std::string> HeardWords(const std::string& text);

}  // namespace Vell::Recognizer
