// The real program's keys and text: keys wait for the intro, "!" saves what the keys changed,
// "?" shows and hides the help screen, "c" shows the FPS clock, and a 16-bit screen gets the
// colour-depth warning on the status line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

bool haveFont() {
    return std::filesystem::exists(std::string(VELLUMORA_RUN_DIR) + "/font_256.bmp");
}

// Fraction of near-white pixels (every channel above 150) in a rectangle, top-left origin.
double whiteFraction(const Picture& p, int x0, int y0, int x1, int y1) {
    if (p.empty()) return 0;
    int white = 0, all = 0;
    for (int y = y0; y < y1 && y < p.height; ++y)
        for (int x = x0; x < x1 && x < p.width; ++x, ++all) {
            const uint8_t* c = p.at(x, y);
            if (c[0] > 150 && c[1] > 150 && c[2] > 150) ++white;
        }
    return all ? static_cast<double>(white) / all : 0;
}

// The most white the moving swarm shows in a region over a second: text must add clearly more.
double swarmWhite(ProgramRun& run, int x0, int y0, int x1, int y1) {
    double most = 0;
    for (int i = 0; i < 4; ++i) {
        most = std::max(most, whiteFraction(run.screenshot(), x0, y0, x1, y1));
        ProgramRun::pause(0.3);
    }
    return most;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The swarm behind the text has white pixels of its own: text must clearly add to the most the
// swarm showed in its region.
double textNeeded(double swarm) {
    return std::max(0.03, swarm + 0.015);
}

// Keeps looking for up to 10 s until the region holds that much white; returns the last look.
double whiteOnceTextShows(ProgramRun& run, int x0, int y0, int x1, int y1, double swarm) {
    double shown = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (secondsSince(t0) < 10 && shown <= textNeeded(swarm)) {
        ProgramRun::pause(0.3);
        shown = whiteFraction(run.screenshot(), x0, y0, x1, y1);
    }
    return shown;
}

float rotateSpeedIn(const std::vector<uint8_t>& bytes) {
    float v = -1;
    if (bytes.size() >= 156) std::memcpy(&v, bytes.data() + 152, 4);
    return v;
}

// The real program, started full screen (no settings file) with its data files.
class TextKeysRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveFont()) GTEST_SKIP() << "font_256.bmp not in the run folder";
    }
    void startProgram(RunOptions options = {}) {
        run_ = std::make_unique<ProgramRun>(options);
        ASSERT_TRUE(run_->start());
        ASSERT_FALSE(run_->waitForWindow().empty()) << run_->stdoutText();
    }
    void TearDown() override {
        if (run_) run_->stop();
    }
    std::unique_ptr<ProgramRun> run_;
};

TEST_F(TextKeysRun, KeysWaitForTheIntroThenSaveWritesTheirEffect) {
    startProgram();
    ProgramRun& run = *run_;
    // During the intro: ignored, so neither the speed change nor the save happens.
    run.typeText("=!");
    ProgramRun::pause(1.0);
    EXPECT_FALSE(std::filesystem::exists(run.prefsPath())) << "\"!\" acted during the intro";
    ASSERT_TRUE(run.running());

    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    EXPECT_EQ(rotateSpeedIn(readFileBytes(run.prefsPath())), 1.0f);

    run.typeText("===!");
    // 1.111111 cubed is 1.37174170; each press scales the single-precision value the last
    // one stored, which ends one step of single precision above it.
    const float expected = 1.3717418f;
    float got = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (secondsSince(t0) < 15) {
        got = rotateSpeedIn(readFileBytes(run.prefsPath()));
        if (got == expected) break;
        ProgramRun::pause(0.2);
    }
    EXPECT_EQ(got, expected) << "rotateSpeed at offset 152";
    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0);
}

TEST_F(TextKeysRun, QuestionMarkShowsTheHelpScreenAndHidesItAgain) {
    startProgram();
    ProgramRun& run = *run_;
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    int w = 0, h = 0;
    ASSERT_TRUE(run.windowSize(w, h));
    // The help body: from just under its title to its last line, at the left.
    const int x0 = 25, x1 = w / 2, y0 = static_cast<int>(h * 0.08) + 25, y1 = y0 + 450;
    const double before = swarmWhite(run, x0, y0, x1, y1);

    run.typeText("?");
    const double shown = whiteOnceTextShows(run, x0, y0, x1, y1, before);
    EXPECT_GT(shown, textNeeded(before)) << "before " << before;

    run.typeText("?");
    double hidden = shown;
    const auto t1 = std::chrono::steady_clock::now();
    while (secondsSince(t1) < 10 && hidden >= shown - 0.015) {
        ProgramRun::pause(0.3);
        hidden = whiteFraction(run.screenshot(), x0, y0, x1, y1);
    }
    EXPECT_LT(hidden, shown - 0.015) << "shown " << shown;
    EXPECT_TRUE(run.running());
}

TEST_F(TextKeysRun, CShowsTheFpsClockAtTheTopRight) {
    startProgram();
    ProgramRun& run = *run_;
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    int w = 0, h = 0;
    ASSERT_TRUE(run.windowSize(w, h));
    // "FPS: nn" starts at width - 100 on the row 20 pixels below the top edge.
    const int x0 = w - 108, x1 = w - 20, y0 = 8, y1 = 32;
    const double before = swarmWhite(run, x0, y0, x1, y1);

    run.typeText("c");
    const double shown = whiteOnceTextShows(run, x0, y0, x1, y1, before);
    EXPECT_GT(shown, textNeeded(before)) << "before " << before;
    EXPECT_TRUE(run.running());
}

TEST_F(TextKeysRun, SixteenBitScreenShowsTheColourDepthWarning) {
    RunOptions options;
    options.screen = "1280x720x16";
    startProgram(options);
    ProgramRun& run = *run_;
    // "Requires 32 bit color desktop!" on the status line, 20 pixels below the top edge.
    double shown = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (secondsSince(t0) < 30 && shown < 0.05) {
        ProgramRun::pause(0.5);
        shown = whiteFraction(run.screenshot(), 14, 8, 290, 32);
        ASSERT_TRUE(run.running()) << run.stdoutText();
    }
    EXPECT_GT(shown, 0.05);
    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0) << run.stdoutText();
}

} // namespace
