/*
 * Turns the events that challenge code publishes into a list of short texts, fills component
 * fields from JSON by their scene names, and steps a world frame by frame. The fixture ties these
 * together: its recorder listens on the same bus that is registered with the world, so a test acts
 * on components and then compares the recorded texts. Component types must be registered before
 * their fields can be written, which the fixture's constructor does for the challenge components.
 * A test that needs only the events of a later phase clears the recorder first.
 */
#pragma once
// Shared pieces of the challenge tests: log capture, a world with the event
// bus registered, and a recorder of the events published on the bus.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "challenge/ChallengeComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "services/events/Events.h"
#include "support/LogCapture.h"

namespace Vell::Testing {

// Records every event the challenge publishes, as short texts in order:
// "StartListening:<key>", "StopListening", "PlayAudio:<path>", ...
class EventRecorder {
public:
    // Subscribes to a fixed list of event types. An event type that is not listed here leaves no
    // trace in the record, so a new one has to be added before a test can look for it.
    explicit EventRecorder(Events::EventController& bus) : _bus(bus) {
        AddNamed<Events::InitialiseSpeechEngineEvent>("InitialiseSpeechEngine");
        AddNamed<Events::ShutdownSpeechEngineEvent>("ShutdownSpeechEngine");
        AddNamed<Events::StopListeningEvent>("StopListening");
        Add<Events::StartListeningEvent>([](auto& e) { return "StartListening:" + e.dialogueID(); });
        Add<Events::CreateLanguageModelEvent>([](auto& e) {
            std::string text = "CreateLanguageModel:";
            // Joins the entries with a bar: "yes" and "no" give "CreateLanguageModel:yes|no", and
            // an empty model gives the bare prefix.
            for (size_t i = 0; i < e.LanguageModel().size(); ++i) text += (i ? "|" : "") + e.LanguageModel()[i];
            return text;
        });
        Add<Events::PlayAudioEvent>([](auto& e) { return "PlayAudio:" + e.AudioClipName(); });
        Add<Events::PreloadAudioEvent>([](auto& e) { return "PreloadAudio:" + e.AudioClipName(); });
        Add<Events::StopAudioEvent>([](auto& e) { return "StopAudio:" + e.AudioClipName(); });
        Add<Events::PauseAudioEvent>([](auto& e) { return "PauseAudio:" + e.AudioClipName(); });
        Add<Events::ResumeAudioEvent>([](auto& e) { return "ResumeAudio:" + e.AudioClipName(); });
        Add<Events::JumpToTimeEvent>([](auto& e) { return "JumpToTime:" + std::to_string(e.JumpTime()); });
        AddNamed<Events::PauseCurrentDialogueEvent>("PauseCurrentDialogue");
        AddNamed<Events::PlayCurrentDialogueEvent>("PlayCurrentDialogue");
        AddNamed<Events::UnloadDialogueAudioEvent>("UnloadDialogueAudio");
        AddNamed<Events::ShowPauseBtnEvent>("ShowPauseBtn");
        AddNamed<Events::ShowTalkBtnEvent>("ShowTalkBtn");
        AddNamed<Events::ShowContinueBtnEvent>("ShowContinueBtn");
        AddNamed<Events::HideAllBtnsEvent>("HideAllBtns");
        Add<Events::ToggleTranslateBtnEvent>([](auto& e) { return std::string("ToggleTranslateBtn:") + (e.IsVisible() ? "true" : "false"); });
        AddNamed<Events::PlayViaConvStructEvent>("PlayViaConvStruct");
        AddNamed<Events::PauseViaConvStructEvent>("PauseViaConvStruct");
        AddNamed<Events::ResetViaConvStructEvent>("ResetViaConvStruct");
        AddNamed<Events::PauseApplicationEvent>("PauseApplication");
        AddNamed<Events::ResumeApplicationEvent>("ResumeApplication");
        AddNamed<Events::QuitChallengeEvent>("QuitChallenge");
    }
    // The handlers hold a pointer to this recorder, so they must be off the bus before its members
    // go.
    ~EventRecorder() { _subscriptions.DisposeAll(); }
    // A copy would own no handlers of its own: those on the bus would still write to the first
    // recorder.
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    const std::vector<std::string>& Events() const { return _events; }
    // Compares whole texts: "PlayAudio:a" is not counted when asked for "PlayAudio:". Use With for
    // a prefix.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& e : _events) n += e == text ? 1 : 0;
        return n;
    }
    bool Has(const std::string& text) const { return Count(text) > 0; }
    // Events starting with prefix, in order.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& e : _events) {
            // rfind with position 0 tests only the start of the text, so a match further in does
            // not count. An empty prefix matches all events.
            if (e.rfind(prefix, 0) == 0) found.push_back(e);
        }
        return found;
    }
    void Clear() { _events.clear(); }

private:
    template <class E>
    void AddNamed(std::string name) {
        // The name is captured by value, since the parameter is gone by the time an event arrives.
        Add<E>([name](E&) { return name; });
    }
    template <class E, class Describe>
    void Add(Describe describe) {
        // The type name gives the delegates of this one recorder a different method name per event
        // type.
        const std::string method = typeid(E).name();
        _bus.SubscribeScoped(Events::EventDelegate<E>(this, method, [this, describe](E& e) { _events.push_back(describe(e)); }))
            .AddTo(_subscriptions);
    }

    Events::EventController& _bus;
    std::vector<std::string> _events;
    Engine::Rx::DisposeBag _subscriptions;
};

// Gives a component field values the way a scene file does, by their scene
// names; object paths are looked up in the world ("Canvas/Bubble").
class SceneFieldWriter : public Engine::FieldReadContext {
public:
    explicit SceneFieldWriter(Engine::World& world, std::string where = "test") : _world(world), _where(std::move(where)) {}
    std::string Where() const override { return _where; }
    // Runs the fixup at once, where a scene load could wait for later objects. Objects that a
    // field refers to must therefore already be in the world.
    void Defer(std::function<void(FieldReadContext&)> fixup) override { fixup(*this); }
    // The part before the first slash names a root object and the rest is passed on whole:
    // "Canvas/Bubble/Text" finds Canvas and asks it for "Bubble/Text". A path without a slash
    // returns the root itself, and an unknown root gives null.
    Engine::GameObject* ResolveObject(const std::string& path) const override {
        const auto slash = path.find('/');
        // The true lets inactive objects be found too.
        Engine::GameObject* root = _world.Find(path.substr(0, slash), true);
        if (!root || slash == std::string::npos) return root;
        return root->FindChild(path.substr(slash + 1));
    }
    std::unique_ptr<FieldReadContext> Child(const std::string& segment) override {
        // The segment is appended as it is, so the caller supplies any separator, as Write does
        // with its slash.
        return std::make_unique<SceneFieldWriter>(_world, _where + segment);
    }
    // Resource names are accepted unchecked, so a test may name files that do not exist.
    bool ResourceExists(const std::string&) const override { return true; }

    // Writes the fields one after another and stops at the first unknown name; the fields before
    // it stay written. The ASSERT macros leave only this method, so the calling test carries on.
    void Write(Engine::Component& component, const Engine::Json& fields) {
        const auto* info = Engine::ComponentRegistry::Instance().FindByType(typeid(component));
        ASSERT_NE(info, nullptr) << "component type not registered";
        for (auto& [name, value] : fields.items()) {
            const auto* field = info->FindField(name);
            ASSERT_NE(field, nullptr) << "no scene field " << name;
            SceneFieldWriter child(_world, _where + "/" + name);
            field->read(component, value, child);
        }
    }

private:
    Engine::World& _world;
    std::string _where;
};

// A world with the bus registered and the challenge components registered.
class ChallengeWorld : public ::testing::Test {
protected:
    ChallengeWorld() {
        bus.Register(world);
        ChallengeUtility::RegisterChallengeComponents();
    }

    void SetFields(Engine::Component& component, const Engine::Json& fields) {
        SceneFieldWriter(world).Write(component, fields);
    }

    void StepSeconds(double seconds) {
        // Adds a half to round to the nearest frame: 0.5 seconds give 30.5, cut to 30 frames. Less
        // than half a frame steps nothing.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60);
    }

    // The order matters: the recorder needs the bus when it is built, and the world is destroyed
    // first, so components that unsubscribe as they go still find the bus.
    Events::EventController bus;
    EventRecorder events{bus};
    LogCapture log;
    Engine::World world;
};

}  // namespace Vell::Testing
