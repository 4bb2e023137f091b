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

// The status line and the frame clock sit in the top strip; compare below it.
constexpr int TopStrip = 48;

double changedBelowText(const Picture& a, const Picture& b, int tolerance = 24) {
    if (a.empty() || a.width != b.width || a.height != b.height) return 1.0;
    long changed = 0, n = 0;
    for (int y = TopStrip; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x, ++n) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[c] - q[c]) > tolerance) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return n ? static_cast<double>(changed) / n : 0;
}

// Sleeps until 'seconds' after t0.
void until(Clock::time_point t0, double seconds) {
    const double left = seconds - std::chrono::duration<double>(Clock::now() - t0).count();
    if (left > 0) ProgramRun::pause(left);
}

// The big title slides down through the picture for the main step's first ten seconds of
// program time, which run longer than ten seconds of wall time when frames are slow. Takes
// screenshots a second apart, for up to 'seconds', until two in a row differ by no more than
// 'still'; leaves the last pair in a and b and returns how much they differ.
double waitForStillPicture(ProgramRun& run, Picture& a, Picture& b, double still, double seconds) {
    b = run.screenshot();
    double change = 1.0;
    for (const Clock::time_point t0 = Clock::now();
         std::chrono::duration<double>(Clock::now() - t0).count() < seconds;) {
        ProgramRun::pause(1.0);
        a = b;
        b = run.screenshot();
        change = changedBelowText(a, b);
        if (change <= still) break;
    }
    return change;
}

void saveOnFailure(const std::string& name, const Picture& p) {
    if (::testing::Test::HasFailure()) p.savePng(::testing::TempDir() + name + ".png");
}
} // namespace

TEST(SplinterRun, KeyXShattersThePictureAndXAgainBringsTheSwarmBack) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    // After the intro: hold the swarm still and keep the computer's hands off, then wait for
    // the big title, which slides down through the picture for about ten seconds.
    // The trails stay on: they smear the flying pieces over the picture, which shows the
    // shatter whatever its random motion (a clear every frame can leave a shatter that barely
    // moves behind the swarm).
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    const Clock::time_point mainStep = Clock::now();
    run.typeText("pU");
    until(mainStep, 10.0);
    Picture a, b;
    const double still = waitForStillPicture(run, a, b, 0.01, 20);

    run.typeText("x");
    ProgramRun::pause(1.0);
    const Picture shattered = run.screenshot();
    const double shatter = changedBelowText(b, shattered);
    EXPECT_GT(shatter, std::max(0.02, 3 * still)) << "still " << still;

    run.typeText("x");
    // The trail fade wipes what the splinter left within a few seconds; how many depends on
    // the frame rate, so keep looking for up to ten.
    const double near = std::max(0.1, 3 * still);
    Picture back;
    double restored = 1.0;
    for (const Clock::time_point t1 = Clock::now(); Clock::now() - t1 < std::chrono::seconds(10);) {
        ProgramRun::pause(0.5);
        back = run.screenshot();
        restored = changedBelowText(b, back);
        if (restored < near && restored < shatter / 2) break;
    }
    // The trails keep a faint trace of the splinter for a while, so "back" is near, not equal.
    EXPECT_LT(restored, near) << "shatter " << shatter;
    EXPECT_LT(restored, shatter / 2);
    saveOnFailure("x_before", b);
    saveOnFailure("x_shattered", shattered);
    saveOnFailure("x_back", back);
    run.key("Escape");
    run.key("Escape");
    EXPECT_EQ(run.waitExit(15), 0);
}

TEST(SplinterRun, TheFirstIntroShattersAtEightSeconds) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    const Clock::time_point t0 = Clock::now();
    // The intro before 8 s barely moves; between 8 s and the fade pulse at 9 s it shatters.
    until(t0, 6.0);
    const Picture early = run.screenshot();
    until(t0, 7.2);
    const Picture before = run.screenshot();
    until(t0, 8.7);
    const Picture after = run.screenshot();
    const double drift = changedBelowText(early, before);
    const double shatter = changedBelowText(before, after);
    // The logo rocks a little before 8 s; the shatter moves the whole logo and frame apart.
    EXPECT_GT(shatter, std::max(0.01, 2 * drift)) << "drift " << drift;
    saveOnFailure("intro_before", before);
    saveOnFailure("intro_after", after);
    run.key("Escape");
    run.key("Escape");
    EXPECT_EQ(run.waitExit(15), 0);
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
    const Clock::time_point mainStep = Clock::now();
    // Paused and cleared every frame, so the picture does not depend on the frame rate (the
    // trails' steady state would).
    alone.typeText("p ");
    user.typeText("p U");
    // The big title slides down through the picture for about ten seconds; watch after it
    // has left the run that must stay still.
    until(mainStep, 10.0);
    Picture before, lastUser;
    waitForStillPicture(user, before, lastUser, 0.001, 20);
    const Clock::time_point watch = Clock::now();
    Picture lastAlone = alone.screenshot();
    double biggestAlone = 0, biggestUser = 0;
    for (double t = 1.0; t <= 42.0; t += 1.0) {
        until(watch, t);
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
        r->key("Escape");
        r->key("Escape");
        EXPECT_EQ(r->waitExit(15), 0);
    }
}
