#pragma once
// The live transcript: the recogniser's best hypothesis for the line, aligned
// to the expected words. Each position heard is its expected word; a position
// judged wrong is its expected word in square brackets ("[send]"), followed
// by "|" and the likely confusion when one was found ("[send|d>t]"). While
// the learner speaks, positions after the last one heard are left out.
#include <string>
#include <vector>

namespace Vell::Recognizer {

struct TranscriptPosition {
    enum class State { NotYet, Heard, Wrong } state = State::NotYet;
    std::string confusion;  // with Wrong: "r>l", "th>s", … or empty
};

std::string AlignedTranscript(const std::vector<std::string>& expected, const std::vector<TranscriptPosition>& positions,
                              bool final);

}  // namespace Vell::Recognizer
