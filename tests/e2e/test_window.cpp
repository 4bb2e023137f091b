// The real program under Xvfb: its window appears and ESC ends it cleanly.
#include <gtest/gtest.h>

#include "support/program_run.h"

TEST(Window, OpensUnderXvfbAndEscEndsWithCodeZero) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
}
