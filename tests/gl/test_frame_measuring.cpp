// What the frame loop hands the automatic render scale: whole frames of the program run as a
// backend runs them (the frame, then the pacer's wait), on a clock the test moves by a known
// cost, so that each frame's measured cost (its interval, the process's CPU over it, its wall
// time without the pacer's sleep) and the decision that follows can be checked; and once on
// the system's clocks with work done on another thread.
#include <gtest/gtest.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/program.h"
#include "core/auto_scale.h"
#include "core/frame_timing.h"
#include "support/gl_context.h"
#include "support/wired_world.h"

namespace fs = std::filesystem;

namespace {
constexpr int W = 256, H = 256;
constexpr int64_t Nanos = 1000000000;

// The test's clock: a frame's work moves it in the swap, the pacer's sleep moves it to the
// deadline. The rasterizer's threads go on working after the swap, so CPU time also passes
// while the program's own thread sleeps.
struct KnownCost {
    int64_t now = 0;
    double cpu = 0;
    int64_t workNanos = 0; // wall time of a frame, up to the end of its swap
    double workCpu = 0;    // the process's CPU seconds up to the end of the swap
    double sleepCpu = 0;   // and while the pacer waits after it
    int sleeps = 0;
};
KnownCost known;

void showClockFollows() {
    testPlatform.millis = static_cast<int>(known.now / 1000000);
}
int64_t knownNanos() {
    return known.now;
}
void knownSleepUntil(int64_t nanos) {
    ++known.sleeps;
    if (nanos > known.now) known.now = nanos;
    known.cpu += known.sleepCpu;
    showClockFollows();
}
double knownCpu() {
    return known.cpu;
}
void knownWorkSwap() {
    ++testPlatform.swapCount;
    known.now += known.workNanos;
    known.cpu += known.workCpu;
    showClockFollows();
}
const FrameTiming knownTiming = {knownNanos, knownSleepUntil, knownCpu};

// The work of a frame on the system's clocks: another thread's CPU time, as the rasterizer's
// threads spend it, and the swap waits for it.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
constexpr double HelperCpu = 0.02;
void helperWorkSwap() {
    ++testPlatform.swapCount;
    std::thread helper([] {
        const double start = threadCpuSeconds();
        volatile double x = 1;
        while (threadCpuSeconds() - start < HelperCpu)
            for (int i = 0; i < 10000; ++i)
                x = x * 1.0000001 + 1e-9;
    });
    helper.join();
}

class FrameMeasuring : public GlTest {
  protected:
    void SetUp() override {
        OffscreenGl::open(W, H);
        OffscreenGl::resetState();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target_);
        char pattern[] = "/tmp/vellumora_measuring_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(folder_);
        known = KnownCost{};
        known.now = 1000 * Nanos;
    }
    void TearDown() override {
        useFrameTiming(systemFrameTiming());
        pictureBuffer.release();
        pictureBuffer.window = 0;
        pictureBuffer.setRenderScale(1);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    // The program started with the automatic scale and this cap, timed by these clocks, its
    // swaps doing this work; the picture shows in the test's target.
    void start(int maxFps, const FrameTiming& timing, void (*swap)()) {
        useFrameTiming(timing);
        Options o;
        o.scaleMode = ScaleMode::Auto;
        o.maxFps = maxFps;
        pictureBuffer.window = static_cast<GLuint>(target_);
        startProgram(W, H, o);
        platform.swapBuffers = swap;
        ASSERT_TRUE(autoRenderScale().on()) << "the scale is not automatic on this renderer";
    }
    // One turn of a backend's loop.
    static void turn() {
        handleDisplay();
        paceFrame();
    }

    GLint target_ = 0;
    fs::path folder_, previous_;
};

struct CostCase {
    const char* name;
    int maxFps;
    double workMs, workCpuMs, sleepCpuMs;
    // What the controller must be handed for each frame.
    double intervalMs, cpuMs, busyMs;
    bool paced;   // the pacer sleeps between frames
    bool lowered; // the scale comes down within five seconds
};
void PrintTo(const CostCase& c, std::ostream* os) {
    *os << c.name;
}

// The interval is from one frame's start to the next; the CPU is the process's over it, the
// time its threads spend after the swap included; the wall time ends at the swap, without the
// pacer's sleep. A frame that runs past its due time starts the next at once.
const CostCase costCases[] = {
    {"CheapUnderACapOfThirty", 30, 10, 12, 3, 1000.0 / 30, 15, 10, true, false},
    {"CostlierThanTheBudget", 30, 12, 50, 10, 1000.0 / 30, 60, 12, true, true},
    {"LongerThanTheFramePeriod", 30, 45, 20, 0, 45, 20, 45, false, true},
    {"UncappedFramesBackToBack", 0, 8, 6, 0, 8, 6, 8, false, false},
};

// The log's lines that begin with `prefix`, in the folder the program runs in.
std::vector<std::string> logLinesStarting(const std::string& prefix) {
    std::ifstream in("app.log");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (l.rfind(prefix, 0) == 0) lines.push_back(l);
    return lines;
}

class FrameCostFromTheLoop : public FrameMeasuring,
                             public ::testing::WithParamInterface<CostCase> {};

TEST_P(FrameCostFromTheLoop, IsWhatTheFrameTookAndTheScaleFollowsIt) {
    const CostCase& c = GetParam();
    start(c.maxFps, knownTiming, knownWorkSwap);
    known.workNanos = static_cast<int64_t>(std::llround(c.workMs * 1e6));
    known.workCpu = c.workCpuMs / 1000;
    known.sleepCpu = c.sleepCpuMs / 1000;
    const AutoScale& scale = autoRenderScale();
    // The pacer's first wait sets its deadline; from the third frame on each is one period on.
    turn();
    turn();
    double lastAt = -1;
    int checked = 0;
    while (known.now < 1005 * Nanos) {
        turn();
        const FrameCost& cost = scale.lastCost();
        ASSERT_NEAR(cost.cpu * 1000, c.cpuMs, 1e-6) << "frame " << checked;
        ASSERT_NEAR(cost.busy * 1000, c.busyMs, 1e-6) << "frame " << checked;
        ASSERT_NEAR(cost.interval * 1000, c.intervalMs, 1e-3) << "frame " << checked;
        if (lastAt >= 0) {
            ASSERT_NEAR((cost.at - lastAt) * 1000, c.intervalMs, 1e-3) << "frame " << checked;
        }
        EXPECT_EQ(cost.width, W);
        EXPECT_EQ(cost.height, H);
        lastAt = cost.at;
        ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(known.sleeps > 0, c.paced);
    // Each change is a line of the log: "Render scale S at N frames a second", or with no cap
    // "Render scale S, no frame cap".
    const std::vector<std::string> changes = logLinesStarting("Render scale ");
    EXPECT_EQ(static_cast<int>(changes.size()), scale.decisions().changes());
    if (c.lowered) {
        EXPECT_LT(scale.scale(), 1.0f);
        EXPECT_GE(scale.decisions().changes(), 1);
        char last[96];
        if (c.maxFps > 0)
            std::snprintf(last, sizeof(last), "Render scale %.2f at %d frames a second",
                          scale.scale(), scale.frameRate());
        else
            std::snprintf(last, sizeof(last), "Render scale %.2f, no frame cap", scale.scale());
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back(), last);
    } else {
        EXPECT_FLOAT_EQ(scale.scale(), 1.0f);
        EXPECT_EQ(scale.decisions().changes(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(FrameMeasuring, FrameCostFromTheLoop, ::testing::ValuesIn(costCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a cap the budget is weighed at 60 frames a second: 30 ms of CPU a frame is 1.2 times
// the budget there, so the first change lowers the scale and keeps the frames uncapped, and
// its line says so.
TEST_F(FrameMeasuring, AChangeWithoutACapSaysSoInTheLog) {
    start(0, knownTiming, knownWorkSwap);
    known.workNanos = 20 * Nanos / 1000;
    known.workCpu = 0.03;
    const AutoScale& scale = autoRenderScale();
    while (scale.decisions().changes() == 0 && known.now < 1010 * Nanos)
        turn();
    ASSERT_EQ(scale.decisions().changes(), 1);
    EXPECT_LT(scale.scale(), 1.0f);
    EXPECT_EQ(scale.frameRate(), 0);
    char line[96];
    std::snprintf(line, sizeof(line), "Render scale %.2f, no frame cap", scale.scale());
    EXPECT_EQ(logLinesStarting("Render scale "), std::vector<std::string>{line});
}

// On the system's clocks at a cap of 5 frames a second: another thread's 20 ms of CPU a frame
// is counted, the pacer's wait of most of the 200 ms is not part of the frame's wall time, and
// the frames start a period apart. Generous bounds: the machine is shared.
TEST_F(FrameMeasuring, SystemClocksCountOtherThreadsAndLeaveTheSleepOut) {
    start(5, systemFrameTiming(), helperWorkSwap);
    const AutoScale& scale = autoRenderScale();
    turn();
    turn();
    double lastAt = -1;
    for (int frame = 0; frame < 8; ++frame) {
        turn();
        const FrameCost& cost = scale.lastCost();
        EXPECT_GE(cost.cpu, HelperCpu * 0.9) << "frame " << frame;
        EXPECT_GT(cost.busy, 0.0);
        EXPECT_LT(cost.busy, 0.12) << "frame " << frame << ": the pacer's sleep counted";
        EXPECT_NEAR(cost.interval, 0.2, 0.06) << "frame " << frame;
        if (lastAt >= 0) {
            EXPECT_NEAR(cost.at - lastAt, 0.2, 0.06) << "frame " << frame;
        }
        lastAt = cost.at;
    }
}
} // namespace
