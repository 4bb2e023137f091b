// End-to-end harness on a headless sway.
#include "support/sway_run.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}
// Single-quotes a string for the shell. An inner quote closes the string, adds an escaped quote
// and opens it again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
// A compositor in a process group of its own, its output in logPath, in the runtime folder
// with a clean environment (these entries and PATH, HOME and XDG_RUNTIME_DIR there); as user
// nobody when the test runs as root (sway refuses root). Its process id, or -1.
int startCompositor(const std::string& runtime, const std::string& logPath,
                    const std::vector<std::string>& env, std::vector<std::string> argv) {
    const bool asRoot = geteuid() == 0;
    // setpriv replaces itself with the command it is given, so the process id returned below is
    // still the compositor's own.
    if (asRoot)
        argv.insert(argv.begin(),
                    {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    const pid_t pid = fork();
    // The parent leaves here, with -1 if the fork failed. Everything below runs in the child and
    // must end in exec or _exit, never in a return into the test's code.
    if (pid != 0) return pid;
    // The group's id equals the child's process id, which is what lets stopCompositor signal the
    // whole group through the negated id.
    setpgid(0, 0);
    // Opened before setpriv drops the rights: nobody could not create a file in the run folder,
    // but an inherited descriptor keeps working.
    const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    if (chdir(runtime.c_str()) != 0) _exit(126);
    // Keeps the test's own session, such as its DISPLAY or WAYLAND_DISPLAY, from reaching the
    // compositor.
    clearenv();
    setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
    setenv("HOME", runtime.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // putenv keeps the pointer it is given instead of copying, so each entry gets memory of its
    // own that lasts until exec.
    for (const std::string& e : env)
        putenv(strdup(e.c_str()));
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}
} // namespace

SwayRun::SwayRun(SwayOptions options) : options_(std::move(options)) {}

SwayRun::~SwayRun() {
    stop();
}

// Meaningful only once start has found the sockets. startWeston sets no ipc_, so SWAYSOCK is empty
// there.
std::vector<std::string> SwayRun::clientEnv() const {
    return {"XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY=" + socket_, "SWAYSOCK=" + ipc_};
}

// Builds the run folder, starts the compositor, waits for its sockets and then for an answer, and
// last starts the pointer helper if one is wanted. After a false return, whatever was already made
// is left for stop, which the destructor calls.
bool SwayRun::start() {
    char tmpl[] = "/tmp/vellumora-sway-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    folder_ = tmpl;
    // Readable by nobody: the compositor reads its configuration here.
    chmod(folder_.c_str(), 0755);
    const fs::path runDir = VELLUMORA_RUN_DIR;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(runDir)) {
        const std::string name = e.path().filename().string();
        // An old log or settings file copied along would be taken for this run's output by the
        // waits that read them.
        if (name == "app.log" || name == "Vellumora.pref") continue;
        if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(folder_) / name, ec);
    }
    runtime_ = folder_ + "/runtime";
    fs::create_directory(runtime_, ec);
    // A runtime folder has to be closed to everyone but its owner.
    chmod(runtime_.c_str(), 0700);
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        const passwd* nobody = getpwnam("nobody");
        const group* nogroup = getgrnam("nogroup");
        // The compositor will run as nobody and must own this folder to create its sockets in it.
        if (!nobody || !nogroup || chown(runtime_.c_str(), nobody->pw_uid, nogroup->gr_gid) != 0)
            return false;
    }
    const std::string config = folder_ + "/sway.config";
    {
        std::ofstream c(config);
        c << "xwayland disable\n";
        for (int i = 1; i <= options_.outputs; ++i)
            c << "output HEADLESS-" << i << " resolution " << options_.resolution << " scale "
              << options_.scale << "\n";
        // No bar: the program's own surfaces are what the screenshots show.
        c << "default_border none\n";
    }
    chmod(config.c_str(), 0644);
    const std::string logPath = folder_ + "/sway.log";
    // weston takes its size from the command line, so the sway configuration, the socket search
    // and the pointer helper below play no part for it.
    if (options_.weston) return startWeston(logPath);
    swayPid_ = startCompositor(runtime_, logPath,
                               {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                                "WLR_LIBINPUT_NO_DEVICES=1",
                                "WLR_HEADLESS_OUTPUTS=" + std::to_string(options_.outputs)},
                               {"sway", "-c", config});
    if (swayPid_ < 0) return false;
    // The runtime folder is the compositor's alone, so the first socket name it takes is
    // free; it is read from the folder once there.
    const auto t0 = Clock::now();
    while (secondsSince(t0) < 20 && (socket_.empty() || ipc_.empty())) {
        for (const auto& e : fs::directory_iterator(runtime_, ec)) {
            const std::string name = e.path().filename().string();
            // A lock file such as wayland-1.lock lies beside the socket wayland-1 and must not be
            // mistaken for it.
            if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                socket_ = name;
            if (name.rfind("sway-ipc.", 0) == 0) ipc_ = e.path().string();
        }
        // Notices a compositor that died at start without waiting out the 20 seconds. The call
        // also reaps it, so the id is cleared to keep stopCompositor from signalling a process
        // that is no longer ours.
        if (waitpid(swayPid_, nullptr, WNOHANG) == swayPid_) {
            swayPid_ = -1;
            return false;
        }
        ProgramRun::pause(0.05);
    }
    if (socket_.empty() || ipc_.empty()) return false;
    // Ready once it answers.
    while (secondsSince(t0) < 20 &&
           swaymsg("-t get_outputs").find("HEADLESS-") == std::string::npos)
        ProgramRun::pause(0.05);
    if (!options_.pointer) return true;
    // The first pipe feeds the helper's standard input, the second brings back its ready message.
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pointerPid_ = fork();
    if (pointerPid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // If the child kept this write end, its standard input would never reach end of file when
        // stopCompositor closes pointerInput_.
        close(in[1]);
        close(out[0]);
        for (const std::string& e : clientEnv())
            putenv(strdup(e.c_str()));
        execl(POINTER_DEVICE, "pointer_device", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    // With the parent's copy closed, a helper that dies early ends the read below with 0 bytes
    // instead of blocking it.
    close(out[1]);
    pointerInput_ = in[1];
    char ready[6] = {};
    // The buffer has six zeroed bytes and at most five are read, so the text is always terminated
    // for strcmp. A shorter read counts as failure.
    const bool ok = read(out[0], ready, 5) == 5 && std::strcmp(ready, "ready") == 0;
    close(out[0]);
    return ok;
}

bool SwayRun::startWeston(const std::string& logPath) {
    // Its socket in a runtime folder of its own: the name is free there.
    socket_ = "vellumora-test";
    // A resolution of 1280x720 splits into --width=1280 and --height=720.
    const size_t x = options_.resolution.find('x');
    const std::string width = "--width=" + options_.resolution.substr(0, x);
    const std::string height = "--height=" + options_.resolution.substr(x + 1);
    swayPid_ = startCompositor(runtime_, logPath, {},
                               {"weston", "--backend=headless-backend.so", "--socket=" + socket_,
                                width, height, "--idle-time=0"});
    if (swayPid_ < 0) return false;
    const auto t0 = Clock::now();
    while (secondsSince(t0) < 20 && !fs::exists(runtime_ + "/" + socket_)) {
        if (waitpid(swayPid_, nullptr, WNOHANG) == swayPid_) {
            swayPid_ = -1;
            return false;
        }
        ProgramRun::pause(0.05);
    }
    return fs::exists(runtime_ + "/" + socket_);
}

// True means only that the fork worked. A child that cannot enter the folder ends with 126 and one
// that cannot be executed with 127, which waitExit then reports.
bool SwayRun::startProgram(const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
    if (socket_.empty()) return false;
    // Clears the result of an earlier program, so that one compositor can serve several runs in
    // turn.
    exited_ = false;
    exitCode_ = -1;
    programPid_ = fork();
    if (programPid_ == 0) {
        setpgid(0, 0);
        if (chdir(folder_.c_str()) != 0) _exit(126);
        const int fd = open((folder_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        // Leaves the program no X display to connect to, only the Wayland socket.
        unsetenv("DISPLAY");
        for (const std::string& e : clientEnv())
            putenv(strdup(e.c_str()));
        // Set after the client entries, so an entry of the same name given by the caller replaces
        // theirs.
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        std::vector<char*> argv = {const_cast<char*>("vellumora")};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv((folder_ + "/vellumora").c_str(), argv.data());
        _exit(127);
    }
    return programPid_ > 0;
}

// The helper goes before the compositor it is connected to. Each id is reset to -1 once reaped, so
// a second call does nothing.
void SwayRun::stopCompositor() {
    if (pointerInput_ >= 0) close(pointerInput_);
    pointerInput_ = -1;
    if (pointerPid_ > 0) {
        kill(pointerPid_, SIGTERM);
        waitpid(pointerPid_, nullptr, 0);
    }
    pointerPid_ = -1;
    if (swayPid_ > 0) {
        kill(-swayPid_, SIGTERM);
        waitpid(swayPid_, nullptr, 0);
    }
    swayPid_ = -1;
}

// The command passes through two shells, the one commandOutput uses and the inner sh, hence the
// quoting. Wrapping it in sh makes the environment apply to every part of a pipeline, not just to
// its first command.
std::string SwayRun::command(const std::string& cmd) const {
    std::string full = "env -u DISPLAY";
    for (const std::string& e : clientEnv())
        full += " " + quoted(e);
    return commandOutput(full + " sh -c " + quoted(cmd) + " 2>/dev/null");
}

// wtype's virtual keyboard lives only as long as wtype runs: the pause before the first key
// lets the clients bind it, the delay between keys lets each reach a frame of its own.
void SwayRun::key(const std::vector<std::string>& keysyms) const {
    std::string cmd = "wtype -s 500 -d 80";
    for (const std::string& k : keysyms)
        cmd += " -k " + quoted(k);
    command(cmd);
}

void SwayRun::typeText(const std::string& text) const {
    // The double dash keeps text that begins with a dash from being read as an option.
    command("wtype -s 500 -d 80 -- " + quoted(text));
}

std::vector<uint8_t> SwayRun::saveSettings(double seconds) {
    return saveSettingsByKey(
        folder_ + "/Vellumora.pref", seconds, [this] { typeText("!"); },
        [this] { return running(); });
}

int SwayRun::quitAtOnce(double seconds) {
    key({"Escape", "Escape"});
    return waitExit(seconds);
}

void SwayRun::pointerTo(int x, int y) const {
    swaymsg("seat seat0 cursor set " + std::to_string(x) + " " + std::to_string(y));
}

void SwayRun::pointerBy(int dx, int dy) const {
    swaymsg("seat seat0 cursor move " + std::to_string(dx) + " " + std::to_string(dy));
}

// The pauses keep press and release apart, so that a client can handle each in a frame of its own.
void SwayRun::click(const std::string& button) const {
    swaymsg("seat seat0 cursor press " + button);
    ProgramRun::pause(0.4);
    swaymsg("seat seat0 cursor release " + button);
    ProgramRun::pause(0.4);
}

std::vector<std::string> SwayRun::outputs() const {
    std::vector<std::string> names;
    std::istringstream is(swaymsg("-t get_outputs -r"));
    for (std::string line; std::getline(is, line);) {
        // Takes one name from each matching line: "name": "HEADLESS-1" gives HEADLESS-1, cut at
        // the closing quote.
        const size_t at = line.find("\"name\": \"HEADLESS-");
        if (at == std::string::npos) continue;
        const size_t start = line.find("HEADLESS-", at);
        names.push_back(line.substr(start, line.find('"', start) - start));
    }
    return names;
}

Picture SwayRun::screenshot(const std::string& output) const {
    // Without an output name grim captures all outputs in one picture. If it fails there is no PPM
    // to parse and the picture comes back empty.
    return pictureFromPpm(
        command("grim -t ppm " + (output.empty() ? std::string() : "-o " + quoted(output)) + " -"));
}

void SwayRun::signal(int sig) {
    if (programPid_ > 0 && !exited_) kill(programPid_, sig);
}

// Polls without blocking. A process can be reaped only once, so its result is kept in exitCode_
// and later calls answer from exited_. An end by signal becomes 128 plus its number, so SIGKILL
// gives 137.
bool SwayRun::running() {
    if (exited_ || programPid_ <= 0) return false;
    int status = 0;
    if (waitpid(programPid_, &status, WNOHANG) == programPid_) {
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

// Also returns -1 at once when no program was started. It relies on running to reap the process
// and record the code.
int SwayRun::waitExit(double seconds) {
    const auto t0 = Clock::now();
    while (secondsSince(t0) < seconds) {
        if (!running()) return exited_ ? exitCode_ : -1;
        ProgramRun::pause(0.01);
    }
    return -1;
}

double SwayRun::cpuSeconds() const {
    return processCpuSeconds(programPid_);
}

std::string SwayRun::log() const {
    return fileText(folder_ + "/app.log");
}

std::vector<std::string> SwayRun::logLines() const {
    return textLines(log());
}

bool SwayRun::waitForLogLine(const std::string& line, double seconds) {
    return waitForFileLine(folder_ + "/app.log", line, seconds);
}

std::string SwayRun::stdoutText() const {
    return fileText(folder_ + "/stdout");
}

// The process id is not recorded here, so stop does not end this client; the caller has to end it
// and wait for it. It leads its own group, so the shell and its children can be signalled
// together.
int SwayRun::startClient(const std::string& shellCommand) const {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(folder_.c_str()) != 0) _exit(126);
        unsetenv("DISPLAY");
        for (const std::string& e : clientEnv())
            putenv(strdup(e.c_str()));
        execl("/bin/sh", "sh", "-c", shellCommand.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void SwayRun::stop() {
    // running also reaps a program that has already ended, so the kill below is sent only to one
    // not yet waited for.
    if (programPid_ > 0 && running()) {
        // Kills the whole group, including processes the program started, before the folder they
        // work in is removed.
        kill(-programPid_, SIGKILL);
        waitpid(programPid_, nullptr, 0);
        exited_ = true;
    }
    programPid_ = -1;
    stopCompositor();
    // Setting VELLUMORA_KEEP_E2E, even to nothing, keeps the folder for inspection. Otherwise the
    // path is cleared after removal, so the destructor can call stop again without harm.
    if (!folder_.empty() && !getenv("VELLUMORA_KEEP_E2E")) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}
