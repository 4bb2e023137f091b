// The splinter effect without GL: grid choice, start state, piece motion, shrink and the
// skip's phase.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/shell.h"
#include "core/random.h"
#include "effects/splinter_effect.h"

namespace {
// The first value random(1) gives after seedRandom(seed).
double firstDraw(uint32_t seed) {
    seedRandom(seed);
    return random(1);
}
uint32_t stateAfter(uint32_t seed, int draws) {
    seedRandom(seed);
    for (int i = 0; i < draws; ++i)
        random(1);
    return randomState();
}
} // namespace

TEST(Splinter, GridChoiceFollowsTheFirstDraw) {
    const struct {
        double lo, hi;
        int minSide, maxSide;
        bool square;
    } cases[] = {{0.0, 0.3, 1, 1, true},
                 {0.3, 0.5, 60, 60, true},
                 {0.5, 0.75, 2, 59, true},
                 {0.75, 1.0, 2, 59, false}};
    for (const auto& c : cases) {
        int differing = 0, tried = 0;
        // Twelve seeds per branch: the last branch draws columns and rows apart.
        for (uint32_t s = 1; tried < 12; ++s) {
            const double r = firstDraw(s);
            if (r < c.lo || r >= c.hi) continue;
            ++tried;
            seedRandom(s);
            SplinterEffect fx;
            fx.start(1.6f, 0);
            EXPECT_GE(fx.columns, c.minSide);
            EXPECT_LE(fx.columns, c.maxSide);
            EXPECT_GE(fx.rows, c.minSide);
            EXPECT_LE(fx.rows, c.maxSide);
            if (c.square) {
                EXPECT_EQ(fx.columns, fx.rows);
            }
            if (fx.columns != fx.rows) ++differing;
            EXPECT_FLOAT_EQ(fx.cellWidth, 1.6f / fx.columns);
            EXPECT_FLOAT_EQ(fx.cellHeight, 1.0f / fx.rows);
        }
        if (!c.square) {
            EXPECT_GT(differing, 6);
        }
    }
}

TEST(Splinter, StartLaysPiecesOnTheirCellsWithBoundedMotion) {
    for (uint32_t seed : {3u, 40u, 512u, 9001u}) {
        seedRandom(seed);
        SplinterEffect fx;
        fx.shrink = 0.2f;
        fx.pieceAngle[0][0][1] = 45;
        fx.start(16.0f / 9.0f, 0);
        const float aspect = 16.0f / 9.0f;
        EXPECT_EQ(fx.shrink, 1);
        EXPECT_GE(fx.pace, 0.5f);
        EXPECT_LT(fx.pace, 1.5f);
        EXPECT_GE(fx.motionFlags, 1);
        EXPECT_LE(fx.motionFlags, 8191);
        for (int i = 0; i < fx.columns; ++i) {
            for (int j = 0; j < fx.rows; ++j) {
                const float* p = fx.piecePos[i][j];
                EXPECT_NEAR(p[0], -aspect / 2 + (i + 0.5f) * aspect / fx.columns, 1e-5);
                EXPECT_NEAR(p[1], -0.5f + (j + 0.5f) / fx.rows, 1e-5);
                EXPECT_EQ(p[2], 0);
                EXPECT_LE(std::fabs(fx.pieceVel[i][j][0]), 0.2f);
                EXPECT_LE(std::fabs(fx.pieceVel[i][j][1]), 0.2f);
                EXPECT_LE(std::fabs(fx.pieceVel[i][j][2]), 0.1f);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(fx.pieceAngle[i][j][k], 0);
                    EXPECT_GE(fx.pieceSpin[i][j][k], -100);
                    EXPECT_LT(fx.pieceSpin[i][j][k], 100);
                }
            }
        }
    }
}

TEST(Splinter, StartDrawOrder) {
    // A 1 x 1 card with any-combination motions: r, pace, r2, flags, then per piece
    // (sine angle, speed) x 3 and three spins.
    uint32_t seed = 1;
    for (;; ++seed) {
        seedRandom(seed);
        const double r = random(1);
        random(1);
        const double r2 = random(1);
        if (r < 0.3 && r2 < 0.5) break;
    }
    seedRandom(seed);
    random(1);
    const double pace = random(1) + 0.5;
    random(1);
    const int flags = static_cast<int>(random(8191) + 1);
    const double angle = random(2 * 3.14159265358979);
    const double speed = random(0.5) + 0.5;
    const double vx = speed * std::sin(angle) * 0.2;

    seedRandom(seed);
    SplinterEffect fx;
    fx.start(1.0f, 0);
    EXPECT_EQ(fx.columns, 1);
    EXPECT_FLOAT_EQ(fx.pace, static_cast<float>(pace));
    EXPECT_EQ(fx.motionFlags, flags);
    EXPECT_NEAR(fx.pieceVel[0][0][0], vx, 1e-6);
    EXPECT_EQ(randomState(), stateAfter(seed, 4 + 9));
}

TEST(Splinter, SteadyMotionChoiceMovesSpinsAndNeverShrinks) {
    int seen = 0;
    for (uint32_t seed = 1; seed < 400; ++seed) {
        seedRandom(seed);
        random(1);
        random(1);
        if (random(1) < 0.5) continue;
        seedRandom(seed);
        SplinterEffect fx;
        fx.start(1.0f, 0);
        const int f = fx.motionFlags;
        const int always = MoveX | MoveY | MoveZ | SpinX | SpinY | SpinZ;
        EXPECT_EQ(f & always, always);
        EXPECT_EQ(f & Shrink, 0);
        EXPECT_EQ(((f & PushLeft) != 0) + ((f & PushRight) != 0), 1);
        EXPECT_EQ(((f & PushDown) != 0) + ((f & PushUp) != 0), 1);
        EXPECT_EQ(((f & PushBack) != 0) + ((f & PushFront) != 0), 1);
        ++seen;
    }
    EXPECT_GT(seen, 100);
}

TEST(Splinter, StartingDuringASkipKeepsTheMotions) {
    seedRandom(77);
    SplinterEffect fx;
    fx.motionFlags = 4321;
    fx.start(1.0f, 0.01f);
    EXPECT_EQ(fx.motionFlags, 4321);
}

TEST(Splinter, MotionBitsApplyInAscendingOrder) {
    const struct {
        int bit;
        int array; // 0 position, 1 velocity, 2 angle
        int axis;
        float change; // per frame at dt 0.5 from velocity (0.2, 0.4, 0.6), spin (10, 20, 30)
    } cases[] = {{MoveX, 0, 0, 0.1f},     {MoveY, 0, 1, 0.2f},      {MoveZ, 0, 2, 0.3f},
                 {PushLeft, 1, 0, -0.5f}, {PushRight, 1, 0, 0.5f},  {PushDown, 1, 1, -0.5f},
                 {PushUp, 1, 1, 0.5f},    {PushBack, 1, 2, -0.25f}, {PushFront, 1, 2, 0.25f},
                 {SpinX, 2, 0, 5},        {SpinY, 2, 1, 10},        {SpinZ, 2, 2, 15}};
    for (const auto& c : cases) {
        SplinterEffect fx;
        fx.columns = 2;
        fx.rows = 1;
        fx.pace = 0.5f;
        fx.motionFlags = c.bit;
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 3; ++k) {
                fx.pieceVel[i][0][k] = 0.2f * (k + 1);
                fx.pieceSpin[i][0][k] = 10.0f * (k + 1);
            }
        }
        fx.advanceShatter(1.0f);
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 3; ++k) {
                const float pos = c.array == 0 && c.axis == k ? c.change : 0;
                const float vel = 0.2f * (k + 1) + (c.array == 1 && c.axis == k ? c.change : 0);
                const float ang = c.array == 2 && c.axis == k ? c.change : 0;
                EXPECT_FLOAT_EQ(fx.piecePos[i][0][k], pos) << c.bit;
                EXPECT_FLOAT_EQ(fx.pieceVel[i][0][k], vel) << c.bit;
                EXPECT_FLOAT_EQ(fx.pieceAngle[i][0][k], ang) << c.bit;
            }
        }
        EXPECT_EQ(fx.shrink, 1);
    }
    // The position moves by the velocity before this frame's push changes it.
    SplinterEffect fx;
    fx.pace = 1;
    fx.motionFlags = MoveX | PushRight;
    fx.pieceVel[0][0][0] = 1;
    fx.advanceShatter(0.5f);
    EXPECT_FLOAT_EQ(fx.piecePos[0][0][0], 0.5f);
    EXPECT_FLOAT_EQ(fx.pieceVel[0][0][0], 1.5f);
}

TEST(Splinter, ShrinkVanishesAfterEightyFramesOfATwentiethOfASecond) {
    SplinterEffect fx;
    fx.pace = 1.5f; // the shrink ignores the pace
    fx.motionFlags = Shrink;
    for (int k = 0; k < 79; ++k)
        fx.advanceShatter(0.05f);
    EXPECT_NEAR(fx.shrink, 0.0125f, 1e-5);
    fx.advanceShatter(0.05f);
    // Single-precision steps of 0.0125 leave under a millionth: no pixel at any window size.
    EXPECT_LT(fx.shrink, 1e-5f);
    fx.advanceShatter(0.05f);
    EXPECT_EQ(fx.shrink, 0);
    fx.advanceShatter(0.05f);
    EXPECT_EQ(fx.shrink, 0);
}

TEST(Splinter, PieceCornersFollowTheRotations) {
    SplinterEffect fx;
    fx.piecePos[0][0][0] = 1;
    fx.piecePos[0][0][1] = 2;
    fx.piecePos[0][0][2] = 3;
    float out[4][3];
    fx.pieceCorners(0, 0, 0.5f, 0.25f, out);
    const float flat[4][3] = {
        {0.5f, 1.75f, 3}, {1.5f, 1.75f, 3}, {1.5f, 2.25f, 3}, {0.5f, 2.25f, 3}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[c][k], flat[c][k], 1e-6);
    // 90 degrees about z turns the local x axis onto y.
    fx.pieceAngle[0][0][2] = 90;
    fx.pieceCorners(0, 0, 0.5f, 0.25f, out);
    EXPECT_NEAR(out[1][0], 1 + 0.25f, 1e-6);
    EXPECT_NEAR(out[1][1], 2 + 0.5f, 1e-6);
    // Then 90 about y (applied to the z-turned corner, as in translate * Rx * Ry * Rz)
    // keeps its y and sends its x onto -z.
    fx.pieceAngle[0][0][1] = 90;
    fx.pieceCorners(0, 0, 0.5f, 0.25f, out);
    EXPECT_NEAR(out[1][0], 1, 1e-6);
    EXPECT_NEAR(out[1][1], 2 + 0.5f, 1e-6);
    EXPECT_NEAR(out[1][2], 3 - 0.25f, 1e-6);
}

TEST(Splinter, SkipPhaseRunsHalfASecondPerPass) {
    const struct {
        float start, after9Low, after9High, restart;
    } cases[] = {{0.01f, 0.9f, 0.92f, 0.01f}, {1.01f, 1.9f, 1.92f, 1.01f}};
    for (const auto& c : cases) {
        int ended = 0, again = 0;
        for (uint32_t n = 1; n <= 60; ++n) {
            const uint32_t seed = n * 2654435761u;
            seedRandom(seed);
            CaptureState state = SplinterShowing;
            float phase = c.start;
            for (int k = 0; k < 9; ++k)
                advanceSkip(0.05f, state, phase);
            // No draw before the pass ends.
            EXPECT_EQ(randomState(), seed);
            EXPECT_GT(phase, c.after9Low);
            EXPECT_LT(phase, c.after9High);
            const bool endsNow = firstDraw(seed) < 0.5;
            seedRandom(seed);
            advanceSkip(0.05f, state, phase);
            if (endsNow) {
                EXPECT_EQ(phase, 0);
                EXPECT_EQ(state, CaptureIdle);
                ++ended;
            } else {
                EXPECT_EQ(phase, c.restart);
                EXPECT_EQ(state, SplinterShowing);
                ++again;
            }
        }
        EXPECT_GT(ended, 10);
        EXPECT_GT(again, 10);
    }
}
