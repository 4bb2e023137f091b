// Each kind of run against the defaults the README and --help give it: the render scale, the
// frame cap, the sound, the log's echo, saving and the intro, every one checked in every kind,
// so that a default of one kind taken by another fails. A new kind of run is one more row.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/screen_measures.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A small screen, so that frames without a cap come far faster than 60 a second.
constexpr int ScreenW = 320, ScreenH = 180;

// How a kind of run is started.
enum class Start {
    OwnWindow,         // no host: its own GLUT window
    Root,              // --root without XSCREENSAVER_WINDOW: the root window
    WindowId,          // --window-id naming a window made here
    ScreensaverWindow, // --root with XSCREENSAVER_WINDOW naming a window made here
    SaverOnX           // --saver on the X display: full screen, ending on input
};

struct RunKind {
    const char* name;
    Start start;
    // The defaults it runs with.
    bool autoScale;  // "scale auto" on this software renderer, else a fixed scale of 1
    bool capAtSixty; // 60 frames a second, else no cap
    bool sound;      // the sound device opens and plays
    bool logEcho;    // the log is echoed on standard output
    bool saves;      // the settings file may be written ("!" in its own window)
    bool intro;      // the ten-second title comes first
    bool takesKeys;  // the keyboard reaches it (how "!" is tried)
};
void PrintTo(const RunKind& k, std::ostream* os) {
    *os << k.name;
}

const RunKind kinds[] = {
    {"OwnWindow", Start::OwnWindow, false, false, true, true, true, true, true},
    {"HostedRoot", Start::Root, true, true, false, false, false, true, false},
    {"HostedWindowId", Start::WindowId, true, true, false, false, false, true, false},
    {"HostedScreensaverWindow", Start::ScreensaverWindow, true, true, false, false, false, true,
     false},
    {"SaverOnX", Start::SaverOnX, true, true, false, false, false, true, false},
};

// A window that fills the screen, as a screensaver host makes one.
class HostWindow {
  public:
    explicit HostWindow(const std::string& display) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, ScreenW, ScreenH,
                                      0, BlackPixel(display_, 0), BlackPixel(display_, 0));
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    ~HostWindow() {
        if (!display_) return;
        if (window_) XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    bool ok() const { return display_ && window_; }
    unsigned long id() const { return window_; }

  private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

// The arguments and environment that start the kind (a host window made on the way).
std::vector<std::string> kindArgs(const RunKind& k, const HostWindow* host) {
    switch (k.start) {
    case Start::OwnWindow:
        return {};
    case Start::Root:
    case Start::ScreensaverWindow:
        return {"--root"};
    case Start::WindowId:
        return {"--window-id", std::to_string(host->id())};
    case Start::SaverOnX:
        return {"--saver", "--x11"};
    }
    return {};
}
std::vector<std::string> kindEnv(const RunKind& k, const HostWindow* host) {
    if (k.start != Start::ScreensaverWindow) return {};
    char hex[32];
    std::snprintf(hex, sizeof(hex), "XSCREENSAVER_WINDOW=0x%lx", host->id());
    return {hex};
}

long readSwaps(const std::string& path) {
    std::ifstream f(path);
    long swaps = -1;
    f >> swaps;
    return swaps;
}

// Frames a second over the given seconds, by the preloaded swap counter.
double swapRate(const std::string& counter, double seconds) {
    const long a = readSwaps(counter);
    const auto t0 = Clock::now();
    ProgramRun::pause(seconds);
    const long b = readSwaps(counter);
    const double took = secondsSince(t0);
    return a < 0 || b < 0 ? -1 : (b - a) / took;
}

std::string rendererLine(const ProgramRun& run) {
    for (const std::string& line : run.logLines())
        if (line.rfind("Renderer: ", 0) == 0) return line;
    return "";
}

class RunKindDefaults : public ::testing::TestWithParam<RunKind> {};

TEST_P(RunKindDefaults, EachDefaultIsTheKindsOwn) {
    const RunKind& k = GetParam();

    // What --help says of the settings file for this kind.
    {
        std::vector<std::string> args = k.start == Start::WindowId
                                            ? std::vector<std::string>{"--window-id", "0x1"}
                                            : kindArgs(k, nullptr);
        std::vector<std::string> env;
        if (k.start == Start::ScreensaverWindow) env = {"XSCREENSAVER_WINDOW=0x1"};
        args.push_back("--help");
        const CommandResult help = runProgramCommand(args, env);
        ASSERT_EQ(help.exitCode, 0) << help.err;
        const bool readOnly = help.out.find("Vellumora.pref (read only)") != std::string::npos;
        EXPECT_EQ(readOnly, !k.saves) << help.out;
    }

    RunOptions o;
    o.screen = std::to_string(ScreenW) + "x" + std::to_string(ScreenH) + "x24";
    ProgramRun run(o);
    ASSERT_TRUE(run.startServer());
    std::unique_ptr<HostWindow> host;
    if (k.start == Start::WindowId || k.start == Start::ScreensaverWindow) {
        host = std::make_unique<HostWindow>(run.display());
        ASSERT_TRUE(host->ok());
    }
    const std::string counter = run.folder() + "/swaps.txt";
    const std::string wav = run.folder() + "/mix.wav";
    const std::string conf = run.folder() + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\nsample-type=int16\n[wave]\nfile=" << wav
                        << "\n";
    std::vector<std::string> env = kindEnv(k, host.get());
    env.push_back(std::string("LD_PRELOAD=") + SWAP_COUNTER_LIBRARY);
    env.push_back("SWAP_COUNTER_FILE=" + counter);
    env.push_back("ALSOFT_CONF=" + conf);
    env.push_back("ALSOFT_DRIVERS=wave");
    ASSERT_TRUE(run.startProgram(kindArgs(k, host.get()), env));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    const auto t0 = Clock::now();

    // The scale, as the start-up line names it.
    const std::string renderer = rendererLine(run);
    ASSERT_NE(renderer.find("software"), std::string::npos) << renderer;
    const bool automatic =
        renderer.find("scale auto from 1, budget 1.5 cores") != std::string::npos;
    const std::string one = ", scale 1";
    const bool fixedOne = renderer.size() >= one.size() &&
                          renderer.compare(renderer.size() - one.size(), one.size(), one) == 0;
    EXPECT_EQ(automatic, k.autoScale) << renderer;
    EXPECT_EQ(fixedOne, !k.autoScale) << renderer;

    // The intro, seen on screen a few seconds in.
    ProgramRun::pauseUntil(t0, 3.0);
    const Picture early = run.screenshot();
    EXPECT_EQ(introShown(early), k.intro) << "the intro";
    if (introShown(early) != k.intro) early.savePng(::testing::TempDir() + k.name + "_intro.png");

    // The frame cap, counted in swaps after the first frames.
    const double fps = swapRate(counter, 3.0);
    std::printf("%s: %.1f frames a second\n", k.name, fps);
    ASSERT_GT(fps, 0);
    if (k.capAtSixty) {
        EXPECT_LE(fps, 66.0) << "not capped at 60";
    } else {
        EXPECT_GT(fps, 75.0) << "capped without being asked";
    }

    // The log on standard output.
    EXPECT_EQ(run.stdoutText().find("Ready...") != std::string::npos, k.logEcho)
        << run.stdoutText();

    // Saving: "!" once the intro is over where the keyboard reaches it; a host's screen saver
    // never writes the file.
    if (k.takesKeys) {
        EXPECT_EQ(!run.saveSettings(40).empty(), k.saves);
        EXPECT_EQ(run.quitAtOnce(15), 0);
    } else {
        expectCleanStop(run, SIGTERM);
    }
    if (!k.saves) {
        EXPECT_FALSE(std::filesystem::exists(run.prefsPath()));
    }

    // The sound: the device opened and the mix written (the intro's chord is in it).
    struct stat st {};
    const bool mixed = stat(wav.c_str(), &st) == 0 && st.st_size > 44100 * 4;
    EXPECT_EQ(mixed, k.sound) << "the mix: " << st.st_size << " bytes";
}

INSTANTIATE_TEST_SUITE_P(RunKinds, RunKindDefaults, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
