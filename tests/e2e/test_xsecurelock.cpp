// The program under xsecurelock, set up as the README tells: its XScreenSaver saver module
// reads the README's ~/.xscreensaver, starts the program in the window the locker hands over,
// and the show ends, cleanly and quietly, with the locker.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/readme_text.h"
#include "support/screen_measures.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

// Seconds from t0 to now.
double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string readText(const std::string& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// True once the process has ended (gone, or a zombie); its status, when it comes to this
// process (the test takes over the orphans of the locker's chain), in `status`.
bool ended(pid_t pid, int& status, bool& statusSeen) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
        statusSeen = true;
        return true;
    }
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
}

bool swarmMoving(ProgramRun& run) {
    const Picture a = run.screenshot();
    ProgramRun::pause(1.0);
    const Picture b = run.screenshot();
    return !a.empty() && !introShown(a) && !introShown(b) &&
           b.mean(0, 0, b.width, b.height) > 2.0 && b.spread(0, 0, b.width, b.height) > 3.0 &&
           a.changedFraction(b, 8) > 0.01;
}

} // namespace

TEST(Xsecurelock, ItsSaverModuleShowsTheSwarmAndTheShowEndsWithTheLocker) {
    if (!fs::exists("/usr/libexec/xsecurelock/saver_xscreensaver"))
        GTEST_SKIP() << "xsecurelock is not installed";
    RunOptions o;
    o.screen = "800x600x24";
    ProgramRun run(o);
    ASSERT_TRUE(run.startServer());
    // The hack folder: the run folder, with the program beside its data files, where the
    // README's command names Debian's hack folder.
    const std::string folder = run.folder();
    const std::string hack = folder + "/vellumora";
    std::error_code ec;
    fs::copy_file(fs::path(VELLUMORA_RUN_DIR) / "vellumora", hack, ec);
    ASSERT_FALSE(ec) << ec.message();
    chmod(hack.c_str(), 0755);
    const std::string home = folder + "/home";
    fs::create_directory(home);

    const std::string settings = readmeCommand("In a screen saver", "' > ~/.xscreensaver");
    ASSERT_FALSE(settings.empty());
    std::ofstream(folder + "/settings.sh") << settings << "\n";
    ASSERT_EQ(std::system(("env HOME='" + home + "' sh '" + folder + "/settings.sh'").c_str()), 0);
    std::string locker = readmeCommand("In a screen saver", "xsecurelock");
    ASSERT_NE(locker.find(" xsecurelock"), std::string::npos) << locker;
    const std::string debianFolder = "/usr/libexec/xscreensaver";
    ASSERT_NE(locker.find(debianFolder), std::string::npos) << locker;
    locker.replace(locker.find(debianFolder), debianFolder.size(), folder);
    // "NAME=value ... xsecurelock", run through env so the locker is the process started.
    std::vector<std::string> words;
    std::istringstream split(locker);
    for (std::string w; split >> w;)
        words.push_back(w);

    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string output = folder + "/locker.log";
    const std::string display = run.display();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(home.c_str()) != 0) _exit(126);
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("HOME", home.c_str(), 1);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_STATE_HOME");
        unsetenv("XSCREENSAVER_WINDOW");
        std::vector<char*> argv = {const_cast<char*>("env")};
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        execvp("env", argv.data());
        _exit(127);
    }

    pid_t shown = 0;
    const auto started = Clock::now();
    while (!shown && since(started) < 20) {
        shown = processOf(hack);
        if (!shown) ProgramRun::pause(0.1);
    }
    if (!shown) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the saver module started no hack\n" << readText(output);
    }
    bool swarm = false;
    while (!swarm && since(started) < 60 && processOf(hack))
        swarm = swarmMoving(run);
    EXPECT_TRUE(swarm) << "no moving swarm in the locker's window\n" << readText(output);
    EXPECT_EQ(processOf(hack), shown) << "the hack ended by itself\n" << readText(output);

    // The locker ends (as when the user unlocks): the show ends with it.
    kill(pid, SIGTERM);
    int status = 0;
    bool statusSeen = false;
    const auto stopped = Clock::now();
    bool gone = false;
    while (!(gone = ended(shown, status, statusSeen)) && since(stopped) < 10)
        ProgramRun::pause(0.05);
    for (int i = 0; i < 20 && gone && !statusSeen; ++i) {
        if (waitpid(shown, &status, WNOHANG) == shown) statusSeen = true;
        ProgramRun::pause(0.05);
    }
    if (!gone) kill(shown, SIGKILL);
    EXPECT_TRUE(gone) << "the show outlived the locker by 10 s";
    if (statusSeen) {
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string appLog = readText(home + "/.local/state/vellumora/app.log");
    EXPECT_NE(appLog.find("\nFin\n"), std::string::npos) << appLog;
    const std::string lockerLog = readText(output);
    EXPECT_EQ(lockerLog.find("vellumora:"), std::string::npos) << lockerLog;
    EXPECT_EQ(lockerLog.find("No saver selected"), std::string::npos) << lockerLog;
}
