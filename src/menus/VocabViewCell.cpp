/*
 * Puts a word's two texts into labels and plays its audio by publishing an event on the world's
 * bus. The stored clip location decides both whether the audio button is shown and whether
 * PlayAudio does anything. Awake and setAudioLocation each set the button's visibility from it, so
 * a cell may be filled before or after it wakes.
 */
#include "menus/VocabViewCell.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "services/events/AudioEvents.h"
#include "services/events/EventController.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::UI {

namespace {

void SetLabel(Engine::RichTextLabel* label, const std::string& text, const Engine::GameObject& cell,
              const char* field) {
    if (!label) {
        Engine::Log::Warning("VocabViewCell " + cell.Path() + ": no " + field + " label; \"" + text + "\" not shown");
        return;
    }
    label->SetText(text);
}

}  // namespace

void VocabViewCell::setEnglishVocab(const std::string& text) { SetLabel(_englishVocab, text, Owner(), "englishVocab"); }

void VocabViewCell::setJapaneseVocab(const std::string& text) {
    SetLabel(_japaneseVocab, text, Owner(), "japaneseVocab");
}

void VocabViewCell::Awake() {
    if (_audioButton) {
        _audioButton->OnClick().AddListener([this] { PlayAudio(); }).AddTo(Disposables());
        _audioButton->Owner().SetActive(!_audioLocation.empty());
    }
}

void VocabViewCell::setAudioLocation(const std::string& clip) {
    _audioLocation = clip;
    if (_audioButton) _audioButton->Owner().SetActive(!clip.empty());
}

void VocabViewCell::PlayAudio() {
    // PlayAudio is public and can be called without the button, so it checks for an empty location
    // itself.
    if (_audioLocation.empty()) return;
    auto* bus = Events::EventController::Instance(GetWorld());
    if (!bus) return;
    Events::PlayAudioEvent event(_audioLocation);
    bus->Publish(event);
}

}  // namespace Vell::UI
