/*
 * Checks the desktop's typed substitute for speech: an engine whose start and stop show and hide a
 * text field, and a tester that publishes the field's text as heard speech when Return or keypad
 * Enter is pressed. The two are never handed to each other; the bus that both receive links them.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIInput.h"
#include "services/events/EventController.h"
#include "services/events/SpeechEvents.h"
#include "services/speech/SpeechController.h"
#include "services/speech/SpeechEngineDesktopTest.h"
#include "services/speech/SpeechTester.h"

namespace Vell::Controllers {
namespace {

using namespace Vell::Events;

TEST(SpeechTester, ListeningShowsTheInputAndReturnSubmitsTheText) {
    Engine::World world;
    world.NewScene("Test");
    EventController bus;
    std::vector<std::string> heard;
    bus.Subscribe(EventDelegate<HeardSpeechEvent>(&heard, "heard", [&](HeardSpeechEvent& e) { heard.push_back(e.speechText()); }));

    // The desktop input as its template builds it: a tester with a field below it.
    Engine::GameObject& root = world.CreateObject("SpeechTester");
    Engine::GameObject& fieldObject = world.CreateObject("InputField", &root);
    Engine::InputField& field = fieldObject.AddComponent<Engine::InputField>();
    SpeechTester& tester = root.AddComponent<SpeechTester>(&bus);
    tester.SetInputField(&field);
    EXPECT_FALSE(root.ActiveSelf()) << "hidden when created";
    EXPECT_EQ(&root.GetScene(), &world.PersistentScene()) << "survives scene changes";

    SpeechEngineDesktopTest engine(bus);
    engine.StartListening("I'm fine thanks");
    // The object was inactive when the start came, so whatever reacts to the start has to work
    // while inactive; a subscription made on activation would never bring the field up.
    EXPECT_TRUE(root.ActiveSelf());

    Engine::UIInput input(world);
    EXPECT_EQ(input.TypeText("hello"), "");
    EXPECT_EQ(input.PressKey(Engine::Key::Return), "");
    EXPECT_EQ(heard, (std::vector<std::string>{"hello"}));
    // Submitting empties the field, which is why the next text arrives as "again" and not as
    // "helloagain".
    EXPECT_EQ(field.Text(), "");
    input.TypeText("again");
    input.PressKey(Engine::Key::KeypadEnter);
    EXPECT_EQ(heard, (std::vector<std::string>{"hello", "again"}));

    engine.StopListening();
    EXPECT_FALSE(root.ActiveSelf());
}

TEST(SpeechTester, TheDesktopEngineMakesNoWordReports) {
    EventController bus;
    int reports = 0;
    bus.Subscribe(EventDelegate<ReceivedSpokenWordEvent>(&reports, "r", [&](ReceivedSpokenWordEvent&) { ++reports; }));
    SpeechEngineDesktopTest engine(bus);
    engine.Initialise();
    engine.CreateLanguageModel("Hi", {"Hi"}, 1);
    engine.StartListening("Hi");
    engine.Say("hi");
    EXPECT_FALSE(engine.SayRecording("hi.wav"));
    engine.StopListening();
    // Nothing is waited for or stepped here, so the count covers reports published during the
    // calls themselves.
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace Vell::Controllers
