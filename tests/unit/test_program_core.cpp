// The program core's own rules: a backend's platform table must be whole before anything
// starts, and every way of ending writes the same closing lines and exit code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "app/wiring.h"
#include "support/test_platform.h"
#include "text/app_log.h"

namespace {

class ProgramCore : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vellumora-core-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        resetLogForTest();
        resetShellState();
        useTestPlatform();
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous), 0);
        resetLogForTest();
        useTestPlatform();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static std::vector<std::string> logLines() {
        std::ifstream in("app.log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    std::string folder;
    char previous[4096] = {};
};

// Each entry in turn left empty.
struct MissingEntry {
    const char* name;
    void (*clear)(Platform&);
};
const MissingEntry missingEntries[] = {
    {"elapsedMillis", [](Platform& p) { p.elapsedMillis = nullptr; }},
    {"setCursor", [](Platform& p) { p.setCursor = nullptr; }},
    {"warpPointer", [](Platform& p) { p.warpPointer = nullptr; }},
    {"modifiers", [](Platform& p) { p.modifiers = nullptr; }},
    {"redBits", [](Platform& p) { p.redBits = nullptr; }},
    {"fullScreen", [](Platform& p) { p.fullScreen = nullptr; }},
    {"reshapeWindow", [](Platform& p) { p.reshapeWindow = nullptr; }},
    {"swapBuffers", [](Platform& p) { p.swapBuffers = nullptr; }},
    {"destroyWindow", [](Platform& p) { p.destroyWindow = nullptr; }},
    {"exitProcess", [](Platform& p) { p.exitProcess = nullptr; }},
    {"keepsPicture", [](Platform& p) { p.keepsPicture = nullptr; }},
};

TEST_F(ProgramCore, StartRefusesAPlatformWithAnEmptyEntryBeforeAnythingStarts) {
    for (const MissingEntry& m : missingEntries) {
        SCOPED_TRACE(m.name);
        Platform partial = testPlatformTable();
        m.clear(partial);
        platform = Platform{};
        EXPECT_EQ(startProgram(partial, Options{}, 320, 240), 1);
        // Nothing of start-up ran: no log line, no platform installed.
        EXPECT_TRUE(logLines().empty());
        EXPECT_EQ(platform.elapsedMillis, nullptr);
    }
    // An empty table, as a backend that forgot to fill one would hand over.
    EXPECT_EQ(startProgram(Platform{}, Options{}, 320, 240), 1);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ProgramCore, NoPlatformUntilOneIsInstalled) {
    // The program's own table starts empty: a call through it before start would crash at
    // once rather than carry on drawing after an "exit" that returned.
    Platform untouched{};
    EXPECT_FALSE(platformComplete(untouched));
    EXPECT_TRUE(platformComplete(testPlatformTable()));
}

// Each handed link in turn undone after the wiring: the check names it, so a start-up whose
// wiring dropped it would refuse instead of running with an object that quietly does less.
struct UndoneLink {
    const char* name;
    void (*undo)();
};
const UndoneLink undoneLinks[] = {
    {"the registry", [] { context = nullptr; }},
    {"the clock's platform", [] { frameClock.windowSystem = nullptr; }},
    {"the keys' platform", [] { keyState.windowSystem = nullptr; }},
    {"the mouse's platform", [] { mouseState.windowSystem = nullptr; }},
    {"the mouse's popup flag", [] { mouseState.dialogsOpen = nullptr; }},
    {"the camera's links", [] { camera.windowSystem = nullptr; }},
    {"the camera's links", [] { camera.status = nullptr; }},
    {"the screen's links", [] { screen.camera = nullptr; }},
    {"the sound system's registry", [] { soundSystem.context = nullptr; }},
    {"the sound system's data folder", [] { soundSystem.places = nullptr; }},
    {"the dialog manager's links", [] { dialogManager.look.controls = nullptr; }},
    {"the dialog manager's links", [] { dialogManager.act = nullptr; }},
    {"the text wiring", [] { textWiring.bank = nullptr; }},
    {"a label's text wiring", [] { errorLabel.wiring = nullptr; }},
    {"a label's text wiring", [] { fpsClock.wiring = nullptr; }},
};

TEST_F(ProgramCore, TheWiringMakesEveryLinkAndTheCheckNamesOneThatIsMissing) {
    wireProgram();
    EXPECT_EQ(missingLink(), nullptr);
    for (const UndoneLink& u : undoneLinks) {
        SCOPED_TRACE(u.name);
        wireProgram();
        u.undo();
        const char* missing = missingLink();
        ASSERT_NE(missing, nullptr);
        EXPECT_STREQ(missing, u.name);
    }
    wireProgram();
}

struct EndCase {
    const char* label;
    EndReason reason;
    int exitCode;
    bool destroysWindow;
    const char* said; // the line before the closing ones, for the ends a host brings about
};
const EndCase endCases[] = {
    {"the user's exit", EndReason::UserExit, 0, true, nullptr},
    {"a stop signal", EndReason::StopSignal, 0, true, nullptr},
    {"the window gone", EndReason::WindowGone, 0, true, "The window it draws into has gone."},
    {"the X connection lost", EndReason::ConnectionLost, 1, false,
     "The connection to the X server is lost."},
};

TEST_F(ProgramCore, EveryEndWritesTheClosingLinesOnceAndEndsTheProcess) {
    for (const EndCase& c : endCases) {
        SCOPED_TRACE(c.label);
        resetLogForTest();
        useTestPlatform();
        windowId = 7;
        endProgram(c.reason);
        std::vector<std::string> expected = {"", "Shutting down...", "Destroying window...", "Fin",
                                             ""};
        if (c.said) expected.insert(expected.begin(), c.said);
        EXPECT_EQ(logLines(), expected);
        EXPECT_EQ(testPlatform.exitCode, c.exitCode);
        EXPECT_EQ(testPlatform.destroyedWindow, c.destroysWindow ? 7 : -1);
    }
}

} // namespace

namespace {
// The settings a run starts with: with no file, the first run's (full screen, a 450 x 450
// window to leave it for, the intro's look); with a saved record, the record itself, moving.
TEST_F(ProgramCore, SettingsComeFromTheFileOrAreTheFirstRunsOnes) {
    prefs = Prefs{};
    prefs.applyDefaults();
    loadSettings(Options{});
    EXPECT_EQ(prefs.fullScreen, 1);
    EXPECT_EQ(prefs.windowWidth, 450);
    EXPECT_EQ(prefs.windowHeight, 450);
    std::vector<std::string> lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "No Prefs found."), lines.end());

    Prefs saved = prefs;
    saved.fullScreen = 0;
    saved.windowWidth = 800;
    saved.windowHeight = 600;
    saved.imageCount = 12;
    saved.paused = 1;
    ASSERT_EQ(saved.save(programName), 0);
    prefs = Prefs{};
    loadSettings(Options{});
    EXPECT_EQ(prefs.fullScreen, 0);
    EXPECT_EQ(prefs.windowWidth, 800);
    EXPECT_EQ(prefs.windowHeight, 600);
    EXPECT_EQ(prefs.imageCount, 12);
    EXPECT_EQ(prefs.paused, 0) << "a loaded record starts moving";
    lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Loaded Prefs."), lines.end());
}
} // namespace
