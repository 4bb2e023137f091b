// The real program after its intro: the main step shows a moving, many-coloured swarm.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/program_run.h"
#include "support/screen_measures.h"

TEST(Swarm, MainStepShowsAMovingColouredSwarm) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    // The intro runs ten seconds, then a fade pulse hides the change to the main step.
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    ProgramRun::pause(3);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    const Picture first = run.screenshot();
    ProgramRun::pause(1);
    const Picture second = run.screenshot();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    first.savePng(run.folder() + "/swarm-1.png");
    second.savePng(run.folder() + "/swarm-2.png");

    // Measure the window only (it sits at the top-left corner of the screen).
    int w = first.width, h = first.height;
    if (run.windowSize(w, h)) {
        w = std::min(w, first.width);
        h = std::min(h, first.height);
    }
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    for (const Picture* p : {&first, &second}) {
        EXPECT_GT(p->mean(0, 0, w, h), 2.0) << run.folder();
        EXPECT_GT(p->spread(0, 0, w, h), 3.0) << run.folder();
        EXPECT_GT(colouredFraction(*p, 12), 0.005) << run.folder();
    }
    EXPECT_GT(first.changedFraction(second, 8), 0.01) << run.folder();

    EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
}
