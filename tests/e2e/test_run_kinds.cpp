// Each kind of run against the defaults the README and --help give it: the render scale, the
// frame cap, the sound, the log's echo, saving and the intro, every one checked in every kind,
// so that a default of one kind taken by another fails. A new kind of run is one more row; the
// X kinds run on an Xvfb of their own, the Wayland kinds on a headless sway of their own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/program_run.h"
#include "support/screen_measures.h"
#include "support/sway_run.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A small screen, so that frames without a cap come far faster than 60 a second. The
// compositor's output refreshes at 240 Hz: its frame callbacks pace a window without a cap.
constexpr int ScreenW = 320, ScreenH = 180;
constexpr const char* SwayOutput = "320x180@240Hz";

// How a kind of run is started.
enum class Start {
    OwnWindow,         // no host: its own GLUT window
    Root,              // --root without XSCREENSAVER_WINDOW: the root window
    WindowId,          // --window-id naming a window made here
    ScreensaverWindow, // --root with XSCREENSAVER_WINDOW naming a window made here
    SaverOnX,          // --saver on the X display: full screen, ending on input
    WaylandWindow,     // no host, WAYLAND_DISPLAY set and DISPLAY not: its own xdg toplevel
    WaylandSaver,      // --saver on the compositor: an overlay surface on every output
    Wallpaper          // --wallpaper: a background surface on every output
};
bool onWayland(Start s) {
    return s == Start::WaylandWindow || s == Start::WaylandSaver || s == Start::Wallpaper;
}

struct RunKind {
    const char* name;
    Start start;
    // The defaults it runs with.
    bool autoScale; // "scale auto" on this software renderer, else a fixed scale of 1
    int cap;        // at most this many frames a second, 0 for no cap
    bool sound;     // the sound device opens and plays
    bool logEcho;   // the log is echoed on standard output
    bool saves;     // the settings file may be written ("!" in its own window)
    bool intro;     // the ten-second title comes first
    bool takesKeys; // the keyboard reaches it (how "!" is tried)
};
void PrintTo(const RunKind& k, std::ostream* os) {
    *os << k.name;
}

const RunKind kinds[] = {
    {"OwnWindow", Start::OwnWindow, false, 0, true, true, true, true, true},
    {"HostedRoot", Start::Root, true, 60, false, false, false, true, false},
    {"HostedWindowId", Start::WindowId, true, 60, false, false, false, true, false},
    {"HostedScreensaverWindow", Start::ScreensaverWindow, true, 60, false, false, false, true,
     false},
    {"SaverOnX", Start::SaverOnX, true, 60, false, false, false, true, false},
    {"WaylandOwnWindow", Start::WaylandWindow, false, 0, true, true, true, true, true},
    {"WaylandSaver", Start::WaylandSaver, true, 60, false, false, false, true, false},
    {"Wallpaper", Start::Wallpaper, true, 30, false, false, false, true, false},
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

// The arguments and environment that start the kind (hostId: the window made for it, if any).
std::vector<std::string> kindArgs(const RunKind& k, unsigned long hostId) {
    switch (k.start) {
    case Start::OwnWindow:
    case Start::WaylandWindow:
        return {};
    case Start::Root:
    case Start::ScreensaverWindow:
        return {"--root"};
    case Start::WindowId:
        return {"--window-id", std::to_string(hostId)};
    case Start::SaverOnX:
        return {"--saver", "--x11"};
    case Start::WaylandSaver:
        return {"--saver"};
    case Start::Wallpaper:
        return {"--wallpaper"};
    }
    return {};
}
std::vector<std::string> kindEnv(const RunKind& k, unsigned long hostId) {
    if (k.start != Start::ScreensaverWindow) return {};
    char hex[32];
    std::snprintf(hex, sizeof(hex), "XSCREENSAVER_WINDOW=0x%lx", hostId);
    return {hex};
}

// Where a kind runs, and what the table's checks need of it there.
class Stage {
  public:
    virtual ~Stage() = default;
    // The display server or compositor, and the host's window if the kind has one.
    virtual bool start() = 0;
    virtual unsigned long hostId() const { return 0; }
    virtual bool startProgram(const std::vector<std::string>& args,
                              const std::vector<std::string>& env) = 0;
    virtual std::string folder() const = 0;
    virtual bool waitForLogLine(const std::string& line, double seconds) = 0;
    virtual std::string log() const = 0;
    virtual std::string stdoutText() const = 0;
    virtual Picture screenshot() const = 0;
    // "!" pressed until the settings file comes (empty on timeout: the intro ignores it).
    virtual std::vector<uint8_t> saveSettings(double seconds) = 0;
    // ESC twice; the exit code, or -1 on timeout.
    virtual int quitAtOnce(double seconds) = 0;
    virtual void signal(int sig) = 0;
    virtual int waitExit(double seconds) = 0;
};

// A run of either harness behind the table's interface.
template <class Run, class RunOptionsOf> class RunStage : public Stage {
  public:
    explicit RunStage(RunOptionsOf options) : run_(std::move(options)) {}
    bool startProgram(const std::vector<std::string>& args,
                      const std::vector<std::string>& env) override {
        return run_.startProgram(args, env);
    }
    std::string folder() const override { return run_.folder(); }
    bool waitForLogLine(const std::string& line, double seconds) override {
        return run_.waitForLogLine(line, seconds);
    }
    std::string log() const override { return run_.log(); }
    std::string stdoutText() const override { return run_.stdoutText(); }
    Picture screenshot() const override { return run_.screenshot(); }
    std::vector<uint8_t> saveSettings(double seconds) override {
        return run_.saveSettings(seconds);
    }
    int quitAtOnce(double seconds) override { return run_.quitAtOnce(seconds); }
    void signal(int sig) override { run_.signal(sig); }
    int waitExit(double seconds) override { return run_.waitExit(seconds); }

  protected:
    Run run_;
};

class XStage : public RunStage<ProgramRun, RunOptions> {
  public:
    explicit XStage(bool withHostWindow) : RunStage(options()), withHost_(withHostWindow) {}
    bool start() override {
        if (!run_.startServer()) return false;
        if (withHost_) host_ = std::make_unique<HostWindow>(run_.display());
        return !withHost_ || host_->ok();
    }
    unsigned long hostId() const override { return host_ ? host_->id() : 0; }

  private:
    static RunOptions options() {
        RunOptions o;
        o.screen = std::to_string(ScreenW) + "x" + std::to_string(ScreenH) + "x24";
        return o;
    }
    bool withHost_;
    // A member of the derived class: it goes before the server does.
    std::unique_ptr<HostWindow> host_;
};

class SwayStage : public RunStage<SwayRun, SwayOptions> {
  public:
    SwayStage() : RunStage(options()) {}
    bool start() override { return run_.start(); }

  private:
    static SwayOptions options() {
        SwayOptions o;
        o.resolution = SwayOutput;
        o.pointer = false; // nothing here moves it
        return o;
    }
};

std::unique_ptr<Stage> stageFor(const RunKind& k) {
    if (onWayland(k.start)) return std::make_unique<SwayStage>();
    return std::make_unique<XStage>(k.start == Start::WindowId ||
                                    k.start == Start::ScreensaverWindow);
}

// The signal ends the program within half a second, with exit code 0 and the closing lines.
void expectCleanStop(Stage& stage, int sig) {
    const auto t0 = Clock::now();
    stage.signal(sig);
    EXPECT_EQ(stage.waitExit(5), 0) << stage.stdoutText();
    EXPECT_LE(secondsSince(t0), 0.5);
    expectClosingLines(textLines(stage.log()), stage.log());
}

long readSwaps(const std::string& path) {
    std::ifstream f(path);
    long swaps = -1;
    f >> swaps;
    return swaps;
}

// Frames a second over the given seconds, by the preloaded swap counter (it counts GLX's
// swaps and EGL's alike).
double swapRate(const std::string& counter, double seconds) {
    const long a = readSwaps(counter);
    const auto t0 = Clock::now();
    ProgramRun::pause(seconds);
    const long b = readSwaps(counter);
    const double took = secondsSince(t0);
    return a < 0 || b < 0 ? -1 : (b - a) / took;
}

std::string rendererLine(const std::string& log) {
    for (const std::string& line : textLines(log))
        if (line.rfind("Renderer: ", 0) == 0) return line;
    return "";
}

// The lowest frame rate the automatic scale has stepped down to so far (0 if none): frames
// that a loaded machine cannot give at the cap are the controller's to trade, not a default.
int lowestRateSteppedTo(const std::string& log) {
    static const std::regex change("Render scale [0-9.]+ at ([0-9]+) frames a second");
    int lowest = 0;
    std::smatch m;
    for (const std::string& line : textLines(log))
        if (std::regex_search(line, m, change) && (lowest == 0 || std::stoi(m[1]) < lowest))
            lowest = std::stoi(m[1]);
    return lowest;
}

class RunKindDefaults : public ::testing::TestWithParam<RunKind> {};

TEST_P(RunKindDefaults, EachDefaultIsTheKindsOwn) {
    const RunKind& k = GetParam();

    // What --help says of the settings file for this kind.
    {
        std::vector<std::string> args = kindArgs(k, 1);
        std::vector<std::string> env = kindEnv(k, 1);
        args.push_back("--help");
        const CommandResult help = runProgramCommand(args, env);
        ASSERT_EQ(help.exitCode, 0) << help.err;
        const bool readOnly = help.out.find("Vellumora.pref (read only)") != std::string::npos;
        EXPECT_EQ(readOnly, !k.saves) << help.out;
    }

    const std::unique_ptr<Stage> stage = stageFor(k);
    ASSERT_TRUE(stage->start());
    const std::string counter = stage->folder() + "/swaps.txt";
    const std::string wav = stage->folder() + "/mix.wav";
    const std::string conf = stage->folder() + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\nsample-type=int16\n[wave]\nfile=" << wav
                        << "\n";
    std::vector<std::string> env = kindEnv(k, stage->hostId());
    env.push_back(std::string("LD_PRELOAD=") + SWAP_COUNTER_LIBRARY);
    env.push_back("SWAP_COUNTER_FILE=" + counter);
    // Written every 50 ms rather than every half second: a count that old would move a rate
    // over 3 s by up to a sixth.
    env.push_back("SWAP_COUNTER_INTERVAL_MS=50");
    env.push_back("ALSOFT_CONF=" + conf);
    env.push_back("ALSOFT_DRIVERS=wave");
    ASSERT_TRUE(stage->startProgram(kindArgs(k, stage->hostId()), env));
    ASSERT_TRUE(stage->waitForLogLine("Ready...", 30)) << stage->stdoutText();
    const auto t0 = Clock::now();

    // The scale, as the start-up line names it.
    const std::string renderer = rendererLine(stage->log());
    ASSERT_NE(renderer.find("software"), std::string::npos) << renderer;
    const bool automatic =
        renderer.find("scale auto from 1, budget 1.5 cores") != std::string::npos;
    const std::string one = ", scale 1";
    const bool fixedOne = renderer.size() >= one.size() &&
                          renderer.compare(renderer.size() - one.size(), one.size(), one) == 0;
    EXPECT_EQ(automatic, k.autoScale) << renderer;
    EXPECT_EQ(fixedOne, !k.autoScale) << renderer;
    // Where the scale follows the budget, the software renderer's threads do too: 1.5 cores
    // and one.
    const bool threads =
        renderer.find(", 3 rasterizer threads (LP_NUM_THREADS)") != std::string::npos;
    EXPECT_EQ(threads, k.autoScale) << renderer;

    // The intro, seen on screen a few seconds in.
    ProgramRun::pauseUntil(t0, 3.0);
    const Picture early = stage->screenshot();
    EXPECT_EQ(introShown(early), k.intro) << "the intro";
    if (introShown(early) != k.intro) early.savePng(::testing::TempDir() + k.name + "_intro.png");

    // The frame cap, counted in swaps after the first frames: under it, and above 0.6 of it,
    // which half the rate (the wallpaper's 30 in place of 60) cannot reach; lower only where
    // the automatic scale has stepped the rate down on a loaded machine.
    const double fps = swapRate(counter, 3.0);
    std::printf("%s: %.1f frames a second\n", k.name, fps);
    ASSERT_GT(fps, 0);
    if (k.cap > 0) {
        EXPECT_LE(fps, k.cap * 1.1) << "not capped at " << k.cap;
        const int stepped = lowestRateSteppedTo(stage->log());
        const int floor = stepped > 0 ? std::min(stepped, k.cap) : k.cap;
        EXPECT_GE(fps, floor * 0.6) << "capped below " << k.cap << "\n" << stage->log();
    } else {
        EXPECT_GT(fps, 75.0) << "capped without being asked";
    }

    // The log on standard output.
    EXPECT_EQ(stage->stdoutText().find("Ready...") != std::string::npos, k.logEcho)
        << stage->stdoutText();

    // Saving: "!" once the intro is over where the keyboard reaches it; a host's screen saver
    // never writes the file.
    const std::string prefs = stage->folder() + "/Vellumora.pref";
    if (k.takesKeys) {
        EXPECT_EQ(!stage->saveSettings(40).empty(), k.saves);
        EXPECT_EQ(stage->quitAtOnce(15), 0);
    } else {
        expectCleanStop(*stage, SIGTERM);
    }
    if (!k.saves) {
        EXPECT_FALSE(std::filesystem::exists(prefs));
    }

    // The sound: the device opened and the mix written (the intro's chord is in it).
    struct stat st {};
    const bool mixed = stat(wav.c_str(), &st) == 0 && st.st_size > 44100 * 4;
    EXPECT_EQ(mixed, k.sound) << "the mix: " << st.st_size << " bytes";
}

INSTANTIATE_TEST_SUITE_P(RunKinds, RunKindDefaults, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
