// vell-bench-render
//   render_frame_ms      median time to draw one frame of 200 widgets and
//                        400 glyphs with the software renderer (750 x 1334)
//   render_changed_frame_ms   median time to present that screen when one
//                        button changes colour and one needle turns each
//                        frame (only the changed pixels are painted again)
//   idle_cpu_percent     CPU (one core = 100) of a window showing that screen,
//                        unchanged, in the paced 60 fps loop over 10 s
//   idle_cpu_percent_full_redraw   the same loop drawing every frame anyway
// With no display the idle figures are measured under xvfb-run when it is
// installed, else reported as unavailable with the reason.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Font.h"
#include "engine/render/FramePacer.h"
#include "engine/render/HeadlessTarget.h"
#include "engine/render/TextRun.h"
#include "engine/render/Window.h"
#include "engine/storage/Resources.h"

using namespace Vell::Engine;

namespace {

// A busy screen: 20 rows of a panel, a button, an icon, a badge, a rule and
// a toggle track (200 widget-like commands), and 400 glyphs of mixed text.
DrawList BenchScreen() {
    DrawList list;
    Font& font = Font::Default();
    list.Add(DrawQuad{{0, 0, 750, 1334}, *Color::FromHex("#1E2A3A")});
    int widgets = 0;
    // Each pass adds ten commands, so the loop stops after 20 rows. Rows are 64 apart: the last
    // panel starts at y = 1236 and ends at 1292, inside the 1334 high screen.
    for (int row = 0; widgets < 200; ++row) {
        float y = 20 + float(row % 20) * 64;
        list.Add(DrawQuad{{20, y, 710, 56}, *Color::FromHex("#F4F1E8"), 12});
        // The button is the only quad with corner radius 20, and AnimatedScreen finds buttons by
        // that radius. Giving another quad the same radius would change which one blinks.
        list.Add(DrawQuad{{560, y + 8, 150, 40}, *Color::FromHex("#3060C0"), 20});
        list.Add(DrawImage{"Images/Badge", {30, y + 6, 44, 44}, *Color::FromHex("#FF8020")});
        list.Add(DrawImage{"Images/Badge", {500, y + 10, 36, 36}, Color::White()});
        list.Add(DrawQuad{{80, y + 50, 400, 2}, *Color::FromHex("#C0C0C0")});
        list.Add(DrawQuad{{600, y + 16, 60, 24}, *Color::FromHex("#40B06080"), 12});
        list.Add(DrawImage{"Images/Needle", {680, y + 4, 8, 48}, Color::White(), float(row * 17), {0.5f, 0.9375f}});
        list.Add(DrawQuad{{470, y + 20, 16, 16}, *Color::FromHex("#D94040"), 0, 45});
        list.Add(DrawQuad{{90, y + 4, 4, 4}, Color::White()});
        list.Add(DrawQuad{{100, y + 4, 4, 4}, Color::White()});
        widgets += 10;
    }
    const std::u32string lines[] = {U"Could you send me the report by Friday?", U"来週の会議の資料を送ってください。"};
    int glyphs = 0;
    // Rows alternate between the English and the Japanese line. From row 20 on the position wraps
    // and text is drawn over the earlier rows, which keeps it on the screen however many rows 400
    // glyphs take.
    for (int row = 0; glyphs < 400; ++row) {
        const std::u32string& text = lines[row % 2];
        size_t before = list.Size();
        AddTextRun(list, font, text, {84, 20 + float(row % 20) * 64 + 38}, 26, Color::Black());
        glyphs += int(list.Size() - before);
    }
    // Trim to exactly 400 glyphs.
    DrawList exact;
    // A whole line is added at a time, so the count can pass 400. The copy keeps the first 400
    // glyphs and every other command in its old order. kept++ runs only for glyphs, because &&
    // stops at the type test for the rest.
    int kept = 0;
    for (const DrawCommand& c : list.Commands()) {
        if (std::holds_alternative<DrawGlyph>(c) && kept++ >= 400) continue;
        // The command is a variant; visit hands Add the concrete type inside it.
        std::visit([&](const auto& command) { exact.Add(command); }, c);
    }
    return exact;
}

// User plus system time of the whole process, all threads together. Only the difference between
// two readings is of use.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The screen with frame i's animation: button 3 blinks, needle 5 turns.
DrawList AnimatedScreen(const DrawList& screen, int frame) {
    DrawList list;
    // These count matches, not commands: with one button and one needle per row, the third button
    // is in row 2 and the fifth needle in row 4.
    int quads = 0, images = 0;
    for (const DrawCommand& c : screen.Commands()) {
        // The order of the tests matters: ++quads is reached only by a quad of radius 20. Buttons
        // that are not the third fall through to the last branch and are copied unchanged.
        if (const auto* quad = std::get_if<DrawQuad>(&c); quad && quad->cornerRadius == 20 && ++quads == 3) {
            DrawQuad blinking = *quad;
            // Even frames use the button's own colour from BenchScreen and odd frames the other,
            // so any two frames in a row differ here.
            blinking.color = frame % 2 ? *Color::FromHex("#C03060") : *Color::FromHex("#3060C0");
            list.Add(blinking);
        } else if (const auto* image = std::get_if<DrawImage>(&c); image && image->resource == "Images/Needle" && ++images == 5) {
            DrawImage turning = *image;
            // Replaces the needle's own rotation: frame 20 gives 60, frame 21 gives 63.
            turning.rotation = float(frame * 3);
            list.Add(turning);
        } else {
            std::visit([&](const auto& command) { list.Add(command); }, c);
        }
    }
    return list;
}

// Median milliseconds to present frames(i) for 300 frames, after 20 to warm the caches.
template <class Frames>
double MedianPresentMs(HeadlessTarget& target, Frames frames) {
    for (int i = 0; i < 20; ++i) target.Present(frames(i));
    std::vector<double> ms;
    // Numbering goes on from the warm-up, so an animated screen also differs between frame 19 and
    // the first timed one.
    for (int i = 20; i < 320; ++i) {
        // The list is built, or copied, before the clock starts, so only Present is timed.
        const DrawList list = frames(i);
        auto start = std::chrono::steady_clock::now();
        target.Present(list);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 300 samples this is index 150, the upper of the two middle values.
    return ms[ms.size() / 2];
}

double RenderFrameMs() {
    HeadlessTarget target;
    // The same screen is presented each time, so without this there would be no changed pixels to
    // paint and the time would not be that of a full frame.
    target.SetAlwaysRedraw(true);
    DrawList screen = BenchScreen();
    const double ms = MedianPresentMs(target, [&](int) -> const DrawList& { return screen; });
    const auto& stats = target.GetRenderer().LastFrame();
    std::printf("frame: %d quads, %d images, %d glyphs, %d lines\n", stats.quads, stats.images, stats.glyphs, stats.lines);
    return ms;
}

// Redraw is not forced here, so the time covers finding and painting what differs from the frame
// before. The pixel count printed is that of the last frame alone.
double RenderChangedFrameMs() {
    HeadlessTarget target;
    DrawList screen = BenchScreen();
    const double ms = MedianPresentMs(target, [&](int i) { return AnimatedScreen(screen, i); });
    std::printf("changed frame: %lld of %d pixels painted\n", target.GetRenderer().LastFrame().paintedPixels,
                target.Width() * target.Height());
    return ms;
}

// CPU percent of one core over `seconds` of the paced loop; negative when no window opens.
double IdleCpuPercent(Window& window, double seconds, bool alwaysRedraw) {
    // Set on every call because both measurements share one window, and the setting would
    // otherwise carry over from the first to the second.
    window.SetAlwaysRedraw(alwaysRedraw);
    DrawList screen = BenchScreen();
    FramePacer pacer;
    std::vector<InputEvent> events;
    // Settle first: the first frames upload textures.
    for (int i = 0; i < 30; ++i) {
        window.PollEvents(events);
        window.Present(screen);
        pacer.WaitForNextFrame();
    }
    // Both clocks are first read after the settling frames, so start-up work stays out of the
    // figure.
    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    long frames = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count() < seconds) {
        events.clear();
        window.PollEvents(events);
        window.Present(screen);
        pacer.WaitForNextFrame();
        ++frames;
    }
    // Read again because the loop ends on a frame boundary, a little past the time asked for.
    // Dividing by the real length keeps the percentage right: 0.5 s of CPU in 10 s is 5.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = CpuSeconds() - cpu0;
    std::printf("idle loop%s: %ld frames in %.2f s (%.1f fps), %.3f s CPU\n", alwaysRedraw ? " (full redraw)" : "", frames,
                wall, double(frames) / wall, cpu);
    return 100.0 * cpu / wall;
}

// The --idle-only run. Its two figure lines must begin with idle_cpu_percent, since the parent
// process picks them out of the output by that prefix.
bool RunIdleFigures(double seconds) {
    Window window;
    if (!window.Open({"vell-bench-render", 450, 800, true, false})) return false;
    double idle = IdleCpuPercent(window, seconds, false);
    double redraw = IdleCpuPercent(window, seconds, true);
    std::printf("idle_cpu_percent %.2f %%\n", idle);
    std::printf("idle_cpu_percent_full_redraw %.2f %%\n", redraw);
    return true;
}

// Runs this program again under xvfb-run for the idle figures; returns its
// figure lines, or an empty list with the reason.
std::vector<std::string> IdleFiguresUnderXvfb(double seconds, std::string* reason) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        *reason = "no display and xvfb-run is not installed";
        return {};
    }
    char self[4096] = {};
    // readlink adds no terminating zero; the zeroed buffer and the byte held back supply it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        *reason = "cannot find this program's path";
        return {};
    }
    // The variable marks the child as nested, and --idle-only makes it skip the headless figures.
    // Joining stderr to stdout lets the parent show the child's errors too.
    std::string command = "VELL_BENCH_RENDER_NESTED=1 xvfb-run -a -s '-screen 0 1280x1024x24' '" + std::string(self) +
                          "' --idle-only " + std::to_string(seconds) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *reason = "cannot start xvfb-run";
        return {};
    }
    std::vector<std::string> figures;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // The prefix matches both figures, the full redraw one included. Lines keep their newline,
        // so main prints them as they are.
        if (text.rfind("idle_cpu_percent", 0) == 0) figures.push_back(text);
        else std::printf("  [xvfb] %s", text.c_str());
    }
    int status = pclose(pipe);
    // Success is judged by the figures alone; the exit status only goes into the message.
    if (figures.empty()) *reason = "the run under xvfb-run gave no figures (status " + std::to_string(status) + ")";
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the first use of the font or the images.
    Resources::SetRoot(std::filesystem::path(VELL_TEST_DATA) / "render" / "resources");
    double seconds = 10;
    if (argc >= 2 && std::strcmp(argv[1], "--idle-only") == 0) {
        // atof gives 0 for text that is not a number, and the lower bound turns that into 1 s.
        if (argc >= 3) seconds = std::max(1.0, std::atof(argv[2]));
        return RunIdleFigures(seconds) ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--idle-seconds") == 0) seconds = std::max(1.0, std::atof(argv[2]));

    if (!Font::Default().IsLoaded()) std::printf("warning: font missing, glyphs are not drawn\n");
    const double frameMs = RenderFrameMs();
    const double changedMs = RenderChangedFrameMs();

    std::vector<std::string> idleLines;
    std::string reason;
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // The marker stops a nested run that still finds no display from starting xvfb-run again; it
    // takes the next branch and reports the reason.
    if (!haveDisplay && !std::getenv("VELL_BENCH_RENDER_NESTED")) {
        std::printf("no display: measuring the idle window under xvfb-run\n");
        // Puts the message out before the long wait for the child, even when stdout is a buffered
        // file or pipe.
        std::fflush(stdout);
        idleLines = IdleFiguresUnderXvfb(seconds, &reason);
    } else if (!haveDisplay) {
        reason = "no display";
    } else {
        Window window;
        if (window.Open({"vell-bench-render", 450, 800, true, false})) {
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, "idle_cpu_percent %.2f %%\n", IdleCpuPercent(window, seconds, false));
            idleLines.push_back(buffer);
            std::snprintf(buffer, sizeof buffer, "idle_cpu_percent_full_redraw %.2f %%\n",
                          IdleCpuPercent(window, seconds, true));
            idleLines.push_back(buffer);
        } else {
            reason = "the window did not open";
        }
    }

    std::printf("render_frame_ms %.3f ms\n", frameMs);
    std::printf("render_changed_frame_ms %.3f ms\n", changedMs);
    if (idleLines.empty()) {
        std::printf("idle window not measured: %s\n", reason.c_str());
        std::printf("idle_cpu_percent unavailable %%\n");
    }
    for (const std::string& line : idleLines) std::fputs(line.c_str(), stdout);
    return 0;
}
