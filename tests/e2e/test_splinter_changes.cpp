// The splinter and the automatic changes in the real program: "x" shatters the picture and
// "x" again brings the swarm back, the first intro shatters by itself at 8 s, and a run left
// alone changes by itself unless user mode is on. The swarm is paused ("p") where a still
// picture makes every change stand out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {
using Clock = std::chrono::steady_clock;

double changedBelowText(const Picture& a, const Picture& b) {
    return a.changedFraction(b, 24, StatusStrip);
}

void saveOnFailure(const std::string& name, const Picture& p) {
    if (::testing::Test::HasFailure()) p.savePng(::testing::TempDir() + name + ".png");
}
} // namespace

TEST(SplinterRun, KeyXShattersThePictureAndXAgainBringsTheSwarmBack) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    // After the intro: the swarm paused, no automatic changes and a clear every frame, so the
    // picture stands still to the pixel once the big title has passed.
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    run.typeText("pU ");
    ASSERT_TRUE(run.waitForTitleToPass()) << run.stdoutText();
    const Picture before = run.screenshot();

    // The pieces fly out of the picture within about a second and a half of program time
    // (longer when frames are slow); "x" again while they fly ends the splinter at once.
    run.typeText("x");
    ProgramRun::pause(0.3);
    const Picture shattered = run.screenshot();
    run.typeText("x");
    ProgramRun::pause(0.3);
    const Picture back = run.screenshot();

    const double shatter = changedBelowText(before, shattered);
    const double restored = changedBelowText(before, back);
    EXPECT_GT(shatter, 0.1);
    EXPECT_LT(restored, 0.005) << "shatter " << shatter;
    saveOnFailure("x_before", before);
    saveOnFailure("x_shattered", shattered);
    saveOnFailure("x_back", back);
    EXPECT_EQ(run.quitAtOnce(15), 0);
}

TEST(SplinterRun, TheFirstIntroShattersAtEightSeconds) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    const Clock::time_point t0 = Clock::now();
    // The intro before 8 s barely moves; between 8 s and the fade pulse at 9 s it shatters.
    ProgramRun::pauseUntil(t0, 6.0);
    const Picture early = run.screenshot();
    ProgramRun::pauseUntil(t0, 7.2);
    const Picture before = run.screenshot();
    ProgramRun::pauseUntil(t0, 8.7);
    const Picture after = run.screenshot();
    const double drift = changedBelowText(early, before);
    const double shatter = changedBelowText(before, after);
    // The logo rocks a little before 8 s; the shatter moves the whole logo and frame apart.
    EXPECT_GT(shatter, std::max(0.01, 2 * drift)) << "drift " << drift;
    saveOnFailure("intro_before", before);
    saveOnFailure("intro_after", after);
    EXPECT_EQ(run.quitAtOnce(15), 0);
}

TEST(SplinterRun, ALeftAloneRunChangesByItselfAndUserModeStopsIt) {
    // Two programs side by side, each on its own server: both paused, one also in user mode.
    ProgramRun alone, user;
    ASSERT_TRUE(alone.start());
    ASSERT_TRUE(user.start());
    ASSERT_FALSE(alone.waitForWindow().empty()) << alone.stdoutText();
    ASSERT_FALSE(user.waitForWindow().empty()) << user.stdoutText();
    ASSERT_TRUE(alone.waitForIntroEnd()) << alone.stdoutText();
    ASSERT_TRUE(user.waitForIntroEnd()) << user.stdoutText();
    // Paused and cleared every frame, so the picture does not depend on the frame rate (the
    // trails' steady state would). The run that must stay still is watched once the big
    // title has passed.
    alone.typeText("p ");
    user.typeText("p U");
    ASSERT_TRUE(user.waitForTitleToPass()) << user.stdoutText();
    const Clock::time_point watch = Clock::now();
    Picture lastAlone = alone.screenshot();
    Picture lastUser = user.screenshot();
    double biggestAlone = 0, biggestUser = 0;
    for (double t = 1.0; t <= 42.0; t += 1.0) {
        ProgramRun::pauseUntil(watch, t);
        const Picture a = alone.screenshot();
        const Picture u = user.screenshot();
        biggestAlone = std::max(biggestAlone, changedBelowText(lastAlone, a));
        biggestUser = std::max(biggestUser, changedBelowText(lastUser, u));
        lastAlone = a;
        lastUser = u;
    }
    // A splinter, skip, lightmap or image change shows as a jump between two still pictures.
    EXPECT_GT(biggestAlone, 0.02);
    EXPECT_LT(biggestUser, 0.005);
    for (ProgramRun* r : {&alone, &user}) {
        EXPECT_EQ(r->quitAtOnce(15), 0);
    }
}
