// The lightmap image: vignette, gratings and noises as the generator computes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/random.h"
#include "textures/lightmap.h"

namespace {
// Seeds right before filling, so the same arguments give the same image, and the generator's state
// afterwards shows how many numbers the fill drew. Each pixel takes two bytes, luminance and
// alpha.
std::vector<uint8_t> lightmap(int noise, int radius, int flags, uint32_t seed = 1) {
    std::vector<uint8_t> img(LightmapSize * LightmapSize * 2);
    seedRandom(seed);
    fillLightmap(noise, radius, flags, img.data());
    return img;
}
// Reads the first byte of the pair only. The test that both bytes are equal makes this enough for
// the others.
int at(const std::vector<uint8_t>& img, int x, int y) {
    return img[(y * LightmapSize + x) * 2];
}

// Gives the state a seed reaches after a number of draws, so tests can count draws by comparing
// states. It seeds the shared generator again.
uint32_t stateAfter(uint32_t seed, int draws) {
    seedRandom(seed);
    for (int i = 0; i < draws; ++i)
        random(1);
    return randomState();
}
} // namespace

TEST(Lightmap, LuminanceEqualsAlphaEverywhere) {
    const auto img = lightmap(40, 100, 63);
    for (int k = 0; k < LightmapSize * LightmapSize; ++k)
        ASSERT_EQ(img[k * 2], img[k * 2 + 1]);
}

// The light falls with the square of the distance from 64,64 over the radius. At distance 50 that
// is 255 x (1 - 0.25) = 191.25, cut to 191; 94,104 is equally far (30 and 40). In the corner, 255
// x (1 - 0.8192) gives 46.
TEST(Lightmap, VignetteValues) {
    const auto img = lightmap(0, 100, LightmapVignette);
    const struct {
        int x, y, value;
    } cases[] = {{64, 64, 255}, {114, 64, 191}, {94, 104, 191}, {64, 14, 191}, {0, 0, 46}};
    for (const auto& c : cases)
        EXPECT_EQ(at(img, c.x, c.y), c.value) << c.x << "," << c.y;
}

// With radius 1 the direct neighbours already reach 0, so only the centre stays lit.
TEST(Lightmap, RadiusBelowOneIsTakenAsOne) {
    for (int radius : {0, -5}) {
        const auto img = lightmap(0, radius, LightmapVignette);
        for (int y = 0; y < LightmapSize; ++y)
            for (int x = 0; x < LightmapSize; ++x)
                ASSERT_EQ(at(img, x, y), (x == 64 && y == 64) ? 255 : 0) << x << "," << y;
    }
}

// One odd coordinate costs 40 and two cost 80, giving 215 and 175. Steps of 7 visit odd and even
// rows alike.
TEST(Lightmap, GratingsDarkenOddColumnsAndRows) {
    const auto xOnly = lightmap(40, 100, LightmapXGrating);
    const auto both = lightmap(40, 100, LightmapXGrating | LightmapYGrating);
    for (int y = 0; y < LightmapSize; y += 7) {
        for (int x = 0; x < LightmapSize; ++x) {
            EXPECT_EQ(at(xOnly, x, y), (x & 1) ? 215 : 255);
            const int odd = (x & 1) + (y & 1);
            EXPECT_EQ(at(both, x, y), 255 - 40 * odd);
        }
    }
    // A grating deeper than the picture is bright cuts to black, never wraps.
    const auto deep = lightmap(400, 100, LightmapXGrating);
    EXPECT_EQ(at(deep, 1, 0), 0);
    EXPECT_EQ(at(deep, 2, 0), 255);
}

TEST(Lightmap, GratingsCutIntoTheVignette) {
    const auto img = lightmap(40, 100, LightmapVignette | LightmapXGrating);
    EXPECT_EQ(at(img, 64, 64), 255);
    EXPECT_EQ(at(img, 65, 64), 214); // 255 x 0.9999 - 40, truncated
    // 255 x (1 - 0.2601) is cut to 188, less 40 gives 148.
    EXPECT_EQ(at(img, 114 + 1, 64), std::max(0, static_cast<int>(255 * (1 - 0.51f * 0.51f)) - 40));
}

// The draws do not depend on the level: 128 for the film noise, then 129 for each of 128 rows, one
// for the line and 128 for its pixels.
TEST(Lightmap, NoNoiseLevelChangesNothingButStillDraws) {
    const int noisy = LightmapFilmNoise | LightmapTvLineNoise | LightmapPixelNoise;
    const auto img = lightmap(0, 100, noisy | LightmapXGrating | LightmapYGrating, 4);
    EXPECT_EQ(randomState(), stateAfter(4, 128 + 128 * 129));
    for (int k = 0; k < LightmapSize * LightmapSize; ++k)
        ASSERT_EQ(img[k * 2], 255);
}

TEST(Lightmap, DrawsOnlyForTheNoisesThatAreOn) {
    const struct {
        int flags, draws;
    } cases[] = {{0, 0},
                 {LightmapVignette | LightmapXGrating | LightmapYGrating, 0},
                 {LightmapFilmNoise, 128},
                 {LightmapTvLineNoise, 128},
                 {LightmapPixelNoise, 128 * 128},
                 {63, 128 + 128 * 129}};
    for (const auto& c : cases) {
        lightmap(40, 100, c.flags, 21);
        EXPECT_EQ(randomState(), stateAfter(21, c.draws)) << c.flags;
    }
}

TEST(Lightmap, NoisesOnlyDarkenAndKeepTheirShapes) {
    const auto film = lightmap(40, 100, LightmapFilmNoise, 8);
    const auto tv = lightmap(40, 100, LightmapTvLineNoise, 8);
    const auto grain = lightmap(40, 100, LightmapPixelNoise, 8);
    int filmDark = 0, tvDark = 0, grainDark = 0;
    for (int y = 0; y < LightmapSize; ++y) {
        for (int x = 0; x < LightmapSize; ++x) {
            // Film noise: one value per column; TV line noise: one value per row.
            ASSERT_EQ(at(film, x, y), at(film, x, 0));
            ASSERT_EQ(at(tv, x, y), at(tv, 0, y));
            // Level 40 darkens by at most 20, half the level.
            ASSERT_GE(at(grain, x, y), 255 - 20);
            ASSERT_GE(at(film, x, y), 255 - 20);
            filmDark += at(film, x, y) < 255;
            tvDark += at(tv, x, y) < 255;
            grainDark += at(grain, x, y) < 255;
        }
    }
    // About half of the offsets are negative.
    const int all = LightmapSize * LightmapSize;
    // The limits are wide because film and line noise have only 128 separate values each.
    for (int dark : {filmDark, tvDark, grainDark}) {
        EXPECT_GT(dark, all / 4);
        EXPECT_LT(dark, all * 3 / 4);
    }
}

// Cuts toward zero, so -3.7 gives -3. NaN and values beyond the int range have no defined
// conversion in C++ and must give 0.
TEST(Lightmap, SettingsTruncateSafely) {
    EXPECT_EQ(truncatedSetting(40.9f), 40);
    EXPECT_EQ(truncatedSetting(-3.7f), -3);
    EXPECT_EQ(truncatedSetting(NAN), 0);
    EXPECT_EQ(truncatedSetting(1e30f), 0);
}
