// The command line on the real program: --help, --version and refused options with their exit
// codes, GLUT's own -display and -geometry reaching GLUT in their GLUT and GNU spellings (also
// hosted), and --max-fps holding the frame rate (buffer swaps counted by the benchmarks'
// preloaded counter) at a fraction of the uncapped CPU time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "support/program_run.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct ExitCase {
    const char* label;
    std::vector<std::string> args;
    int exitCode;
    const char* out; // expected in standard output ("" for nothing to look for)
    const char* err; // expected in standard error
};
const ExitCase exitCases[] = {
    {"help", {"--help"}, 0, "--window-id ID", ""},
    {"help_short", {"-h"}, 0, "--max-fps N", ""},
    {"help_lists_files", {"--help"}, 0, "Vellumora.pref", ""},
    {"version", {"--version"}, 0, "vellumora " VELLUMORA_VERSION "\n", ""},
    {"version_one_dash", {"-version"}, 0, "vellumora " VELLUMORA_VERSION "\n", ""},
    {"unknown_option", {"--no-such-thing"}, 2, "", "unknown option '--no-such-thing'"},
    {"stray_argument", {"pictures"}, 2, "", "unexpected argument 'pictures'"},
    {"count_out_of_range", {"--count", "31"}, 2, "", "--count takes a whole number from 1 to 30"},
    {"speed_not_a_number", {"-speed", "fast"}, 2, "", "not 'fast'"},
    {"max_fps_missing", {"--max-fps"}, 2, "", "--max-fps needs a value"},
    {"data_no_folder",
     {"--data", "/nonexistent/vellumora-data"},
     2,
     "",
     "--data names no folder: /nonexistent/vellumora-data"},
};

class CommandLineExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(CommandLineExit, ExitCodeAndMessage) {
    const ExitCase& c = GetParam();
    // No display at all: none of these may need one.
    const CommandResult r = runProgramCommand(c.args, {"DISPLAY="});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    if (c.out[0]) {
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
    if (c.err[0]) {
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    if (c.exitCode == 2) {
        EXPECT_EQ(r.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineExit, ::testing::ValuesIn(exitCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CommandLine, VersionIsOneLine) {
    const CommandResult r = runProgramCommand({"--version"});
    EXPECT_EQ(r.out, std::string("vellumora ") + VELLUMORA_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

// GLUT's -display and -geometry, and their two-dash spellings, which reach GLUT as its own.
enum class Spelling { GlutOwn, TwoDashes, TwoDashesEquals };
struct SpellingCase {
    const char* label;
    Spelling spelling;
};
const SpellingCase spellingCases[] = {
    {"one_dash", Spelling::GlutOwn},
    {"two_dashes", Spelling::TwoDashes},
    {"two_dashes_equals", Spelling::TwoDashesEquals},
};
std::vector<std::string> spelled(Spelling s, const std::string& name, const std::string& value) {
    switch (s) {
    case Spelling::GlutOwn:
        return {"-" + name, value};
    case Spelling::TwoDashes:
        return {"--" + name, value};
    case Spelling::TwoDashesEquals:
        break;
    }
    return {"--" + name + "=" + value};
}

class GlutSpelling : public ::testing::TestWithParam<SpellingCase> {};

// With DISPLAY empty, only the option names the server.
TEST_P(GlutSpelling, DisplayOptionReachesGlut) {
    RunOptions o;
    ProgramRun probe(o);
    ASSERT_TRUE(probe.startServer());
    std::vector<std::string> args = spelled(GetParam().spelling, "display", probe.display());
    args.push_back("--window");
    ASSERT_TRUE(probe.startProgram(args, {"DISPLAY="}));
    ASSERT_FALSE(probe.waitForWindow().empty()) << probe.stdoutText();
    int w = 0, h = 0;
    ASSERT_TRUE(probe.windowSize(w, h));
    // --window: the first run's full screen is overridden by the window of 450 x 450.
    EXPECT_EQ(w, 450);
    EXPECT_EQ(h, 450);
    EXPECT_EQ(probe.quitAtOnce(15), 0) << probe.stdoutText();
}

// A window of that size for the run, over the first run's full screen.
TEST_P(GlutSpelling, GeometryOptionSizesTheWindow) {
    RunOptions o;
    o.args = spelled(GetParam().spelling, "geometry", "320x240+10+20");
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    int w = 0, h = 0;
    ASSERT_TRUE(run.windowSize(w, h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
}

// Hosted, the display option names the server the host's window is on.
TEST_P(GlutSpelling, DisplayOptionNamesTheHostedServer) {
    ProgramRun run;
    ASSERT_TRUE(run.startServer());
    std::vector<std::string> args = spelled(GetParam().spelling, "display", run.display());
    args.push_back("--root");
    ASSERT_TRUE(run.startProgram(args, {"DISPLAY="}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    expectCleanStop(run, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, GlutSpelling, ::testing::ValuesIn(spellingCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Frame pacing.
struct SwapSample {
    long swaps = -1;
    double at = 0;  // seconds since the test's t0, when the counter wrote it
    double cpu = 0; // the program's CPU seconds then
};

long readSwaps(const std::string& path) {
    std::ifstream f(path);
    long swaps = -1;
    f >> swaps;
    return swaps;
}

// Waits for the counter to write a new figure and notes when it did; the counter writes at a
// swap, so the moment of change is the moment of that swap.
SwapSample nextSwapFigure(ProgramRun& run, const std::string& path,
                          std::chrono::steady_clock::time_point t0, double seconds) {
    const long before = readSwaps(path);
    const auto start = std::chrono::steady_clock::now();
    SwapSample s;
    while (secondsSince(start) < seconds && run.running()) {
        const long now = readSwaps(path);
        if (now > before) {
            s.swaps = now;
            s.at = secondsSince(t0);
            s.cpu = run.cpuSeconds();
            return s;
        }
        ProgramRun::pause(0.002);
    }
    return s;
}

struct RateFigure {
    double fps = -1;
    double cpuPerSecond = -1;
};

RateFigure measureRate(const std::vector<std::string>& args, double seconds) {
    RunOptions o;
    o.screen = "640x360x24";
    o.args = args;
    ProgramRun run(o);
    if (!run.startServer()) return {};
    const std::string counter = run.folder() + "/swaps.txt";
    if (!run.startProgram({}, {std::string("LD_PRELOAD=") + SWAP_COUNTER_LIBRARY,
                               "SWAP_COUNTER_FILE=" + counter}))
        return {};
    if (!run.waitForLogLine("Ready...", 30)) return {};
    // Hosted runs end on a signal, having no keys.
    const bool hosted = std::find(args.begin(), args.end(), "--root") != args.end();
    const auto t0 = std::chrono::steady_clock::now();
    // Past the first frames, which compile shaders and load textures.
    ProgramRun::pause(2.0);
    const SwapSample a = nextSwapFigure(run, counter, t0, 5);
    ProgramRun::pauseUntil(t0, a.at + seconds - 0.6);
    const SwapSample b = nextSwapFigure(run, counter, t0, 5);
    if (hosted) {
        run.signal(SIGTERM);
        run.waitExit(5);
    } else {
        run.quitAtOnce(15);
    }
    if (a.swaps < 0 || b.swaps < 0 || b.at <= a.at) return {};
    RateFigure r;
    r.fps = (b.swaps - a.swaps) / (b.at - a.at);
    r.cpuPerSecond = (b.cpu - a.cpu) / (b.at - a.at);
    return r;
}

TEST(FramePacing, MaxFps30HoldsThirtyFramesASecondAtAFractionOfTheCpu) {
    const RateFigure capped = measureRate({"--max-fps", "30"}, 10);
    const RateFigure uncapped = measureRate({}, 5);
    std::printf("capped: %.1f fps, %.2f CPU s/s; uncapped: %.1f fps, %.2f CPU s/s\n", capped.fps,
                capped.cpuPerSecond, uncapped.fps, uncapped.cpuPerSecond);
    ASSERT_GT(capped.fps, 0);
    ASSERT_GT(uncapped.fps, 0);
    EXPECT_NEAR(capped.fps, 30.0, 3.0);
    // Sleeping between frames, not spinning: well under the CPU of a run that never waits.
    if (uncapped.fps > 45) {
        EXPECT_LT(capped.cpuPerSecond, 0.6 * uncapped.cpuPerSecond);
    } else {
        // Near the cap's own rate, a run cannot show that sleeping saves much.
        EXPECT_LT(capped.cpuPerSecond, uncapped.cpuPerSecond * 1.1);
    }
}

TEST(FramePacing, HostedRunsAtSixtyUnlessTold) {
    const RateFigure hosted = measureRate({"--root"}, 5);
    const RateFigure uncapped = measureRate({"--root", "--max-fps", "0"}, 5);
    std::printf("hosted: %.1f fps, %.2f CPU s/s; hosted uncapped: %.1f fps, %.2f CPU s/s\n",
                hosted.fps, hosted.cpuPerSecond, uncapped.fps, uncapped.cpuPerSecond);
    ASSERT_GT(hosted.fps, 0);
    ASSERT_GT(uncapped.fps, 0);
    // Only where frames come faster than the cap can the cap show.
    if (uncapped.fps > 70) {
        EXPECT_NEAR(hosted.fps, 60.0, 6.0);
    } else {
        EXPECT_LE(hosted.fps, 66.0);
    }
}

} // namespace

// ---- Overrides and where files go.
namespace {
Prefs decoded(const std::vector<uint8_t>& bytes) {
    Prefs p{};
    prefsFromBytes(p, bytes.data(), static_cast<int>(bytes.size()));
    return p;
}
} // namespace

// The look options hold for the run; "!" saves the look the user had, not the options'.
TEST(CommandLine, OverridesShowButAreNotSaved) {
    Prefs stored{};
    stored.applyDefaults();
    stored.fullScreen = 0;
    stored.windowWidth = 500;
    stored.windowHeight = 400;
    stored.imageCount = 20;
    stored.letterbox = 1;
    RunOptions o = withSettings(stored);
    o.args = {"--count", "3", "--letterbox", "5", "--fps", "--fullscreen"};
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    // Full screen for this run, as asked.
    int w = 0, h = 0;
    for (int i = 0; i < 100 && (!run.windowSize(w, h) || w != 1280); ++i)
        ProgramRun::pause(0.1);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    const std::vector<uint8_t> saved = run.saveSettings(45);
    ASSERT_EQ(saved.size(), static_cast<size_t>(Prefs::FileSize)) << run.stdoutText();
    const Prefs p = decoded(saved);
    EXPECT_EQ(p.imageCount, 20);
    EXPECT_EQ(p.letterbox, 1);
    EXPECT_EQ(p.fpsClock, 0);
    EXPECT_EQ(p.fullScreen, 0);
    EXPECT_EQ(p.windowWidth, 500);
    EXPECT_EQ(p.windowHeight, 400);
    EXPECT_EQ(run.quitAtOnce(15), 0);
}

// Started from an empty folder, it reads the data beside the executable and keeps its
// settings and log in the XDG folders, writing nothing where it was started.
TEST(CommandLine, StartedElsewhereUsesTheExecutablesDataAndTheXdgFolders) {
    char pattern[] = "/tmp/vellumora-xdg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string xdg = pattern;
    RunOptions o;
    o.startedElsewhere = true;
    o.env = {"XDG_CONFIG_HOME=" + xdg + "/config", "XDG_STATE_HOME=" + xdg + "/state",
             "HOME=" + xdg + "/home"};
    o.args = {"--window"};
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    const std::string log = xdg + "/state/vellumora/app.log";
    const std::string prefs = xdg + "/config/vellumora/Vellumora.pref";
    // "!" once the intro is over; it must land in the config folder.
    bool saved = false;
    for (int i = 0; i < 90 && !saved && run.running(); ++i) {
        run.typeText("!");
        ProgramRun::pause(0.5);
        saved = readFileBytes(prefs).size() == static_cast<size_t>(Prefs::FileSize);
    }
    EXPECT_TRUE(saved) << run.stdoutText();
    // The swarm shows: its textures came from the executable's folder.
    const Picture shot = run.screenshot();
    EXPECT_GT(shot.spread(0, StatusStrip, 450, 450), 3.0);
    EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
    const std::vector<uint8_t> logBytes = readFileBytes(log);
    const std::string logText(logBytes.begin(), logBytes.end());
    EXPECT_NE(logText.find("Ready..."), std::string::npos) << logText;
    EXPECT_NE(logText.find("Fin"), std::string::npos) << logText;
    // Nothing in the folder it was started in.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(run.folder()))
        left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    std::error_code ec;
    std::filesystem::remove_all(xdg, ec);
}
