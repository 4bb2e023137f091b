// The procedural pictures: the pixel values their formulas give and the random draws they take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/random.h"
#include "textures/procedural.h"

namespace {
// The generator's state after 'draws' values from 'seed'.
uint32_t stateAfter(uint32_t seed, int draws) {
    // Reseeds the one shared generator, so the state a test had reached is lost here. The drawn
    // values are thrown away; only how many were taken counts.
    seedRandom(seed);
    for (int i = 0; i < draws; ++i)
        random(1);
    return randomState();
}

// One expected channel byte at column x, row y. The stride is the test's own: four bytes a pixel
// for the RGBA pictures, two for the luminance ones.
struct PixelCase {
    int x, y, value;
};
} // namespace

// Truncation goes toward zero, so -0.5 gives 0, while -1.5 gives -1, whose low byte is 255. Above
// the range the value wraps instead of saturating: 300 - 256 = 44. NaN and 1e20 fit no integer,
// and both must come out as 0.
TEST(Procedural, StoreTruncatesAndKeepsTheLowByte) {
    const struct {
        float v;
        int stored;
    } cases[] = {{190.5f, 190}, {254.99f, 254}, {0.7f, 0}, {256.5f, 0}, {300.0f, 44},
                 {-0.5f, 0},    {-1.5f, 255},   {NAN, 0},  {1e20f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(storeChannel(c.v), c.stored) << c.v;
}

TEST(Procedural, SoftRoundedSquareValues) {
    std::vector<uint8_t> img(128 * 128 * 4);
    fillRgba128(14, 0.25f, 6, img.data());
    // The top is flat: 21 pixels off the centre is still 254. Column 0 is 64 away from the centre
    // and already 0, but column 127 is only 63 away and keeps a 5.
    const PixelCase cases[] = {{64, 64, 254}, {0, 64, 0},   {85, 64, 254}, {0, 0, 0},
                               {64, 85, 254}, {127, 64, 5}, {64, 127, 5},  {127, 127, 0}};
    for (const PixelCase& c : cases) {
        const uint8_t* p = &img[(c.y * 128 + c.x) * 4];
        EXPECT_EQ(p[0], c.value) << c.x << "," << c.y;
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(p[k], p[0]);
    }
}

TEST(Procedural, SmokeIsGreyNormalisedAndDrawsFourNumbersPerDisc) {
    std::vector<uint8_t> img(128 * 128 * 4);
    seedRandom(7);
    fillRgba128(6, 0.25f, 6, img.data());
    EXPECT_EQ(randomState(), stateAfter(7, 64 * 4));
    seedRandom(7);
    int brightest = 0;
    double lowCorner = 0, highCorner = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const uint8_t* p = &img[(y * 128 + x) * 4];
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[2] == p[3]);
            brightest = std::max(brightest, static_cast<int>(p[0]));
            // Both quadrants hold 64 x 64 pixels, so the plain sums compare without averaging.
            if (x < 64 && y < 64) lowCorner += p[0];
            if (x >= 64 && y >= 64) highCorner += p[0];
        }
    }
    EXPECT_GE(brightest, 254);
    // The discs' centres are skewed toward column 16, row 16.
    EXPECT_GT(lowCorner, highCorner);
}

TEST(Procedural, GrainyDiscWithoutGrain) {
    std::vector<uint8_t> img(128 * 128 * 2);
    seedRandom(3);
    fillLuminance128(0, 64.0f, 0, img.data());
    // One draw per pixel even when the grain is 0.
    EXPECT_EQ(randomState(), stateAfter(3, 128 * 128));
    // The values fit 254 * (1 - (d / 64)^2) for a distance d from (64, 64): at (96, 64) d is 32,
    // which gives 190.5, stored as 190.
    const PixelCase cases[] = {{64, 64, 254}, {0, 64, 0}, {96, 64, 190}, {64, 0, 0}, {0, 0, 0}};
    for (const PixelCase& c : cases) {
        EXPECT_EQ(img[(c.y * 128 + c.x) * 2], c.value) << c.x << "," << c.y;
        EXPECT_EQ(img[(c.y * 128 + c.x) * 2 + 1], c.value);
    }
}

TEST(Procedural, GrainyDiscWithGrainVariesInItsRange) {
    std::vector<uint8_t> img(128 * 128 * 2);
    seedRandom(11);
    fillLuminance128(0, 64.0f, 200, img.data());
    const int centre = img[(64 * 128 + 64) * 2];
    // A grain of 200 may take the centre from 254 down to 54, and leaves it at 253 at most.
    EXPECT_GE(centre, 54);
    EXPECT_LE(centre, 253);
    int distinct = 0;
    for (int x = 60; x < 68; ++x)
        if (img[(64 * 128 + x) * 2] != centre) ++distinct;
    EXPECT_GT(distinct, 3);
    EXPECT_EQ(img[(64 * 128 + 0) * 2], 0);
}

TEST(Procedural, SplinterDiscKeepsItsFloorNoiseInTheCorners) {
    std::vector<uint8_t> img(256 * 256 * 4);
    seedRandom(5);
    fillRgba256(0, 0.25f, 6, img.data());
    EXPECT_EQ(randomState(), stateAfter(5, 256 * 256));
    int outside = 0, outsideNonZero = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const uint8_t* p = &img[(y * 256 + x) * 4];
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[2] == p[3]);
            // Squared integers keep the edge test exact. The corners beyond the radius of 128 hold
            // roughly 65536 - 51472 = 14064 pixels, hence the bound of 10000 below.
            if ((x - 128) * (x - 128) + (y - 128) * (y - 128) >= 128 * 128) {
                ASSERT_LE(p[0], 19);
                ++outside;
                if (p[0] > 0) ++outsideNonZero;
            }
        }
    }
    EXPECT_GT(outside, 10000);
    EXPECT_GT(outsideNonZero, outside / 2);
    const int centre = img[(128 * 256 + 128) * 4];
    // Twenty levels, 234 to 253, as wide as the 0 to 19 allowed outside the disc.
    EXPECT_GE(centre, 234);
    EXPECT_LE(centre, 253);
}

TEST(Procedural, HumpWithoutGrain) {
    std::vector<uint8_t> img(128 * 4);
    fill1D(0, 64.0f, 0, img.data());
    // Texels 32 and 96 lie equally far from the peak at 64. Texel 127 is 63 away: 254 * (1 - (63 /
    // 64)^2) is about 7.9, stored as 7.
    const struct {
        int texel, value;
    } cases[] = {{0, 0}, {32, 190}, {64, 254}, {127, 7}, {96, 190}};
    for (const auto& c : cases) {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(img[c.texel * 4 + k], c.value) << c.texel;
    }
}

TEST(Procedural, HumpWithGrainStaysUnderItsCeiling) {
    std::vector<uint8_t> img(128 * 4);
    seedRandom(9);
    fill1D(0, 64.0f, 100, img.data());
    EXPECT_EQ(randomState(), stateAfter(9, 128));
    const int peak = img[64 * 4];
    // The floor is the grainless peak less the grain: 254 - 100 = 154.
    EXPECT_GE(peak, 154);
    EXPECT_LE(peak, 253);
    EXPECT_EQ(img[0], 0);
}
