// The random sequence matches the 15-bit generator it is defined as.
#include <gtest/gtest.h>

#include "core/random.h"

TEST(Random, FirstValuesFromSeedZero) {
    seedRandom(0);
    // state 2531011 -> r = 38; next state 505908858 -> r = 7719.
    EXPECT_DOUBLE_EQ(random(32768), 38);
    EXPECT_DOUBLE_EQ(random(32768), 7719);
    seedRandom(1);
    // state 214013 + 2531011 = 2745024 -> r = 41.
    EXPECT_DOUBLE_EQ(random(32768), 41);
}

TEST(Random, SequenceFromAnotherSeedAndItsScale) {
    // Worked by hand from state = state * 214013 + 2531011 (mod 2^32), r = (state >> 16) & 0x7FFF.
    seedRandom(12345);
    const int expected[] = {7584, 19164, 25795, 22125, 5828};
    for (int r : expected)
        EXPECT_DOUBLE_EQ(random(1), r / 32768.0);
    EXPECT_EQ(randomState(), 2529458780u);
    // The same draw scaled: r / 32768 * x.
    seedRandom(12345);
    EXPECT_DOUBLE_EQ(random(360), 7584 / 32768.0 * 360);
}

TEST(Random, StaysBelowItsBound) {
    seedRandom(12345);
    for (int i = 0; i < 10000; ++i) {
        const double v = random(1);
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
}
