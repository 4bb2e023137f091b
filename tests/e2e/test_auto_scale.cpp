// The automatic render scale hosted on Mesa's software renderer: on two cores with two
// rasterizer threads the main step at 1280 x 720 is more than the budget holds at scale 1, so
// the scale comes down, settles and the frame rate holds; --scale 1 keeps the full picture.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/auto_scale_run.h"
#include "support/program_run.h"

namespace {
double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long readSwaps(const std::string& path) {
    std::ifstream f(path);
    long swaps = -1;
    f >> swaps;
    return swaps;
}

// Hosted on the Xvfb root, two rasterizer threads on two cores, buffer swaps counted.
bool startHosted(ProgramRun& run, const std::vector<std::string>& args,
                 const std::string& counter) {
    if (!run.startServer()) return false;
    TwoCores pin;
    if (!pin.ok()) return false;
    std::vector<std::string> all = {"--root"};
    all.insert(all.end(), args.begin(), args.end());
    return run.startProgram(all,
                            {"LP_NUM_THREADS=2", std::string("LD_PRELOAD=") + SWAP_COUNTER_LIBRARY,
                             "SWAP_COUNTER_FILE=" + counter, "SWAP_COUNTER_INTERVAL_MS=100"});
}
} // namespace

TEST(AutoScale, HostedOnTwoCoresSettlesBelowOneAndHoldsThirtyFramesASecond) {
    ProgramRun run;
    const std::string counter = run.folder() + "/swaps.txt";
    ASSERT_TRUE(startHosted(run, {}, counter)) << "needs two cores";
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    const std::string line = rendererLine(run);
    EXPECT_NE(line.find("llvmpipe"), std::string::npos) << line;
    EXPECT_NE(line.find(", software; picture: "), std::string::npos) << line;
    EXPECT_NE(line.find("scale auto from 1, budget 1.5 cores"), std::string::npos) << line;

    // The main step, from 10 s on, is what brings it down.
    const auto t0 = std::chrono::steady_clock::now();
    while (scaleChanges(run).empty() && secondsSince(t0) < 45 && run.running())
        ProgramRun::pause(0.2);
    ASSERT_FALSE(scaleChanges(run).empty()) << run.log();
    // Settled: 4 s without a change (a change comes at most every 2 s).
    size_t seen = scaleChanges(run).size();
    auto lastChange = std::chrono::steady_clock::now();
    while (secondsSince(lastChange) < 4 && secondsSince(t0) < 75 && run.running()) {
        ProgramRun::pause(0.2);
        const size_t now = scaleChanges(run).size();
        if (now != seen) {
            seen = now;
            lastChange = std::chrono::steady_clock::now();
        }
    }
    EXPECT_GE(secondsSince(lastChange), 4) << "still changing: " << run.log();
    const long before = readSwaps(counter);
    const auto t1 = std::chrono::steady_clock::now();
    ProgramRun::pause(5);
    const double fps = (readSwaps(counter) - before) / secondsSince(t1);
    const std::vector<float> scales = scaleChanges(run);
    std::printf("scales:");
    for (float s : scales)
        std::printf(" %.2f", s);
    std::printf("; settled: %.1f fps\n", fps);
    EXPECT_LT(scales.back(), 1.0f);
    EXPECT_GE(scales.back(), 0.35f);
    EXPECT_GE(fps, 30.0);
    expectCleanStop(run, SIGTERM);
}

TEST(AutoScale, HostedAtScaleOneKeepsTheFullPicture) {
    ProgramRun run;
    const std::string counter = run.folder() + "/swaps.txt";
    ASSERT_TRUE(startHosted(run, {"--scale", "1"}, counter)) << "needs two cores";
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.stdoutText();
    const std::string line = rendererLine(run);
    EXPECT_NE(line.find(", software; picture: "), std::string::npos) << line;
    const std::string end = ", scale 1";
    EXPECT_EQ(line.substr(line.size() > end.size() ? line.size() - end.size() : 0), end) << line;
    // Into the main step, where the automatic scale would have come down (above).
    ProgramRun::pause(16);
    ASSERT_TRUE(run.running());
    EXPECT_TRUE(scaleChanges(run).empty()) << run.log();
    expectCleanStop(run, SIGTERM);
}
