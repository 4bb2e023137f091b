// The real program's shell under Xvfb: the start-up log, the window it opens for each
// settings file, the exit fade and its quick exit, reshapes stored while windowed, and
// bad settings files or folders that must not stop it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "support/program_run.h"

namespace {
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> recordBytes(const Prefs& p) {
    unsigned char bytes[Prefs::FileSize];
    prefsToBytes(p, bytes);
    return std::vector<uint8_t>(bytes, bytes + Prefs::FileSize);
}

Prefs windowedRecord(int w, int h) {
    Prefs p{};
    p.applyDefaults();
    p.fullScreen = 0;
    p.windowWidth = w;
    p.windowHeight = h;
    return p;
}

RunOptions withPrefs(std::vector<uint8_t> bytes) {
    RunOptions o;
    o.prefs = std::move(bytes);
    o.writePrefs = true;
    return o;
}

// True when `expected` appears in `lines` in this order (other lines may come between).
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& l : lines)
        if (at < expected.size() && l == expected[at]) ++at;
    return at == expected.size();
}

// Polls the window's size until it matches or the time runs out.
bool waitForSize(ProgramRun& run, int w, int h, double seconds, int& gotW, int& gotH) {
    const auto t0 = Clock::now();
    do {
        if (run.windowSize(gotW, gotH) && gotW == w && gotH == h) return true;
        ProgramRun::pause(0.1);
    } while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds);
    return false;
}

// Asks for a new window size until it holds. Right after start-up the window can still get
// the full-screen request that GLUT carries out on its first pass of the main loop, which
// puts back the screen's size over a resize that came first.
bool resizeTo(ProgramRun& run, const std::string& id, int w, int h, int& gotW, int& gotH) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        run.xdotool("windowsize " + id + " " + std::to_string(w) + " " + std::to_string(h));
        if (waitForSize(run, w, h, 4, gotW, gotH)) return true;
    }
    return false;
}

// Saves with "!" once the intro has passed and decodes the record the file holds.
bool saveAndRead(ProgramRun& run, Prefs& out) {
    const std::vector<uint8_t> bytes = run.saveSettings(30);
    if (bytes.empty()) return false;
    out = Prefs{};
    prefsFromBytes(out, bytes.data(), Prefs::FileSize);
    return true;
}
} // namespace

// Width in pixels of the status line's text: the lit columns of the top rows left of the
// big title's path, over a black letterbox bar (0 when no text shows).
int statusTextWidth(const Picture& p) {
    int left = -1, right = -1;
    for (int x = 0; x < std::min(p.width, 420); ++x)
        for (int y = 0; y < std::min(p.height, StatusStrip); ++y) {
            const uint8_t* c = p.at(x, y);
            if (c[0] > 80 || c[1] > 80 || c[2] > 80) {
                if (left < 0) left = x;
                right = x;
                break;
            }
        }
    return left < 0 ? 0 : right - left + 1;
}

// Polls the status line until its text width passes the test; returns the last width seen.
int waitForStatusWidth(ProgramRun& run, const std::function<bool(int)>& test, double seconds) {
    const auto t0 = Clock::now();
    int width = 0;
    do {
        width = statusTextWidth(run.screenshot());
        if (test(width)) break;
        ProgramRun::pause(0.1);
    } while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds);
    return width;
}

std::set<std::string> folderNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// The whole start-up order; the lines between "Init Pref..." and "Ready..." come from the
// start-up sequence, so this holds once that sequence is in the program.
TEST(Shell, FirstRunLogsStartUpInOrder) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.log();
    const std::vector<std::string> lines = run.logLines();
    ASSERT_GE(lines.size(), 3u) << run.log();
    EXPECT_EQ(lines[0], "No Prefs found.");
    EXPECT_EQ(lines[1], "Init Pref...");
    EXPECT_TRUE(inOrder(lines, {"No Prefs found.", "Init Pref...", "Init Once...", "Dialog Init...",
                                "Init Vars...", "Ready...", ""}))
        << run.log();
    // "Ready..." carries its own line end: an empty line follows it.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "Ready...") {
            EXPECT_EQ(lines[i + 1], "") << run.log();
        }
    // Standard output carries the same lines.
    EXPECT_NE(run.stdoutText().find("No Prefs found.\nInit Pref...\n"), std::string::npos);
}

TEST(Shell, FirstRunOpensFullScreen) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    int w = 0, h = 0;
    EXPECT_TRUE(waitForSize(run, 1280, 720, 10, w, h)) << w << "x" << h;
}

TEST(Shell, EscTwiceEndsAtOnceWithTheClosingLines) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20));
    const auto t0 = Clock::now();
    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0) << run.log();
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    // Well before the 2-second fade would have ended.
    EXPECT_LT(took, 1.9);
    const std::vector<std::string> lines = run.logLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(
        inOrder(lines, {"Ready...", "", "", "Shutting down...", "Destroying window...", "Fin", ""}))
        << run.log();
    EXPECT_EQ(lines[lines.size() - 3], "Destroying window...");
    EXPECT_EQ(lines[lines.size() - 2], "Fin");
    EXPECT_EQ(lines[lines.size() - 1], "");
}

TEST(Shell, SingleEscEndsAfterTheTwoSecondFade) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20));
    ProgramRun::pause(0.5);
    const auto t0 = Clock::now();
    run.key("Escape");
    ProgramRun::pause(1.0);
    EXPECT_TRUE(run.running()) << "ended before the fade was over";
    EXPECT_EQ(run.waitExit(15), 0) << run.log();
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 10.0);
    EXPECT_TRUE(run.waitForLogLine("Fin", 1));
}

TEST(Shell, SettingsSavedWindowedAt800x600OpenThatWindow) {
    ProgramRun run(withPrefs(recordBytes(windowedRecord(800, 600))));
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    int w = 0, h = 0;
    EXPECT_TRUE(waitForSize(run, 800, 600, 10, w, h)) << w << "x" << h;
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20));
    const std::vector<std::string> lines = run.logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Loaded Prefs.");
}

// "f" leaves full screen for the stored window size and comes back to the screen's size; a
// window saved at its own size goes full screen and back to that size.
struct FullScreenCase {
    const char* name;
    bool windowedAt800x600;
    int startW, startH;
    int toggledW, toggledH;
};

void PrintTo(const FullScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class FullScreenKey : public ::testing::TestWithParam<FullScreenCase> {};

TEST_P(FullScreenKey, FTogglesBetweenTheScreenAndTheStoredWindow) {
    const FullScreenCase c = GetParam();
    ProgramRun run(c.windowedAt800x600 ? withPrefs(recordBytes(windowedRecord(800, 600)))
                                       : RunOptions{});
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    int w = 0, h = 0;
    ASSERT_TRUE(waitForSize(run, c.startW, c.startH, 10, w, h)) << w << "x" << h;
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    run.typeText("f");
    EXPECT_TRUE(waitForSize(run, c.toggledW, c.toggledH, 10, w, h)) << w << "x" << h;
    run.typeText("f");
    EXPECT_TRUE(waitForSize(run, c.startW, c.startH, 10, w, h)) << w << "x" << h;
    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, FullScreenKey,
                         ::testing::Values(FullScreenCase{"FirstRun", false, 1280, 720, 450, 450},
                                           FullScreenCase{"Windowed", true, 800, 600, 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads the size back through a save ("!" comes with the key table).
TEST(Shell, ReshapeWhileWindowedIsStored) {
    ProgramRun run(withPrefs(recordBytes(windowedRecord(800, 600))));
    ASSERT_TRUE(run.start());
    const std::string id = run.waitForWindow();
    ASSERT_FALSE(id.empty()) << run.stdoutText();
    int w = 0, h = 0;
    ASSERT_TRUE(waitForSize(run, 800, 600, 10, w, h));
    run.xdotool("windowsize " + id + " 1000 700");
    ASSERT_TRUE(waitForSize(run, 1000, 700, 10, w, h)) << w << "x" << h;
    Prefs saved;
    ASSERT_TRUE(saveAndRead(run, saved)) << "no settings file after \"!\"\n" << run.log();
    EXPECT_EQ(saved.fullScreen, 0);
    EXPECT_EQ(saved.windowWidth, 1000);
    EXPECT_EQ(saved.windowHeight, 700);
}

TEST(Shell, ReshapeWhileFullScreenIsNotStored) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    const std::string id = run.waitForWindow();
    ASSERT_FALSE(id.empty()) << run.stdoutText();
    int w = 0, h = 0;
    ASSERT_TRUE(waitForSize(run, 1280, 720, 10, w, h));
    ASSERT_TRUE(resizeTo(run, id, 1000, 700, w, h)) << w << "x" << h;
    Prefs saved;
    ASSERT_TRUE(saveAndRead(run, saved)) << "no settings file after \"!\"\n" << run.log();
    EXPECT_EQ(saved.fullScreen, 1);
    EXPECT_EQ(saved.windowWidth, 450);
    EXPECT_EQ(saved.windowHeight, 450);
}

// Settings files that are short, empty or random: the program opens a usable window, runs,
// and ends cleanly. (A name that opens but cannot be read is the unit tier's.)
TEST(Shell, BadSettingsFilesStillRun) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* firstLine;
        int w, h; // expected window, 0: any
    };
    std::vector<Case> cases;
    const std::vector<uint8_t> full = recordBytes(windowedRecord(800, 600));
    // 40 bytes hold fullScreen (0) but not the window size: the size falls back to 450.
    cases.push_back({"short", std::vector<uint8_t>(full.begin(), full.begin() + 40),
                     "Loaded Prefs.", 450, 450});
    cases.push_back({"empty", {}, "Loaded Prefs.", 450, 450});
    for (unsigned seed : {1u, 2u}) {
        std::mt19937 gen(seed);
        std::vector<uint8_t> noise(Prefs::FileSize);
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(gen());
        cases.push_back({"random", noise, "Loaded Prefs.", 0, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run(withPrefs(c.bytes));
        ASSERT_TRUE(run.start());
        ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
        ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.log();
        EXPECT_EQ(run.logLines()[0], c.firstLine);
        if (c.w) {
            int w = 0, h = 0;
            EXPECT_TRUE(waitForSize(run, c.w, c.h, 10, w, h)) << w << "x" << h;
        }
        ProgramRun::pause(1.5);
        ASSERT_TRUE(run.running()) << run.stdoutText();
        run.key("Escape Escape");
        EXPECT_EQ(run.waitExit(15), 0) << run.stdoutText();
    }
}

// A folder it cannot write: no log file, but the program runs and ends as usual.
TEST(Shell, UnwritableFolderStillRuns) {
    RunOptions o;
    o.readOnlyFolder = true;
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ProgramRun::pause(1.5);
    ASSERT_TRUE(run.running());
    EXPECT_NE(run.stdoutText().find("Ready..."), std::string::npos);
    if (geteuid() != 0) {
        EXPECT_TRUE(run.log().empty());
    }
    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0) << run.stdoutText();
}

// The main step draws the swarm with a blend that reads the picture's alpha; the picture
// buffer's alpha planes are what let it show. Holds once the swarm and the scene steps are
// in the program.
TEST(Shell, MainStepPictureIsNotBlack) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20));
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    ProgramRun::pause(2.5); // past the intro's closing fade pulse
    const Picture shot = run.screenshot();
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(shot.mean(0, 0, shot.width, shot.height), 2.0);
}

// What saves killed half-way left beside the settings file goes at the next start, once over
// a minute old; a newer one, and anything not of the save's own pattern, stays.
TEST(Shell, KilledSavesLeftoversAreRemovedAtStart) {
    RunOptions o = withPrefs(recordBytes(windowedRecord(450, 450)));
    const std::vector<uint8_t> partial = {'p', 'a', 'r', 't'};
    for (const char* name :
         {"Vellumora.pref.aB3xY9", "Vellumora.pref.Qw12Er", "Vellumora.pref.nEw123",
          "Vellumora.pref.old", "Vellumora.pref.keep-1"})
        o.replaceFiles.push_back({name, partial});
    ProgramRun run(o);
    ASSERT_TRUE(run.startServer());
    const time_t old = std::time(nullptr) - 120;
    for (const char* name : {"Vellumora.pref.aB3xY9", "Vellumora.pref.Qw12Er", "Vellumora.pref.old",
                             "Vellumora.pref.keep-1"}) {
        const timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (run.folder() + "/" + name).c_str(), times, 0), 0);
    }
    ASSERT_TRUE(run.startProgram());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.log();
    const std::vector<std::string> lines = run.logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Removed 2 unfinished settings files");
    std::set<std::string> left;
    for (const std::string& n : folderNames(run.folder()))
        if (n.rfind("Vellumora.pref", 0) == 0) left.insert(n);
    EXPECT_EQ(left, (std::set<std::string>{"Vellumora.pref", "Vellumora.pref.keep-1",
                                           "Vellumora.pref.nEw123", "Vellumora.pref.old"}));
    EXPECT_EQ(run.quitAtOnce(15), 0);
}

// Started under a file size limit below the record's 348 bytes (`prlimit --fsize=340`), with
// the signal left at its default: the program starts (its sound as it can), a save says
// "Could NOT Save Prefs" instead of ending the program, the old file stays byte for byte and
// no new file is left beside it; lifted, the next save goes through, and ESC ESC exits 0.
TEST(Shell, UnderAFileSizeLimitFromTheStartASaveFailsAndTheRunGoesOn) {
    Prefs start{};
    start.applyDefaults();
    start.fullScreen = 1;
    start.windowWidth = start.windowHeight = 450;
    start.letterbox = 6;
    start.randomSplinter = 0;
    start.randomSkip = 0;
    RunOptions o = withPrefs(recordBytes(start));
    o.fileSizeLimit = 340;
    o.args = {"--no-intro"}; // keys act at once
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.log();
    const std::vector<uint8_t> old = readFileBytes(run.prefsPath());
    ASSERT_EQ(old.size(), static_cast<size_t>(Prefs::FileSize));
    const std::set<std::string> names = folderNames(run.folder());

    int failed = 0;
    const auto t0 = Clock::now();
    while (failed == 0 && run.running() &&
           std::chrono::duration<double>(Clock::now() - t0).count() < 60) {
        run.typeText("!");
        failed = waitForStatusWidth(
            run, [](int w) { return w > 0; }, 1);
    }
    ASSERT_TRUE(run.running()) << "ended by the limit";
    ASSERT_GT(failed, 0) << "no answer to \"!\"";
    EXPECT_EQ(readFileBytes(run.prefsPath()), old);
    EXPECT_EQ(folderNames(run.folder()), names);

    ASSERT_TRUE(run.limitFileSize(-1));
    run.typeText("s"); // spot lights on: the save that goes through changes the file
    ProgramRun::pause(0.5);
    run.typeText("!");
    // "Could NOT Save Prefs" has 20 characters to the 11 of "Saved Prefs".
    const int saved = waitForStatusWidth(
        run, [failed](int w) { return w > 0 && w * 3 / 2 < failed; }, 10);
    EXPECT_GT(saved, 0);
    EXPECT_LT(saved * 3 / 2, failed) << "the first answer was not \"Could NOT Save Prefs\"";
    const std::vector<uint8_t> bytes = readFileBytes(run.prefsPath());
    ASSERT_EQ(bytes.size(), static_cast<size_t>(Prefs::FileSize));
    Prefs written{};
    prefsFromBytes(written, bytes.data(), Prefs::FileSize);
    EXPECT_EQ(written.spotLights, 1);
    EXPECT_EQ(folderNames(run.folder()), names);
    EXPECT_EQ(run.quitAtOnce(15), 0);
}

// A save that fails (here a file size limit below the record's 348 bytes, the way a full disk
// fails a write) says "Could NOT Save Prefs" and keeps the old file byte for byte; once the
// limit is lifted the next save replaces it. Neither leaves another file in the folder.
TEST(Shell, AFailedSaveKeepsTheOldSettingsFile) {
    Prefs start{};
    start.applyDefaults();
    start.fullScreen = 1;
    start.windowWidth = start.windowHeight = 450;
    start.letterbox = 6;      // the status line over a black bar
    start.randomSplinter = 0; // nothing shatters over the status line
    start.randomSkip = 0;
    RunOptions o = withPrefs(recordBytes(start));
    o.ignoreFileSizeSignal = true;
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    run.typeText("!");
    const int saved = waitForStatusWidth(
        run, [](int w) { return w > 0; }, 15);
    ASSERT_GT(saved, 0) << "\"Saved Prefs\" never showed";
    const std::vector<uint8_t> old = readFileBytes(run.prefsPath());
    ASSERT_EQ(old.size(), static_cast<size_t>(Prefs::FileSize));
    const std::set<std::string> names = folderNames(run.folder());

    run.typeText("s"); // spot lights on: a save that went through would change the file
    ASSERT_TRUE(run.limitFileSize(100));
    run.typeText("!");
    // "Could NOT Save Prefs" has 20 characters to the 11 of "Saved Prefs".
    const int failed = waitForStatusWidth(
        run, [saved](int w) { return w > saved * 3 / 2; }, 10);
    EXPECT_GT(failed, saved * 3 / 2) << "\"Could NOT Save Prefs\" never showed";
    EXPECT_EQ(readFileBytes(run.prefsPath()), old);
    EXPECT_EQ(folderNames(run.folder()), names);
    ASSERT_TRUE(run.running());

    ASSERT_TRUE(run.limitFileSize(-1));
    run.typeText("!");
    const int again = waitForStatusWidth(
        run, [saved](int w) { return w > 0 && w < saved * 6 / 5; }, 10);
    EXPECT_GT(again, 0);
    EXPECT_LT(again, saved * 6 / 5) << "\"Saved Prefs\" again";
    Prefs written{};
    const std::vector<uint8_t> bytes = readFileBytes(run.prefsPath());
    ASSERT_EQ(bytes.size(), static_cast<size_t>(Prefs::FileSize));
    prefsFromBytes(written, bytes.data(), Prefs::FileSize);
    EXPECT_EQ(written.spotLights, 1);
    EXPECT_EQ(folderNames(run.folder()), names);
    EXPECT_EQ(run.quitAtOnce(15), 0);
}
