// The flash count against sequences whose flashes are known from WCAG 2.x's definitions: the
// rate, the share of a field that flashes, the darker state, saturated red, slow changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/flash_meter.h"

namespace {
constexpr int W = 160, H = 90, Rate = 60; // cells of 10 x 10

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour black{0, 0, 0}, white{255, 255, 255}, grey{128, 128, 128};

struct FlashCase {
    const char* name;
    Colour a, b;         // the two states
    double hz;           // full cycles a second (a then b); 0 for a slow ramp from a to b and back
    int cellsX, cellsY;  // the flashing patch in cells from the top-left (16 x 9 for all)
    double general, red; // the most flashes in a second
};
void PrintTo(const FlashCase& c, std::ostream* os) {
    *os << c.name;
}

const FlashCase cases[] = {
    {"WhiteBlackFiveTimesASecond", white, black, 5, 16, 9, 5, 0},
    {"WhiteBlackThreeTimesASecond", white, black, 3, 16, 9, 3, 0},
    {"GreyBlackFourTimesASecond", grey, black, 4, 16, 9, 4, 0},
    // Both states light: the darker is above 0.8.
    {"BrightStatesOnly", white, {240, 240, 240}, 6, 16, 9, 0, 0},
    // A field is 15 cells: 4 of them are a quarter of it, 3 are less.
    {"QuarterOfAFieldCounts", white, black, 5, 2, 2, 5, 0},
    {"ThreeCellsAreLessThanAQuarter", white, black, 5, 3, 1, 0, 0},
    {"OneCellIsTooSmall", white, black, 5, 1, 1, 0, 0},
    {"SaturatedRed", {255, 0, 0}, black, 5, 16, 9, 5, 5},
    {"DimRedIsNeither", {60, 0, 0}, black, 5, 16, 9, 0, 0},
    // A change in red alone: 320 against 185 in red, 0.09 in luminance.
    {"RedAgainstDarkerRed", {255, 0, 0}, {200, 0, 0}, 4, 16, 9, 0, 4},
    // Black to white over two seconds and back: one flash in four seconds.
    {"SlowRamp", black, white, 0, 16, 9, 1, 0},
};

class FlashCount : public ::testing::TestWithParam<FlashCase> {};

std::vector<uint8_t> picture(Colour patch, Colour rest, int cellsX, int cellsY) {
    std::vector<uint8_t> p(W * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Colour c = x < cellsX * 10 && y < cellsY * 10 ? patch : rest;
            uint8_t* q = &p[(y * W + x) * 4];
            q[0] = c.r;
            q[1] = c.g;
            q[2] = c.b;
            q[3] = 255;
        }
    return p;
}

TEST_P(FlashCount, IsTheKnownNumberASecond) {
    const FlashCase& c = GetParam();
    FlashMeter meter(W, H, Rate);
    for (int f = 0; f < 6 * Rate; ++f) {
        Colour now;
        if (c.hz > 0) {
            const double phase = f * c.hz / Rate;
            now = phase - static_cast<long>(phase) < 0.5 ? c.a : c.b;
        } else {
            // A triangle: a to b over 2 s, back over 2 s.
            const double t = (f % (4 * Rate)) / (2.0 * Rate);
            const double s = t <= 1 ? t : 2 - t;
            auto mix = [&](uint8_t x, uint8_t y) {
                return static_cast<uint8_t>(x + (y - x) * s + 0.5);
            };
            now = {mix(c.a.r, c.b.r), mix(c.a.g, c.b.g), mix(c.a.b, c.b.b)};
        }
        const std::vector<uint8_t> p = picture(now, black, c.cellsX, c.cellsY);
        meter.frame(p.data());
    }
    const FlashFigures f = meter.figures();
    EXPECT_EQ(f.frames, 6 * Rate);
    if (c.hz > 0) {
        EXPECT_NEAR(f.mostGeneral, c.general, 0.5);
        EXPECT_NEAR(f.mostRed, c.red, 0.5);
    } else {
        // Within any one second of a slow ramp at most one change, half a flash.
        EXPECT_LE(f.mostGeneral, 0.5);
        EXPECT_GT(f.mostGeneral, 0.0);
    }
    EXPECT_EQ(f.generalOver > 0, c.general > FlashMeter::MostFlashesASecond);
    EXPECT_EQ(f.redOver > 0, c.red > FlashMeter::MostFlashesASecond);
}

INSTANTIATE_TEST_SUITE_P(FlashMeter, FlashCount, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The seconds over the threshold: four seconds of flashing at 5 Hz in the middle of a still
// picture hold more than three flashes in the second just past for a little under four seconds.
TEST(FlashMeter, CountsTheTimeOverTheThreshold) {
    FlashMeter meter(W, H, Rate);
    for (int f = 0; f < 8 * Rate; ++f) {
        const bool flashing = f >= 2 * Rate && f < 6 * Rate;
        const bool light = flashing && (f / 6) % 2 == 0;
        const std::vector<uint8_t> p = picture(light ? white : black, black, 16, 9);
        meter.frame(p.data());
    }
    const FlashFigures f = meter.figures();
    EXPECT_GT(f.generalOver, 3.0);
    EXPECT_LT(f.generalOver, 4.5);
    EXPECT_EQ(f.redOver, 0.0);
}
} // namespace
