// --saver on an X display, for desktops without XScreenSaver: a full-screen window that
// ignores input for its first second, then ends on the first key, click or pointer motion
// beyond a few pixels, as ESC twice does.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/program_run.h"
#include "support/screen_measures.h"

namespace {
using Clock = std::chrono::steady_clock;

// Starts the saver and waits for its first frame's readiness; the time it was ready.
bool startSaver(ProgramRun& run, Clock::time_point& ready) {
    if (!run.start() || run.waitForWindow().empty() || !run.waitForLogLine("Ready...", 20))
        return false;
    ready = Clock::now();
    return true;
}
} // namespace

TEST(SaverOnX, FullScreenAndEndsOnAKeyOnlyAfterTheGrace) {
    RunOptions o;
    o.args = {"--saver", "--no-intro", "--window"};
    ProgramRun run(o);
    Clock::time_point ready;
    ASSERT_TRUE(startSaver(run, ready)) << run.stdoutText();
    run.key("a");
    int w = 0, h = 0;
    ASSERT_TRUE(run.windowSize(w, h));
    EXPECT_EQ(w, 1280) << "--window does not take the saver out of full screen";
    EXPECT_EQ(h, 720);
    ProgramRun::pauseUntil(ready, 1.5);
    EXPECT_TRUE(run.running()) << "a key within the grace ended the saver";
    const Picture p = run.screenshot();
    EXPECT_GT(colouredFraction(p, 12), 0.005) << "the saver shows nothing";
    run.key("a");
    EXPECT_EQ(run.waitExit(5), 0) << run.stdoutText();
    expectClosingLines(run);
}

TEST(SaverOnX, EndsOnPointerMotionBeyondAFewPixelsAndOnAClick) {
    for (const bool byClick : {false, true}) {
        SCOPED_TRACE(byClick ? "click" : "motion");
        RunOptions o;
        o.args = {"--saver", "--no-intro"};
        ProgramRun run(o);
        Clock::time_point ready;
        ASSERT_TRUE(startSaver(run, ready)) << run.stdoutText();
        run.mouseMove(600, 300);
        ProgramRun::pauseUntil(ready, 1.5);
        run.mouseMove(603, 302);
        ProgramRun::pause(0.5);
        EXPECT_TRUE(run.running()) << "a nudge of a few pixels ended the saver";
        if (byClick)
            run.click(1);
        else
            run.mouseMove(660, 300);
        EXPECT_EQ(run.waitExit(5), 0) << run.stdoutText();
        expectClosingLines(run);
    }
}
