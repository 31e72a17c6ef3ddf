/*
 * Tests build a scene, step the world by fixed frames and then inspect components, the log or the
 * recorded events. Components publish on the bus, EventLog turns each subscribed event into a
 * short string, and tests count those strings. Component types must be registered before Build
 * reads a scene that names them, so derived fixtures add their own in their constructors. Time
 * moves only when a test steps it, which makes timings repeatable.
 */
#pragma once
// Shared pieces of the presentation tests (effects, review, staging): a
// world stepped at 60 frames per second with the event bus registered,
// scenes built from inline scene-file JSON, log capture and an event recorder.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/anim/AnimRegistration.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/text/Color32.h"
#include "engine/ui/text/RichTextLabel.h"
#include "engine/ui/text/TextRegistration.h"
#include "services/events/Events.h"
#include "support/LogCapture.h"

namespace Vell::Testing {

using LogLines = LogCapture;

// Events published on the bus, as short texts in order.
class EventLog {
public:
    // The texts form the vocabulary that tests match against. A jump time goes through
    // std::to_string, which prints six decimals, so 2.5 becomes "JumpToTime:2.500000".
    explicit EventLog(Events::EventController& bus) : _bus(bus) {
        Add<Events::PlayAudioEvent>([](auto& e) { return "PlayAudio:" + e.AudioClipName(); });
        Add<Events::PauseAudioEvent>([](auto& e) { return "PauseAudio:" + e.AudioClipName(); });
        Add<Events::JumpToTimeEvent>([](auto& e) { return "JumpToTime:" + std::to_string(e.JumpTime()); });
        Named<Events::PlayViaConvStructEvent>("PlayViaConvStruct");
        Named<Events::PauseViaConvStructEvent>("PauseViaConvStruct");
        Named<Events::ResetViaConvStructEvent>("ResetViaConvStruct");
        Named<Events::ContinueToTalkEvent>("ContinueToTalk");
        Named<Events::ShowPauseBtnEvent>("ShowPauseBtn");
    }
    // The handlers capture this, so they are unsubscribed before the event list they write to goes
    // away. Copying is deleted for the same reason: a copy's subscriptions would still point at
    // the original.
    ~EventLog() { _subscriptions.DisposeAll(); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    const std::vector<std::string>& Events() const { return _events; }
    // Matches the whole text, so a prefix such as "PlayAudio:" alone counts nothing.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& e : _events) n += e == text ? 1 : 0;
        return n;
    }
    void Clear() { _events.clear(); }

private:
    template <class E>
    void Named(std::string name) {
        Add<E>([name](E&) { return name; });
    }
    // E cannot be deduced and is named by the caller, while Describe is deduced from the lambda.
    // The subscription goes into the bag that the destructor disposes.
    template <class E, class Describe>
    void Add(Describe describe) {
        _bus.SubscribeScoped(Events::EventDelegate<E>(this, typeid(E).name(),
                                                      [this, describe](E& e) { _events.push_back(describe(e)); }))
            .AddTo(_subscriptions);
    }
    Events::EventController& _bus;
    std::vector<std::string> _events;
    Engine::Rx::DisposeBag _subscriptions;
};

class PresentationTest : public ::testing::Test {
protected:
    static constexpr double FrameSeconds = 1.0 / 60;

    PresentationTest() {
        bus.Register(world);
        Engine::RegisterUiComponents();
        Engine::RegisterTextComponents();
        Engine::RegisterAnimComponents();
    }

    // Builds the scene from {"objects": [...]} and makes it the active scene.
    void Build(const Engine::Json& document) {
        // A scene that fails to build reports the loader's error text and returns before
        // attaching, leaving the world as it was.
        std::string error;
        auto scene = Engine::SceneLoader(world).BuildScene("Test", document, "test scene", error);
        ASSERT_TRUE(scene) << error;
        world.AttachBuiltScene(std::move(scene));
    }
    // The lookup must also reach switched-off objects, since tests ask for a slider after it has
    // hidden itself.
    Engine::GameObject& Object(const std::string& name) {
        Engine::GameObject* object = world.Find(name, true);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    template <class T>
    T& Get(const std::string& name) {
        T* component = Object(name).GetComponent<T>();
        EXPECT_NE(component, nullptr) << name;
        return *component;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(FrameSeconds);
    }
    // Steps whole frames until `seconds` more of game time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    // Game time since the first step.
    double Now() { return world.Clock().Time(); }

    static std::string Hex(std::optional<Engine::Color32> color) { return color ? color->ToHex() : "none"; }
    // A word is represented by the colour of its first character. An index outside the word list
    // gives "none", as does a character without a colour.
    static std::string WordHex(const Engine::RichTextLabel& label, int word) {
        const auto& words = label.Words();
        if (word < 0 || word >= static_cast<int>(words.size())) return "none";
        return Hex(label.CharacterColor(words[word].firstCharacterIndex));
    }

    // Members are destroyed in reverse order: the event log unsubscribes first, then the world
    // goes, and the bus outlives both.
    Events::EventController bus;
    Engine::World world;
    EventLog events{bus};
    LogLines log;
};

}  // namespace Vell::Testing
