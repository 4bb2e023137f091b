// The show in a window another program owns: a window made here and named by --window-id or
// XSCREENSAVER_WINDOW, its resizes, the stop signals and the window's end; ids that are
// refused; the frame cap counted in buffer swaps; the command line's exit codes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "unit/test_sound_support.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A plain window of the root's visual, as a screensaver host makes one.
class HostWindow {
  public:
    HostWindow(const std::string& display, int x, int y, int w, int h) : x_(x), y_(y) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y,
                                      static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                      BlackPixel(display_, 0), BlackPixel(display_, 0));
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    ~HostWindow() {
        destroy();
        if (display_) XCloseDisplay(display_);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool ok() const { return display_ && window_; }
    unsigned long id() const { return window_; }
    std::string hexId() const {
        char text[32];
        std::snprintf(text, sizeof(text), "0x%lx", window_);
        return text;
    }
    int x() const { return x_; }
    int y() const { return y_; }
    void resize(int w, int h) {
        XResizeWindow(display_, window_, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XSync(display_, False);
    }
    // Whether the window is still there (the program must leave it to its owner).
    bool exists() {
        XWindowAttributes attr;
        return window_ && XGetWindowAttributes(display_, window_, &attr) != 0;
    }
    void destroy() {
        if (!display_ || !window_) return;
        XDestroyWindow(display_, window_);
        XSync(display_, False);
        window_ = 0;
    }

  private:
    Display* display_ = nullptr;
    Window window_ = 0;
    int x_, y_;
};

struct Rect {
    int x, y, w, h;
};

// Waits until the rectangle shows a picture that is not black and moves from one shot to the
// next.
bool waitForShow(ProgramRun& run, Rect r, double seconds) {
    const auto t0 = std::chrono::steady_clock::now();
    Picture before = run.screenshot().crop(r.x, r.y, r.w, r.h);
    while (secondsSince(t0) < seconds && run.running()) {
        ProgramRun::pause(0.5);
        Picture now = run.screenshot().crop(r.x, r.y, r.w, r.h);
        if (!now.empty() && now.mean(0, 0, now.width, now.height) > 1.5 &&
            before.changedFraction(now, 8) > 0.002)
            return true;
        before = std::move(now);
    }
    return false;
}

// The closing lines the orderly end writes, in order, at the end of the log.
// Nothing is drawn in the rectangle over a second.
void expectStill(ProgramRun& run, Rect r) {
    const Picture a = run.screenshot().crop(r.x, r.y, r.w, r.h);
    ProgramRun::pause(1.0);
    const Picture b = run.screenshot().crop(r.x, r.y, r.w, r.h);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.changedFraction(b, 0), 0.0);
}

// The signal ends the program within half a second, with exit code 0 and the closing lines.
TEST(Hosted, WindowIdShowsTheShowFollowsAResizeAndEndsOnSigterm) {
    ProgramRun run;
    ASSERT_TRUE(run.startServer());
    HostWindow host(run.display(), 100, 80, 320, 240);
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE(run.startProgram({"--window-id", std::to_string(host.id())}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    EXPECT_TRUE(waitForShow(run, {host.x(), host.y(), 320, 240}, 30)) << run.stdoutText();

    // Nothing is drawn outside the host's window.
    expectStill(run, {500, 400, 200, 150});

    // Grown, the window's new part shows the show too.
    host.resize(560, 420);
    EXPECT_TRUE(waitForShow(run, {host.x() + 330, host.y() + 250, 230, 170}, 20))
        << run.stdoutText();

    expectCleanStop(run, SIGTERM);
    EXPECT_TRUE(host.exists());
    // Hosted, the settings are read and never written.
    EXPECT_TRUE(readFileBytes(run.prefsPath()).empty());
}

// Whether the process has mapped a Mesa DRI driver: it has read its window's size and is
// making its GL context, the slow part of its start.
bool loadsItsGlDriver(int pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/dri/") != std::string::npos) return true;
    return false;
}

// The MATE preview's case: the host resizes its window while the program is still making
// its context, and the program must draw at the final size all the same.
TEST(Hosted, AWindowResizedWhileTheProgramStartsIsDrawnAtItsFinalSize) {
    ProgramRun run;
    ASSERT_TRUE(run.startServer());
    HostWindow host(run.display(), 40, 40, 1, 1);
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE(
        run.startProgram({"--root", "--no-intro"}, {"XSCREENSAVER_WINDOW=" + host.hexId()}));
    const auto t0 = std::chrono::steady_clock::now();
    while (!loadsItsGlDriver(run.pid()) && secondsSince(t0) < 20 && run.running())
        usleep(200);
    ASSERT_TRUE(loadsItsGlDriver(run.pid())) << run.stdoutText();
    host.resize(480, 300);
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    // The far corner of the final size, and the whole of it.
    EXPECT_TRUE(waitForShow(run, {host.x() + 400, host.y() + 220, 80, 80}, 30)) << run.log();
    EXPECT_TRUE(waitForShow(run, {host.x(), host.y(), 480, 300}, 10)) << run.log();
    expectCleanStop(run, SIGTERM);
}

struct SignalCase {
    const char* label;
    int sig;
};
const SignalCase signalCases[] = {{"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};

class HostedFromEnvironment : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HostedFromEnvironment, RootWithXscreensaverWindowDrawsThereAndStops) {
    ProgramRun run;
    ASSERT_TRUE(run.startServer());
    HostWindow host(run.display(), 40, 300, 400, 300);
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE(run.startProgram({"-root"}, {"XSCREENSAVER_WINDOW=" + host.hexId()}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    EXPECT_TRUE(waitForShow(run, {host.x(), host.y(), 400, 300}, 30)) << run.stdoutText();
    // The variable's window, not the root window.
    expectStill(run, {500, 20, 300, 200});

    expectCleanStop(run, GetParam().sig);
}

INSTANTIATE_TEST_SUITE_P(Hosted, HostedFromEnvironment, ::testing::ValuesIn(signalCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Hosted, RootWindowAloneFillsTheScreen) {
    RunOptions o;
    o.screen = "640x480x24";
    o.args = {"--root"};
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    EXPECT_TRUE(waitForShow(run, {0, 0, 640, 480}, 30)) << run.stdoutText();
    expectCleanStop(run, SIGTERM);
}

TEST(Hosted, HostWindowGoingAwayEndsCleanly) {
    ProgramRun run;
    ASSERT_TRUE(run.startServer());
    HostWindow host(run.display(), 0, 0, 300, 200);
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE(run.startProgram({"--window-id", host.hexId()}));
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    ASSERT_TRUE(waitForShow(run, {0, 0, 300, 200}, 30)) << run.stdoutText();
    host.destroy();
    EXPECT_EQ(run.waitExit(2), 0) << run.stdoutText();
    // Hosts end their windows as they end the hack: an ordinary end, said in the log only.
    EXPECT_EQ(run.stdoutText(), "");
    const std::vector<std::string> lines = run.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "The window it draws into has gone."),
              lines.end())
        << run.log();
    expectClosingLines(run);
}

// XScreenSaver and its preview destroy the window and send SIGTERM close together, in either
// order: every such end is quiet, exits 0 and leaves the closing lines.
TEST(Hosted, ADestroyAndASigtermInEitherOrderAreAQuietEnd) {
    for (const bool destroyFirst : {true, false, true, false}) {
        SCOPED_TRACE(destroyFirst ? "destroy, then SIGTERM" : "SIGTERM, then destroy");
        ProgramRun run;
        ASSERT_TRUE(run.startServer());
        HostWindow host(run.display(), 0, 0, 320, 200);
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(
            run.startProgram({"--root", "--no-intro"}, {"XSCREENSAVER_WINDOW=" + host.hexId()}));
        ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
        ASSERT_TRUE(waitForShow(run, {0, 0, 320, 200}, 30)) << run.stdoutText();
        if (!destroyFirst) run.signal(SIGTERM);
        host.destroy();
        if (destroyFirst) run.signal(SIGTERM);
        EXPECT_EQ(run.waitExit(5), 0) << run.stdoutText();
        EXPECT_EQ(run.stdoutText(), "");
        expectClosingLines(run);
    }
}

TEST(Hosted, LostXConnectionEndsItWithAMessage) {
    RunOptions o;
    o.args = {"--root"};
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    run.stopServer();
    EXPECT_EQ(run.waitExit(5), 1) << run.stdoutText();
    EXPECT_EQ(run.stdoutText(), "vellumora: lost the connection to the X server\n");
    expectClosingLines(run);
}

// A host's screen may be a locked, shared one: sound only when asked for. The intro's chord,
// which starts with the intro, shows whether the mix has it.
TEST(Hosted, QuietUnlessSoundIsAsked) {
    for (const bool asked : {false, true}) {
        const RunMix capture(asked ? "asked.wav" : "quiet.wav");
        const std::string& wav = capture.wav();
        RunOptions o;
        o.env = capture.env();
        o.args = {"--root"};
        if (asked) o.args.push_back("--sound");
        ProgramRun run(o);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
        // Four seconds of the intro, by the mix's own length when there is one.
        const auto t0 = std::chrono::steady_clock::now();
        struct stat st {};
        while (secondsSince(t0) < 30 &&
               !(stat(wav.c_str(), &st) == 0 && st.st_size > 4.0 * 44100 * 4))
            ProgramRun::pause(0.2);
        if (!asked) ProgramRun::pauseUntil(t0, 4.0);
        expectCleanStop(run, SIGTERM);
        if (!asked) {
            EXPECT_FALSE(std::filesystem::exists(wav)) << "the sound device was opened";
            continue;
        }
        soundtest::Mix mix;
        ASSERT_TRUE(soundtest::readMix(wav, mix));
        EXPECT_GT(mix.loudest(0.2, 3.5), soundtest::soundLevel) << "the intro's chord";
    }
}

// ---- Ids that are refused before any window work: exit code 2 and no log.
struct BadIdCase {
    const char* label;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* message;
};
const BadIdCase badIdCases[] = {
    {"no_such_window", {"--window-id", "0x3fffff1"}, {}, "there is no window 0x3fffff1"},
    {"not_a_number", {"--window-id", "frame"}, {}, "not 'frame'"},
    {"zero", {"-window-id", "0"}, {}, "not '0'"},
    {"environment_not_a_number",
     {"--root"},
     {"XSCREENSAVER_WINDOW=nonsense"},
     "XSCREENSAVER_WINDOW holds 'nonsense'"},
    {"environment_no_such_window",
     {"-root"},
     {"XSCREENSAVER_WINDOW=0x2fffff3"},
     "there is no window 0x2fffff3"},
};

class HostedBadId : public ::testing::TestWithParam<BadIdCase> {};

TEST_P(HostedBadId, IsRefusedWithExitCodeTwo) {
    const BadIdCase& c = GetParam();
    RunOptions o;
    o.args = c.args;
    o.env = c.env;
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.waitExit(15), 2) << run.stdoutText();
    EXPECT_NE(run.stdoutText().find(c.message), std::string::npos) << run.stdoutText();
    EXPECT_TRUE(run.log().empty()) << run.log();
}

INSTANTIATE_TEST_SUITE_P(Hosted, HostedBadId, ::testing::ValuesIn(badIdCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
