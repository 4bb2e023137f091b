// The intro title in the real program: a first run opens on the blue frame with the rocking
// logo inside, "\" in the main step plays the intro again, with keys working and no
// shatter of its own at 8 s, and --no-intro starts with the swarm.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/prefs.h"
#include "support/program_run.h"
#include "support/screen_measures.h"

namespace {
using Clock = std::chrono::steady_clock;

// The intro is on screen: the frame around the edges, the logo in the middle, and neither
// where the other belongs.
void expectIntro(const Picture& p, const std::string& when) {
    ASSERT_FALSE(p.empty()) << when;
    EXPECT_GT(boxFraction(p, FrameInside, false, frameBlue), IntroFrameAtLeast)
        << when << ": no blue frame";
    EXPECT_LT(boxFraction(p, Centre, true, frameBlue), IntroBlueInMiddleBelow)
        << when << ": blue in the middle";
    EXPECT_GT(boxFraction(p, Centre, true, logoBright), IntroLogoAtLeast) << when << ": no logo";
    if (::testing::Test::HasFailure()) p.savePng(::testing::TempDir() + "intro_" + when + ".png");
}
} // namespace

TEST(IntroRun, FirstRunShowsTheRockingLogoInTheBlueFrame) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    // The frame clock starts with the first frame, just after this line.
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.log();
    const Clock::time_point t0 = Clock::now();
    ProgramRun::pauseUntil(t0, 3.0);
    const Picture early = run.screenshot();
    expectIntro(early, "3s");
    // The rocking drifts with the scene's oscillators, faster at some times than at others:
    // look for it until just before the shatter at 8 s.
    double rocked = 0;
    for (double at : {4.5, 6.0, 7.4}) {
        ProgramRun::pauseUntil(t0, at);
        const Picture later = run.screenshot();
        if (at == 6.0) expectIntro(later, "6s");
        rocked = std::max(rocked, boxChanged(early, later, Centre, true));
    }
    // The logo's 8-pixel lines move a long way as it turns.
    EXPECT_GT(rocked, 0.01) << "the logo did not rock";
    EXPECT_EQ(run.quitAtOnce(15), 0);
}

TEST(IntroRun, BackslashReplaysItWithKeysWorkingAndNoShatterOfItsOwn) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    // Let the big title pass first (it would slide over the replay), with the picture held
    // still and no automatic changes, which would otherwise shatter at random.
    run.typeText("pU ");
    ASSERT_TRUE(run.waitForTitleToPass()) << run.stdoutText();
    run.typeText("p");

    std::filesystem::remove(run.prefsPath());
    run.key("backslash");
    const Clock::time_point t0 = Clock::now();
    ProgramRun::pauseUntil(t0, 2.5);
    expectIntro(run.screenshot(), "replay");

    // During the first intro "!" is ignored; during a replay it saves.
    run.typeText("!");
    bool saved = false;
    for (int i = 0; i < 20 && !saved; ++i) {
        ProgramRun::pause(0.2);
        saved = readFileBytes(run.prefsPath()).size() == static_cast<size_t>(Prefs::FileSize);
    }
    EXPECT_TRUE(saved) << "\"!\" did not save during the replay";

    // The first intro shatters just after 8 s, which breaks up the frame (a tenth of the
    // picture around the logo changes); in a replay the frame stands still.
    ProgramRun::pauseUntil(t0, 7.2);
    const Picture before = run.screenshot();
    ProgramRun::pauseUntil(t0, 8.7);
    const Picture after = run.screenshot();
    expectIntro(after, "replay_8s");
    EXPECT_LT(boxChanged(before, after, FrameInside, false), 0.03) << "the replay shattered";
    EXPECT_EQ(run.quitAtOnce(15), 0);
}

// Without the title the moving, coloured swarm is on screen within 2 s of the start, and
// character keys act at once ("!" saves), as after an intro.
TEST(IntroRun, NoIntroStartsWithTheSwarm) {
    RunOptions o;
    o.args = {"--no-intro"};
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.log();
    const Clock::time_point t0 = Clock::now();
    const auto swarm = [](const Picture& p) {
        return !p.empty() && !introShown(p) && p.mean(0, 0, p.width, p.height) > 2.0 &&
               p.spread(0, 0, p.width, p.height) > 3.0 && colouredFraction(p, 12) > 0.005;
    };
    bool shown = false;
    double at = 0;
    Picture last = run.screenshot();
    while (!shown && std::chrono::duration<double>(Clock::now() - t0).count() < 2.0) {
        ProgramRun::pause(0.25);
        const Picture now = run.screenshot();
        shown = swarm(last) && swarm(now) && last.changedFraction(now, 8) > 0.01;
        at = std::chrono::duration<double>(Clock::now() - t0).count();
        last = now;
    }
    if (!shown) last.savePng(::testing::TempDir() + "no_intro.png");
    EXPECT_TRUE(shown) << "no moving swarm within 2 s";
    EXPECT_LE(at, 2.0);
    EXPECT_FALSE(run.saveSettings(1.5).empty()) << "\"!\" did not save at once";
    EXPECT_EQ(run.quitAtOnce(15), 0);
}
