// The program as XScreenSaver's one hack, set up as the README tells a new user to: the
// daemon on its own Xvfb starts it on activation, the root window shows the intro and then
// the moving swarm, and deactivation ends it at once and cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/own_pictures.h"
#include "support/program_run.h"
#include "support/readme_text.h"
#include "support/screen_measures.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string readText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The fields of /proc/PID/stat after the command name: [0] the state, [49] the exit status a
// zombie leaves for its parent. Empty when the process is gone.
std::vector<std::string> procStat(pid_t pid) {
    const std::string text = readText("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = text.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) return fields;
    std::istringstream is(text.substr(close + 1));
    std::string f;
    while (is >> f)
        fields.push_back(f);
    return fields;
}

// The README's command for a user without a ~/.xscreensaver, word for word.
std::string readmeCommand() {
    return ::readmeCommand("In a screen saver", "' > ~/.xscreensaver");
}

// The XScreenSaver daemon on the run's display with a home of its own, whose settings are
// what the README's command writes, with the full path of a copy of the build's program in
// the run folder, as the README says for a program not installed under /usr. The daemon looks
// for a hack's name in its own hack folder first, where an installed package puts one: a
// decoy of that name ahead of the copy on its path stands for that one, and must not be what
// runs. The daemon refuses to launch hacks as root, so a root test runs it as nobody, with a
// home nobody owns and a run folder nobody can read.
class Daemon {
  public:
    explicit Daemon(ProgramRun& run) : run_(run) {}
    ~Daemon() {
        if (pid_ > 0) {
            kill(-pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    std::string hack() const { return run_.folder() + "/vellumora"; }
    std::string home() const { return run_.folder() + "/home"; }
    std::string log() const { return readText(run_.folder() + "/daemon.log"); }
    // More lines for its settings file, as the user's settings program writes them.
    std::string moreSettings;

    bool start() {
        const std::string folder = run_.folder();
        chmod(folder.c_str(), 0755);
        std::error_code ec;
        fs::copy_file(fs::path(VELLUMORA_RUN_DIR) / "vellumora", hack(), ec);
        if (ec) return false;
        chmod(hack().c_str(), 0755);
        fs::create_directory(home(), ec);
        const std::string command = readmeCommand();
        if (command.empty()) return false;
        // Run by a shell as the user would type it, in the daemon's home.
        const std::string script = folder + "/readme_command.sh";
        std::ofstream(script) << command << "\n";
        const std::string write = "env HOME='" + home() + "' sh '" + script + "'";
        if (std::system(write.c_str()) != 0) return false;
        if (!nameTheCopy()) return false;
        if (!makeDecoy()) return false;
        // Lines of the user's own, as the settings program adds them.
        if (!moreSettings.empty())
            std::ofstream(home() + "/.xscreensaver", std::ios::app) << moreSettings;
        const bool asRoot = geteuid() == 0;
        if (asRoot) {
            const passwd* nobody = getpwnam("nobody");
            const group* nogroup = getgrnam("nogroup");
            if (!nobody || !nogroup) return false;
            for (const std::string& p : {home(), home() + "/.xscreensaver"})
                if (chown(p.c_str(), nobody->pw_uid, nogroup->gr_gid) != 0) return false;
        }
        // The daemon's helper exits without waiting for the hack it killed: the test takes
        // over such orphans, so it sees the hack's exit status.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const std::string logPath = folder + "/daemon.log";
        const std::string display = run_.display();
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            if (chdir(home().c_str()) != 0) _exit(126);
            const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            setenv("HOME", home().c_str(), 1);
            setenv("DISPLAY", display.c_str(), 1);
            const char* path = std::getenv("PATH");
            setenv("PATH",
                   (decoyFolder() + ":" + folder + ":" + (path ? path : "/usr/bin:/bin")).c_str(),
                   1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_STATE_HOME");
            if (asRoot)
                execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                       "xscreensaver", "-no-splash", "-verbose", static_cast<char*>(nullptr));
            else
                execlp("xscreensaver", "xscreensaver", "-no-splash", "-verbose",
                       static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) return false;
        // Ready once it answers on the display.
        const auto t0 = Clock::now();
        while (secondsSince(t0) < 20) {
            if (run_.command("xscreensaver-command -time").find("screen") != std::string::npos)
                return true;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            ProgramRun::pause(0.1);
        }
        return false;
    }

  private:
    std::string decoyFolder() const { return run_.folder() + "/hacks"; }
    // The programs line names the build's copy by its full path.
    bool nameTheCopy() const {
        const std::string path = home() + "/.xscreensaver";
        std::string text = readText(path);
        const std::string entry = " vellumora --root";
        const size_t at = text.find(entry);
        if (at == std::string::npos) return false;
        text.replace(at, entry.size(), " " + hack() + " --root");
        std::ofstream out(path, std::ios::trunc);
        out << text;
        return static_cast<bool>(out);
    }
    // A program of the hack's name that only waits, found before the copy by its name.
    bool makeDecoy() const {
        std::error_code ec;
        fs::create_directory(decoyFolder(), ec);
        const std::string decoy = decoyFolder() + "/vellumora";
        std::ofstream(decoy) << "#!/bin/sh\nexec sleep 600\n";
        return chmod(decoyFolder().c_str(), 0755) == 0 && chmod(decoy.c_str(), 0755) == 0;
    }

    ProgramRun& run_;
    pid_t pid_ = -1;
};

// How the hack ended, as far as the test can see.
struct Ending {
    bool gone = false;
    double seconds = 0; // from the deactivation to its end
    bool statusSeen = false;
    int status = 0; // as waitpid gives it
};

// Waits up to 'seconds' for the hack to end (a zombie has ended), then a little longer for
// its status, which comes to this process when its parent leaves it behind.
Ending waitForEnd(pid_t hack, Clock::time_point t0, double seconds) {
    Ending e;
    while (secondsSince(t0) < seconds + 2) {
        int status = 0;
        if (waitpid(hack, &status, WNOHANG) == hack) {
            if (!e.gone) e.seconds = secondsSince(t0);
            e.gone = e.statusSeen = true;
            e.status = status;
            return e;
        }
        const std::vector<std::string> stat = procStat(hack);
        const bool ended = stat.empty() || stat[0] == "Z" || stat[0] == "X";
        if (ended && !e.gone) {
            e.gone = true;
            e.seconds = secondsSince(t0);
        }
        if (ended && stat.size() > 49) {
            e.statusSeen = true;
            e.status = std::stoi(stat[49]);
        }
        if (stat.empty() || (!e.gone && secondsSince(t0) > seconds)) return e;
        ProgramRun::pause(0.02);
    }
    return e;
}

bool swarmShown(const Picture& p) {
    return !p.empty() && !introShown(p) && p.mean(0, 0, p.width, p.height) > 2.0 &&
           p.spread(0, 0, p.width, p.height) > 3.0 && colouredFraction(p, 12) > 0.005;
}

// How long a deactivation may take to end the hack. The README's settings keep the daemon's
// default fade, whose 3 s unfade shares the one X server with the hack's last frames and its
// closing calls; a loaded machine stretched that past 2 s. A hack that ignored the daemon's
// SIGTERM would still run at this limit.
constexpr double DeactivationLimit = 5.0;

// Activates the screen saver and waits up to 20 s for the daemon to start the hack; 0 if none.
pid_t activateAndFindHack(ProgramRun& run, Daemon& daemon) {
    run.command("xscreensaver-command -activate");
    pid_t hack = 0;
    const auto asked = Clock::now();
    while (!hack && secondsSince(asked) < 20) {
        hack = processOf(daemon.hack());
        if (!hack) ProgramRun::pause(0.1);
    }
    return hack;
}

} // namespace

TEST(XScreenSaver, RunsTheProgramAsItsHackAndEndsItOnDeactivation) {
    ProgramRun run;
    ASSERT_TRUE(run.startServer());
    Daemon daemon(run);
    ASSERT_TRUE(daemon.start()) << daemon.log();

    const pid_t hack = activateAndFindHack(run, daemon);
    ASSERT_NE(hack, 0) << "the daemon started no hack of the build's\n" << daemon.log();
    const auto started = Clock::now();

    // The intro lasts ten seconds of the program's time (longer when frames are slow).
    bool intro = false;
    Picture last;
    while (!intro && secondsSince(started) < 12 && processOf(daemon.hack())) {
        last = run.screenshot();
        intro = introShown(last);
        if (!intro) ProgramRun::pause(0.3);
    }
    if (!intro) last.savePng(::testing::TempDir() + "xscreensaver_intro.png");
    EXPECT_TRUE(intro) << "no intro on the root window\n" << daemon.log();

    // Then the main step: the swarm, moving between two shots a second apart.
    bool swarm = false;
    while (!swarm && secondsSince(started) < 60 && processOf(daemon.hack())) {
        const Picture first = run.screenshot();
        ProgramRun::pause(1.0);
        last = run.screenshot();
        swarm = swarmShown(first) && swarmShown(last) && first.changedFraction(last, 8) > 0.01;
    }
    if (!swarm) last.savePng(::testing::TempDir() + "xscreensaver_swarm.png");
    EXPECT_TRUE(swarm) << "no moving swarm on the root window\n" << daemon.log();
    ASSERT_EQ(processOf(daemon.hack()), hack) << "the hack ended by itself\n" << daemon.log();
    // It drew into the daemon's window: a window of its own would cover the screen as well.
    EXPECT_EQ(run.command("xdotool search --name '^Vellumora$'"), "") << "it opened a window";

    const auto deactivated = Clock::now();
    run.command("xscreensaver-command -deactivate");
    const Ending end = waitForEnd(hack, deactivated, DeactivationLimit);
    if (!end.gone) kill(hack, SIGKILL);
    EXPECT_TRUE(end.gone) << "the hack still runs " << DeactivationLimit
                          << " s after the deactivation";
    EXPECT_LE(end.seconds, DeactivationLimit);
    if (end.statusSeen) {
        EXPECT_TRUE(WIFEXITED(end.status)) << "ended by signal " << WTERMSIG(end.status);
        EXPECT_EQ(WEXITSTATUS(end.status), 0);
        EXPECT_FALSE(WCOREDUMP(end.status));
    }
    // Without a settings file of its own it logs to the XDG state folder of its home; a clean
    // end writes the log's closing lines.
    const std::string appLog = readText(daemon.home() + "/.local/state/vellumora/app.log");
    EXPECT_NE(appLog.find("\nFin\n"), std::string::npos) << appLog;
    const std::string hostLog = daemon.log();
    EXPECT_EQ(hostLog.find("unexpectedly terminated"), std::string::npos) << hostLog;
    // With its default unfade the daemon calls an exit with status 0 after its SIGTERM
    // "exited abnormally with status 0": its wording, not a fault. Any other status or a
    // signal is one.
    EXPECT_FALSE(std::regex_search(hostLog, std::regex("abnormally with status [1-9]|signal")))
        << hostLog;
    for (const std::string& dir : {daemon.home(), run.folder()})
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_NE(e.path().filename().string().rfind("core", 0), 0u) << e.path();
}

TEST(XScreenSaver, ItsImageFolderGivesTheSwarmTheUsersPictures) {
    ProgramRun run;
    ASSERT_TRUE(run.startServer());
    Daemon daemon(run);
    // The folder set in xscreensaver-settings for the image hacks, under the daemon's home.
    daemon.moreSettings = "grabDesktopImages:\tFalse\nchooseRandomImages:\tTrue\n"
                          "imageDirectory:\t~/Pictures\n";
    const std::string pictures = greenPictures(daemon.home() + "/Pictures");
    ASSERT_TRUE(daemon.start()) << daemon.log();

    const auto launched = Clock::now();
    const pid_t hack = activateAndFindHack(run, daemon);
    ASSERT_NE(hack, 0) << "the daemon started no hack of the build's\n" << daemon.log();
    const std::string appLogPath = daemon.home() + "/.local/state/vellumora/app.log";
    std::string appLog;
    while (appLog.find("Pictures: the first one shows") == std::string::npos &&
           secondsSince(launched) < 30) {
        ProgramRun::pause(0.2);
        appLog = readText(appLogPath);
    }
    expectPicturesFromLog(appLog, pictures);

    // After the intro the swarm on the root window is made of the green pictures.
    double share = 0;
    Picture last;
    while (share <= 0.9 && secondsSince(launched) < 60 && processOf(daemon.hack())) {
        ProgramRun::pause(1.0);
        last = run.screenshot();
        if (!introShown(last) && last.mean(0, 0, last.width, last.height) > 2.0)
            share = greenShare(last, last.width, last.height);
    }
    if (share <= 0.9) last.savePng(::testing::TempDir() + "xscreensaver_pictures.png");
    EXPECT_GT(share, 0.9) << daemon.log();

    const auto deactivated = Clock::now();
    run.command("xscreensaver-command -deactivate");
    const Ending end = waitForEnd(hack, deactivated, DeactivationLimit);
    if (!end.gone) kill(hack, SIGKILL);
    EXPECT_TRUE(end.gone) << "the hack still runs " << DeactivationLimit
                          << " s after the deactivation";
    EXPECT_NE(readText(appLogPath).find("\nFin\n"), std::string::npos);
}
