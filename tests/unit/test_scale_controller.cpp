// The render scale's controller driven by simulated frames: a software renderer whose frame
// costs CPU in proportion to the picture's pixels plus a fixed part, paced at 60 frames a
// second, with a budget of 1.5 cores. Each row changes the load, the window or the splinter
// at given times; every run is checked against the rules (the limits and steps of the scale,
// the 2-s rule, nothing during a splinter, settled within 10 s of the last change of load or
// size) and its settled scale against the scale that the row's numbers call for.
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
    float cliff = 2; // above this scale the frame costs 1.6 times as much (caches overflow)
};

struct Row {
    const char* name;
    std::vector<Phase> phases;
    double seconds;
    double noise;  // frame-to-frame spread of the cost, a share
    double wander; // a slow swing of the cost (a period of 6 s), a share
    float lo, hi;  // where the scale must have settled
    double settle; // when the last change of load or size happened
};

struct Frame {
    double at;
    float scale;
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
        const double cpu = frameCpu(*p, scale) * jitter;
        const double busy = cpu / p->parallel;
        const double interval = busy > 1.0 / Cap ? busy : 1.0 / Cap;
        FrameCost cost;
        cost.at = at;
        cost.cpu = cpu;
        cost.busy = busy;
        cost.splinterBusy = p->splinter;
        cost.width = p->width;
        cost.height = p->height;
        const bool changed = controller.frame(cost);
        frames.push_back({t, scale, changed, p->splinter, cpu, interval});
        at += interval;
    }
    return frames;
}

constexpr int W = 1280, H = 720;
const Row rows[] = {
    // 15 ms at scale 1 is 0.9 cores: the full picture fits.
    {"light", {{0, 15, W, H, false, 4}}, 60, 0.05, 0, 1.0f, 1.0f, 0},
    // 50 ms is 3 cores at scale 1; 1.5 cores at 0.15 + 0.85 s^2 = 0.5, s = 0.64.
    {"heavy", {{0, 50, W, H, false, 4}}, 60, 0.05, 0, 0.49f, 0.64f, 0},
    // 200 ms: even scale 0.35 costs 3 cores; it stays at 0.35.
    {"over budget at 0.35", {{0, 200, W, H, false, 4}}, 60, 0.05, 0, 0.35f, 0.35f, 0},
    {"load rises",
     {{0, 20, W, H, false, 4}, {30, 50, W, H, false, 4}},
     80,
     0.05,
     0,
     0.49f,
     0.64f,
     30},
    {"load falls",
     {{0, 50, W, H, false, 4}, {30, 20, W, H, false, 4}},
     80,
     0.05,
     0,
     0.85f,
     1.0f,
     30},
    // 30 ms at 1280 x 720: s = 0.90; at 1920 x 1080 (2.25 times the pixels): s = 0.51.
    {"window grows",
     {{0, 30, W, H, false, 4}, {30, 30, 1920, 1080, false, 4}},
     80,
     0.05,
     0,
     0.36f,
     0.51f,
     30},
    // The load rises as a splinter starts; nothing changes until its flight ends at 37 s.
    {"load rises in a splinter's flight",
     {{0, 20, W, H, false, 4}, {30, 50, W, H, true, 4}, {37, 50, W, H, false, 4}},
     80,
     0.05,
     0,
     0.49f,
     0.64f,
     37},
    // Two cores: 30 ms of work that does not spread is 1 core but only 33 frames a second;
    // the frame fits its period at 0.15 + 0.85 s^2 = 0.56, s = 0.69.
    {"frames too slow for the cap", {{0, 30, W, H, false, 1}}, 60, 0.05, 0, 0.5f, 0.69f, 0},
    // A cost that jumps by 1.6 above scale 0.72 (30 ms: 0.68 of the budget at 0.70, 1.2 at
    // 0.75): the frames below the jump look cheap enough to raise, but a raise past it must
    // be taken back once and not tried again for the rest of the two minutes (the try and its
    // taking back are two changes more: settled within 15 s).
    {"cost that jumps above a scale",
     {{0, 30, W, H, false, 4, 0.72f}},
     120,
     0.05,
     0,
     0.55f,
     0.7f,
     5},
    // A load that swings by 8 % every few seconds, with a wide spread from frame to frame
    // (40 ms: 0.15 + 0.85 s^2 = 0.625, s = 0.75 on average): a swing is no change of load, so
    // it settles within 10 s of the start and stays there for the 110 s that follow.
    {"swinging load", {{0, 40, W, H, false, 4}}, 120, 0.2, 0.08, 0.5f, 0.75f, 0},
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
    const float settled = frames.back().scale;
    EXPECT_GE(settled, row.lo - 1e-4f);
    EXPECT_LE(settled, row.hi + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Loads, ScaleControllerRows, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Settled, the frames hold the cap within the budget wherever the floor allows.
TEST(ScaleController, SettledFramesHoldTheCapWithinTheBudget) {
    for (const Row& row : rows) {
        if (row.lo == 0.35f) continue;
        SCOPED_TRACE(row.name);
        const std::vector<Frame> frames = run(row);
        double cpu = 0, wall = 0;
        int n = 0;
        for (const Frame& f : frames) {
            if (f.at < row.settle + 12) continue;
            cpu += f.cpu;
            wall += f.interval;
            ++n;
        }
        ASSERT_GT(n, 0);
        EXPECT_LE(cpu / wall, Budget * 1.05) << "cores busy";
        EXPECT_GE(n / wall, Cap * 0.97) << "frames a second";
    }
}

// A frame cost that stays well below the budget never moves the scale off 1, and one that
// stays above it at every scale never moves it below 0.35.
TEST(ScaleController, LimitsHoldWhateverTheCost) {
    for (double cpuMs : {0.5, 1000.0}) {
        SCOPED_TRACE(cpuMs);
        ScaleController c;
        c.configure(Budget, Cap, 1.0f);
        for (int i = 0; i < 60 * 60; ++i) {
            FrameCost f;
            f.at = i / 60.0;
            f.cpu = f.busy = cpuMs / 1000;
            f.width = W;
            f.height = H;
            c.frame(f);
            ASSERT_GE(c.scale(), 0.35f - 1e-4f);
            ASSERT_LE(c.scale(), 1.0f + 1e-4f);
        }
        EXPECT_FLOAT_EQ(c.scale(), cpuMs < 1 ? 1.0f : 0.35f);
    }
}

// Without a cap the budget is weighed at 60 frames a second; a larger budget lets more of the
// picture through.
TEST(ScaleController, BudgetDecidesHowFarItComesDown) {
    float settled[2];
    const double budgets[2] = {0.5, 4.0};
    for (int b = 0; b < 2; ++b) {
        ScaleController c;
        c.configure(budgets[b], 0, 1.0f);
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
            at += f.busy; // uncapped: the next frame starts as this one ends
        }
        settled[b] = c.scale();
    }
    // 0.5 cores at 60 frames: 8.3 ms of 50, below the 0.35 floor; 4 cores: 67 ms, scale 1.
    EXPECT_FLOAT_EQ(settled[0], 0.35f);
    EXPECT_FLOAT_EQ(settled[1], 1.0f);
}
