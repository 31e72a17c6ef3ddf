/*
 * Turns dialogue lines and speech transcripts into marked-up label text. DisplayDialogue picks the
 * language, passes the text through UnderlineKeyWords when needed and sets it in one go.
 * SetRealtimeSpeechResult has MakeHeardLine strip the brackets and collect word indices, then
 * sizes, fills and colours the label in that order. The text helpers work on plain strings and
 * touch no label, so only the two display methods change component state.
 */
#include "review/SpeechBubble.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <map>

namespace Vell::UI {

namespace {

// Adjacent, leading or trailing spaces give empty words, and empty text gives one empty word, so
// both callers skip empties.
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

// Searches the source and never the result, so a replacement that contains the searched text, such
// as "up" becoming "<u>up</u>", is not replaced again and the loop ends.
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

// Marks up a copy of each phrase first and then swaps it in for the whole phrase, so a word is
// tagged only where its phrase occurs. "pick up" becomes "<u>pick</u> up" through the
// trailing-space branch, then "<u>pick</u> <u>up</u>" through the leading-space branch. A one-word
// phrase takes the last branch.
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
        // The flag limits the warning to one per component, however many lines are sent.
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

SpeechBubble::HeardLine SpeechBubble::MakeHeardLine(const std::string& transcript) {
    // Pronunciation hints by confusion (expected sound > sound heard).
    static const std::map<std::string, std::string> hints = {
        {"r>l", "「r」の発音に注意: tongue does not touch the roof of the mouth"},
        {"l>r", "「l」の発音に注意: tongue tip touches behind the top teeth"},
        {"th>s", "「th」の発音に注意: tongue between the teeth, not behind them"},
        {"th>t", "「th」の発音に注意: tongue between the teeth, let the air flow"},
        {"th>z", "「th」の発音に注意: tongue between the teeth, voiced"},
        {"v>b", "「v」の発音に注意: top teeth on the lower lip"},
        {"f>h", "「f」の発音に注意: top teeth on the lower lip"},
        {"d>t", "語尾の「d」に注意: keep the final d voiced"},
        {"+vowel", "語尾に母音を付けない: end on the consonant"},
    };
    HeardLine line;
    std::string hint;
    int index = 0;
    for (const std::string& piece : SplitOnSpaces(transcript)) {
        if (piece.empty()) continue;
        std::string word = piece;
        bool wrong = false;
        // The size test keeps a lone "[" as an ordinary word; "[]" passes it, ends up empty and is
        // dropped below.
        if (word.size() >= 2 && word.front() == '[' && word.back() == ']') {
            word = word.substr(1, word.size() - 2);
            wrong = true;
            if (const size_t bar = word.find('|'); bar != std::string::npos) {
                // A code absent from the table leaves the hint empty, so a later wrong word can
                // still supply one.
                if (auto it = hints.find(word.substr(bar + 1)); it != hints.end() && hint.empty()) hint = it->second;
                word.resize(bar);
            }
        }
        if (word.empty()) continue;
        if (wrong) line.wrongWords.push_back(index);
        line.text += (line.text.empty() ? "" : " ") + word;
        // Counts kept words only, so the indices match the words in line.text and not the pieces
        // of the transcript.
        ++index;
    }
    // Appended last, so the hint's own words cannot shift the indices collected above.
    if (!hint.empty()) line.text += "  " + hint;
    return line;
}

float SpeechBubble::HeardFontSize(const std::string& text, float designed) {
    // The line is laid out for one line of about 45 narrow characters at its
    // designed size; a longer text gets two lines at a smaller size (a wide,
    // non-ASCII character counts as two).
    std::size_t width = 0;
    // Counts UTF-8 bytes: ASCII is 1, a lead byte 2 and a continuation byte 0, so a three-byte
    // kana adds 2.
    for (unsigned char c : text) width += c < 0x80 ? 1 : ((c & 0xC0) == 0xC0 ? 2 : 0);
    constexpr std::size_t OneLine = 45;
    if (width <= OneLine) return designed;
    // Widths 46 to 90 come out at or above the upper bound and get 0.72 of the designed size.
    // Width 108 gives 0.72 * 90 / 108 = 0.6, and from 130 on the lower bound of 0.5 holds.
    const float twoLines = designed * 0.72f * static_cast<float>(2 * OneLine) / static_cast<float>(width);
    return std::clamp(twoLines, designed * 0.5f, designed * 0.72f);
}

void SpeechBubble::SetRealtimeSpeechResult(const std::optional<std::string>& text) {
    if (!text || !_RealtimeSpeechResult) return;
    const HeardLine line = MakeHeardLine(*text);
    // Read before the first SetFontSize below; reading it again later would take an already
    // reduced size as the designed one.
    if (_heardFontSize <= 0) _heardFontSize = _RealtimeSpeechResult->FontSize();
    _RealtimeSpeechResult->SetFontSize(HeardFontSize(line.text, _heardFontSize));
    _RealtimeSpeechResult->SetText(line.text);
    for (int index : line.wrongWords) _RealtimeSpeechResult->SetWordColor(index, WrongWordColor);
}

}  // namespace Vell::UI
