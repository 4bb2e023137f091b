// The intro's frame vertices, logo placement, and its sound's swell and wandering.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/intro_title.h"
#include "core/oscillator_bank.h"
#include "core/random.h"

// Checks the intro's shapes and sound placement against fixed numbers. The frame and logo tests
// compare computed coordinates with expected positions and extents. The two sound tests seed the
// random source before filling a bank, so that a run can be repeated, then advance the bank and
// read the value after each step. They test for a least spread as well as for bounds, so an output
// that never moved would fail.
TEST(IntroGeometry, GlowFrameVerticesInDrawingOrder) {
    GlowVertex v[GlowFrameVertexCount];
    glowFrameVertices(-0.85f, -0.48f, 0.85f, 0.48f, 0.03f, v);
    // h = 0.015: bars are inset by half their width at the corners.
    const GlowVertex expected[GlowFrameVertexCount] = {
        {-0.835f, -0.48f, 0}, {0.835f, -0.48f, 0},  {0.835f, -0.45f, 1}, {-0.835f, -0.45f, 1},
        {0.82f, -0.465f, 1},  {0.85f, -0.465f, 0},  {0.85f, 0.465f, 0},  {0.82f, 0.465f, 1},
        {-0.835f, 0.45f, 1},  {0.835f, 0.45f, 1},   {0.835f, 0.48f, 0},  {-0.835f, 0.48f, 0},
        {-0.85f, -0.465f, 0}, {-0.82f, -0.465f, 1}, {-0.82f, 0.465f, 1}, {-0.85f, 0.465f, 0},
    };
    for (int i = 0; i < GlowFrameVertexCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-6);
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-6);
        EXPECT_EQ(v[i].t, expected[i].t);
    }
}

TEST(IntroGeometry, LogoIsCentredAndSizedWithTheFrameLinesFirstAndLast) {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const LogoSegment& s : logoSegments) {
        for (float x : {s.x1, s.x2}) {
            minX = std::min(minX, logoX(x));
            maxX = std::max(maxX, logoX(x));
        }
        for (float y : {s.y1, s.y2}) {
            minY = std::min(minY, logoY(y));
            maxY = std::max(maxY, logoY(y));
        }
    }
    // The figures fit a scale of 0.6 about x = 1: 0 to 2.03 becomes -0.6 to 0.618, which is 1.218
    // wide and sums to 0.018. In y, 0 to 0.8 becomes -0.24 to 0.24.
    EXPECT_NEAR(maxX - minX, 1.22f, 0.005f);
    EXPECT_NEAR(maxY - minY, 0.48f, 1e-5f);
    EXPECT_NEAR(minY + maxY, 0.0f, 1e-5f);
    EXPECT_NEAR(minX + maxX, 0.018f, 1e-5f); // the frame lines reach 2.03, just past 2
    // The frame lines must stay first and last in the table, because the stroke check below skips
    // just those two entries.
    const LogoSegment& lower = logoSegments[0];
    const LogoSegment& upper = logoSegments[LogoSegmentCount - 1];
    EXPECT_EQ(lower.y1, 0.0f);
    EXPECT_EQ(lower.y2, 0.0f);
    EXPECT_EQ(upper.y1, 0.8f);
    EXPECT_EQ(upper.y2, 0.8f);
    // The word's strokes stay inside the box between the frame lines.
    for (int i = 1; i < LogoSegmentCount - 1; ++i) {
        const LogoSegment& s = logoSegments[i];
        for (float x : {s.x1, s.x2})
            EXPECT_TRUE(x >= 0 && x <= 2.0f) << i;
        for (float y : {s.y1, s.y2})
            EXPECT_TRUE(y >= 0 && y <= 0.7f) << i;
    }
}

TEST(IntroGeometry, SwellStaysBetweenThreeQuartersAndFull) {
    OscillatorBank bank;
    seedRandom(7);
    bank.init(9);
    // Both start outside the expected range, so the first sample replaces them.
    float lo = 2, hi = -1;
    for (int i = 0; i < 20000; ++i) {
        bank.advance(0.05f, 1.0f);
        const float v = introSwell(bank);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0.75f);
    EXPECT_LE(hi, 1.0f);
    // Full minus three quarters is 0.25; the small extra allows for float rounding.
    EXPECT_LT(hi - lo, 0.25f + 1e-6f);
    EXPECT_GT(hi - lo, 0.05f); // it does swell
}

TEST(IntroGeometry, SoundWandersWithinHalfAUnitAtTheNoiseDepth) {
    OscillatorBank bank;
    seedRandom(7);
    bank.init(9);
    float xLo = 2, xHi = -2, yLo = 2, yHi = -2;
    for (int i = 0; i < 20000; ++i) {
        bank.advance(0.05f, 1.0f);
        const SoundPlace p = introSoundPlace(bank, 1.0f);
        // Depth follows the noise argument and not the bank, so it holds still while x and y
        // wander.
        EXPECT_FLOAT_EQ(p.z, 0.5f);
        xLo = std::min(xLo, p.x);
        xHi = std::max(xHi, p.x);
        yLo = std::min(yLo, p.y);
        yHi = std::max(yHi, p.y);
    }
    for (float v : {xLo, yLo})
        EXPECT_GE(v, -0.5f);
    for (float v : {xHi, yHi})
        EXPECT_LE(v, 0.5f);
    // It does wander, on both axes and to both sides.
    EXPECT_LT(xLo, -0.2f);
    EXPECT_GT(xHi, 0.2f);
    EXPECT_LT(yLo, -0.2f);
    EXPECT_GT(yHi, 0.2f);
    // Deeper with more noise: five units per step of it.
    EXPECT_FLOAT_EQ(introSoundPlace(bank, 0.0f).z, -4.5f);
    // From -4.5 at no noise, two steps of five give 5.5.
    EXPECT_FLOAT_EQ(introSoundPlace(bank, 2.0f).z, 5.5f);
}
