// The real program: the start-up log in order, a run with no data files at all, a settings
// file saved while paused that starts running, and the camera holding in the main step while
// "v" cycles the modes.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "support/program_run.h"

namespace {
// Fraction of pixels below the status line whose channels differ by more than 24.
double changedBelowStatusLine(const Picture& a, const Picture& b) {
    if (a.empty() || a.width != b.width || a.height != b.height) return -1;
    long changed = 0, total = 0;
    for (int y = 60; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            ++total;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[c] - q[c]) > 24) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return static_cast<double>(changed) / static_cast<double>(total);
}

uint32_t word(const std::vector<uint8_t>& b, int offset) {
    return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
           static_cast<uint32_t>(b[offset + 3]) << 24;
}
float real(const std::vector<uint8_t>& b, int offset) {
    const uint32_t w = word(b, offset);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

constexpr int PausedOffset = 24;
constexpr int CameraModeOffset = 96;
constexpr int FovOffset = 148;
} // namespace

TEST(StartUpRun, LogsTheStartUpLinesInOrder) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.log();
    const std::vector<std::string> expected = {"No Prefs found.", "Init Pref...", "Init Once...",
                                               "Dialog Init...",  "Init Vars...", "Ready..."};
    const std::vector<std::string> lines = run.logLines();
    size_t next = 0;
    for (const std::string& l : lines)
        if (next < expected.size() && l == expected[next]) ++next;
    EXPECT_EQ(next, expected.size()) << run.log();
    // Each start-up line comes exactly once.
    for (const std::string& e : expected) {
        int count = 0;
        for (const std::string& l : lines)
            count += l == e;
        EXPECT_EQ(count, 1) << e;
    }
    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0) << run.stdoutText();
}

TEST(StartUpRun, RunsAndExitsCleanlyWithoutAnyDataFile) {
    RunOptions options;
    options.withData = false;
    ProgramRun run(options);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.log();
    // Frames keep running: a screenshot a few seconds in, and the process is still there.
    ProgramRun::pause(3);
    EXPECT_FALSE(run.screenshot().empty());
    ASSERT_TRUE(run.running()) << run.stdoutText();
    run.key("Escape");
    EXPECT_EQ(run.waitExit(15), 0) << run.stdoutText();
    EXPECT_TRUE(run.waitForLogLine("Fin", 1)) << run.log();
}

// A file saved while paused loads unpaused: the start does not look frozen. The record the
// program saves once the intro is over tells.
TEST(StartUpRun, ASettingsFileSavedWhilePausedStartsRunning) {
    Prefs paused{};
    paused.applyDefaults();
    paused.fullScreen = 0;
    paused.windowWidth = 640;
    paused.windowHeight = 480;
    paused.paused = 1;
    ProgramRun run(withSettings(paused));
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    const std::vector<uint8_t> saved = run.saveSettings(45);
    ASSERT_FALSE(saved.empty()) << run.log();
    EXPECT_EQ(run.logLines().at(0), "Loaded Prefs.");
    EXPECT_EQ(word(saved, PausedOffset), 0u);
    EXPECT_EQ(run.quitAtOnce(), 0) << run.stdoutText();
}

TEST(CameraRun, HoldsInTheMainStepAndVCyclesTheModes) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    std::vector<uint8_t> saved;
    saved = run.saveSettings(40);
    ASSERT_FALSE(saved.empty()) << "the main step never took keys";
    EXPECT_EQ(word(saved, CameraModeOffset), 2u);
    EXPECT_FLOAT_EQ(real(saved, FovOffset), 110.0f);

    // User mode, pause and a clear every frame: no automatic changes, a still swarm and a
    // picture that does not depend on the frame rate (the trails' would), so only the camera
    // moves. The big title slides down through the picture until about 21 s: wait it out.
    run.typeText("U");
    run.typeText("p");
    run.typeText(" ");
    ProgramRun::pause(10.0);

    const Picture held1 = run.screenshot();
    ProgramRun::pause(1.5);
    const Picture held2 = run.screenshot();
    const double held = changedBelowStatusLine(held1, held2);
    EXPECT_GE(held, 0);
    EXPECT_LT(held, 0.02) << "mode 2 holds still";
    // Something is on the screen to see moving.
    EXPECT_GT(held2.spread(0, 60, held2.width, held2.height), 3.0);

    run.typeText("v"); // 2 -> 3: the orbit keeps moving while paused
    saved = run.saveSettings(5);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(word(saved, CameraModeOffset), 3u);
    // The orbit drifts slowly: give it three seconds against a held picture that does not move.
    const Picture orbit1 = run.screenshot();
    ProgramRun::pause(3.0);
    const Picture orbit2 = run.screenshot();
    EXPECT_GT(changedBelowStatusLine(orbit1, orbit2), std::max(0.02, 5 * held)) << "mode 3 orbits";

    run.typeText("v"); // 3 -> 0: paused, the spins keep turning the view
    saved = run.saveSettings(5);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(word(saved, CameraModeOffset), 0u);
    // Twenty Right presses turn the view by twenty degrees a frame. Cleared every frame, the
    // picture is black while the view looks away from the swarm, so watch a few pictures
    // over two seconds: the swarm passes through the view as it turns.
    for (int i = 0; i < 4; ++i)
        run.key("Right Right Right Right Right");
    ProgramRun::pause(0.5);
    const Picture wander1 = run.screenshot();
    double turned = 0;
    for (int i = 0; i < 5; ++i) {
        ProgramRun::pause(0.4);
        turned = std::max(turned, changedBelowStatusLine(wander1, run.screenshot()));
    }
    EXPECT_GT(turned, 0.05) << "mode 0 turns";

    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0) << run.stdoutText();
}
