#include "review/SpeechBubble.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace Vell::UI {

namespace {

std::vector<std::string> SplitOnSpaces(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        const size_t space = text.find(' ', start);
        words.push_back(text.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return words;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string SpeechBubble::ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    std::string result;
    size_t at = 0;
    while (true) {
        const size_t found = text.find(from, at);
        if (found == std::string::npos) break;
        result.append(text, at, found - at);
        result += to;
        at = found + from.size();
    }
    result.append(text, at, std::string::npos);
    return result;
}

std::string SpeechBubble::UnderlineKeyWords(const std::vector<std::string>& blankWords, const std::string& text) {
    std::string result = text;
    for (const std::string& phrase : blankWords) {
        if (phrase.empty()) continue;
        std::string marked = phrase;
        for (const std::string& word : SplitOnSpaces(phrase)) {
            if (word.empty()) continue;
            const std::string tagged = "<u>" + word + "</u>";
            if (Contains(marked, word + " ")) {
                marked = ReplaceAll(marked, word + " ", tagged + " ");
            } else if (Contains(marked, " " + word)) {
                marked = ReplaceAll(marked, " " + word, " " + tagged);
            } else {
                marked = ReplaceAll(marked, word, tagged);
            }
        }
        result = ReplaceAll(result, phrase, marked);
    }
    return result;
}

void SpeechBubble::DisplayDialogue(const DataContainers::DialogueData& dialogue,
                                   const std::vector<std::string>* blankWords, bool showBlanks) {
    if (_name) _name->SetText(dialogue.Name);
    if (!_bubbleText) {
        if (!_missingReported) Engine::Log::Warning("SpeechBubble '" + Owner().Name() + "': no bubble text to show lines in");
        _missingReported = true;
        return;
    }
    const bool english = _textDisplay != TextDisplay::Japanese;
    std::string text = english ? dialogue.English : dialogue.Japanese;
    if (_translatedBubbleText) _translatedBubbleText->SetText(english ? dialogue.Japanese : dialogue.English);

    if (blankWords && showBlanks) {
        bool any = false;
        for (const auto& entry : *blankWords) any = any || (!entry.empty() && Contains(text, entry));
        if (any) text = UnderlineKeyWords(*blankWords, text);
    }
    _bubbleText->SetText(std::move(text));
}

void SpeechBubble::SetRealtimeSpeechResult(const std::optional<std::string>& text) {
    if (!text || !_RealtimeSpeechResult) return;
    _RealtimeSpeechResult->SetText(*text);
}

}  // namespace Vell::UI
