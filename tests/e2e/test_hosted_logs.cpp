// Hosted runs as screensaver hosts want them: nothing on standard output or error (also with
// sound asked for on a machine without a sound card) unless --verbose asks for the log, and
// a whole log for every program when a host starts one per screen, or a second one on a
// screen that has one already.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {
using Clock = std::chrono::steady_clock;

std::string readText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream is(text);
    for (std::string l; std::getline(is, l);)
        lines.push_back(l);
    return lines;
}

// A log's lines with the renderer's line (its text names this machine's renderer) as
// "Renderer: ...".
std::vector<std::string> runLines(const std::string& text) {
    std::vector<std::string> lines = linesOf(text);
    for (std::string& l : lines)
        if (l.rfind("Renderer: ", 0) == 0) l = "Renderer: ...";
    return lines;
}

// The log of one whole hosted run without a settings file: start-up, then the orderly end.
const std::vector<std::string> wholeRun = {"No Prefs found.",
                                           "Init Pref...",
                                           "Renderer: ...",
                                           "Init Once...",
                                           "Dialog Init...",
                                           "Init Vars...",
                                           "Ready...",
                                           "",
                                           "",
                                           "Shutting down...",
                                           "Destroying window...",
                                           "Fin",
                                           ""};

bool waitForText(const std::string& path, const std::string& line, double seconds) {
    const auto t0 = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds) {
        for (const std::string& l : linesOf(readText(path)))
            if (l == line) return true;
        ProgramRun::pause(0.1);
    }
    return false;
}

// A program started beside the run's own, ended by the test (or killed if the test fails).
struct Beside {
    int pid = -1;
    std::string output;
    ~Beside() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // SIGTERM, then its exit code (-1 when it does not end within 5 s).
    int stop() {
        kill(pid, SIGTERM);
        const auto t0 = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - t0).count() < 5) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ProgramRun::pause(0.05);
        }
        return -1;
    }
};

struct QuietCase {
    const char* label;
    std::vector<std::string> args;
};
const QuietCase quietCases[] = {
    {"root", {"--root"}},
    {"root_with_sound", {"-root", "--sound"}},
};

class HostedQuiet : public ::testing::TestWithParam<QuietCase> {};

TEST_P(HostedQuiet, SaysNothingOnStandardOutputOrError) {
    RunOptions o;
    o.args = GetParam().args;
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    ProgramRun::pause(1.0);
    expectCleanStop(run, SIGTERM);
    EXPECT_EQ(run.stdoutText(), "");
}

INSTANTIATE_TEST_SUITE_P(Hosted, HostedQuiet, ::testing::ValuesIn(quietCases),
                         [](const auto& info) { return std::string(info.param.label); });

// --verbose (XScreenSaver's -verbose) echoes the log as the program's own window does: the
// same lines, in the same order, on standard output.
TEST(HostedQuiet, VerboseEchoesTheLog) {
    for (const char* verbose : {"--verbose", "-verbose"}) {
        SCOPED_TRACE(verbose);
        RunOptions o;
        o.args = {"--root", verbose};
        ProgramRun run(o);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
        expectCleanStop(run, SIGTERM);
        EXPECT_EQ(runLines(run.stdoutText()), wholeRun);
        EXPECT_EQ(run.stdoutText(), run.log());
    }
}

// A host with two screens starts one program on each: both keep a whole log, screen 1's in
// app-screen1.log. A third program on screen 0 finds app.log held by the running first one
// and keeps its own log after its process number, leaving the first one's whole.
TEST(HostedLogs, OneWholeLogPerProgramOnTwoScreens) {
    RunOptions o;
    o.screen = "640x480x24";
    o.secondScreen = "640x480x24";
    o.args = {"--root"};
    ProgramRun run(o);
    ASSERT_TRUE(run.startServer());
    ASSERT_TRUE(run.startProgram());
    Beside second;
    second.output = run.folder() + "/second.out";
    second.pid = run.startBeside(1, {"--root"}, {}, second.output);
    ASSERT_GT(second.pid, 0);
    const std::string secondLog = run.folder() + "/app-screen1.log";
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    ASSERT_TRUE(waitForText(secondLog, "Ready...", 30)) << readText(second.output);

    Beside third;
    third.output = run.folder() + "/third.out";
    third.pid = run.startBeside(0, {"--root"}, {}, third.output);
    ASSERT_GT(third.pid, 0);
    const std::string thirdLog = run.folder() + "/app-" + std::to_string(third.pid) + ".log";
    ASSERT_TRUE(waitForText(thirdLog, "Ready...", 30)) << readText(third.output);
    ProgramRun::pause(1.0);

    EXPECT_EQ(third.stop(), 0);
    EXPECT_EQ(second.stop(), 0);
    expectCleanStop(run, SIGTERM);
    EXPECT_EQ(runLines(run.log()), wholeRun);
    EXPECT_EQ(runLines(readText(secondLog)), wholeRun);
    EXPECT_EQ(runLines(readText(thirdLog)), wholeRun);
    EXPECT_EQ(run.stdoutText(), "");
    EXPECT_EQ(readText(second.output), "");
    EXPECT_EQ(readText(third.output), "");
}

} // namespace
