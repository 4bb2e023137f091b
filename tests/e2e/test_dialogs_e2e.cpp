// The popup dialogs in the real program: nothing opens during the intro; afterwards the
// grave-accent key (or the right button) opens the main menu at the left, buttons lead to
// "Options" and "General", the "Letterbox" slider shows the bars, close boxes return, and
// "Quit" ends the process with code 0. Quick clicks toggle the popup every time, and a saved
// user mode leaves the status line and the popup working; at half render scale, and after the
// automatic render scale has changed the scale, the mouse still reaches the items and the
// popup is drawn at the window's own resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/prefs.h"
#include "support/auto_scale_run.h"
#include "support/program_run.h"

namespace {

// Full screen on the 1280 x 720 Xvfb screen: every dialog starts at 0.7 of 720 = 504, in
// window pixels with y growing upward; the pointer and the pictures count y from the top.
constexpr int Height = 720;
constexpr int StartY = 504;

int screenY(int yUp) {
    return Height - 1 - yUp;
}

// Share of pixels in a rectangle (x, y from the top-left, exclusive ends) that differ.
double changedIn(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    int changed = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            if (std::abs(p[0] - q[0]) > 24 || std::abs(p[1] - q[1]) > 24 ||
                std::abs(p[2] - q[2]) > 24)
                ++changed;
            ++total;
        }
    return total ? static_cast<double>(changed) / total : 0;
}

// The main menu's item boxes (lower left corners at x, StartY + dy, 30 x 30): the share of
// them that changed between two pictures, counted over all six.
double mainMenuChanged(const Picture& a, const Picture& b) {
    const int boxes[][2] = {{30, 0}, {240, 0}, {30, -60}, {30, -115}, {30, -170}, {30, -210}};
    double sum = 0;
    for (const auto& box : boxes)
        sum += changedIn(a, b, box[0], screenY(StartY + box[1] + 29), box[0] + 30,
                         screenY(StartY + box[1]) + 1);
    return sum / 6;
}

// The left part of the window where the dialogs stand, below the status line.
double dialogAreaChanged(const Picture& a, const Picture& b) {
    return changedIn(a, b, 0, 50, 450, Height);
}

// Far right of the dialogs and of the sliding title's path: the paused picture there must
// not move.
double calmAreaChanged(const Picture& a, const Picture& b) {
    return changedIn(a, b, 1010, 300, 1270, 500);
}

// A press and a release in separate frames, as a hand clicks.
void clickAt(ProgramRun& run, int x, int yUp) {
    run.mouseMove(x, screenY(yUp));
    ProgramRun::pause(0.3);
    run.xdotool("mousedown 1");
    ProgramRun::pause(0.5);
    run.xdotool("mouseup 1");
    ProgramRun::pause(0.6);
}

// "Options...", then "General...", then "Letterbox" pressed at its right end (size 6).
void optionsGeneralLetterbox(ProgramRun& run) {
    clickAt(run, 45, StartY - 60 + 15);
    clickAt(run, 45, StartY - 260 + 15);
    clickAt(run, 30 + 139, StartY - 185 + 12);
    ProgramRun::pause(0.5);
}

// With the main menu open: "Options", "General" and the "Letterbox" slider show both bars;
// two close boxes lead back to the main menu, where "Quit" (Y0 - 305) ends the program.
void letterboxThenQuit(ProgramRun& run) {
    optionsGeneralLetterbox(run);
    const Picture bars = run.screenshot();
    ASSERT_FALSE(bars.empty());
    EXPECT_LT(bars.mean(600, 60, 1200, 200), 3.0) << "no letterbox bar at the top";
    EXPECT_LT(bars.mean(600, 560, 1200, 700), 3.0) << "no letterbox bar at the bottom";
    EXPECT_GT(bars.mean(600, 260, 1200, 460), 3.0) << "the picture between the bars is black";

    clickAt(run, 255, StartY + 15);
    clickAt(run, 255, StartY + 15);
    clickAt(run, 45, StartY - 305 + 15);
    EXPECT_TRUE(run.waitForLogLine("Shutting down...", 15)) << run.log();
    EXPECT_EQ(run.waitExit(20), 0) << run.stdoutText();
}

// Starts the program full screen and waits for its first frames.
std::string startProgram(ProgramRun& run) {
    if (!run.start()) return "";
    const std::string window = run.waitForWindow();
    if (window.empty() || !run.waitForLogLine("Dialog Init...", 10)) return "";
    return window;
}

// After the intro: user mode (no random changes), pause, and a clear every frame (no
// trails), so the picture stands still and a closed dialog leaves nothing behind.
Picture afterIntroStill(ProgramRun& run) {
    if (!run.waitForIntroEnd()) return {};
    run.key("shift+u p space");
    ProgramRun::pause(1.5);
    return run.screenshot();
}

} // namespace

TEST(DialogsEndToEnd, GraveOpensMenuOptionsGeneralLetterboxCloseAndQuit) {
    ProgramRun run;
    const std::string window = startProgram(run);
    ASSERT_FALSE(window.empty()) << run.stdoutText();
    int w = 0, h = 0;
    ASSERT_TRUE(run.windowSize(w, h));
    ASSERT_EQ(h, Height) << "the program starts full screen without a settings file";

    // During the intro the grave accent is ignored.
    ProgramRun::pause(1.0);
    run.key("grave");
    const Picture still = afterIntroStill(run);
    ASSERT_FALSE(still.empty());

    // No popup took the clicks: nothing moved where the dialogs would be.
    optionsGeneralLetterbox(run);
    const Picture untouched = run.screenshot();
    EXPECT_LT(dialogAreaChanged(still, untouched), 0.01) << "a dialog opened during the intro";

    // Now the key opens the main menu, at the left.
    run.key("grave");
    ProgramRun::pause(0.8);
    const Picture menu = run.screenshot();
    EXPECT_GT(mainMenuChanged(untouched, menu), 0.3) << "the main menu did not appear";
    EXPECT_LT(calmAreaChanged(untouched, menu), 0.01);

    letterboxThenQuit(run);
}

TEST(DialogsEndToEnd, RightButtonOnlyAfterTheIntro) {
    ProgramRun run;
    const std::string window = startProgram(run);
    ASSERT_FALSE(window.empty()) << run.stdoutText();
    // Press and release in separate frames, as a hand clicks.
    const std::string rightClick = "mousedown 3 sleep 0.4 mouseup 3 sleep 0.4";

    ProgramRun::pause(1.0);
    run.mouseMove(640, 360);
    run.xdotool(rightClick);
    const Picture still = afterIntroStill(run);
    ASSERT_FALSE(still.empty());

    optionsGeneralLetterbox(run);
    const Picture untouched = run.screenshot();
    EXPECT_LT(dialogAreaChanged(still, untouched), 0.01) << "a dialog opened during the intro";

    run.mouseMove(640, 360);
    run.xdotool(rightClick);
    ProgramRun::pause(0.8);
    const Picture menu = run.screenshot();
    EXPECT_GT(mainMenuChanged(untouched, menu), 0.3) << "the right button did not open the menu";

    // A second right click closes it again: the picture behind is as it was, and the
    // clicks that set the letterbox through the open dialogs do nothing now.
    run.xdotool(rightClick);
    ProgramRun::pause(0.8);
    const Picture closed = run.screenshot();
    EXPECT_LT(mainMenuChanged(untouched, closed), 0.05) << "the menu did not close";
    optionsGeneralLetterbox(run);
    const Picture after = run.screenshot();
    EXPECT_LT(changedIn(closed, after, 600, 60, 1200, 200), 0.01) << "a closed dialog acted";

    EXPECT_EQ(run.quitAtOnce(20), 0) << run.stdoutText();
}

// Press and release sent together land between two frames: each such click is a press and
// then a release, so the third one opens the popup again.
TEST(DialogsEndToEnd, QuickRightClicksOpenCloseAndOpenAgain) {
    ProgramRun run;
    const std::string window = startProgram(run);
    ASSERT_FALSE(window.empty()) << run.stdoutText();
    const Picture still = afterIntroStill(run);
    ASSERT_FALSE(still.empty());
    run.mouseMove(640, 360);
    const char* const expected[] = {"open", "closed", "open"};
    for (const char* state : expected) {
        run.xdotool("mousedown 3 mouseup 3");
        ProgramRun::pause(0.8);
        const double changed = mainMenuChanged(still, run.screenshot());
        if (std::string(state) == "open")
            EXPECT_GT(changed, 0.3) << "the menu is not open after a quick click";
        else
            EXPECT_LT(changed, 0.05) << "the menu did not close after a quick click";
    }
    EXPECT_EQ(run.quitAtOnce(20), 0) << run.stdoutText();
}

// Started with user mode saved: the intro's shatter ends with the intro all the same, so a
// key's message shows on the status line and the popup opens and draws.
TEST(DialogsEndToEnd, SavedUserModeKeepsTheStatusLineAndThePopup) {
    Prefs record{};
    record.applyDefaults();
    record.userMode = 1;
    record.fullScreen = 1;
    ProgramRun run(withSettings(record));
    const std::string window = startProgram(run);
    ASSERT_FALSE(window.empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    // Paused and cleared every frame, with no random changes: a still picture, once the
    // messages of these keys and of the save have had their 3 seconds.
    run.key("p space");
    ProgramRun::pause(3.5);
    const Picture quiet = run.screenshot();
    ASSERT_FALSE(quiet.empty());

    run.typeText("o"); // "No Options", at the left end of the status line
    ProgramRun::pause(0.8);
    EXPECT_GT(changedIn(quiet, run.screenshot(), 0, 0, 250, StatusStrip), 0.01)
        << "no message on the status line";

    run.key("grave");
    ProgramRun::pause(0.8);
    EXPECT_GT(mainMenuChanged(quiet, run.screenshot()), 0.3) << "the popup did not appear";
    EXPECT_EQ(run.quitAtOnce(20), 0) << run.stdoutText();
}

// At half scale the picture is drawn at 640 x 360 and shown scaled up, but the dialogs stay in
// window pixels: the same clicks as at full scale reach the same items.
TEST(DialogsEndToEnd, HalfScalePopupWorksByMouse) {
    RunOptions options;
    options.args = {"--scale", "0.5"};
    ProgramRun run(options);
    const std::string window = startProgram(run);
    ASSERT_FALSE(window.empty()) << run.stdoutText();
    const Picture still = afterIntroStill(run);
    ASSERT_FALSE(still.empty());

    run.mouseMove(640, 360);
    run.xdotool("mousedown 3 sleep 0.4 mouseup 3");
    ProgramRun::pause(0.8);
    const Picture menu = run.screenshot();
    EXPECT_GT(mainMenuChanged(still, menu), 0.3) << "the right button did not open the menu";

    letterboxThenQuit(run);
}

// Edges one window pixel wide: horizontally neighbouring pixels of the rectangle that differ
// by more than 160 in a channel. A popup drawn into a picture at 0.35 to 0.85 of the window's
// size and scaled up has none that steep.
int sharpEdges(const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x + 1 < x1; ++x) {
            const uint8_t* a = p.at(x, y);
            const uint8_t* b = p.at(x + 1, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(a[c] - b[c]) > 160) {
                    ++n;
                    break;
                }
        }
    return n;
}

// In its own window on two cores with two rasterizer threads, --scale auto brings the scale
// down in the main step; the popup then opens by the right button, stays sharp, and the same
// clicks as at full scale reach the same items.
TEST(DialogsEndToEnd, AutoScalePopupWorksByMouseAfterTheScaleChanged) {
    RunOptions options;
    options.args = {"--scale", "auto", "--max-fps", "60"};
    options.env = {"LP_NUM_THREADS=2"};
    ProgramRun run(options);
    ASSERT_TRUE(run.startServer());
    {
        TwoCores pin;
        ASSERT_TRUE(pin.ok()) << "needs two cores";
        ASSERT_TRUE(run.startProgram());
    }
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    const Picture still = afterIntroStill(run);
    ASSERT_FALSE(still.empty());
    for (int i = 0; i < 150 && scaleChanges(run).empty() && run.running(); ++i)
        ProgramRun::pause(0.2);
    const std::vector<float> scales = scaleChanges(run);
    ASSERT_FALSE(scales.empty()) << run.log();
    EXPECT_LT(scales.back(), 1.0f);
    // Past the change's first frames, and the popup opened at the scale it chose.
    ProgramRun::pause(0.5);
    const Picture before = run.screenshot();
    run.mouseMove(640, 360);
    run.xdotool("mousedown 3 sleep 0.4 mouseup 3");
    ProgramRun::pause(0.8);
    const Picture menu = run.screenshot();
    EXPECT_GT(mainMenuChanged(before, menu), 0.3) << "the right button did not open the menu";
    const int edges = sharpEdges(menu, 0, 200, 450, Height);
    std::printf("scales:");
    for (float s : scaleChanges(run))
        std::printf(" %.2f", s);
    std::printf("; sharp edges in the popup: %d (before it opened: %d)\n", edges,
                sharpEdges(before, 0, 200, 450, Height));
    EXPECT_GT(edges, 100) << "the popup is not at the window's resolution";

    letterboxThenQuit(run);
}
