// The automatic render scale hosted on Mesa's software renderer: on two cores with two
// rasterizer threads the main step at 1280 x 720 is more than the budget holds at scale 1, so
// the scale comes down, settles and the frame rate holds; at 3840 x 2160 on two cores the
// frames keep no more cores busy than the budget; --scale 1 keeps the full picture.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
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

// Settled means no change for `quiet` seconds (a change comes at most every 2 s); false when
// that did not happen within `limit` seconds of t0.
bool waitSettled(ProgramRun& run, std::chrono::steady_clock::time_point t0, double quiet,
                 double limit) {
    size_t seen = scaleChanges(run).size();
    auto lastChange = std::chrono::steady_clock::now();
    while (secondsSince(lastChange) < quiet && secondsSince(t0) < limit && run.running()) {
        ProgramRun::pause(0.2);
        const size_t now = scaleChanges(run).size();
        if (now != seen) {
            seen = now;
            lastChange = std::chrono::steady_clock::now();
        }
    }
    return secondsSince(lastChange) >= quiet;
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
    // The two rasterizer threads asked for here stay as they are.
    EXPECT_EQ(line.find("rasterizer threads"), std::string::npos) << line;

    // The main step, from 10 s on, is what brings it down.
    const auto t0 = std::chrono::steady_clock::now();
    while (scaleChanges(run).empty() && secondsSince(t0) < 45 && run.running())
        ProgramRun::pause(0.2);
    ASSERT_FALSE(scaleChanges(run).empty()) << run.log();
    EXPECT_TRUE(waitSettled(run, t0, 4, 75)) << "still changing: " << run.log();
    const long before = readSwaps(counter);
    const double cpu0 = run.cpuSeconds();
    const auto t1 = std::chrono::steady_clock::now();
    ProgramRun::pause(5);
    const double fps = (readSwaps(counter) - before) / secondsSince(t1);
    const double cores = (run.cpuSeconds() - cpu0) / secondsSince(t1);
    const std::vector<float> scales = scaleChanges(run);
    std::printf("scales:");
    for (float s : scales)
        std::printf(" %.2f", s);
    const int rate = lastFrameRate(run);
    std::printf("; settled: %.1f fps at a rate of %d, %.2f cores busy\n", fps, rate, cores);
    EXPECT_LT(scales.back(), 1.0f);
    EXPECT_GE(scales.back(), 0.35f);
    // The frame rate may give way before the picture's sharpness does, but not below 30 here
    // (the main step at scale 0.35 and 30 frames is well under the budget), and it holds;
    // unless other processes hold the two cores (other tests pinned to the same ones): then
    // the frames fall behind with the cores under the budget, and that may cost frame rate
    // but not sharpness below the floor.
    EXPECT_GE(rate, 30) << run.log();
    if (fps < 0.95 * std::min(rate, 30)) {
        EXPECT_LT(cores, 1.5) << "frames behind the rate over the budget: " << run.log();
        EXPECT_GE(scales.back(), 0.7f - 1e-4f) << "sharpness given for other processes' load";
    }
    expectCleanStop(run, SIGTERM);
}

// The largest window: the frame's work that follows the window's size alone is more than the
// budget at the cap, so the frame rate comes down as well as the scale. Over a settled 10-s
// window the process keeps no more cores busy than the budget, with a margin for the
// readings (both cores are all it can have).
TEST(AutoScale, HostedAt4KOnTwoCoresKeepsWithinTheBudget) {
    RunOptions options;
    options.screen = "3840x2160x24";
    ProgramRun run(options);
    ASSERT_TRUE(run.startServer());
    {
        TwoCores pin;
        ASSERT_TRUE(pin.ok()) << "needs two cores";
        ASSERT_TRUE(run.startProgram({"--root", "--no-intro"}));
    }
    ASSERT_TRUE(run.waitForLogLine("Ready...", 60)) << run.stdoutText();
    const auto t0 = std::chrono::steady_clock::now();
    while (scaleChanges(run).empty() && secondsSince(t0) < 60 && run.running())
        ProgramRun::pause(0.2);
    ASSERT_FALSE(scaleChanges(run).empty()) << run.log();
    EXPECT_TRUE(waitSettled(run, t0, 6, 90)) << "still changing: " << run.log();
    const double cpu0 = run.cpuSeconds();
    const auto t1 = std::chrono::steady_clock::now();
    ProgramRun::pause(10);
    const double cores = (run.cpuSeconds() - cpu0) / secondsSince(t1);
    const int rate = lastFrameRate(run);
    std::printf("settled at scale %.2f, %d frames a second: %.2f cores busy\n",
                scaleChanges(run).back(), rate, cores);
    // At the floors (scale 0.35, 15 frames) a frame here cost 110 to 120 ms of CPU on a
    // heavily loaded machine: the margin covers that, and stays under the two cores that
    // frames held at the cap would keep busy.
    EXPECT_LE(cores, 1.5 * 1.25) << run.log();
    // The copy of the picture into a window of 8.3 million pixels alone costs about 25 ms of
    // CPU a frame, and the picture at scale 0.35 as many pixels again as a 1280 x 720 window,
    // so two cores cannot hold 60 frames a second at any scale: the rate in force must have
    // come down from the cap.
    EXPECT_GE(rate, 15) << run.log();
    EXPECT_LT(rate, 60) << run.log();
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
