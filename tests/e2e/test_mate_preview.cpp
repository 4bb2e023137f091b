// The program in the MATE screensaver's preferences, as a MATE user meets it: the dialog
// opens with Vellumora already chosen and starts it in its small preview window, which it
// resizes while the program is still starting; the preview must show the moving swarm at the
// window's final size, and closing the dialog (which destroys that window) is a quiet end.
// The preview runs only hacks from the system's hack folder: the program is put there in a
// mount namespace of the test's own, so nothing is installed on the machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/screen_measures.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string readText(const std::string& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool haveProgram(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TEST(MatePreview, OpensWithTheShowChosenAndDrawsItAtThePreviewsSizeThenEndsQuietly) {
    if (!haveProgram("mate-screensaver-preferences") || !haveProgram("dbus-run-session"))
        GTEST_SKIP() << "mate-screensaver or dbus-run-session is not installed";
    if (geteuid() != 0) GTEST_SKIP() << "a private hack folder needs a mount namespace (root)";
    if (std::system("unshare -m --propagation private true 2>/dev/null") != 0)
        GTEST_SKIP() << "no mount namespaces here";
    ProgramRun run;
    ASSERT_TRUE(run.startServer());
    const std::string mate = run.folder() + "/mate";
    const std::string hacks = mate + "/hacks", home = mate + "/home";
    const std::string savers = mate + "/data/applications/screensavers";
    for (const std::string& d : {hacks, home, savers, mate + "/config"})
        fs::create_directories(d);
    fs::create_symlink(fs::path(VELLUMORA_RUN_DIR) / "vellumora", hacks + "/vellumora");
    // The package's own desktop file for the screen savers, as installed under /usr.
    const std::string entry = readText(std::string(VELLUMORA_SOURCE_DIR) +
                                       "/packaging/screensavers/vellumora.desktop.in");
    ASSERT_FALSE(entry.empty());
    std::ofstream(savers + "/vellumora.desktop")
        << std::regex_replace(entry, std::regex("@hack@"), "/usr/libexec/xscreensaver/vellumora");
    std::ofstream(mate + "/preview.sh")
        << "mount --bind '" << hacks << "' /usr/libexec/xscreensaver || exit 1\n"
        << "gsettings set org.mate.screensaver mode single\n"
        << "gsettings set org.mate.screensaver themes \"['screensavers-vellumora']\"\n"
        << "echo $$ > '" << mate << "/preferences.pid'\n"
        << "exec mate-screensaver-preferences\n";

    const std::string output = mate + "/preferences.log";
    const std::string display = run.display();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (mate + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (mate + "/data").c_str(), 1);
        setenv("XDG_CURRENT_DESKTOP", "MATE", 1);
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        unsetenv("XDG_STATE_HOME");
        unsetenv("XSCREENSAVER_WINDOW");
        execlp("unshare", "unshare", "-m", "--propagation", "private", "dbus-run-session", "sh",
               (mate + "/preview.sh").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Whatever happens, the dialog, its D-Bus session and the preview end with the test.
    struct Group {
        pid_t pid;
        ~Group() {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } group{pid};
    const std::string appLog = home + "/.local/state/vellumora/app.log";
    const auto started = Clock::now();
    while (readText(appLog).find("\nReady...\n") == std::string::npos && since(started) < 30)
        ProgramRun::pause(0.2);
    bool shown = readText(appLog).find("\nReady...\n") != std::string::npos;
    EXPECT_TRUE(shown) << "the preview did not start the program\n" << readText(output);

    // The swarm fills the preview: a coloured, moving picture over much of the dialog, which
    // is grey and white but for its list's one blue row.
    bool moving = false;
    Picture last;
    while (shown && !moving && since(started) < 60) {
        const Picture a = run.screenshot();
        ProgramRun::pause(1.0);
        last = run.screenshot();
        moving = colouredFraction(last, 12) > 0.05 && a.changedFraction(last, 8) > 0.02;
    }
    if (!moving) last.savePng(::testing::TempDir() + "mate_preview.png");
    EXPECT_TRUE(moving) << "the preview shows no moving swarm\n" << readText(appLog);

    // Closing the dialog destroys the preview's window: the program ends without a word.
    const int preferences = std::atoi(readText(mate + "/preferences.pid").c_str());
    ASSERT_GT(preferences, 0);
    kill(preferences, SIGTERM);
    const auto closed = Clock::now();
    while (readText(appLog).find("\nFin\n") == std::string::npos && since(closed) < 10)
        ProgramRun::pause(0.1);
    const std::string log = readText(appLog);
    EXPECT_NE(log.find("\nFin\n"), std::string::npos) << log;
    const std::string said = readText(output);
    EXPECT_EQ(said.find("vellumora:"), std::string::npos) << said;
}
