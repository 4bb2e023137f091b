// End-to-end harness: the real program in its own Xvfb, driven with xdotool.
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/prefs.h"

namespace fs = std::filesystem;

namespace {
// Runs the program on a virtual X server of its own and lets tests drive it and watch its log,
// screen and exit status. A ProgramRun goes through startServer, which makes the run folder and
// learns the display number, then startProgram, then waitForWindow, which stores the window id
// that the key calls send to; stop takes everything down again. The waits poll against a steady
// clock until a time limit. Free functions beside the class read files, run single commands and
// turn image data into a Picture.
double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// In a forked child: the environment entries, then the program with its arguments.
[[noreturn]] void execProgram(const std::string& exe, const std::vector<std::string>& args,
                              const std::vector<std::string>& env) {
    // putenv keeps the pointer it gets, so each entry needs a copy that stays alive until exec.
    // Entries add to the inherited environment, and a later one replaces an earlier one of the
    // same name.
    for (const auto& e : env)
        putenv(strdup(e.c_str()));
    std::vector<char*> argv = {const_cast<char*>("vellumora")};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only when execv fails; 127 is what a shell reports for a command not found. _exit
    // skips the exit handlers and buffered output that the child copied from the test process.
    _exit(127);
}
} // namespace

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
}

// Follows each process's exe link and returns the first match, or 0 for none. The comparison is
// exact, so exe must be an absolute path with its symbolic links resolved.
int processOf(const std::string& exe) {
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Taking an error code keeps read_symlink from throwing for a process that has just ended
        // or that belongs to another user; such a process is passed over.
        std::error_code ec;
        const fs::path target = fs::read_symlink(e.path() / "exe", ec);
        if (!ec && target == exe) return std::stoi(name);
    }
    return 0;
}

// writePrefs has to be set as well, since startServer ignores the bytes without it.
RunOptions withSettings(const Prefs& record) {
    RunOptions o;
    o.prefs.resize(Prefs::FileSize);
    prefsToBytes(record, o.prefs.data());
    o.writePrefs = true;
    return o;
}

// Averages all three channels together over x0 <= x < x1 and y0 <= y < y1: a single pixel (30, 60,
// 90) gives 180 / 3 = 60. An empty rectangle gives 0. The corners are not clamped here, so the
// caller must keep them inside the picture.
double Picture::mean(int x0, int y0, int x1, int y1) const {
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = at(x, y);
            sum += p[0] + p[1] + p[2];
            n += 3;
        }
    return n ? sum / n : 0;
}

// The standard deviation of all channel values around their joint mean, so an even but coloured
// area is not 0: pure green (0, 255, 0) has mean 85 and spread sqrt(43350 / 3), about 120.
double Picture::spread(int x0, int y0, int x1, int y1) const {
    const double m = mean(x0, y0, x1, y1);
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = at(x, y)[c] - m;
                sum += d * d;
                ++n;
            }
    return n ? std::sqrt(sum / n) : 0;
}

// Pictures of different sizes count as wholly changed. The rows above top are left out of both the
// count and the total. A pixel counts once, however many channels differ, and only when a
// difference exceeds the tolerance: with 24, a difference of 24 is still no change.
double Picture::changedFraction(const Picture& other, int tolerance, int top) const {
    if (other.width != width || other.height != height || width == 0) return 1.0;
    top = std::clamp(top, 0, height);
    long changed = 0;
    const long n = static_cast<long>(width) * height;
    const long first = static_cast<long>(width) * top;
    // With every row left out, the division at the end would be by zero.
    if (first == n) return 0;
    for (long i = first; i < n; ++i) {
        const uint8_t* a = &rgb[i * 3];
        const uint8_t* b = &other.rgb[i * 3];
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > tolerance) {
                ++changed;
                break;
            }
    }
    return static_cast<double>(changed) / (n - first);
}

// Goes through a temporary PPM beside the target, which ImageMagick's convert turns into the PNG.
// The path stands in single quotes in a shell command, so it must not contain one.
bool Picture::savePng(const std::string& path) const {
    const std::string ppm = path + ".ppm";
    FILE* f = std::fopen(ppm.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
    const int rc = std::system(("convert '" + ppm + "' '" + path + "' 2>/dev/null").c_str());
    std::remove(ppm.c_str());
    return rc == 0;
}

ProgramRun::ProgramRun(RunOptions options) : options_(std::move(options)) {}

ProgramRun::~ProgramRun() {
    stop();
}

// The DISPLAY assignment reaches only the first command of a pipeline and the redirection only the
// last, which is why screenshot wraps its pipeline in sh -c.
std::string ProgramRun::run(const std::string& cmd) const {
    return commandOutput("DISPLAY=" + display() + " " + cmd + " 2>/dev/null");
}

// Returns standard output alone; the exit status is dropped, so a command that fails silently
// looks like one that printed nothing.
std::string commandOutput(const std::string& full) {
    FILE* p = popen(full.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// Clamps both edges separately, so a part outside is cut off, not shifted in: x = -5 with w = 20
// keeps columns 0 to 14. Without any overlap the result is an empty picture.
Picture Picture::crop(int x, int y, int w, int h) const {
    Picture out;
    const int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
    const int x1 = std::clamp(x + w, 0, width), y1 = std::clamp(y + h, 0, height);
    if (x1 <= x0 || y1 <= y0) return out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.rgb.reserve(static_cast<size_t>(out.width) * out.height * 3);
    for (int row = y0; row < y1; ++row)
        out.rgb.insert(out.rgb.end(), at(x0, row), at(x0, row) + out.width * 3);
    return out;
}

// Runs the program to its end in a temporary folder and waits without a time limit. Output goes to
// files instead of pipes, so the child cannot block on a full pipe while nobody reads.
CommandResult runProgramCommand(const std::vector<std::string>& args,
                                const std::vector<std::string>& env) {
    CommandResult r;
    char tmpl[] = "/tmp/vellumora-cmd-XXXXXX";
    if (!mkdtemp(tmpl)) return r;
    const std::string dir = tmpl;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execProgram(std::string(VELLUMORA_RUN_DIR) + "/vellumora", args, env);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An end by signal becomes 128 plus its number, as in a shell: SIGTERM, 15, gives 143.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto text = [](const std::string& path) {
        const std::vector<uint8_t> b = readFileBytes(path);
        return std::string(b.begin(), b.end());
    };
    r.out = text(dir + "/out");
    r.err = text(dir + "/err");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return r;
}

// The minus sign addresses the process group that the Xvfb child made for itself. Waiting reaps
// it, and the -1 turns a second call into a no-op.
void ProgramRun::stopServer() {
    if (xvfbPid_ <= 0) return;
    kill(-xvfbPid_, SIGTERM);
    waitpid(xvfbPid_, nullptr, 0);
    xvfbPid_ = -1;
}

// Reaches the program alone, not its group as stop does. Once the exit status has been collected
// the system may give the number to another process, hence the check of exited_.
void ProgramRun::signal(int sig) {
    if (programPid_ > 0 && !exited_) kill(programPid_, sig);
}

double processCpuSeconds(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Fields after the command name, which sits in parentheses and may hold spaces.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the parenthesis and the space after it, so the first word read is field 3, where the
    // loop starts counting. Fields 14 and 15 are user and system time in clock ticks: 250 + 50
    // ticks at 100 a second make 3 seconds.
    std::istringstream is(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && is >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProgramRun::cpuSeconds() const {
    return processCpuSeconds(programPid_);
}

// Fills the run folder first, then starts Xvfb and waits for its display number. On failure it
// returns false and leaves what was already made for stop to clear up.
bool ProgramRun::startServer() {
    char tmpl[] = "/tmp/vellumora-e2e-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    folder_ = tmpl;
    const fs::path runDir = VELLUMORA_RUN_DIR;
    if (options_.withData && !options_.startedElsewhere) {
        for (const auto& e : fs::directory_iterator(runDir)) {
            const std::string name = e.path().filename().string();
            // The executable is started from another path, and a log or settings file left in the
            // build's folder must not pass for one of this run.
            if (name == "vellumora" || name == "app.log" || name == "Vellumora.pref") continue;
            if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(folder_) / name);
        }
    }
    // Comes after the copying, so that a replacement wins over the data file of the same name.
    for (const auto& [name, bytes] : options_.replaceFiles) {
        std::ofstream(folder_ + "/" + name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    if (options_.writePrefs) {
        std::ofstream(folder_ + "/Vellumora.pref", std::ios::binary)
            .write(reinterpret_cast<const char*>(options_.prefs.data()),
                   static_cast<std::streamsize>(options_.prefs.size()));
    }
    exePath_ = (runDir / "vellumora").string();
    if (!options_.withData && !options_.startedElsewhere) {
        // Run from the build's run folder, the executable would find its data files there:
        // a copy in a folder of its own keeps the run without any.
        const fs::path bin = fs::path(folder_) / "bin";
        std::error_code ec;
        fs::create_directories(bin, ec);
        fs::copy_file(exePath_, bin / "vellumora", fs::copy_options::overwrite_existing, ec);
        exePath_ = (bin / "vellumora").string();
    }
    // Has to follow all the writing above; stop gives the write permission back before it deletes
    // the folder.
    if (options_.readOnlyFolder) chmod(folder_.c_str(), 0555);

    // Xvfb picks a free display itself and writes its number to the pipe.
    int fds[2];
    if (pipe(fds) != 0) return false;
    xvfbPid_ = fork();
    if (xvfbPid_ == 0) {
        close(fds[0]);
        // A group of its own lets stopServer signal the server by group.
        setpgid(0, 0);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        if (options_.secondScreen.empty())
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                   options_.screen.c_str(), "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
        else
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                   options_.screen.c_str(), "-screen", "1", options_.secondScreen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must give up its write end, or the read below would never see the end of the pipe
    // when Xvfb quits without a number.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // No digits means that the server ended early or could not be started.
    if (number.empty()) return false;
    displayNumber_ = std::atoi(number.c_str());
    return true;
}

// Needs the display number from startServer. True means only that the fork worked: a program that
// could not be executed shows up later as exit code 127, and an unreachable folder as 126.
bool ProgramRun::startProgram(const std::vector<std::string>& moreArgs,
                              const std::vector<std::string>& moreEnv) {
    if (displayNumber_ < 0) return false;
    const std::string exe = exePath_;
    std::vector<std::string> args = options_.args;
    args.insert(args.end(), moreArgs.begin(), moreArgs.end());
    programPid_ = fork();
    if (programPid_ == 0) {
        // Makes the program the leader of a group, so that stop can kill it together with any
        // children that stayed in the group.
        setpgid(0, 0);
        if (chdir(folder_.c_str()) != 0) _exit(126);
        // Lies beside the run folder, not in it, so a read-only folder does not prevent it and it
        // does not appear among the program's files. stdoutText and stop build the same name again
        // from folder_.
        const std::string out = "/tmp/" + fs::path(folder_).filename().string() + ".stdout";
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        // While the signal is ignored, a write beyond the limit fails with an error instead of
        // ending the program. The leading colons are needed because ProgramRun has a signal method
        // of its own.
        if (options_.ignoreFileSizeSignal) ::signal(SIGXFSZ, SIG_IGN); // kept across exec
        if (options_.fileSizeLimit >= 0) {
            // The soft limit only, so that limitFileSize can lift it later.
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(options_.fileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        setenv("DISPLAY", display().c_str(), 1);
        // The entries of this call come last and so win over those of the options. Both are
        // applied after DISPLAY is set and could replace it.
        std::vector<std::string> env = options_.env;
        env.insert(env.end(), moreEnv.begin(), moreEnv.end());
        execProgram(exe, args, env);
    }
    return programPid_ > 0;
}

// Starts a second copy on the given screen of the same server and returns its process id, or -1.
// The id is not stored, so stop does not end this process: the caller has to end it and wait for
// it.
int ProgramRun::startBeside(int screen, const std::vector<std::string>& args,
                            const std::vector<std::string>& env,
                            const std::string& outputPath) const {
    if (displayNumber_ < 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(folder_.c_str()) != 0) _exit(126);
        const int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("DISPLAY", (display() + "." + std::to_string(screen)).c_str(), 1);
        execProgram(exePath_, args, env);
    }
    return pid;
}

std::string ProgramRun::stdoutText() const {
    return fileText("/tmp/" + fs::path(folder_).filename().string() + ".stdout");
}

// Takes the first window whose whole title matches and stores its id, which key, typeText,
// mouseMove and windowSize depend on. Gives up before the time limit when the program has ended.
std::string ProgramRun::waitForWindow(double seconds) {
    const auto t0 = std::chrono::steady_clock::now();
    while (secondsSince(t0) < seconds) {
        std::string out = run("xdotool search --name '^Vellumora$'");
        std::istringstream is(out);
        std::string id;
        if (is >> id) {
            windowId_ = id;
            return id;
        }
        if (!running()) return "";
        pause(0.1);
    }
    return "";
}

void ProgramRun::key(const std::string& keys) {
    run("xdotool key --window " + windowId_ + " --delay 60 " + keys);
}

// The text is put in single quotes for the shell, so it must not contain one.
void ProgramRun::typeText(const std::string& text) {
    run("xdotool type --window " + windowId_ + " --delay 60 '" + text + "'");
}

void ProgramRun::mouseMove(int x, int y) {
    run("xdotool mousemove --window " + windowId_ + " " + std::to_string(x) + " " +
        std::to_string(y));
}

// Clicks wherever the pointer is, so mouseMove comes first.
void ProgramRun::click(int button) {
    run("xdotool click " + std::to_string(button));
}

void ProgramRun::xdotool(const std::string& args) {
    run("xdotool " + args);
}

// Reads a binary PPM. A bad header gives an empty picture; data that stops early leaves the
// remaining pixels black, because resize fills them with zeros.
Picture pictureFromPpm(const std::string& data) {
    Picture pic;
    std::istringstream is(data);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    // The header may carry comment lines ("# ...") between its fields.
    auto field = [&is](int& v) {
        while (is >> std::ws && is.peek() == '#')
            is.ignore(1 << 20, '\n');
        is >> v;
    };
    is >> magic;
    field(w);
    field(h);
    field(maxv);
    if (magic != "P6" || w <= 0 || h <= 0) return pic;
    // Exactly one whitespace byte parts the header from the pixels. Skipping all whitespace would
    // also swallow first pixel bytes that happen to be 10 or 32.
    is.get();
    pic.width = w;
    pic.height = h;
    pic.rgb.resize(static_cast<size_t>(w) * h * 3);
    is.read(reinterpret_cast<char*>(pic.rgb.data()), static_cast<std::streamsize>(pic.rgb.size()));
    return pic;
}

Picture ProgramRun::screenshot() const {
    return pictureFromPpm(run("sh -c \"xwd -root -silent | convert xwd:- ppm:-\""));
}

std::string fileText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream is(text);
    std::string line;
    while (std::getline(is, line))
        lines.push_back(line);
    return lines;
}

// Reads the whole file again on each round and compares complete lines, so a line written before
// the call counts too.
bool waitForFileLine(const std::string& path, const std::string& line, double seconds) {
    const auto t0 = std::chrono::steady_clock::now();
    while (secondsSince(t0) < seconds) {
        for (const auto& l : textLines(fileText(path)))
            if (l == line) return true;
        ProgramRun::pause(0.05);
    }
    return false;
}

std::string ProgramRun::log() const {
    return fileText(folder_ + "/app.log");
}

std::vector<std::string> ProgramRun::logLines() const {
    return textLines(log());
}

bool ProgramRun::waitForLogLine(const std::string& line, double seconds) {
    return waitForFileLine(folder_ + "/app.log", line, seconds);
}

// Presses the key again every half second until a file of the full size appears, so a lost key
// press or a half-written file only costs another round. Several saves may therefore happen.
// Returns an empty vector when time runs out or the program ends.
std::vector<uint8_t> saveSettingsByKey(const std::string& path, double seconds,
                                       const std::function<void()>& pressSave,
                                       const std::function<bool()>& running) {
    // Without this, a file from an earlier save would pass for the new one.
    std::remove(path.c_str());
    const auto t0 = std::chrono::steady_clock::now();
    while (secondsSince(t0) < seconds) {
        pressSave();
        ProgramRun::pause(0.5);
        std::vector<uint8_t> bytes = readFileBytes(path);
        if (bytes.size() == static_cast<size_t>(Prefs::FileSize)) return bytes;
        if (!running()) break;
    }
    return {};
}

std::vector<uint8_t> ProgramRun::saveSettings(double seconds) {
    return saveSettingsByKey(
        prefsPath(), seconds, [this] { typeText("!"); }, [this] { return running(); });
}

bool ProgramRun::waitForTitleToPass(double seconds) {
    // A paused swarm with a clear every frame leaves the picture unchanged to the pixel; the
    // sliding title changes well over 0.2 % of it from one second to the next, for several
    // seconds. The keys that set the picture up change it once, so the picture must first
    // settle, and only motion that lasts counts as the title.
    constexpr double Moving = 0.002, Still = 0.0005;
    enum { Settling, Watching, Passing } phase = Settling;
    int movingPairs = 0;
    Picture before = screenshot();
    const auto t0 = std::chrono::steady_clock::now();
    while (secondsSince(t0) < seconds && running()) {
        pause(1.0);
        Picture now = screenshot();
        // Compares shots about a second apart, without the status strip and ignoring channel
        // differences up to 24.
        const double change = before.changedFraction(now, 24, StatusStrip);
        before = std::move(now);
        if (phase == Settling) {
            if (change <= Still) phase = Watching;
        } else if (phase == Watching) {
            // A quiet pair starts the count again: changes of 0.003, 0.001, 0.004 and 0.003 count
            // 1, 0, 1, 2, and only the last moves on to Passing. The wait then ends at the first
            // change of at most 0.0005.
            movingPairs = change > Moving ? movingPairs + 1 : 0;
            if (movingPairs >= 2) phase = Passing;
        } else if (change <= Still) {
            return true;
        }
    }
    return false;
}

// Checks without blocking and collects the exit status when the program has ended. That can be
// done only once per process, so the result is kept in exited_ and exitCode_ for later calls.
bool ProgramRun::running() {
    if (exited_ || programPid_ <= 0) return false;
    int status = 0;
    const pid_t r = waitpid(programPid_, &status, WNOHANG);
    if (r == programPid_) {
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

// Changes the limit of the running program from outside. A negative value raises the soft limit
// back to the hard one, which needs no special rights because the hard limit was never lowered.
bool ProgramRun::limitFileSize(long bytes) {
    if (!running()) return false;
    rlimit limit{};
    if (prlimit(programPid_, RLIMIT_FSIZE, nullptr, &limit) != 0) return false;
    limit.rlim_cur = bytes < 0 ? limit.rlim_max : static_cast<rlim_t>(bytes);
    return prlimit(programPid_, RLIMIT_FSIZE, &limit, nullptr) == 0;
}

int ProgramRun::quitAtOnce(double seconds) {
    key("Escape");
    key("Escape");
    return waitExit(seconds);
}

// Returns the program's exit code, or -1 when it was still running at the time limit or was never
// started.
int ProgramRun::waitExit(double seconds) {
    const auto t0 = std::chrono::steady_clock::now();
    while (secondsSince(t0) < seconds) {
        if (!running()) return exited_ ? exitCode_ : -1;
        pause(0.05);
    }
    return -1;
}

bool ProgramRun::windowSize(int& w, int& h) {
    const std::string out = run("xdotool getwindowgeometry --shell " + windowId_);
    w = h = 0;
    std::istringstream is(out);
    std::string line;
    while (std::getline(is, line)) {
        // rfind from position 0 tests whether the line starts with the name; the offsets 6 and 7
        // are the lengths of "WIDTH=" and "HEIGHT=".
        if (line.rfind("WIDTH=", 0) == 0) w = std::atoi(line.c_str() + 6);
        if (line.rfind("HEIGHT=", 0) == 0) h = std::atoi(line.c_str() + 7);
    }
    return w > 0 && h > 0;
}

// Ends the program before the server it is connected to, then removes the files. Each step checks
// and clears its own mark, so the destructor may call this again after a test has done so.
void ProgramRun::stop() {
    if (programPid_ > 0 && running()) {
        kill(-programPid_, SIGKILL);
        waitpid(programPid_, nullptr, 0);
        exited_ = true;
    }
    programPid_ = -1;
    stopServer();
    // With the variable set, the folder and the captured output stay for a look after the run.
    if (!folder_.empty() && !getenv("VELLUMORA_KEEP_E2E")) {
        chmod(folder_.c_str(), 0755);
        std::error_code ec;
        fs::remove_all(folder_, ec);
        std::remove(("/tmp/" + fs::path(folder_).filename().string() + ".stdout").c_str());
        folder_.clear();
    }
}

void ProgramRun::pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Measures from a fixed start, so the time spent on steps in between does not add up: 1.2 seconds
// after t0, a target of 2 pauses for 0.8.
void ProgramRun::pauseUntil(std::chrono::steady_clock::time_point t0, double seconds) {
    const double left = seconds - secondsSince(t0);
    if (left > 0) pause(left);
}

// Writes a configuration that makes OpenAL Soft send its mix to a WAV file instead of a sound
// device. It takes effect only in a program started with the entries from env().
RunMix::RunMix(const std::string& fileName) {
    char pattern[] = "/tmp/vellumora-run-mix-XXXXXX";
    const char* made = mkdtemp(pattern);
    folder_ = made ? made : "/tmp";
    wav_ = folder_ + "/" + fileName;
    conf_ = folder_ + "/alsoft.conf";
    std::ofstream(conf_) << "[general]\ndrivers=wave\nsample-type=int16\n[wave]\nfile=" << wav_
                         << "\n";
}

RunMix::~RunMix() {
    std::error_code ec;
    // When no folder could be made, folder_ is /tmp itself, which must not be deleted.
    if (folder_ != "/tmp") std::filesystem::remove_all(folder_, ec);
}

std::vector<std::string> RunMix::env() const {
    return {"ALSOFT_CONF=" + conf_, "ALSOFT_DRIVERS=wave"};
}

void expectClosingLines(const std::vector<std::string>& lines, const std::string& log) {
    const std::vector<std::string> closing = {"", "Shutting down...", "Destroying window...", "Fin",
                                              ""};
    // A failed ASSERT returns from this function, so the iterator below never starts before the
    // first line. With 7 lines and 5 closing ones, the tail begins at index 2.
    ASSERT_GE(lines.size(), closing.size()) << log;
    const std::vector<std::string> tail(lines.end() - static_cast<long>(closing.size()),
                                        lines.end());
    EXPECT_EQ(tail, closing) << log;
}

void expectClosingLines(const ProgramRun& run) {
    expectClosingLines(run.logLines(), run.log());
}

// Exit code 0 shows that the program handled the signal: being ended by SIGTERM would give 143.
// The wait is much longer than the half second allowed, so a slow stop still reports its code and
// its time separately.
void expectCleanStop(ProgramRun& run, int sig) {
    const auto t0 = std::chrono::steady_clock::now();
    run.signal(sig);
    const int code = run.waitExit(5);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(code, 0) << run.stdoutText();
    EXPECT_LE(took, 0.5);
    expectClosingLines(run);
}
