// The program on a real compositor: a headless sway of the test's own. Its own window draws
// the swarm, answers keys and opens the popup by mouse; --saver covers every output, ignores
// input for its first second and then ends on a key or on pointer motion; --wallpaper draws
// under a normal window; outputs come and go under the saver; the compositor's end, the stop
// signals and a compositor that is not there end it as they should.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "support/screen_measures.h"
#include "support/sway_run.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

bool swarmShown(const Picture& p) {
    return !p.empty() && !introShown(p) && p.mean(0, 0, p.width, p.height) > 2.0 &&
           p.spread(0, 0, p.width, p.height) > 3.0 && colouredFraction(p, 12) > 0.005;
}

// Waits up to 'seconds' for the output to show the swarm; the last picture taken.
Picture waitForSwarm(const SwayRun& run, const std::string& output, double seconds) {
    const auto t0 = Clock::now();
    Picture p;
    while (secondsSince(t0) < seconds) {
        p = run.screenshot(output);
        if (swarmShown(p)) return p;
        ProgramRun::pause(0.2);
    }
    return p;
}

// Share of pixels in a rectangle (x, y from the top-left) that differ between two pictures.
double changedIn(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    return a.crop(x0, y0, x1 - x0, y1 - y0).changedFraction(b.crop(x0, y0, x1 - x0, y1 - y0));
}

// The main menu's item boxes on a 1280 x 720 output (lower left corners at x, 504 + dy counted
// upward, 30 x 30): the share of them that changed between two pictures.
double mainMenuChanged(const Picture& a, const Picture& b) {
    const int boxes[][2] = {{30, 0}, {240, 0}, {30, -60}, {30, -115}, {30, -170}, {30, -210}};
    double sum = 0;
    for (const auto& box : boxes) {
        const int top = 720 - 1 - (504 + box[1] + 29);
        sum += changedIn(a, b, box[0], top, box[0] + 30, top + 30);
    }
    return sum / 6;
}

// The compositor, then the program's own window with these options, running its show.
bool startShow(SwayRun& run, const std::vector<std::string>& args) {
    if (!run.start() || !run.startProgram(args) || !run.waitForLogLine("Ready...", 20))
        return false;
    ProgramRun::pause(0.5);
    return true;
}

void expectEnded(SwayRun& run, int code, double seconds) {
    EXPECT_EQ(run.waitExit(seconds), code) << run.stdoutText() << run.log();
    expectClosingLines(run.logLines(), run.log());
}

// The README's line for swayidle in its "On Wayland" section.
std::string readmeSwayidleLine() {
    std::ifstream f(std::string(VELLUMORA_SOURCE_DIR) + "/README.md");
    bool inSection = false;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## On Wayland";
        const size_t start = line.find_first_not_of(' ');
        if (inSection && start != std::string::npos && line.compare(start, 9, "swayidle ") == 0)
            return line.substr(start);
    }
    return "";
}
} // namespace

TEST(Wayland, OwnWindowDrawsTheSwarmAnswersKeysAndOpensThePopupByMouse) {
    SwayRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.startProgram({"--no-intro", "--fullscreen"}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.stdoutText();
    const Picture swarm = waitForSwarm(run, "HEADLESS-1", 20);
    ASSERT_TRUE(swarmShown(swarm)) << run.log();
    EXPECT_EQ(swarm.width, 1280);
    EXPECT_EQ(swarm.height, 720);

    // "!" saves the settings: the key reached the program as the character GLUT gives.
    const std::string prefs = run.folder() + "/Vellumora.pref";
    std::remove(prefs.c_str());
    run.typeText("!");
    const auto t0 = Clock::now();
    while (!fs::exists(prefs) && secondsSince(t0) < 10)
        ProgramRun::pause(0.1);
    EXPECT_TRUE(fs::exists(prefs)) << run.log();

    // User mode, pause, a clear every frame: the picture stands still.
    run.typeText("Up ");
    ProgramRun::pause(1.5);
    const Picture still = run.screenshot("HEADLESS-1");
    ProgramRun::pause(0.6);
    EXPECT_LT(still.changedFraction(run.screenshot("HEADLESS-1"), 24, StatusStrip), 0.01)
        << "the paused picture moves: the keys did not arrive";

    // The right button opens the main menu at the lower left, and closes it again.
    run.pointerTo(640, 360);
    run.click("button3");
    ProgramRun::pause(0.8);
    const Picture menu = run.screenshot("HEADLESS-1");
    EXPECT_GT(mainMenuChanged(still, menu), 0.3) << "no menu after a right click";
    EXPECT_LT(changedIn(still, menu, 1010, 300, 1270, 500), 0.01);
    // With the popup open the arrow shows at the pointer; closed, it is hidden again.
    EXPECT_GT(changedIn(still, menu, 640, 360, 650, 375), 0.2) << "no arrow with the popup open";
    run.click("button3");
    ProgramRun::pause(0.8);
    const Picture closed = run.screenshot("HEADLESS-1");
    EXPECT_LT(mainMenuChanged(still, closed), 0.05) << "the menu did not close";
    EXPECT_LT(changedIn(still, closed, 640, 360, 650, 375), 0.05) << "the arrow stayed";

    // ESC twice: the quick exit.
    run.key({"Escape", "Escape"});
    expectEnded(run, 0, 15);
}

// sway's full-screen state of the program's window (its app id "vellumora"), -1 when it has
// no such window. In sway's tree a window's fields run from "fullscreen_mode" to "app_id".
int fullScreenMode(const SwayRun& run) {
    const std::string tree = run.swaymsg("-t get_tree");
    const std::regex window("\"fullscreen_mode\": ([0-9]),[^{}]*\"app_id\": \"vellumora\"");
    std::smatch m;
    return std::regex_search(tree, m, window) ? std::stoi(m[1]) : -1;
}

// "f" asks the compositor for full screen and back, as it does the window manager under X.
TEST(Wayland, FTogglesFullScreen) {
    SwayRun run;
    ASSERT_TRUE(startShow(run, {"--no-intro", "--window"})) << run.stdoutText();
    EXPECT_EQ(fullScreenMode(run), 0);
    for (const int expected : {1, 0}) {
        run.typeText("f");
        const auto t0 = Clock::now();
        while (fullScreenMode(run) != expected && secondsSince(t0) < 5)
            ProgramRun::pause(0.1);
        EXPECT_EQ(fullScreenMode(run), expected);
    }
    run.signal(SIGTERM);
    expectEnded(run, 0, 2);
}

// The settings saved with "!" (nothing on timeout).
bool saveAndRead(SwayRun& run, Prefs& out) {
    const std::string path = run.folder() + "/Vellumora.pref";
    std::remove(path.c_str());
    run.typeText("!");
    const auto t0 = Clock::now();
    std::vector<uint8_t> bytes;
    while (bytes.size() != static_cast<size_t>(Prefs::FileSize) && secondsSince(t0) < 10) {
        ProgramRun::pause(0.1);
        bytes = readFileBytes(path);
    }
    if (bytes.size() != static_cast<size_t>(Prefs::FileSize)) return false;
    prefsFromBytes(out, bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

// A key held down repeats at the compositor's rate after its delay, as X's autorepeat does
// under GLUT: Page Up held for 1.6 s raises the main speed (x 1.05263 a press) many times over
// at sway's defaults (25 a second after 600 ms), and about three times at 1 a second after
// 200 ms (the press, then repeats at 0.2 and 1.2 s).
TEST(Wayland, AHeldKeyRepeatsAsTheCompositorAsks) {
    SwayRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.startProgram({"--no-intro", "--window", "--user-mode", "--speed", "0.5"}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.stdoutText();
    // Presses counted: more than `above`, fewer than `below`.
    const struct {
        const char* rate; // sway's keyboard settings, none for its defaults
        const char* delay;
        double above, below;
    } cases[] = {{nullptr, nullptr, 8, 40}, {"1", "200", 1.5, 4.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate ? c.rate : "sway's defaults");
        if (c.rate) {
            run.swaymsg(std::string("input type:keyboard repeat_rate ") + c.rate);
            run.swaymsg(std::string("input type:keyboard repeat_delay ") + c.delay);
        }
        Prefs before, after;
        ASSERT_TRUE(saveAndRead(run, before)) << run.log();
        run.command("wtype -s 500 -P Prior -s 1600 -p Prior");
        ASSERT_TRUE(saveAndRead(run, after)) << run.log();
        const double presses = std::log(after.mainSpeed / before.mainSpeed) / std::log(1.05263);
        EXPECT_GT(presses, c.above) << "Page Up did not repeat";
        EXPECT_LT(presses, c.below) << "Page Up repeated faster than asked";
    }
}

TEST(Wayland, SaverCoversBothOutputsAndEndsOnAKeyOnlyAfterTheGrace) {
    SwayRun run(SwayOptions{2});
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.outputs().size(), 2u);
    ASSERT_TRUE(run.startProgram({"--saver", "--no-intro"}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.stdoutText();
    const auto ready = Clock::now();
    // A key in the first second does nothing (typed at once: the grace is short).
    run.command("wtype -s 200 -k a");
    for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
        const Picture p = waitForSwarm(run, output, 20);
        EXPECT_TRUE(swarmShown(p)) << output << " is not covered\n" << run.log();
        EXPECT_EQ(p.width, 1280) << output;
    }
    EXPECT_TRUE(run.running()) << "a key within the grace ended the saver";
    ProgramRun::pauseUntil(ready, 1.5);
    run.key({"a"});
    expectEnded(run, 0, 5);
}

// On an output of scale 2 the saver draws at the output's pixels, not at half of them shown
// doubled: the buffer scale is the output's.
TEST(Wayland, SaverDrawsAtTheOutputsPixelsOnAScaledOutput) {
    SwayOptions scaled;
    scaled.scale = 2;
    SwayRun run(scaled);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.startProgram({"--saver", "--no-intro"}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.stdoutText();
    const std::vector<std::string> lines = run.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Wayland: 1 surface, drawn at 1280 x 720 pixels (scale 2)"),
              lines.end())
        << run.log();
    const Picture p = waitForSwarm(run, "HEADLESS-1", 20);
    EXPECT_TRUE(swarmShown(p));
    EXPECT_EQ(p.width, 1280);
    run.signal(SIGTERM);
    expectEnded(run, 0, 2);
}

TEST(Wayland, SaverEndsOnPointerMotionBeyondAFewPixels) {
    SwayRun run;
    ASSERT_TRUE(run.start());
    run.pointerTo(600, 300);
    ASSERT_TRUE(run.startProgram({"--saver", "--no-intro"}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.stdoutText();
    ASSERT_TRUE(swarmShown(waitForSwarm(run, "HEADLESS-1", 20)));
    ProgramRun::pause(1.0);
    run.pointerBy(2, 1);
    ProgramRun::pause(0.5);
    EXPECT_TRUE(run.running()) << "a two-pixel nudge ended the saver";
    run.pointerBy(40, 0);
    expectEnded(run, 0, 5);
}

// The saver and the wallpaper alike: an output's surface goes with it, the others go on, and
// a new output is covered within a second.
class WaylandOutputs : public ::testing::TestWithParam<const char*> {
  protected:
    // The program with the mode under test, its show on the first output.
    void startOn(SwayRun& run) {
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.startProgram({GetParam(), "--no-intro"}));
        ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.stdoutText();
        ASSERT_TRUE(swarmShown(waitForSwarm(run, "HEADLESS-1", 20)));
    }
    // A new output; its name ("" if none came).
    static std::string addOutput(const SwayRun& run, const std::vector<std::string>& known) {
        run.swaymsg("create_output");
        for (const std::string& name : run.outputs())
            if (std::find(known.begin(), known.end(), name) == known.end()) return name;
        return "";
    }
};

TEST_P(WaylandOutputs, FollowsOutputsThatGoAndCome) {
    SwayRun run(SwayOptions{2});
    ASSERT_NO_FATAL_FAILURE(startOn(run));
    // The first output goes: the saver goes on on the other.
    run.swaymsg("output HEADLESS-1 disable");
    ProgramRun::pause(1.0);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    const Picture a = run.screenshot("HEADLESS-2");
    ProgramRun::pause(0.5);
    const Picture b = run.screenshot("HEADLESS-2");
    EXPECT_TRUE(swarmShown(b)) << run.log();
    EXPECT_GT(a.changedFraction(b), 0.01) << "the remaining output's picture stands still";
    // A new output is covered within a second.
    const std::string added = addOutput(run, {"HEADLESS-1", "HEADLESS-2"});
    ASSERT_FALSE(added.empty());
    const auto t0 = Clock::now();
    const Picture covered = waitForSwarm(run, added, 3);
    EXPECT_TRUE(swarmShown(covered)) << added << " not covered";
    EXPECT_LT(secondsSince(t0), 1.5);
    run.signal(SIGTERM);
    expectEnded(run, 0, 2);
}

// Its only output gone, it waits; the next one to come is covered.
TEST_P(WaylandOutputs, WaitsWithoutOutputsAndCoversTheNextOne) {
    SwayRun run;
    ASSERT_NO_FATAL_FAILURE(startOn(run));
    run.swaymsg("output HEADLESS-1 disable");
    ProgramRun::pause(1.0);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    const std::string added = addOutput(run, {"HEADLESS-1"});
    ASSERT_FALSE(added.empty());
    const Picture covered = waitForSwarm(run, added, 3);
    EXPECT_TRUE(swarmShown(covered)) << added << " not covered\n" << run.log();
    const Picture later = (ProgramRun::pause(0.5), run.screenshot(added));
    EXPECT_GT(covered.changedFraction(later), 0.01) << "the new output's picture stands still";
    run.signal(SIGTERM);
    expectEnded(run, 0, 2);
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandOutputs, ::testing::Values("--saver", "--wallpaper"),
                         [](const auto& info) { return std::string(info.param + 2); });

TEST(Wayland, WallpaperDrawsUnderANormalWindow) {
    SwayRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.startProgram({"--wallpaper", "--no-intro"}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.stdoutText();
    ASSERT_TRUE(swarmShown(waitForSwarm(run, "HEADLESS-1", 20))) << run.log();
    // A normal window (a second program: the intro's title in a window of its own) covers it.
    const std::string other = run.folder() + "/other";
    fs::create_directory(other);
    const std::string window = "cd '" + run.folder() + "' && cp -r *.bmp *.wav *.xm vellumora '" +
                               other + "' 2>/dev/null; cd '" + other +
                               "' && exec ./vellumora --window >/dev/null 2>&1";
    const int pid = run.startClient(window);
    bool introOnTop = false;
    const auto t0 = Clock::now();
    while (!introOnTop && secondsSince(t0) < 15) {
        introOnTop = introShown(run.screenshot("HEADLESS-1"));
        ProgramRun::pause(0.2);
    }
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(introOnTop) << "the window did not show over the wallpaper";
    EXPECT_TRUE(run.running());
    // The window gone, the wallpaper shows again, still moving.
    EXPECT_TRUE(swarmShown(waitForSwarm(run, "HEADLESS-1", 5)));
    run.signal(SIGTERM);
    expectEnded(run, 0, 2);
}

// The frame callbacks pace the saver at the output's rate; once the automatic scale steps the
// rate down to keep within its CPU budget, the frames must come down with it, or the budget is
// no ceiling on Wayland.
TEST(Wayland, SaverKeepsTheLowerRateTheBudgetSteppedDownTo) {
    SwayRun run;
    ASSERT_TRUE(run.start());
    const std::string counter = run.folder() + "/swaps.txt";
    ASSERT_TRUE(run.startProgram(
        {"--saver", "--no-intro", "--cpu-budget", "0.5"},
        {std::string("LD_PRELOAD=") + SWAP_COUNTER_LIBRARY, "SWAP_COUNTER_FILE=" + counter}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.stdoutText();
    // The rate in force, from the last "Render scale S at N frames a second" line.
    const std::regex change("Render scale [0-9.]+ at ([0-9]+) frames a second");
    auto rateInForce = [&] {
        int rate = 0;
        std::smatch m;
        for (const std::string& line : run.logLines())
            if (std::regex_search(line, m, change)) rate = std::stoi(m[1]);
        return rate;
    };
    const auto t0 = Clock::now();
    while ((rateInForce() == 0 || rateInForce() >= 60) && secondsSince(t0) < 40 && run.running())
        ProgramRun::pause(0.5);
    const int rate = rateInForce();
    ASSERT_GT(rate, 0) << run.log();
    ASSERT_LT(rate, 60) << "half a core cannot hold 60 frames a second here: " << run.log();
    auto swaps = [&] {
        std::ifstream f(counter);
        long n = -1;
        f >> n;
        return n;
    };
    // A change may still be under way: measure after the next two seconds, over three.
    ProgramRun::pause(2);
    const int settled = rateInForce();
    const long a = swaps();
    const auto t1 = Clock::now();
    ProgramRun::pause(3);
    const long b = swaps();
    const double fps = (b - a) / secondsSince(t1);
    ASSERT_GE(a, 0);
    std::printf("rate in force %d (then %d), %.1f frames a second\n", rate, settled, fps);
    // A lower rate that changed during the measure counts at the higher of the two.
    EXPECT_LE(fps, std::max(settled, rateInForce()) * 1.15 + 1) << run.log();
    run.signal(SIGTERM);
    expectEnded(run, 0, 5);
}

TEST(Wayland, StopSignalsEndItAtOnceAndCleanly) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        SwayRun run;
        ASSERT_TRUE(startShow(run, {"--no-intro"})) << run.stdoutText();
        const auto t0 = Clock::now();
        run.signal(sig);
        EXPECT_EQ(run.waitExit(5), 0) << run.stdoutText();
        EXPECT_LE(secondsSince(t0), 0.5);
        expectClosingLines(run.logLines(), run.log());
    }
}

TEST(Wayland, TheCompositorsEndEndsItWithCodeOne) {
    SwayRun run;
    ASSERT_TRUE(startShow(run, {"--no-intro"})) << run.stdoutText();
    const auto t0 = Clock::now();
    run.stopCompositor();
    EXPECT_EQ(run.waitExit(5), 1) << run.stdoutText();
    EXPECT_LE(secondsSince(t0), 0.5);
    expectClosingLines(run.logLines(), run.log());
    EXPECT_NE(run.stdoutText().find("lost the connection to the Wayland compositor"),
              std::string::npos)
        << run.stdoutText();
}

TEST(Wayland, NoCompositorIsOneLineAndCodeOneWithNothingWritten) {
    SwayRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.startProgram({"--wayland"}, {"WAYLAND_DISPLAY=wayland-none"}));
    EXPECT_EQ(run.waitExit(10), 1);
    const std::string out = run.stdoutText();
    EXPECT_EQ(out, "vellumora: cannot connect to the Wayland compositor wayland-none\n");
    EXPECT_FALSE(fs::exists(run.folder() + "/app.log"));
    EXPECT_FALSE(fs::exists(run.folder() + "/Vellumora.pref"));
}

// A compositor without the layer shell (weston): the saver covers the output with a
// full-screen window and says so in its log; the wallpaper is refused.
TEST(Wayland, WithoutTheLayerShellTheSaverIsAFullScreenWindowAndTheWallpaperIsRefused) {
    SwayOptions westonOnly;
    westonOnly.weston = true;
    westonOnly.pointer = false;
    SwayRun run(westonOnly);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.startProgram({"--wallpaper"}));
    EXPECT_EQ(run.waitExit(10), 1);
    EXPECT_EQ(run.stdoutText(), "vellumora: --wallpaper needs a wlroots-type compositor (one with "
                                "the layer shell); this one has none\n");
    EXPECT_FALSE(fs::exists(run.folder() + "/app.log"));

    ASSERT_TRUE(run.startProgram({"--saver", "--no-intro"}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.stdoutText();
    const std::vector<std::string> lines = run.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "No layer shell: the saver covers each output with a full-screen window"),
              lines.end())
        << run.log();
    ProgramRun::pause(1.0);
    EXPECT_TRUE(run.running()) << run.stdoutText();
    run.signal(SIGTERM);
    expectEnded(run, 0, 2);
}

TEST(Wayland, ReadmeSwayidleLineStartsTheSaverAfterIdleAndAKeyEndsIt) {
    const std::string line = readmeSwayidleLine();
    ASSERT_FALSE(line.empty()) << "no swayidle line in the README's On Wayland section";
    // One second of idle instead of the README's minutes; the rest word for word.
    const std::string command = std::regex_replace(line, std::regex("timeout [0-9]+"), "timeout 1");
    SwayRun run;
    ASSERT_TRUE(run.start());
    const std::string script = run.folder() + "/idle.sh";
    std::ofstream(script) << "cd '" << run.folder() << "' && PATH='" << run.folder()
                          << "':$PATH exec " << command << "\n";
    const int pid = run.startClient("sh '" + script + "'");
    // Idle for a second: the saver starts and covers the output.
    const Picture covered = waitForSwarm(run, "HEADLESS-1", 30);
    EXPECT_TRUE(swarmShown(covered)) << run.log();
    ProgramRun::pause(1.2);
    run.key({"a"});
    bool ended = false;
    const auto t0 = Clock::now();
    while (!ended && secondsSince(t0) < 5) {
        const std::vector<std::string> lines = run.logLines();
        ended = !lines.empty() && std::find(lines.begin(), lines.end(), "Fin") != lines.end();
        ProgramRun::pause(0.1);
    }
    EXPECT_TRUE(ended) << run.log();
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
