/*
 * Renders the expected words as one line of text, with words not heard in brackets. A partial
 * result stops at the last heard word; a final one covers every expected word.
 */
#include "recognizer/HeardTranscript.h"

namespace Vell::Recognizer {

std::string AlignedTranscript(const std::vector<std::string>& expected, const std::vector<TranscriptPosition>& positions,
                              bool final) {
    std::size_t end = final ? expected.size() : 0;
    if (!final) {
        for (std::size_t i = 0; i < positions.size() && i < expected.size(); ++i) {
            if (positions[i].state == TranscriptPosition::State::Heard) end = i + 1;
        }
    }
    std::string text;
    for (std::size_t i = 0; i < end; ++i) {
        const bool heard = i < positions.size() && positions[i].state == TranscriptPosition::State::Heard;
        std::string word = expected[i];
        if (!heard) {
            const std::string& confusion = i < positions.size() ? positions[i].confusion : std::string();
            word = "[" + word + (confusion.empty() ? "" : "|" + confusion) + "]";
        }
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

}  // namespace Vell::Recognizer
