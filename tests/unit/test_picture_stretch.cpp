// The CPU's bilinear stretch on pictures small enough to work out by hand from the definition
// of linear filtering: a target pixel's centre mapped onto the source, the two texels around
// it weighed by the distance, texels past the edge the edge's own, rounded to the nearest.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/picture_stretch.h"

namespace {
uint32_t grey(uint32_t v) {
    return v | v << 8 | v << 16 | v << 24;
}

struct Case {
    const char* what;
    int fromW, fromH, toW, toH;
    std::vector<uint32_t> from, expected; // grey levels, rows bottom first
    bool flip;
};

TEST(PictureStretch, FollowsLinearFilteringAcrossRowsAndColumns) {
    const Case cases[] = {
        // Centres at -0.25, 0.25, 0.75 and 1.25 texels: 0, 63.75, 191.25, 255.
        {"a row doubled", 2, 1, 4, 1, {0, 255}, {0, 64, 191, 255}, false},
        {"a column doubled", 1, 2, 1, 4, {0, 255}, {0, 64, 191, 255}, false},
        {"a column doubled, rows turned over", 1, 2, 1, 4, {0, 255}, {255, 191, 64, 0}, true},
        // Two rows of eight (the rows are long enough to be mixed four pixels at a time): each
        // target row between them as the column above, every pixel alike.
        {"wide rows doubled",
         8,
         2,
         8,
         4,
         {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255},
         {0,   0,   0,   0,   0,   0,   0,   0,   64,  64,  64,  64,  64,  64,  64,  64,
          191, 191, 191, 191, 191, 191, 191, 191, 255, 255, 255, 255, 255, 255, 255, 255},
         false},
        // Three texels onto seven pixels: centres at 3/14 - 1/2 + i * 3/7 texels, weights
        // rounded to 1/256: -0.286, 0.143, 0.571, 1.0, 1.429, 1.857, 2.286.
        {"three onto seven", 3, 1, 7, 1, {0, 70, 250}, {0, 10, 40, 70, 147, 224, 250}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> from, to(static_cast<size_t>(c.toW) * c.toH, 0xDEADBEEF);
        for (uint32_t v : c.from)
            from.push_back(grey(v));
        PictureStretch stretch;
        stretch.stretch(from.data(), c.fromW, c.fromH, to.data(), c.toW, c.toH, c.flip);
        ASSERT_EQ(to.size(), c.expected.size());
        for (size_t i = 0; i < to.size(); ++i)
            EXPECT_EQ(to[i], grey(c.expected[i])) << "pixel " << i;
    }
}

// One stretcher used again for another picture of the same size must not show the first.
TEST(PictureStretch, ASecondPictureReplacesTheFirst) {
    PictureStretch stretch;
    std::vector<uint32_t> to(4);
    const std::vector<uint32_t> first = {grey(10), grey(10)}, second = {grey(200), grey(200)};
    stretch.stretch(first.data(), 1, 2, to.data(), 1, 4);
    stretch.stretch(second.data(), 1, 2, to.data(), 1, 4);
    for (uint32_t p : to)
        EXPECT_EQ(p, grey(200));
}
} // namespace
