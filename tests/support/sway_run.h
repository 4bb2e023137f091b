// End-to-end harness on Wayland: the real program on its own headless sway, driven with wtype
// (keys), swaymsg (the pointer, outputs) and a pointer device of the tests' own, observed
// through app.log and grim's screenshots. sway refuses to run as root: a root test runs it
// as nobody, in a runtime folder nobody owns; the clients run as the test's user.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"

struct SwayOptions {
    int outputs = 1;
    std::string resolution = "1280x720";
    int scale = 1; // every output's integer scale
    // A pointer device on the seat (a headless compositor has none of its own).
    bool pointer = true;
    // A headless weston instead, a compositor without the layer shell (one output, no pointer
    // device, no screenshots or virtual keyboards).
    bool weston = false;
};

class SwayRun {
  public:
    explicit SwayRun(SwayOptions options = {});
    ~SwayRun();
    SwayRun(const SwayRun&) = delete;
    SwayRun& operator=(const SwayRun&) = delete;

    // The run folder (the data files and a copy of the program, readable by nobody), the
    // compositor and its socket; false if it does not come up.
    bool start();
    // The program in the run folder with these arguments and extra environment entries.
    bool startProgram(const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {});
    // Ends the compositor under the program's feet.
    void stopCompositor();

    // A shell command with the compositor's environment; its standard output.
    std::string command(const std::string& cmd) const;
    std::string swaymsg(const std::string& args) const { return command("swaymsg " + args); }
    // Keys by their keysym names, and text, typed by one wtype each.
    void key(const std::vector<std::string>& keysyms) const;
    void typeText(const std::string& text) const;
    // Saves with "!" as ProgramRun::saveSettings does: the file's bytes, empty on timeout.
    std::vector<uint8_t> saveSettings(double seconds);
    // ESC twice, the quick exit; the exit code as waitExit gives it.
    int quitAtOnce(double seconds);
    // The pointer, in the compositor's layout (output 1 at 0,0, the next to its right).
    void pointerTo(int x, int y) const;
    void pointerBy(int dx, int dy) const;
    // A press and a release in separate frames (button1 left, button3 right).
    void click(const std::string& button) const;
    // The outputs' names ("HEADLESS-1", ...), in order.
    std::vector<std::string> outputs() const;
    // A screenshot of one output (all of them side by side for "").
    Picture screenshot(const std::string& output = "") const;

    void signal(int sig);
    bool running();
    int waitExit(double seconds);
    int pid() const { return programPid_; }
    double cpuSeconds() const;
    std::string log() const;
    std::vector<std::string> logLines() const;
    bool waitForLogLine(const std::string& line, double seconds);
    std::string stdoutText() const;
    std::string folder() const { return folder_; }
    // Another client: a shell command run in the run folder with the compositor's environment,
    // in a process group of its own. Its process id (or -1); the caller ends it and waits.
    int startClient(const std::string& shellCommand) const;
    // The environment entries a client of this compositor needs.
    std::vector<std::string> clientEnv() const;
    void stop();

  private:
    bool startWeston(const std::string& logPath);
    SwayOptions options_;
    std::string folder_, runtime_, socket_, ipc_;
    int swayPid_ = -1, pointerPid_ = -1, pointerInput_ = -1;
    int programPid_ = -1, exitCode_ = -1;
    bool exited_ = false;
};
