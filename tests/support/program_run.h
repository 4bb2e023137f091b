// End-to-end harness: the real vellumora executable in its own Xvfb server and a fresh
// run folder, driven with xdotool and observed through app.log, files and screenshots.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The rows at the top where the status line and the frame clock come and go.
constexpr int StatusStrip = 48;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows top to bottom, 3 bytes per pixel

    bool empty() const { return width == 0; }
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // Mean of all channels over a rectangle (x, y from the top-left), 0..255.
    double mean(int x0, int y0, int x1, int y1) const;
    double spread(int x0, int y0, int x1, int y1) const;
    // Fraction of pixels whose channels differ from the other picture by more than tolerance,
    // counting the rows from 'top' down.
    double changedFraction(const Picture& other, int tolerance = 24, int top = 0) const;
    bool savePng(const std::string& path) const;
    // The rectangle (x, y from the top-left), clipped to the picture.
    Picture crop(int x, int y, int w, int h) const;
};

struct RunOptions {
    std::string screen = "1280x720x24";
    // A second X screen of this size on the same server ("" for none).
    std::string secondScreen;
    bool withData = true;
    // Bytes of a settings file to place in the run folder before start (empty: none).
    std::vector<uint8_t> prefs;
    bool writePrefs = false;
    // Extra environment entries, "NAME=value".
    std::vector<std::string> env;
    bool readOnlyFolder = false;
    // Files written into the run folder after the data files are copied (name, bytes):
    // a data file replaced by a damaged one before the program can read it.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> replaceFiles;
    // Start the program with SIGXFSZ ignored, so that a file size limit set later with
    // limitFileSize makes its writes fail with an error instead of ending it.
    bool ignoreFileSizeSignal = false;
    // A file size limit (RLIMIT_FSIZE, as `prlimit --fsize` sets it) in force from the start,
    // in bytes; negative for none. The program itself must then keep SIGXFSZ from ending it.
    long fileSizeLimit = -1;
    // Started from an empty working folder, as a host starts it: the build's run-folder
    // executable, which finds its data files beside itself (withData is then ignored).
    bool startedElsewhere = false;
    // Command-line arguments for the program.
    std::vector<std::string> args;
};

// A command's exit code and what it wrote to standard output and standard error.
struct CommandResult {
    int exitCode = -1;
    std::string out, err;
};
// What a shell command writes to standard output.
std::string commandOutput(const std::string& shellCommand);
// Runs the built program with these arguments and extra environment entries, without X.
CommandResult runProgramCommand(const std::vector<std::string>& args,
                                const std::vector<std::string>& env = {});

class ProgramRun {
  public:
    explicit ProgramRun(RunOptions options = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Starts Xvfb and the program; false if either fails to come up.
    bool start() { return startServer() && startProgram(); }
    // The two halves, for a test that makes windows of its own before the program starts:
    // the run folder and Xvfb, then the program with the options' arguments and environment
    // and these.
    bool startServer();
    bool startProgram(const std::vector<std::string>& moreArgs = {},
                      const std::vector<std::string>& moreEnv = {});
    // Another program on this run's server, on the given X screen, started in the run folder
    // with these arguments and environment entries; its standard output and error go to
    // outputPath. Returns its process id (or -1); the caller ends it and waits for it.
    int startBeside(int screen, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, const std::string& outputPath) const;
    // Ends the X server under the program's feet.
    void stopServer();
    // Sends a signal to the program's process.
    void signal(int sig);
    // The program's process id (-1 before it starts).
    int pid() const { return programPid_; }
    // The program's CPU time so far (user and system, all threads), in seconds.
    double cpuSeconds() const;
    // Waits for the program's window; returns its id ("" on timeout).
    std::string waitForWindow(double seconds = 20);
    void key(const std::string& keys);      // xdotool key names, space-separated
    void typeText(const std::string& text); // literal characters
    void mouseMove(int x, int y);
    void click(int button);
    void xdotool(const std::string& args); // raw arguments, DISPLAY set
    // Runs a shell command with DISPLAY set and returns its standard output.
    std::string command(const std::string& cmd) const { return run(cmd); }
    Picture screenshot() const;
    // Waits until app.log contains the line (exactly, as a whole line).
    bool waitForLogLine(const std::string& line, double seconds);
    std::string log() const;
    // Saves with "!" and returns the settings file it wrote (empty on timeout). Character keys
    // only act once the first intro is over, so "!" is pressed again until the file comes.
    std::vector<uint8_t> saveSettings(double seconds);
    // The end of the first intro, found by saving. The intro lasts longer than its ten
    // seconds when frames are slow, so tests wait for it rather than for a time.
    bool waitForIntroEnd(double seconds = 45) { return !saveSettings(seconds).empty(); }
    // The big title slides down through the main step's picture from about 11 to 17 s of its
    // program time, which slow frames stretch, so it is watched for rather than timed. Needs
    // an otherwise still picture (the swarm paused, a clear every frame, user mode): takes
    // screenshots a second apart until the picture has settled, the title has been seen
    // moving for two seconds running, and the picture is still again. Call it soon after the
    // intro's end, before the title comes.
    bool waitForTitleToPass(double seconds = 45);
    std::string prefsPath() const { return folder_ + "/Vellumora.pref"; }
    std::vector<std::string> logLines() const;
    // Waits for the process to end; returns its exit code, or -1 on timeout.
    int waitExit(double seconds);
    // ESC twice, the quick exit without the fade; returns the exit code as waitExit does.
    int quitAtOnce(double seconds = 15);
    bool running();
    // Limits the size of every file the running program writes (negative: no limit).
    bool limitFileSize(long bytes);
    void stop();
    // Window geometry as xdotool reports it.
    bool windowSize(int& w, int& h);
    std::string folder() const { return folder_; }
    std::string display() const { return ":" + std::to_string(displayNumber_); }
    std::string stdoutText() const;
    // Sleeps for the given seconds (only where a condition cannot be waited for).
    static void pause(double seconds);
    // Sleeps until 'seconds' after t0 (at once if that has passed).
    static void pauseUntil(std::chrono::steady_clock::time_point t0, double seconds);

  private:
    std::string run(const std::string& cmd) const;
    RunOptions options_;
    std::string folder_;
    std::string exePath_;
    std::string windowId_;
    int displayNumber_ = -1;
    int xvfbPid_ = -1;
    int programPid_ = -1;
    int exitCode_ = -1;
    bool exited_ = false;
};

std::vector<uint8_t> readFileBytes(const std::string& path);
// "!" pressed (by pressSave) every half second until the settings file at path is written
// whole: its bytes, or empty when the program ends or the seconds pass first. The file the
// program read at its start is removed first, so only a file written by this save counts.
std::vector<uint8_t> saveSettingsByKey(const std::string& path, double seconds,
                                       const std::function<void()>& pressSave,
                                       const std::function<bool()>& running);
// The whole text of a file ("" when it cannot be read), and a text's lines.
std::string fileText(const std::string& path);
std::vector<std::string> textLines(const std::string& text);
// Waits until the file holds the line (exactly, as a whole line).
bool waitForFileLine(const std::string& path, const std::string& line, double seconds);
// A process's CPU time so far (user and system, all threads), in seconds; -1 when it is gone.
double processCpuSeconds(int pid);
// A binary PPM (P6, comment lines allowed in its header); empty for anything else.
Picture pictureFromPpm(const std::string& data);
// The running process whose executable is exe, or 0.
int processOf(const std::string& exe);

// A folder of its own with OpenAL Soft's configuration for writing a run's mix to a WAV
// file there (whole only once the program has closed its device); removed with the object.
class RunMix {
  public:
    explicit RunMix(const std::string& fileName = "mix.wav");
    ~RunMix();
    RunMix(const RunMix&) = delete;
    RunMix& operator=(const RunMix&) = delete;
    const std::string& wav() const { return wav_; }
    // The environment a run writes its mix with.
    std::vector<std::string> env() const;

  private:
    std::string folder_, wav_, conf_;
};

class Prefs;
// Options that start the program with a settings file holding this record.
RunOptions withSettings(const Prefs& record);

// The log ends with the orderly end's closing lines (a gtest expectation).
void expectClosingLines(const ProgramRun& run);
void expectClosingLines(const std::vector<std::string>& lines, const std::string& log);
// The signal ends the program within half a second, with exit code 0 and the closing lines.
void expectCleanStop(ProgramRun& run, int sig);
