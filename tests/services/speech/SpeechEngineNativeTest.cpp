/*
 * Runs SpeechEngineNative against a fake plug-in to pin down its threading, its log lines, its
 * sentence lookup and the messages it posts. The engine passes its calls to a worker, which builds
 * the plug-in through the factory given at construction; the plug-in answers through the reports
 * interface, and the answers end up as named messages in a MessageQueue. Tests read the fake's
 * record through Calls, which waits for the worker first. The record and the captured log lines
 * each have a mutex, because two threads can reach them.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/core/MessageQueue.h"
#include "engine/log/Log.h"
#include "services/speech/SpeechEngineNative.h"

namespace Vell::Controllers {
namespace {

// What the fake plug-ins were asked, with the thread they were asked on.
struct PluginLog {
    // Guards both lists, which grow together under one lock, so calls[i] was made on threads[i].
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    void Add(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
        threads.push_back(std::this_thread::get_id());
    }
};

// Plays the recogniser's part. A start answers at once, on the calling thread, with one correct
// word, one wrong word and some running text, so tests get reports without any audio. The serial
// tells apart the plug-ins made by successive initialisations.
struct FakePlugin : Recognizer::ISpeechPlugin {
    PluginLog& log;
    Recognizer::IRecognitionReports& reports;
    int serial;
    bool listening = false;
    FakePlugin(PluginLog& l, Recognizer::IRecognitionReports& r, int n) : log(l), reports(r), serial(n) {
        log.Add("construct " + std::to_string(serial));
    }
    void StartListening(const std::optional<std::string>& context) override {
        listening = true;
        log.Add(std::to_string(serial) + " StartListening " + (context ? "[" + *context + "]" : "null"));
        reports.CorrectWordIndex(1);
        reports.InCorrectWordIndex(2);
        reports.RealtimeSpeechResult("heard so far");
    }
    void StopListening() override {
        listening = false;
        log.Add(std::to_string(serial) + " StopListening");
    }
    void Shutdown() override { log.Add(std::to_string(serial) + " Shutdown"); }
    void Say(const std::string& text) override { log.Add(std::to_string(serial) + " Say " + text); }
    bool Listening() const override { return listening; }
};

class SpeechEngineNativeTest : public ::testing::Test {
protected:
    SpeechEngineNativeTest() {
        // Lines can be logged from the worker as well as from the test thread, hence the lock. The
        // text is copied, since a view need not outlive the callback.
        logId = Engine::Log::AddObserver([this](Engine::LogLevel, std::string_view text) {
            std::lock_guard lock(logMutex);
            lines.emplace_back(text);
        });
        NativeSpeechSetup setup;
        setup.microphone = false;
        engine = std::make_unique<SpeechEngineNative>(
            messages, setup, [this](Recognizer::IRecognitionReports& reports, Engine::Media::IAudioInput*) {
                // Each plug-in built takes the next serial, so the first is 1 and the one from a
                // second Initialise is 2. The counter has no lock because nothing but this factory
                // touches it.
                return std::make_unique<FakePlugin>(plugins, reports, ++made);
            });
    }
    ~SpeechEngineNativeTest() override {
        engine.reset();  // while the log lines it may write to still exist
    }

    // Waits for the worker and then copies the record under its lock. Without the wait a test
    // would compare against whatever part of the queued calls had run by then.
    std::vector<std::string> Calls() {
        engine->WaitForWorker();
        std::lock_guard lock(plugins.mutex);
        return plugins.calls;
    }
    // Compares whole lines, so an expected text has to match to the last space.
    bool Logged(const std::string& text) {
        std::lock_guard lock(logMutex);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    Engine::MessageQueue messages;
    PluginLog plugins;
    int made = 0;
    // Declared ahead of the log members, so by default it would be destroyed after them; the
    // destructor resets it by hand for that reason.
    std::unique_ptr<SpeechEngineNative> engine;
    std::mutex logMutex;
    std::vector<std::string> lines;
    Engine::Rx::Subscription logId;
};

TEST_F(SpeechEngineNativeTest, PlugInCallsRunInOrderOnOneWorkerThread) {
    engine->Initialise();
    engine->CreateLanguageModel("I'm fine thanks", {"I'm fine thanks"}, 1);
    engine->StartListening("I'm fine thanks");
    engine->Say("i'm fine");
    engine->StopListening();
    engine->Shutdown();
    // CreateLanguageModel has no entry of its own: the sentence it registers shows up as the
    // context of the start.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"construct 1", "1 StartListening [ I'm fine thanks]", "1 Say i'm fine",
                                                 "1 StopListening", "1 Shutdown"}));
    std::lock_guard lock(plugins.mutex);
    for (auto id : plugins.threads) {
        EXPECT_EQ(id, plugins.threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST_F(SpeechEngineNativeTest, LogLinesFollowTheCalls) {
    engine->Initialise();
    engine->CreateLanguageModel("Could you send ", {"Could you send me the file"}, 1);
    engine->SetCurrentLanguageModel("Could you send ");
    engine->StartListening("Could you send ");
    engine->StartListening("unknown key");
    engine->StopListening();
    engine->ResetDialogues();
    engine->Shutdown();
    // Called for its wait alone, so that lines logged from the worker are in before they are
    // looked up.
    Calls();
    // The known key logs two spaces ahead of its sentence, one from the separator and one that
    // begins the context. The unknown key logs nothing after the separator.
    for (const char* line : {"SpeechEngineAndroid: Initialise()", "SpeechEngineAndroid: CreateLanguageModel(), Could you send , 1",
                             "SpeechEngineAndroid: SetCurrentLanguageModel(), Could you send ",
                             "SpeechEngineAndroid: StartListening(), Could you send ,  Could you send me the file",
                             "SpeechEngineAndroid: StartListening(), unknown key, ", "SpeechEngineAndroid: StopListening()",
                             "SpeechEngineAndroid: ResetDialogues()", "SpeechEngineAndroid: Shutdown()"}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
}

TEST_F(SpeechEngineNativeTest, UnknownKeysListenWithoutAContext) {
    engine->Initialise();
    engine->StartListening("nothing registered");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"construct 1", "1 StartListening null"}));
}

TEST_F(SpeechEngineNativeTest, LinesThatBeginAlikeAreEachJudgedAgainstTheirOwnSentence) {
    engine->Initialise();
    engine->CreateLanguageModel("Could you send ", {"Could you send me the file"}, 1);
    engine->CreateLanguageModel("Could you send ", {"Could you send me the report"}, 1);
    EXPECT_EQ(engine->ContextFor("Could you send "), " Could you send me the file") << "the first registered keeps the key";
    // The full sentence overrides the lookup by key, which would give "me the file" for both
    // starts. Starting with the later registration makes a lookup by key alone fail at the first
    // start.
    engine->StartListening("Could you send ", "Could you send me the report");
    engine->StartListening("Could you send ", "Could you send me the file");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"construct 1", "1 StartListening [ Could you send me the report]",
                                                 "1 StartListening [ Could you send me the file]"}));
}

TEST_F(SpeechEngineNativeTest, ReinitialisingDropsTheContextsAndMakesANewPlugIn) {
    engine->Initialise();
    engine->CreateLanguageModel("Hello", {"Hello"}, 1);
    engine->Initialise();
    engine->StartListening("Hello");
    // The start reaches plug-in 2 with null because the sentence was registered before the second
    // Initialise; models have to be registered again after each one. Plug-in 1 is replaced without
    // a Shutdown call.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"construct 1", "construct 2", "2 StartListening null"}));
}

TEST_F(SpeechEngineNativeTest, CallsBeforeConstructionAreDroppedWithAWarning) {
    engine->StartListening("Hello");
    engine->StopListening();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Logged("SpeechEngineAndroid: the speech plug-in was not constructed; call dropped"));
}

TEST_F(SpeechEngineNativeTest, ReportsGoToSpeechControllerAsMainThreadMessages) {
    engine->Initialise();
    engine->StartListening("x");
    // Waits until the three reports made inside StartListening have been posted; draining earlier
    // could find fewer.
    Calls();
    std::vector<Engine::NamedMessage> received;
    messages.Drain([&](const Engine::NamedMessage& m) { received.push_back(m); });
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].target, "SpeechController");
    EXPECT_EQ(received[0].method, "ReceivedCorrectWordIndex");
    // Word indexes travel as decimal text: index 1 arrives as "1".
    EXPECT_EQ(received[0].argument, "1");
    EXPECT_EQ(received[1].method, "ReceivedInCorrectWordIndex");
    EXPECT_EQ(received[1].argument, "2");
    EXPECT_EQ(received[2].method, "ReceivedRealtimeSpeechResult");
    EXPECT_EQ(received[2].argument, "heard so far");
}

TEST_F(SpeechEngineNativeTest, BadRecordingsAreRefusedWithALogLine) {
    EXPECT_FALSE(engine->SayRecording("/nonexistent/line.wav"));
    bool named = false;
    {
        std::lock_guard lock(logMutex);
        // Searches inside the lines, because the test fixes the path that must be named and not
        // the wording around it.
        for (const auto& line : lines) named = named || line.find("/nonexistent/line.wav") != std::string::npos;
    }
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace Vell::Controllers
