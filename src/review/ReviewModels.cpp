/*
 * Builds the card models for the review screens from dialogue lines and vocabulary. Both builders
 * start each card with LineModel; ConversationReviewModels then adds the word indexes, and
 * OldReviewModels adds the buttons made by SplitIntoWordModels. Nothing is kept between calls, and
 * the models hold copies, so they do not depend on the lifetime of the input lists.
 */
#include "review/ReviewModels.h"

namespace Vell::UI {

namespace {

// Keeps empty parts: "a  b" gives "a", "" and "b", and an empty text gives one empty part. Joining
// the parts with single spaces therefore gives back the same text, and the result always has at
// least one part.
std::vector<std::string> SplitAtSingleSpaces(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto space = text.find(' ', start);
        if (space == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, space - start));
        start = space + 1;
    }
}

SentenceModel LineModel(const DataContainers::DialogueData& line,
                        const std::vector<DataContainers::DialogueData>& vocabulary) {
    SentenceModel model;
    model.engText = line.English;
    model.jpText = line.Japanese;
    model.emotion = line.Emotion;
    model.speaker = line.Name;
    model._currentDiaglogueData = line;
    // Each card gets its own copy of the list, in vocabulary order and with repeated entries kept.
    for (const auto& entry : vocabulary) model.interestingWords.push_back(LowerAscii(entry.English));
    return model;
}

}  // namespace

// Takes its argument by value and changes that copy, so the caller's string stays as it was.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool IsPlayerLine(const std::string& speaker, const std::string& playerName) {
    return LowerAscii(speaker) == LowerAscii(playerName);
}

std::vector<SentenceModel> ConversationReviewModels(const std::vector<DataContainers::DialogueData>& lines,
                                                    const std::vector<std::vector<int>>& incorrect,
                                                    const std::vector<std::vector<int>>& correct,
                                                    const std::vector<DataContainers::DialogueData>& vocabulary) {
    std::vector<SentenceModel> models;
    for (size_t i = 0; i < lines.size(); ++i) {
        SentenceModel model = LineModel(lines[i], vocabulary);
        // The two lists are checked separately, as either may be shorter than lines. Without the
        // check a missing entry would be read past the end.
        if (i < incorrect.size()) model.incorrectlySpokenWordIndices = incorrect[i];
        if (i < correct.size()) model.correctlySpokenWordIndices = correct[i];
        models.push_back(std::move(model));
    }
    return models;
}

// Walks the tokens from left to right, taking the first phrase that fits at each position. With
// the entry "Look up", the line "please look up now" gives "please", "look up" and "now".
std::vector<WordModel> SplitIntoWordModels(const std::string& english,
                                           const std::vector<DataContainers::DialogueData>& vocabulary) {
    std::vector<std::vector<std::string>> phrases;
    for (const auto& entry : vocabulary) phrases.push_back(SplitAtSingleSpaces(LowerAscii(entry.English)));
    const std::vector<std::string> tokens = SplitAtSingleSpaces(english);

    std::vector<WordModel> words;
    for (size_t h = 0; h < tokens.size();) {
        WordModel word;
        size_t used = 1;
        word.engText = tokens[h];
        for (const auto& parts : phrases) {
            // Skips phrases longer than the tokens left, which keeps tokens[h + k] in range below.
            if (parts.empty() || h + parts.size() > tokens.size()) continue;
            bool matches = true;
            // Only the vocabulary side was lower-cased, so "Look up" at the start of a line does
            // not match the entry, nor does "up." with its full stop.
            for (size_t k = 0; k < parts.size() && matches; ++k) matches = tokens[h + k] == parts[k];
            if (!matches) continue;
            word.engText.clear();
            for (size_t k = 0; k < parts.size(); ++k) word.engText += (k ? " " : "") + parts[k];
            // At least 1, because a phrase has at least one part, so h moves forward on each pass
            // and the loop ends.
            used = parts.size();
            break;
        }
        // Runs for unmatched tokens too. A matched phrase is sure to find an entry, since its
        // joined parts equal that entry's lower-cased English. There is no break, so order in the
        // vocabulary matters here.
        for (const auto& entry : vocabulary) {
            if (word.engText == LowerAscii(entry.English)) word.jpText = entry.Japanese;
        }
        words.push_back(std::move(word));
        h += used;
    }
    return words;
}

std::vector<SentenceModel> OldReviewModels(const std::vector<DataContainers::DialogueData>& lines,
                                           const std::vector<DataContainers::DialogueData>& vocabulary) {
    std::vector<SentenceModel> models;
    for (const auto& line : lines) {
        SentenceModel model = LineModel(line, vocabulary);
        // Set only by this builder; cards from ConversationReviewModels keep false and an empty
        // words list.
        model.hasWords = true;
        model.words = SplitIntoWordModels(line.English, vocabulary);
        models.push_back(std::move(model));
    }
    return models;
}

}  // namespace Vell::UI
