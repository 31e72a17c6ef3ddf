// Canvas mapping, SDL event translation, frame pacing, and the window's
// behaviour with and without a display.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/CanvasMapping.h"
#include "engine/render/FramePacer.h"
#include "engine/render/InputTranslation.h"
#include "engine/render/Window.h"

namespace Vell::Engine {
namespace {

using Testing::LogCapture;

// --- canvas mapping ---

struct FitCase {
    const char* name;
    float width, height;
    float scale;
    // Whole pixels: the gap left over is halved and floored, so the cases compare offsets exactly
    // while the scale gets a tolerance.
    Vector2 offset;
};

// The smaller of the two ratios decides the scale. At 1920 x 1080 the height gives 1080 / 1334 =
// 0.8096, the canvas is 607.2 pixels wide, and half of the remaining 1312.8 floors to an offset of
// 656. At 450 x 800 the height wins narrowly, 0.5997 against 0.6, and the 0.1 pixel left on each
// side floors to 0.
TEST(CanvasMappingTest, FitsUniformlyAndCentres) {
    const FitCase cases[] = {
        {"reference size", 750, 1334, 1, {0, 0}},
        {"half size", 375, 667, 0.5f, {0, 0}},
        {"wide window: bars left and right", 1920, 1080, 1080.0f / 1334, {std::floor((1920 - 750 * 1080.0f / 1334) / 2), 0}},
        {"tall window: bars above and below", 750, 2000, 1, {0, 333}},
        {"default window: height decides", 450, 800, 800.0f / 1334, {0, 0}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasMapping m = CanvasMapping::Fit(c.width, c.height);
        EXPECT_NEAR(m.scale, c.scale, 1e-5f);
        EXPECT_EQ(m.offset, c.offset);
        Rect canvas = m.CanvasPixels();
        // The canvas may not spill over the right or bottom edge of the output; the 0.01 only
        // absorbs float rounding.
        EXPECT_LE(canvas.x + canvas.width, c.width + 0.01f);
        EXPECT_LE(canvas.y + canvas.height, c.height + 0.01f);
    }
}

TEST(CanvasMappingTest, PointerPixelsMapBackToCanvasUnits) {
    CanvasMapping m = CanvasMapping::Fit(1920, 1080);
    for (Vector2 p : {Vector2{0, 0}, Vector2{375, 667}, Vector2{750, 1334}, Vector2{12.5f, 1000}}) {
        Vector2 back = m.ToCanvas(m.ToPixels(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // A click on the centre of the window is the centre of the canvas;
    // a click in the left bar is left of the canvas.
    Vector2 centre = m.ToCanvas({960, 540});
    // The floored offset shifts the result a little: (960 - 656) / 0.8096 is 375.5, not 375, hence
    // a tolerance of one unit.
    EXPECT_NEAR(centre.x, 375, 1);
    EXPECT_NEAR(centre.y, 667, 1);
    // Positions in the bars are not clamped to the canvas: (10 - 656) / 0.8096 is about -798, so a
    // hit test can tell that the click missed.
    EXPECT_LT(m.ToCanvas({10, 540}).x, 0);
}

TEST(CanvasMappingTest, DegenerateOutputsMapNothing) {
    // NaN needs its own case because every ordered comparison with it is false, so a plain "not
    // positive" test would let it through.
    for (auto [w, h] : {std::pair{0.0f, 800.0f}, std::pair{450.0f, -1.0f}, std::pair{NAN, 800.0f}}) {
        CanvasMapping m = CanvasMapping::Fit(w, h);
        EXPECT_EQ(m.scale, 0);
        // With a scale of 0 the inverse mapping has nothing to divide by, so it has to answer the
        // origin instead of infinity or NaN.
        EXPECT_EQ(m.ToCanvas({100, 100}), (Vector2{0, 0}));
    }
}

// --- SDL events -> input events ---

SDL_Event Mouse(Uint32 type, Uint8 button, int x, int y) {
    // SDL_Event is a union, so only the member that belongs to the type is filled in; the rest
    // stays zero. The button argument is ignored for motion.
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event KeyDown(SDL_Keycode key) {
    // Zeroing the event also leaves keysym.mod at "no modifier"; tests that need one set it
    // afterwards.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

TEST(InputTranslationTest, PointerEventsKeepWindowPixels) {
    struct Case {
        SDL_Event event;
        InputEventType type;
        Vector2 position;
    };
    const Case cases[] = {
        {Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), InputEventType::PointerDown, {10, 20}},
        {Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21), InputEventType::PointerUp, {11, 21}},
        {Mouse(SDL_MOUSEMOTION, 0, 300, 700), InputEventType::PointerMove, {300, 700}},
    };
    // Positions come through unscaled. Turning them into canvas units is a separate step, done
    // with the window's PointerMapping.
    for (const Case& c : cases) {
        auto e = TranslateEvent(c.event);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->type, c.type);
        EXPECT_EQ(e->position, c.position);
    }
    EXPECT_FALSE(TranslateEvent(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1)).has_value());
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;  // arrives again as a mouse event
    EXPECT_FALSE(TranslateEvent(finger).has_value());
}

TEST(InputTranslationTest, KeysTheUiUsesAreNamed) {
    const std::pair<SDL_Keycode, Key> cases[] = {
        {SDLK_RETURN, Key::Return},  {SDLK_KP_ENTER, Key::KeypadEnter}, {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_DELETE, Key::Delete},  {SDLK_LEFT, Key::Left},            {SDLK_RIGHT, Key::Right},
        {SDLK_HOME, Key::Home},      {SDLK_END, Key::End},              {SDLK_ESCAPE, Key::Escape},
        {SDLK_TAB, Key::Tab},
    };
    for (auto [sdl, key] : cases) {
        auto e = TranslateEvent(KeyDown(sdl));
        ASSERT_TRUE(e.has_value()) << SDL_GetKeyName(sdl);
        EXPECT_EQ(e->type, InputEventType::KeyDown);
        EXPECT_EQ(e->key, key);
    }
    // Letters come as text input, not as keys.
    EXPECT_FALSE(TranslateEvent(KeyDown(SDLK_a)).has_value());
}

// A letter becomes a key only together with Control or the command key, and only if it is one of
// the known shortcuts. Named keys such as Left are reported either way, with their modifiers. Left
// and right variants of a modifier give the same flag.
TEST(InputTranslationTest, ModifiersAndShortcutLettersAreReported) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        std::optional<Key> expected;
        unsigned modifiers;
    };
    const Case cases[] = {
        {SDLK_LEFT, KMOD_LSHIFT, Key::Left, KeyModifier::Shift},
        {SDLK_c, KMOD_LCTRL, Key::C, KeyModifier::Control},
        {SDLK_v, KMOD_RCTRL, Key::V, KeyModifier::Control},
        {SDLK_x, KMOD_LGUI, Key::X, KeyModifier::Control},  // the command key stands for Control
        {SDLK_a, KMOD_LCTRL | KMOD_LSHIFT, Key::A, KeyModifier::Control | KeyModifier::Shift},
        {SDLK_v, KMOD_LSHIFT, std::nullopt, 0},  // a capital V is typed text
        {SDLK_z, KMOD_LCTRL, std::nullopt, 0},   // no use for it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        SDL_Event event = KeyDown(c.key);
        event.key.keysym.mod = c.mod;
        auto e = TranslateEvent(event);
        ASSERT_EQ(e.has_value(), c.expected.has_value());
        // Both sides are empty here, as the assertion above has shown, so the modifiers given in
        // the nullopt rows are not compared.
        if (!e) continue;
        EXPECT_EQ(e->key, *c.expected);
        EXPECT_EQ(e->modifiers, c.modifiers);
    }
}

TEST(InputTranslationTest, CompositionsArriveAsTextEditing) {
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::snprintf(edit.edit.text, sizeof edit.edit.text, "%s", "にほん");
    edit.edit.start = 2;
    auto e = TranslateEvent(edit);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->type, InputEventType::TextEditing);
    EXPECT_EQ(e->text, "にほん");
    // The cursor is passed on as SDL gave it. It is not a byte offset: the text is three
    // characters but nine bytes in UTF-8.
    EXPECT_EQ(e->editCursor, 2);
    // An empty composition (it ended) is passed on too.
    edit.edit.text[0] = 0;
    ASSERT_TRUE(TranslateEvent(edit).has_value());
    EXPECT_EQ(TranslateEvent(edit)->text, "");

    // The long form: its text is handed over and freed by the translation.
    SDL_Event ext{};
    ext.type = SDL_TEXTEDITING_EXT;
    const char* longText = "とうきょうとっきょきょかきょく";
    // The buffer has to come from SDL_malloc because the translation releases it, and the extra
    // byte holds the terminator. The 15 characters take 45 bytes, more than the 32-byte array
    // inside a plain SDL_TEXTEDITING event.
    ext.editExt.text = static_cast<char*>(SDL_malloc(std::strlen(longText) + 1));
    std::strcpy(ext.editExt.text, longText);
    ext.editExt.start = 5;
    auto long_ = TranslateEvent(ext);
    ASSERT_TRUE(long_.has_value());
    // Compare with the literal, not with ext.editExt.text, which is already freed. For the same
    // reason this event can be translated only once, unlike the short form above.
    EXPECT_EQ(long_->text, longText);
    EXPECT_EQ(long_->editCursor, 5);
}

TEST(InputTranslationTest, TextInputAndQuit) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "日本");
    auto e = TranslateEvent(text);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->type, InputEventType::TextInput);
    EXPECT_EQ(e->text, "日本");

    // Empty typed text carries nothing and is dropped, whereas an empty composition has to get
    // through so that the old one can be cleared.
    text.text.text[0] = 0;
    EXPECT_FALSE(TranslateEvent(text).has_value());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(TranslateEvent(quit)->type, InputEventType::Quit);
}

// --- frame pacing (an injected clock: nothing really sleeps) ---

struct FakeTime {
    double now = 100;
    std::vector<double> sleeps;
    double wakeAfter = -1;  // the next sleep longer than this wakes early after it
    // Both callbacks capture this, so the FakeTime must stay where it is and outlive its pacer;
    // the tests declare it first. The sleep callback returns true if it was woken early and false
    // if it ran its full length.
    FramePacer Pacer() {
        return FramePacer(60, [this] { return now; },
                          [this](double s) {
                              sleeps.push_back(s);
                              if (wakeAfter >= 0 && wakeAfter < s) {
                                  now += wakeAfter;
                                  // One early wake per setting: back at -1, later sleeps run to
                                  // their end.
                                  wakeAfter = -1;
                                  return true;
                              }
                              now += s;
                              return false;
                          });
    }
};

TEST(FramePacerTest, SleepsUntilEachFrameIsDue) {
    FakeTime time;
    FramePacer pacer = time.Pacer();
    pacer.WaitForNextFrame();  // first frame: due one period from now
    ASSERT_EQ(time.sleeps.size(), 1u);
    EXPECT_NEAR(time.sleeps[0], 1.0 / 60, 1e-9);
    time.sleeps.clear();

    time.now += 0.005;  // 5 ms of work
    double delta = pacer.WaitForNextFrame();
    ASSERT_EQ(time.sleeps.size(), 1u);
    // Work counts against the period: 16.67 ms less 5 ms leaves 11.67 ms to sleep. The returned
    // delta runs from frame start to frame start, so it is still the full 16.67 ms.
    EXPECT_NEAR(time.sleeps[0], 1.0 / 60 - 0.005, 1e-9);
    EXPECT_NEAR(delta, 1.0 / 60, 1e-9);
}

TEST(FramePacerTest, KeepsTheAverageRateAndDoesNotBurstAfterAStall) {
    FakeTime time;
    FramePacer pacer = time.Pacer();
    pacer.WaitForNextFrame();
    // Measured from the end of the first wait, so the 60 passes below span exactly 60 periods.
    // Each sleeps 14.67 ms after its 2 ms of work; sleeping a whole period each time would take
    // 1.12 seconds.
    const double start = time.now;
    for (int i = 0; i < 60; ++i) {
        time.now += 0.002;
        pacer.WaitForNextFrame();
    }
    EXPECT_NEAR(time.now - start, 1.0, 1e-6);  // 60 frames in one second

    time.now += 0.5;  // a stall of half a second
    time.sleeps.clear();
    double delta = pacer.WaitForNextFrame();
    EXPECT_TRUE(time.sleeps.empty());  // late: no sleep
    // The delta reports the whole stall and is not capped at one period.
    EXPECT_NEAR(delta, 0.5, 1e-9);
    time.now += 0.002;
    pacer.WaitForNextFrame();
    ASSERT_EQ(time.sleeps.size(), 1u);  // the next frame waits a full period again
    // The deadlines restart from the late frame. Were they still counted from before the stall,
    // about 30 overdue frames would run back to back without sleeping.
    EXPECT_NEAR(time.sleeps[0], 1.0 / 60 - 0.002, 1e-9);
}

TEST(FramePacerTest, ANewRateMovesTheFrameAlreadyDue) {
    FakeTime time;
    FramePacer pacer = time.Pacer();
    pacer.WaitForNextFrame();
    time.sleeps.clear();

    // The waiting deadline is recomputed from the last frame's start, not merely used from the
    // following frame on: 33.33 ms less 2 ms of work leaves 31.33 ms.
    pacer.SetFramesPerSecond(30);  // slower: the next frame waits a 30th of a second
    time.now += 0.002;
    double delta = pacer.WaitForNextFrame();
    ASSERT_EQ(time.sleeps.size(), 1u);
    EXPECT_NEAR(time.sleeps[0], 1.0 / 30 - 0.002, 1e-9);
    EXPECT_NEAR(delta, 1.0 / 30, 1e-9);
    EXPECT_NEAR(pacer.Period(), 1.0 / 30, 1e-12);

    pacer.SetFramesPerSecond(60);  // faster: due sooner
    time.now += 0.002;
    time.sleeps.clear();
    delta = pacer.WaitForNextFrame();
    ASSERT_EQ(time.sleeps.size(), 1u);
    EXPECT_NEAR(time.sleeps[0], 1.0 / 60 - 0.002, 1e-9);
    EXPECT_NEAR(delta, 1.0 / 60, 1e-9);

    // Faster while a long frame is already past the new deadline: it runs
    // at once, and the one after keeps to the 60 Hz deadlines.
    pacer.SetFramesPerSecond(30);
    // 25 ms after the last frame is within the 30 Hz deadline of 33.33 ms but past the 60 Hz one
    // of 16.67 ms.
    time.now += 0.025;
    pacer.SetFramesPerSecond(60);
    time.sleeps.clear();
    pacer.WaitForNextFrame();
    EXPECT_TRUE(time.sleeps.empty());
    time.now += 0.002;
    pacer.WaitForNextFrame();
    ASSERT_EQ(time.sleeps.size(), 1u);
    // Being 8.33 ms late is less than a period, so the schedule is kept, unlike after the long
    // stall. The next deadline is 2/60 s = 33.33 ms after the old frame, the clock stands at 25 +
    // 2 = 27 ms, and 6.33 ms remain.
    EXPECT_NEAR(time.sleeps[0], 2.0 / 60 - 0.027, 1e-9);

    // A rate of zero has no finite period.
    pacer.SetFramesPerSecond(0);  // refused: the rate stays
    EXPECT_NEAR(pacer.Period(), 1.0 / 60, 1e-12);
}

TEST(FramePacerTest, ASleepWokenEarlyStartsTheFrameAtOnce) {
    FakeTime time;
    FramePacer pacer = time.Pacer();
    pacer.SetFramesPerSecond(20);
    pacer.WaitForNextFrame();
    time.sleeps.clear();

    time.wakeAfter = 0.010;  // input 10 ms into a 50 ms wait
    const double delta = pacer.WaitForNextFrame();
    // The delta is the time that really passed, not the 50 ms that were planned.
    EXPECT_NEAR(delta, 0.010, 1e-9);
    ASSERT_EQ(time.sleeps.size(), 1u);  // no further sleep to the old deadline

    pacer.SetFramesPerSecond(60);  // the next frame is due a 60th after the early one
    time.sleeps.clear();
    time.now += 0.002;
    pacer.WaitForNextFrame();
    ASSERT_EQ(time.sleeps.size(), 1u);
    EXPECT_NEAR(time.sleeps[0], 1.0 / 60 - 0.002, 1e-9);
}

// --- the window ---

class ScopedEnv {
public:
    // The old value is copied into a string before the variable changes, since the pointer from
    // getenv may not survive setenv or unsetenv. A null value removes the variable. The name is
    // kept as a pointer only, so it must outlive the object; a literal does.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist, which is not the same as existing
        // with an empty value, so it is removed again.
        if (_old) setenv(_name, _old->c_str(), 1); else unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(WindowTest, WithoutADisplayOpenFailsWithOneClearLine) {
    // All three have to go: the first two would lead SDL to a real display, and the third could
    // name a driver that needs none.
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    LogCapture log;
    Window window;
    EXPECT_FALSE(window.Open());
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // Together with the total above, this shows that the only error logged is this line.
    EXPECT_EQ(log.Count(LogLevel::Error, "No display available: run with --headless, or under xvfb-run"), 1);
    // Using the closed window is harmless.
    std::vector<InputEvent> events;
    window.PollEvents(events);
    window.Present(DrawList{});
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(window.Capture().Empty());
}

// SDL's off-screen driver, asked for by name, stands in for a display: the
// same window code runs, events and all.
class OffscreenWindowTest : public ::testing::Test {
protected:
    // Declared before the window, so the driver is chosen before the window exists and the old
    // value comes back only after the window is destroyed.
    ScopedEnv _driver{"SDL_VIDEODRIVER", "offscreen"};
    Window _window;
};

TEST_F(OffscreenWindowTest, PresentsCapturesAndSkipsUnchangedFrames) {
    ASSERT_TRUE(_window.Open({"Vell test", 450, 800, true, true}));
    EXPECT_EQ(_window.Width(), 450);
    EXPECT_FLOAT_EQ(_window.PointerMapping().scale, 800.0f / 1334);
    std::vector<InputEvent> events;
    _window.PollEvents(events);

    DrawList list;
    list.Add(DrawQuad{{0, 0, 375, 1334}, Color{1, 0, 0, 1}});
    _window.Present(list);
    EXPECT_EQ(_window.LastChangedFraction(), 1);  // the first frame is drawn whole
    _window.Present(list);
    _window.Present(list);
    // Presenting an equal list draws nothing: of three calls, one was drawn and two were skipped.
    EXPECT_EQ(_window.FramesDrawn(), 1);
    EXPECT_EQ(_window.FramesSkipped(), 2);
    EXPECT_EQ(_window.LastChangedFraction(), 0);
    list.Add(DrawQuad{{375, 0, 375, 1334}, Color{0, 0, 1, 1}});
    _window.Present(list);
    EXPECT_EQ(_window.FramesDrawn(), 2);
    EXPECT_NEAR(_window.LastChangedFraction(), 0.5, 0.01);  // the right half
    DrawList withSpot = list;
    withSpot.Add(DrawQuad{{0, 0, 75, 133.4f}, Color{0, 1, 0, 1}});
    _window.Present(withSpot);
    // 75 / 750 times 133.4 / 1334 is 0.1 x 0.1 = 0.01 of the canvas. The tolerance leaves room for
    // edges that fall between pixels.
    EXPECT_NEAR(_window.LastChangedFraction(), 0.01, 0.002);  // a tenth of each side
    // Taking the spot away is a change too, so this frame is drawn again before the capture.
    _window.Present(list);

    PixelImage frame = _window.Capture();
    ASSERT_EQ(frame.width, 450);
    // Pixel 100 is canvas x 167, in the red half; pixel 350 is about 584, in the blue half.
    EXPECT_EQ(frame.At(100, 400), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(350, 400), (Rgba8{0, 0, 255, 255}));
}

TEST_F(OffscreenWindowTest, PumpsEventsIntoInputEvents) {
    ASSERT_TRUE(_window.Open({"Vell test", 450, 800, true, true}));
    std::vector<InputEvent> events;
    // Opening the window can queue events of its own. They are drained and thrown away first, so
    // that the count below covers only the three pushed here.
    _window.PollEvents(events);
    events.clear();
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 225, 400);
    SDL_Event enter = KeyDown(SDLK_KP_ENTER);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so the locals need not live on, and events come out in
    // the order they were pushed.
    SDL_PushEvent(&down);
    SDL_PushEvent(&enter);
    SDL_PushEvent(&quit);
    _window.PollEvents(events);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEventType::PointerDown);
    // The event still holds window pixels: 225 and 400 divided by 0.5997 give the canvas centre,
    // about (375, 667).
    Vector2 canvas = _window.PointerMapping().ToCanvas(events[0].position);
    EXPECT_NEAR(canvas.x, 375, 1);
    EXPECT_NEAR(canvas.y, 667, 1);
    EXPECT_EQ(events[1].key, Key::KeypadEnter);
    EXPECT_EQ(events[2].type, InputEventType::Quit);
}

}  // namespace
}  // namespace Vell::Engine
