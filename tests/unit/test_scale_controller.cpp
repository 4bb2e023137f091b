// The render scale's and frame rate's controller driven by simulated frames: a software
// renderer whose frame costs CPU in proportion to the picture's pixels plus a fixed part,
// capped at 60 frames a second, with a budget of 1.5 cores. Each row changes the load, the
// window, the splinter, other processes' share of the cores or the picture loader's CPU at
// given times; every run is checked against the rules (the limits and steps of the scale, the
// order of the two axes, the 2-s rule, nothing during a splinter, settled within 10 s of the
// last change of load or size, no 10-s window over the budget once settled) and its settled
// scale and frame rate against those the row's numbers call for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/scale_controller.h"

namespace {
constexpr int Cap = 60;
constexpr double Budget = 1.5;

// From `from` seconds on: CPU ms a frame at scale 1 on a 1280 x 720 window, the window's size,
// whether a splinter flies, and how many cores the frame's work spreads over.
struct Phase {
    double from;
    double cpuMs;
    int width, height;
    bool splinter;
    double parallel;
    float cliff = 2;     // above this scale the frame costs 1.6 times as much (caches overflow)
    double stall = 1;    // other processes hold the cores: the frame takes this much longer
    double loaderMs = 0; // the picture loader's CPU ms in each frame's span
    bool intervalUnknown = false; // the frames come with no interval (0: unknown)
};

struct Row {
    const char* name;
    std::vector<Phase> phases;
    double seconds;
    double noise;          // frame-to-frame spread of the cost, a share
    double wander;         // a slow swing of the cost (a period of 6 s), a share
    float lo, hi;          // where the scale must have settled
    int rateLo, rateHi;    // and the frame rate
    double settle;         // when the last change of load or size happened
    bool holdsRate = true; // the frames keep up with the rate in force once settled
};

struct Frame {
    double at;
    float scale;
    int rate;
    bool changed, splinter;
    double cpu, interval;
};

// The simulated renderer's cost has a smaller fixed part than anything the controller may
// assume, so the controller must measure, not trust its own model.
double frameCpu(const Phase& p, float scale) {
    const double pixels = static_cast<double>(p.width) * p.height / (1280.0 * 720.0);
    const double cost =
        p.cpuMs / 1000 * (0.15 + 0.85 * scale * scale) * pixels * (scale > p.cliff ? 1.6 : 1.0);
    return p.splinter ? cost * 1.4 : cost;
}

std::vector<Frame> run(const Row& row) {
    ScaleController controller;
    controller.configure(Budget, Cap, 1.0f);
    std::vector<Frame> frames;
    uint32_t seed = 12345;
    double at = 100; // any origin
    const double start = at;
    while (at - start < row.seconds) {
        const double t = at - start;
        const Phase* p = &row.phases[0];
        for (const Phase& q : row.phases)
            if (t >= q.from) p = &q;
        seed = seed * 1664525u + 1013904223u;
        const double jitter = 1 + row.noise * ((seed >> 8) / 8388608.0 - 1) +
                              row.wander * std::sin(t * 2 * 3.14159265 / 6);
        const float scale = controller.scale();
        const int rate = controller.frameRate();
        const double cpu = frameCpu(*p, scale) * jitter;
        const double busy = cpu / p->parallel * p->stall;
        const double period = 1.0 / (rate > 0 ? rate : Cap);
        const double interval = busy > period ? busy : period;
        FrameCost cost;
        cost.at = at;
        cost.cpu = cpu + p->loaderMs / 1000;
        cost.otherCpu = p->loaderMs / 1000;
        cost.busy = busy;
        cost.interval = p->intervalUnknown ? 0 : interval;
        cost.splinterBusy = p->splinter;
        cost.width = p->width;
        cost.height = p->height;
        const bool changed = controller.frame(cost);
        frames.push_back({t, scale, rate, changed, p->splinter, cpu, interval});
        at += interval;
    }
    return frames;
}

constexpr int W = 1280, H = 720;
// Settled costs below are frameCpu's: c (0.15 + 0.85 s^2) ms at scale s, times the rate; the
// budget is 1.5 cores, the sharpness floor 0.7 (0.15 + 0.85 s^2 = 0.5665 there).
const Row rows[] = {
    // 15 ms at scale 1 is 0.9 cores: the full picture fits.
    {"light", {{0, 15, W, H, false, 4}}, 60, 0.05, 0, 1.0f, 1.0f, 60, 60, 0},
    // 30 ms is 1.8 cores at scale 1; 1.5 cores at 60 frames: 0.15 + 0.85 s^2 = 0.83, s = 0.89,
    // above the floor: the frame rate stays.
    {"heavier", {{0, 30, W, H, false, 4}}, 60, 0.05, 0, 0.7f, 0.89f, 60, 60, 0},
    // 50 ms: at the floor 28.3 ms, 1.7 cores at 60 frames, 1.27 at 45: the rate gives way,
    // the scale stays at the floor.
    {"heavy", {{0, 50, W, H, false, 4}}, 60, 0.05, 0, 0.7f, 0.7f, 45, 45, 0},
    // 70 ms: at the floor 39.7 ms, 1.78 cores at 45 frames, 1.19 at 30: sharp needs 30.
    {"needs 30 frames to stay sharp",
     {{0, 70, W, H, false, 4}},
     60,
     0.05,
     0,
     0.7f,
     0.7f,
     30,
     30,
     0},
    // 120 ms: 2.04 cores at the floor and 30 frames; 1.5 cores at 30 is 50 ms,
    // 0.15 + 0.85 s^2 = 0.42, s = 0.56: below the floor only at 30 frames a second.
    {"below the floor at 30 frames",
     {{0, 120, W, H, false, 4}},
     60,
     0.05,
     0,
     0.4f,
     0.56f,
     30,
     30,
     0},
    // 200 ms: even scale 0.35 costs 50.8 ms, 1.52 cores at 30 frames; 1.0 at 20.
    {"over budget at 0.35", {{0, 200, W, H, false, 4}}, 60, 0.05, 0, 0.35f, 0.35f, 20, 20, 0},
    {"load rises",
     {{0, 20, W, H, false, 4}, {30, 50, W, H, false, 4}},
     80,
     0.05,
     0,
     0.7f,
     0.7f,
     45,
     45,
     30},
    // 24 ms is 0.96 of the budget at scale 1; 25.5 ms, 1.02: the budget is a ceiling, so the
    // scale comes down (0.9: 21.4 ms, 1.29 cores).
    {"load creeps over the budget",
     {{0, 24, W, H, false, 4}, {20, 25.5, W, H, false, 4}},
     60,
     0.05,
     0,
     0.85f,
     0.95f,
     60,
     60,
     20},
    {"load falls",
     {{0, 50, W, H, false, 4}, {30, 20, W, H, false, 4}},
     80,
     0.05,
     0,
     0.85f,
     1.0f,
     60,
     60,
     30},
    // 10 ms is 0.4 of the budget at scale 1: from the floor at 45 frames the way back up
    // reaches the full picture at the cap.
    {"load falls far",
     {{0, 50, W, H, false, 4}, {30, 10, W, H, false, 4}},
     80,
     0.05,
     0,
     1.0f,
     1.0f,
     60,
     60,
     30},
    // 30 ms at 1280 x 720: s = 0.89; at 1920 x 1080 (2.25 times the pixels) 67.5 ms: at the
    // floor 38 ms, 1.72 cores at 45 frames, 1.15 at 30.
    {"window grows",
     {{0, 30, W, H, false, 4}, {30, 30, 1920, 1080, false, 4}},
     80,
     0.05,
     0,
     0.7f,
     0.7f,
     30,
     30,
     30},
    // 15 ms at 1280 x 720 is 135 ms at 3840 x 2160 (9 times the pixels): at the floor and 30
    // frames 2.29 cores; 1.5 cores at 30 frames is 50 ms, 0.15 + 0.85 s^2 = 0.37, s = 0.51.
    {"4K window",
     {{0, 15, W, H, false, 4}, {30, 15, 3840, 2160, false, 8}},
     80,
     0.05,
     0,
     0.35f,
     0.51f,
     30,
     30,
     30},
    // The load rises as a splinter starts; nothing changes until its flight ends at 37 s.
    {"load rises in a splinter's flight",
     {{0, 20, W, H, false, 4}, {30, 50, W, H, true, 4}, {37, 50, W, H, false, 4}},
     80,
     0.05,
     0,
     0.7f,
     0.7f,
     45,
     45,
     37},
    // Two cores' worth of other processes: 30 ms of work that does not spread is 1 core but
    // only 33 frames a second; the frame fits a 60th at 0.15 + 0.85 s^2 = 0.56, s = 0.69, just
    // under the floor: the scale stops at the floor (17 ms) and the rate comes down to 45.
    {"frames too slow for the cap", {{0, 30, W, H, false, 1}}, 60, 0.05, 0, 0.7f, 0.7f, 45, 45, 0},
    // Other processes hold the cores: a 20 ms frame (1.2 cores at 60 frames) takes 75 ms of
    // wall time at scale 1 and 42.5 ms at the floor, under 0.3 cores busy. Only the frame rate
    // may give way for it, not the sharpness: the scale stays at the floor, at 30 frames (it
    // then runs at about 23 frames a second).
    {"other processes slow the frames, cores under budget",
     {{0, 20, W, H, false, 4, 2, 15}},
     60,
     0.05,
     0,
     0.7f,
     0.7f,
     30,
     30,
     0,
     false},
    // The same with a frame that would be over the budget at its rate if the frames kept up
    // (100 ms: 56.7 ms at the floor, 1.7 cores at 30 frames) but take four times their work's
    // wall time (56.7 ms, about 18 frames a second): 1 core busy, under the budget, so the
    // scale stays at the floor.
    {"other processes slow the frames, cores under budget but not at the rate",
     {{0, 100, W, H, false, 4, 2, 4}},
     60,
     0.05,
     0,
     0.7f,
     0.7f,
     30,
     30,
     0,
     false},
    // The first of these with frames whose intervals are unknown: the cores busy are then
    // taken as the frames' cost at the rate in force (0.8 cores at scale 1), under the budget.
    {"other processes slow the frames, cores under budget, intervals unknown",
     {{0, 20, W, H, false, 4, 2, 15, 0, true}},
     60,
     0.05,
     0,
     0.7f,
     0.7f,
     30,
     30,
     0,
     false},
    // The picture loader decodes beside frames that fit at scale 1 (15 ms, 0.9 cores): 25 ms
    // of its CPU in each frame's span is 1.5 cores more, which is not the frames' cost.
    {"loader's CPU present",
     {{0, 15, W, H, false, 4, 2, 1, 25}},
     60,
     0.05,
     0,
     1.0f,
     1.0f,
     60,
     60,
     0},
    // A cost that jumps by 1.6 above scale 0.77 (25 ms: 0.63 of the budget at 0.75, 1.11 at
    // 0.8): the frames below the jump look cheap enough to raise, but a raise past it must
    // be taken back once and not tried again for the rest of the two minutes (the try and its
    // taking back are two changes more: settled within 15 s), and the step just under the
    // jump stays within reach.
    {"cost that jumps above a scale",
     {{0, 25, W, H, false, 4, 0.77f}},
     120,
     0.05,
     0,
     0.75f,
     0.75f,
     60,
     60,
     5},
    // The same jump, then the load falls to 10 ms (0.64 of the budget at scale 1 with the
    // jump): the frames are far cheaper than when the raise was taken back, so the step past
    // the jump is tried again and the full picture comes back.
    {"cost that jumps above a scale, then the load falls",
     {{0, 25, W, H, false, 4, 0.77f}, {60, 10, W, H, false, 4, 0.77f}},
     100,
     0.05,
     0,
     1.0f,
     1.0f,
     60,
     60,
     60},
    // A load that swings by 8 % every few seconds, with a wide spread from frame to frame
    // (26 ms: 1.5 cores at 0.15 + 0.85 s^2 = 0.96, s = 0.98 on average): a swing is no change of
    // load, so
    // it settles within 10 s of the start and stays there for the 110 s that follow.
    {"swinging load", {{0, 36, W, H, false, 4}}, 120, 0.2, 0.08, 0.7f, 0.8f, 60, 60, 0},
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class ScaleControllerRows : public ::testing::TestWithParam<Row> {};
} // namespace

TEST_P(ScaleControllerRows, SettlesWithinTheRules) {
    const Row& row = GetParam();
    const std::vector<Frame> frames = run(row);
    double lastChange = -1e9;
    bool afterResize = true;
    double lastResize = 0;
    int lastWidth = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        SCOPED_TRACE(f.at);
        ASSERT_GE(f.scale, 0.35f - 1e-4f);
        ASSERT_LE(f.scale, 1.0f + 1e-4f);
        const double steps = (f.scale - 0.35) / 0.05;
        ASSERT_NEAR(steps, std::round(steps), 1e-3);
        // Sharp first: the frame rate leaves the cap only at the sharpness floor or below, the
        // scale goes below the floor only at 30 frames or fewer, and the frame rate below 30
        // only at the lowest scale.
        ASSERT_TRUE(f.rate == 60 || f.rate == 45 || f.rate == 30 || f.rate == 20 || f.rate == 15)
            << f.rate;
        if (f.rate < Cap) {
            ASSERT_LE(f.scale, 0.7f + 1e-4f) << f.rate;
        }
        if (f.scale < 0.7f - 1e-4f) {
            ASSERT_LE(f.rate, 30);
        }
        if (f.rate < 30) {
            ASSERT_NEAR(f.scale, 0.35f, 1e-4f) << f.rate;
        }
        const Phase* p = &row.phases[0];
        for (const Phase& q : row.phases)
            if (f.at >= q.from) p = &q;
        if (p->width != lastWidth) {
            afterResize = true;
            lastResize = f.at;
        }
        lastWidth = p->width;
        if (!f.changed) continue;
        ASSERT_LT(i + 1, frames.size());
        EXPECT_FALSE(f.splinter) << "changed during a splinter";
        EXPECT_GE(f.at - lastChange, 2.0) << "two changes within 2 s";
        const double step = std::fabs(frames[i + 1].scale - f.scale);
        // The first decision after start or a new size may go further (the picture is new).
        const bool firstDecision = afterResize && f.at - lastResize < 2.6;
        if (!firstDecision) {
            EXPECT_LE(step, 0.15 + 1e-4) << "a step a viewer would see";
        }
        afterResize = false;
        lastChange = f.at;
    }
    EXPECT_LE(lastChange, row.settle + 10.0) << "not settled within 10 s";
    const Frame& settled = frames.back();
    EXPECT_GE(settled.scale, row.lo - 1e-4f);
    EXPECT_LE(settled.scale, row.hi + 1e-4f);
    EXPECT_GE(settled.rate, row.rateLo);
    EXPECT_LE(settled.rate, row.rateHi);
}

INSTANTIATE_TEST_SUITE_P(Loads, ScaleControllerRows, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Settled, no 10-s window keeps more cores busy than the budget (the loader's CPU is not the
// frames'), and the frames hold the rate in force wherever other processes leave them room.
TEST(ScaleController, SettledFramesStayWithinTheBudgetAtTheRateInForce) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Frame> frames = run(row);
        std::vector<const Frame*> settled;
        for (const Frame& f : frames)
            if (f.at >= row.settle + 12) settled.push_back(&f);
        ASSERT_FALSE(settled.empty());
        size_t from = 0;
        double cpu = 0, wall = 0;
        for (size_t i = 0; i < settled.size(); ++i) {
            cpu += settled[i]->cpu;
            wall += settled[i]->interval;
            while (wall > 10) {
                cpu -= settled[from]->cpu;
                wall -= settled[from]->interval;
                ++from;
            }
            if (wall > 9.9) {
                ASSERT_LE(cpu / wall, Budget) << "cores busy at " << settled[i]->at;
            }
        }
        if (!row.holdsRate) continue;
        double frames10 = 0, wallAll = 0;
        for (const Frame* f : settled) {
            frames10 += 1;
            wallAll += f->interval;
        }
        EXPECT_GE(frames10 / wallAll, settled.back()->rate * 0.97) << "frames a second";
    }
}

// A frame cost that stays well below the budget never moves the scale off 1 or the rate off
// the cap, and one that stays above it everywhere takes both to their floors, 0.35 and 15,
// even where a frame takes longer than a fifth of a second (fewer than five frames a second).
TEST(ScaleController, LimitsHoldWhateverTheCost) {
    for (double cpuMs : {0.5, 1000.0, 300.0}) {
        SCOPED_TRACE(cpuMs);
        ScaleController c;
        c.configure(Budget, Cap, 1.0f);
        double at = 0;
        for (int i = 0; i < 60 * 60; ++i) {
            FrameCost f;
            f.at = at;
            f.cpu = f.busy = cpuMs / 1000;
            f.width = W;
            f.height = H;
            c.frame(f);
            ASSERT_GE(c.scale(), 0.35f - 1e-4f);
            ASSERT_LE(c.scale(), 1.0f + 1e-4f);
            ASSERT_GE(c.frameRate(), 15);
            ASSERT_LE(c.frameRate(), Cap);
            // The slowest frames take their own time: a few frames a second.
            const double period = 1.0 / c.frameRate();
            at += cpuMs == 300.0 && f.cpu > period ? f.cpu : period;
        }
        EXPECT_FLOAT_EQ(c.scale(), cpuMs < 1 ? 1.0f : 0.35f);
        EXPECT_EQ(c.frameRate(), cpuMs < 1 ? Cap : 15);
    }
}

// Without a cap the budget is weighed at 60 frames a second and the top of the ladder has no
// cap; a larger budget lets more of the picture through.
TEST(ScaleController, BudgetDecidesHowFarItComesDown) {
    float settled[2];
    int rates[2];
    const double budgets[2] = {0.5, 4.0};
    for (int b = 0; b < 2; ++b) {
        ScaleController c;
        c.configure(budgets[b], 0, 1.0f);
        EXPECT_EQ(c.frameRate(), 0);
        double at = 0;
        for (int i = 0; i < 60 * 40; ++i) {
            FrameCost f;
            f.at = at;
            const double s = c.scale();
            f.cpu = 0.05 * (0.15 + 0.85 * s * s);
            f.busy = f.cpu / 8;
            f.width = W;
            f.height = H;
            c.frame(f);
            // Uncapped the next frame starts as this one ends; under a rate, when it is due.
            at += c.frameRate() > 0 && 1.0 / c.frameRate() > f.busy ? 1.0 / c.frameRate() : f.busy;
        }
        settled[b] = c.scale();
        rates[b] = c.frameRate();
    }
    // 0.5 cores: 50 ms at scale 0.35 is 12.7 ms, 0.76 cores at 60 frames, 0.38 at 30; 4 cores
    // at 60 frames: 67 ms, scale 1 and no cap.
    EXPECT_FLOAT_EQ(settled[0], 0.35f);
    EXPECT_EQ(rates[0], 30);
    EXPECT_FLOAT_EQ(settled[1], 1.0f);
    EXPECT_EQ(rates[1], 0);
}

// The cost weighed is the last second's: a load that creeps from 0.96 to 1.02 of the budget at
// 20 s has the last second's mean over the budget two thirds of a second later, and the scale
// comes down within the second; frames older than that do not hold it back.
TEST(ScaleController, TheLastSecondsFramesAreWhatIsWeighed) {
    const Row* creep = nullptr;
    for (const Row& row : rows)
        if (std::string(row.name) == "load creeps over the budget") creep = &row;
    ASSERT_NE(creep, nullptr);
    double firstChange = -1;
    for (const Frame& f : run(*creep))
        if (f.changed && f.at >= 20 && firstChange < 0) firstChange = f.at;
    EXPECT_GE(firstChange, 20.5);
    EXPECT_LT(firstChange, 21.0);
}
