#pragma once
// The speech bubble of the challenge screens: the current line with the
// speaker's name, its translation, the key words underlined, and what the
// speech recogniser is hearing.
//
// DisplayDialogue: the name label (optional) gets the speaker; without the
// bubble text nothing else happens. With TextDisplay::English the bubble
// shows the English text and the translation line the Japanese; with
// Japanese the reverse. When blankWords is given, showBlanks is set and at
// least one entry occurs in the bubble text (ordinal, case-sensitive), every
// key word of the entries is underlined (UnderlineKeyWords). Empty entries
// and empty words of an entry mark nothing.
//
// SetRealtimeSpeechResult shows the recogniser's aligned transcript on the
// "Heard" line: words it judged wrong ("[word]" or "[word|r>l]") in red, and
// the pronunciation hint for the first wrong word that carries a confusion.
#include <optional>
#include <string>
#include <vector>

#include "challenge/presentation/PresentationInterfaces.h"
#include "engine/core/Component.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::UI {

class SpeechBubble : public Engine::Component, public ChallengeUtility::ISpeechBubble {
public:
    enum class TextDisplay { English = 0, Japanese = 1 };

    void DisplayDialogue(const DataContainers::DialogueData& dialogue, const std::vector<std::string>* blankWords,
                         bool showBlanks) override;
    void SetRealtimeSpeechResult(const std::optional<std::string>& text) override;

    // The text with each word of every key entry wrapped in <u></u>; the
    // spaces between the words of a phrase stay outside the tags.
    static std::string UnderlineKeyWords(const std::vector<std::string>& blankWords, const std::string& text);
    struct HeardLine {
        std::string text;
        std::vector<int> wrongWords;  // word indices of text
    };
    static HeardLine MakeHeardLine(const std::string& transcript);
    // The Heard line's font size for this text, from its designed size.
    static float HeardFontSize(const std::string& text, float designed);
    static constexpr Engine::Color32 WrongWordColor{0xD3, 0x2F, 0x2F, 0xFF};
    // Every non-overlapping occurrence of from, left to right; an empty from changes nothing.
    static std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

    TextDisplay Display() const { return _textDisplay; }
    void SetDisplay(TextDisplay display) { _textDisplay = display; }
    Engine::RichTextLabel* BubbleText() const { return _bubbleText; }
    Engine::RichTextLabel* TranslatedBubbleText() const { return _translatedBubbleText; }
    Engine::RichTextLabel* NameText() const { return _name; }
    Engine::RichTextLabel* RealtimeSpeechResult() const { return _RealtimeSpeechResult; }

private:
    friend void RegisterReviewComponents();

    Engine::RichTextLabel* _name = nullptr;
    Engine::RichTextLabel* _bubbleText = nullptr;
    Engine::RichTextLabel* _translatedBubbleText = nullptr;
    Engine::RichTextLabel* _RealtimeSpeechResult = nullptr;
    TextDisplay _textDisplay = TextDisplay::English;
    bool _missingReported = false;
    float _heardFontSize = 0.0f;  // the Heard label's designed size, read at the first transcript
};

}  // namespace Vell::UI
