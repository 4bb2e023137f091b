// Oscillator banks: sizing, fresh starts, the time step's edge cases and the read-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/oscillator_bank.h"
#include "core/random.h"

// Each test gives a bank a known state, through init or by writing its arrays, then compares what
// advance or the read-outs leave behind with exact values or ranges. init and advance draw from
// the same random sequence as the test itself, so tests that depend on the draws seed it before
// init and can replay it afterwards.
TEST(OscillatorBank, InitCapsTheCountAt100) {
    struct Case {
        int n, count;
    };
    for (const Case c : {Case{0, 0}, Case{9, 9}, Case{100, 100}, Case{150, 100}, Case{-3, 0}}) {
        OscillatorBank bank;
        bank.init(c.n);
        EXPECT_EQ(bank.count, c.count) << c.n;
    }
}

TEST(OscillatorBank, InitStartsEveryOscillatorDrivenAtItsTarget) {
    seedRandom(7);
    OscillatorBank bank;
    bank.init(100);
    for (int i = 0; i < bank.count; ++i) {
        EXPECT_GE(bank.phase[i], 0.0f);
        EXPECT_LT(bank.phase[i], 360.0f);
        EXPECT_GE(bank.speed[i], 0.02f);
        EXPECT_LT(bank.speed[i], 0.04f);
        EXPECT_EQ(bank.speed[i], bank.target[i]);
        EXPECT_EQ(bank.driven[i], 1);
    }
    // Two draws per oscillator, phase first: the first phase is the seed's first draw.
    seedRandom(7);
    const float firstPhase = static_cast<float>(random(360));
    EXPECT_EQ(bank.phase[0], firstPhase);
}

TEST(OscillatorBank, ZeroStepChangesNothingButTheRandomSequence) {
    seedRandom(99);
    OscillatorBank bank;
    bank.init(20);
    // One undriven oscillator among driven ones makes the zero step cover both kinds of speed
    // change: towards the target and towards zero.
    bank.driven[3] = 0;
    const OscillatorBank before = bank;
    const uint32_t stateBefore = randomState();
    bank.advance(0, 1);
    EXPECT_EQ(std::memcmp(bank.phase, before.phase, sizeof(bank.phase)), 0);
    EXPECT_EQ(std::memcmp(bank.speed, before.speed, sizeof(bank.speed)), 0);
    EXPECT_EQ(std::memcmp(bank.target, before.target, sizeof(bank.target)), 0);
    EXPECT_EQ(std::memcmp(bank.driven, before.driven, sizeof(bank.driven)), 0);
    // Two decisions were drawn for each oscillator (neither could fire).
    const uint32_t afterOneStep = randomState();
    // Replaying from the saved state, 20 oscillators at two draws each give 40. The bound passed
    // to random is irrelevant here, as only the number of draws moves the state.
    seedRandom(stateBefore);
    for (int i = 0; i < 40; ++i)
        random(1);
    EXPECT_EQ(afterOneStep, randomState());
}

TEST(OscillatorBank, UndrivenSpeedDropsToZeroWhenStepTimesApproachIsOne) {
    seedRandom(1);
    OscillatorBank bank(0.0f, 0.0f, 2.0f); // no re-decisions, so the oscillator stays undriven
    bank.init(1);
    bank.driven[0] = 0;
    bank.speed[0] = 0.03f;
    const float phase = bank.phase[0];
    // The step times the approach is 0.5 * 2 = 1, so the whole 0.03 is taken off at once. The
    // phase must use the new speed: with the old one it would move by 0.5 * 0.03 = 0.015.
    bank.advance(0.5f, 1);
    EXPECT_EQ(bank.speed[0], 0.0f);
    EXPECT_EQ(bank.phase[0], phase);
}

TEST(OscillatorBank, DrivenSpeedFollowsTargetAndPhaseMovesByScaledSpeed) {
    seedRandom(1);
    OscillatorBank bank(0.0f, 0.0f, 1.0f);
    bank.init(1);
    bank.speed[0] = 0.02f;
    bank.target[0] = -0.04f;
    const float phase = bank.phase[0];
    bank.advance(0.25f, 3.0f);
    // Worked through, the speed becomes 0.02 + 0.25 * -0.06 = 0.005 and the phase then moves 0.25
    // * 0.005 * 3 = 0.00375. The factor 3 scales the phase's movement and leaves the speed alone.
    const float speed = 0.02f + 0.25f * 1.0f * (-0.04f - 0.02f);
    EXPECT_FLOAT_EQ(bank.speed[0], speed);
    EXPECT_FLOAT_EQ(bank.phase[0], phase + 0.25f * speed * 3.0f);
}

TEST(OscillatorBank, LongRunKeepsSpeedsInRangeAndTargetsMostlyNegative) {
    seedRandom(2024);
    OscillatorBank bank;
    bank.init(100);
    int positive = 0, total = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        bank.advance(0.02f, 1);
        for (int i = 0; i < bank.count; ++i) {
            // The 1e-6 is slack for rounding. ASSERT ends the test at the first bad speed, where
            // EXPECT could report up to 300,000 of them.
            ASSERT_LE(std::fabs(bank.speed[i]), 0.04f + 1e-6f);
            positive += bank.target[i] > 0;
            ++total;
        }
    }
    // 45 % of new targets are positive; the start targets are all positive, so allow slack.
    const double share = static_cast<double>(positive) / total;
    EXPECT_GT(share, 0.40);
    EXPECT_LT(share, 0.60);
}

TEST(OscillatorBank, ReadOutsStayBetweenOffsetAndOffsetPlusAmplitude) {
    OscillatorBank bank;
    // Setting count and phases by hand skips init's random phases, so the sines are known. The
    // sine is first brought into 0 to 1: phase 0 gives 0.5 * 2 - 1 = 0, a quarter turn gives 1 * 2
    // - 1 = 1.
    bank.count = 3;
    bank.phase[0] = 0;
    bank.phase[1] = 1.5707964f;
    bank.phase[2] = 100;
    EXPECT_FLOAT_EQ(bank.value(0, 1, 2, -1), 0.0f);
    EXPECT_FLOAT_EQ(bank.value(1, 1, 2, -1), 1.0f);
    EXPECT_FLOAT_EQ(bank.valueShifted(0, 1, -1.5707964f, 2, -1), -1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bank.value(i, 3.7f, 0, 0.25f), 0.25f);
        const float v = bank.valueShifted(i, 2.0f, 0.5f, 2, -1);
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
    // An index outside the bank reads phase 0 instead of memory beyond it.
    EXPECT_FLOAT_EQ(bank.value(100, 1, 2, -1), 0.0f);
    EXPECT_FLOAT_EQ(bank.value(-1, 1, 2, -1), 0.0f);
}
