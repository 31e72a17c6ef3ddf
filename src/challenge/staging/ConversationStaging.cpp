/*
 * Stages the lines of a conversation: it sets the background, character and slide-in pictures,
 * loops the frame animation, and plays a line's audio while dimming its words in step. Initialise
 * must supply the context first; PreloadAssets can then resolve picture names to paths ahead of
 * use. Slide, frame loop and dimming run as separate tasks. The play, pause and reset handlers
 * coordinate the audio and the dimming through _isAudioPaused and a saved dimming position, which
 * is what lets a paused line continue where it stopped.
 */
#include "challenge/staging/ConversationStaging.h"

#include <algorithm>

#include "challenge/ConversationReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/text/RichText.h"
#include "services/events/Events.h"
#include "store/State.h"

namespace Vell::ChallengeControllers {

using DataContainers::DialogueData;

namespace {

const Engine::Color DimColor = *Engine::Color::FromHex("#A0A0A0");

void PublishIn(Engine::World& world, Events::GameEvent& e) {
    if (auto* bus = Events::EventController::Instance(world)) {
        bus->Publish(e);
    } else {
        Engine::Log::Warning("ConversationStaging: no event bus");
    }
}

bool HasFrames(const DialogueData* line) { return line && !line->animationLayerAssets.empty(); }

}  // namespace

void ConversationStaging::Initialise(const Context& context) { _context = context; }

// The line belongs to the reader, so callers copy what they need before a wait or a publish that
// may move the reader on. Null without a context reader.
const DialogueData* ConversationStaging::CurrentLine() const {
    return _context.reader ? _context.reader->CurrentDialoguePtr() : nullptr;
}

// ---------------------------------------------------------------- pictures

std::string ConversationStaging::GetSpriteFromList(const std::string& name) const {
    if (!_context.conversation) return {};
    const DataContainers::ImageReference* image = DataContainers::FindImage(_context.conversation->ImageReferenceList, name);
    return image ? image->Path : std::string();
}

void ConversationStaging::Preload(const std::string& name, std::map<std::string, std::string>& into) const {
    if (name.empty() || into.contains(name)) return;
    // A name missing from the image list is stored with an empty path. Lookup then finds that
    // entry and does not search the list again.
    into[name] = GetSpriteFromList(name);
}

void ConversationStaging::PreloadAssets() {
    if (!_context.conversation) {
        Engine::Log::Warning("ConversationStaging: PreloadAssets before Initialise; nothing preloaded");
        return;
    }
    // Each kind of picture has its own map, and a name repeated across lines is resolved once per
    // map.
    for (const DialogueData& line : _context.conversation->Dialogue) {
        Preload(line.backgroundAssets, _preloadedBackgrounds);
        Preload(line.characterAssets, _preloadedCharacterAnimations);
        Preload(line.SlideInData.AssetName, _preloadedSlideInSprites);
        for (const std::string& frame : line.animationLayerAssets) Preload(frame, _preloadedAnimationLayerAssets);
    }
}

std::string ConversationStaging::Lookup(const std::map<std::string, std::string>& from, const std::string& name,
                                        const ConversationStaging& self) {
    auto it = from.find(name);
    // The fallback makes pictures work without a preload, at the cost of a list search.
    return it != from.end() ? it->second : self.GetSpriteFromList(name);
}

void ConversationStaging::SetPicture(Engine::GameObject* layer, const std::string& path) {
    if (!layer) return;
    auto* image = layer->GetComponent<Engine::Image>();
    if (!image) return;
    image->SetSprite(Engine::ResourcePath{path});
    // Without a path the Image is disabled, so an unknown picture shows nothing; the layer object
    // itself stays as active as it was.
    image->SetEnabled(!path.empty());
}

void ConversationStaging::SetShown(Engine::GameObject* layer, bool shown) {
    if (layer) layer->SetActive(shown);
}

void ConversationStaging::playAnimationForCurrentDialogue(const DialogueData& line) {
    // A line that names no background or character keeps the picture of an earlier line.
    if (!line.backgroundAssets.empty()) SetPicture(_bgLayerObject, Lookup(_preloadedBackgrounds, line.backgroundAssets, *this));
    if (!line.characterAssets.empty()) {
        SetPicture(_characterLayerObject, Lookup(_preloadedCharacterAnimations, line.characterAssets, *this));
    }
    if (line.SlideInData.AssetName.empty()) return;
    SetPicture(_slideInCharacterLayer, Lookup(_preloadedSlideInSprites, line.SlideInData.AssetName, *this));
    SetShown(_slideInCharacterLayer, true);
    StartSlideInSuquence(line.SlideInData.SlideIn);
    Publish(Events::PlayAudioEvent(SlideSound));
}

// ---------------------------------------------------------------- slide

void ConversationStaging::StartSlideInSuquence(bool slideIn) {
    if (!_slideInCharacterLayer) return;
    StartTask(SlideSequence(slideIn), "SlideInSequence");
}

Engine::Task ConversationStaging::SlideSequence(bool slideIn) {
    if (!slideIn) co_await Engine::WaitForSeconds{SlideOutDelaySeconds};
    // Checked after the delay, because another slide may have begun during it. A slide that meets
    // a running one is dropped, not queued.
    if (_sliding || !_slideInCharacterLayer) co_return;
    auto& rect = _slideInCharacterLayer->Rect();
    const float target = slideIn ? 0.0f : SlideOutX;
    // Only leftward moves show: a picture left of the centre comes in from the right.
    if (slideIn && rect.anchoredPosition.x <= target) rect.anchoredPosition.x = _slideInStartX;
    co_await MoveFromTo(rect.anchoredPosition, {target, rect.anchoredPosition.y}, SlideSeconds);
}

Engine::Task ConversationStaging::MoveFromTo(Engine::Vector2 from, Engine::Vector2 to, double seconds) {
    _sliding = true;
    float last = from.x;
    float t = 0;
    while (t < 1) {
        co_await Engine::NextFrame{};
        // The layer is checked again after every frame's wait. Leaving by break instead of
        // co_return still clears _sliding, without which every later slide would be refused.
        if (!_slideInCharacterLayer) break;
        t += static_cast<float>(GetWorld().Clock().DeltaTime() / seconds);
        // From 400 to 0, a t of 0.25 gives x = 300. The cap at 1 stops a long last frame from
        // overshooting the target.
        const float x = from.x + (to.x - from.x) * std::min(t, 1.0f);
        auto& rect = _slideInCharacterLayer->Rect();
        // Written only when it moves the picture further left. As last is read back from the
        // layer, a picture that something else has moved further left waits until the path passes
        // it.
        if (x < last) rect.anchoredPosition = {x, from.y};
        last = rect.anchoredPosition.x;
    }
    _sliding = false;
}

// ---------------------------------------------------------------- frame animation

void ConversationStaging::RestartFrameAnimation() {
    // The old loop is stopped first so that two loops never alternate pictures on the same layers.
    StopFrameAnimation();
    _frameTask = StartTask(RunAnimation(), FrameTaskName);
}

void ConversationStaging::StopFrameAnimation() {
    _frameTask.Stop();
    // Stopping by name as well reaches a frame task that the handle does not refer to.
    StopTask(std::string_view(FrameTaskName));
}

void ConversationStaging::HideAnimationLayer() { SetShown(_animLayerObject, false); }

Engine::Task ConversationStaging::RunAnimation() {
    while (true) {
        const DialogueData* line = CurrentLine();
        // A line without frames ends the task. It also keeps the outer loop from spinning, since
        // the only wait is inside the loop over the frames.
        if (!HasFrames(line)) co_return;
        // Copied because the reader may move on during the waits. The copied frames are played to
        // the end before the next line's frames are taken up.
        const std::vector<std::string> frames = line->animationLayerAssets;
        for (const std::string& frame : frames) {
            const DialogueData* current = CurrentLine();
            const bool noSlideIn = !current || current->SlideInData.AssetName.empty();
            // The layer is chosen anew for each frame from the line current at that moment: the
            // slide-in layer if that line has a slide-in picture, else the animation layer. The
            // other one is hidden.
            Engine::GameObject* used = noSlideIn ? _animLayerObject : _slideInCharacterLayer;
            SetShown(noSlideIn ? _slideInCharacterLayer : _animLayerObject, false);
            SetPicture(used, Lookup(_preloadedAnimationLayerAssets, frame, *this));
            SetShown(used, true);
            co_await Engine::WaitForSeconds{FrameSeconds};
        }
    }
}

// ---------------------------------------------------------------- model audio

void ConversationStaging::ResetDimmingPosition() {
    _shadowingDialogueIndex = 0;
    _shadowingCurrentDelayCountdown = 0;
}

void ConversationStaging::ClearReferenceAudioPause() {
    _isAudioPaused = false;
    ResetDimmingPosition();
}

void ConversationStaging::StopMidSentenceDimming() { _dimmingTask.Stop(); }

void ConversationStaging::OnPlayViaConvStructEvent() {
    const DialogueData* line = CurrentLine();
    if (HasFrames(line)) RestartFrameAnimation();
    if (!line) return;
    // A play after a pause keeps the saved dimming position, and any other play starts from the
    // first entry. The flag must be cleared before the dimming task starts, because the task ends
    // itself when it finds the flag set.
    if (_isAudioPaused) {
        _isAudioPaused = false;
    } else {
        ResetDimmingPosition();
    }
    const DialogueData copy = *line;  // the publish below may move the reader on
    Publish(Events::PlayAudioEvent(copy.AudioLocation));
    // Two dimming tasks would both advance the one saved position, so the old one goes first.
    _dimmingTask.Stop();
    _dimmingTask = StartTask(HighlightMidSentences(copy), "HighlightMidSentences");
}

void ConversationStaging::OnPauseViaConvStructEvent() {
    const DialogueData* line = CurrentLine();
    if (HasFrames(line)) StopFrameAnimation();
    if (!line) return;
    Publish(Events::PauseAudioEvent(line->AudioLocation));
    // The dimming task is not stopped here. It sees the flag after its next frame wait and ends,
    // with its position already saved.
    _isAudioPaused = true;
}

void ConversationStaging::OnResetViaConvStructEvent() {
    if (CurrentLine()) {
        // With the flag cleared, the next play counts as a fresh start and not as a continuation.
        _isAudioPaused = false;
        Publish(Events::ShowPauseBtnEvent());
        // The dimming stops before the colours are restored, or it could dim words again during
        // the fade.
        StopMidSentenceDimming();
        ResetSentenceColor();
        Publish(Events::JumpToTimeEvent(0));
    }
    ResetDimmingPosition();
    Publish(Events::PlayViaConvStructEvent());
}

void ConversationStaging::ResetSentenceColor() {
    if (_context.text) _context.text->FadeAllWordColor(Engine::Color::Black(), ResetColorSeconds);
}

void ConversationStaging::FlashFirstWord() {
    if (_context.text) _context.text->FlashWordColor(0, Engine::Color::Black(), _highlightColor, 1.0f);
}

// Each entry dims its words Delay seconds after the step before it, counted
// frame by frame on the game clock; the part of a frame past a step's time
// counts toward the next entry, so the steps keep to the authored times. The
// pending entry and its counted seconds are written through to the saved
// position at every change.
Engine::Task ConversationStaging::HighlightMidSentences(DialogueData line) {
    // This refers into the coroutine's own copy of the line, so it stays valid across the waits
    // even when the reader moves on.
    const auto& entries = line.HighlightDelays;
    const int entryCount = static_cast<int>(entries.size());
    int entry = std::max(0, _shadowingDialogueIndex);
    float counted = _shadowingCurrentDelayCountdown;
    // A saved entry equal to the count means that all steps are done, so there is nothing left to
    // dim.
    if (entryCount == 0 || entry >= entryCount) co_return;
    const int wordCount = Engine::RichText::Parse(line.English).WordCount();
    int position = 0;
    // Rebuilds the index of the first word still to dim from the entries already done: with
    // entries of 3, 2 and 4 words and a saved entry of 2, it is 5.
    for (int i = 0; i < entry; ++i) position += std::max(0, entries[i].WordsToHighlight);

    while (true) {
        // The tolerance keeps a sum of frame times from missing a delay that
        // ends on a frame boundary by a rounding error.
        while (counted + TimeTolerance >= entries[entry].Delay) {
            // Cut off at the end of the text: from position 5, an entry of 4 words in a text of 7
            // gives last = min(9, 7) - 1 = 6, so words 5 and 6 are dimmed. An entry of 0 words
            // dims none but still uses up its delay.
            const int last = std::min(position + std::max(0, entries[entry].WordsToHighlight), wordCount) - 1;
            for (int k = position; k <= last; ++k) {
                if (_context.text) _context.text->FadeWordColor(k, DimColor, DimSeconds);
            }
            position += std::max(0, entries[entry].WordsToHighlight);
            // A delay of 0.5 reached at 0.52 leaves 0.02 for the next entry. The outer max matters
            // when the tolerance let the step through slightly early, which would otherwise leave
            // a negative count.
            counted = std::max(0.0f, counted - std::max(0.0f, entries[entry].Delay));
            ++entry;
            _shadowingDialogueIndex = entry;
            _shadowingCurrentDelayCountdown = counted;
            if (entry >= entryCount) co_return;
        }
        co_await Engine::NextFrame{};
        if (_isAudioPaused) co_return;  // the position is saved already
        counted += static_cast<float>(GetWorld().Clock().DeltaTime());
        _shadowingDialogueIndex = entry;
        _shadowingCurrentDelayCountdown = counted;
    }
}

void ConversationStaging::Publish(Events::GameEvent&& e) const { PublishIn(GetWorld(), e); }

}  // namespace Vell::ChallengeControllers
