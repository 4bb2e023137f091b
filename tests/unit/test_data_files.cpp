// The generated images: the BMP layout the loaders rely on, the font and controls grids, seamless
// tiling, and a generator that writes the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string RunDir = VELLUMORA_RUN_DIR;
// The generator is built beside the run folder: build/tools next to build/run.
const std::string Generator = RunDir + "/../tools/vellumora_datagen";

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + i];
    return v;
}

// A decoded BMP: grey level per pixel (mean of R, G, B, what the loaders use as alpha), with
// row 0 at the top of the picture.
struct Grey {
    int width = 0, height = 0;
    std::vector<int> level;
    int at(int x, int y) const { return level[static_cast<size_t>(y) * width + x]; }
};

Grey decode(const std::vector<uint8_t>& b) {
    Grey g;
    g.width = static_cast<int>(le(b, 18, 4));
    g.height = static_cast<int>(le(b, 22, 4));
    g.level.resize(static_cast<size_t>(g.width) * g.height);
    for (int fileRow = 0; fileRow < g.height; ++fileRow) {
        for (int x = 0; x < g.width; ++x) {
            const size_t p = 54 + (static_cast<size_t>(fileRow) * g.width + x) * 3;
            g.level[static_cast<size_t>(g.height - 1 - fileRow) * g.width + x] =
                (b[p] + b[p + 1] + b[p + 2]) / 3;
        }
    }
    return g;
}

struct ImageCase {
    const char* name;
    int size;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

const ImageCase Images[] = {
    {"font_256.bmp", 256},        {"controls_128.bmp", 128},
    {"sun_128.bmp", 128},         {"refl.bmp", 128},
    {"external.bmp", 256},        {"metalplate128.bmp", 128},
    {"brasstarnish128.bmp", 128}, {"cloudbw2128.bmp", 128},
    {"lava128.bmp", 128},         {"water128.bmp", 128},
    {"nuclear128.bmp", 128},      {"bump_128.bmp", 128},
};

// The textures the image swarm repeats across its quads.
const ImageCase TilingImages[] = {
    {"metalplate128.bmp", 128}, {"brasstarnish128.bmp", 128}, {"cloudbw2128.bmp", 128},
    {"lava128.bmp", 128},       {"water128.bmp", 128},        {"nuclear128.bmp", 128},
    {"bump_128.bmp", 128},
};

std::string caseName(const ::testing::TestParamInfo<ImageCase>& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

class ImageFile : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageFile, HasTheHeaderTheLoadersExpect) {
    const ImageCase& c = GetParam();
    const std::vector<uint8_t> b = readFile(RunDir + "/" + c.name);
    ASSERT_GE(b.size(), 54u) << c.name;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le(b, 2, 4), b.size());
    EXPECT_EQ(le(b, 10, 4), 54u); // pixels right after the 54-byte header
    EXPECT_EQ(le(b, 14, 4), 40u);
    EXPECT_EQ(le(b, 18, 4), static_cast<uint32_t>(c.size));
    EXPECT_EQ(le(b, 22, 4), static_cast<uint32_t>(c.size)); // positive: bottom-up rows
    EXPECT_EQ(le(b, 26, 2), 1u);
    EXPECT_EQ(le(b, 28, 2), 24u);
    EXPECT_EQ(le(b, 30, 4), 0u); // uncompressed
    EXPECT_LE(c.size * c.size, 65536);
    EXPECT_EQ(c.size * 3 % 4, 0); // no row padding
    EXPECT_EQ(b.size(), 54u + static_cast<size_t>(c.size) * c.size * 3);
}

TEST_P(ImageFile, ShowsSomethingWithBothOpaqueAndDarkerParts) {
    const Grey g = decode(readFile(RunDir + "/" + GetParam().name));
    ASSERT_FALSE(g.level.empty());
    int low = 255, high = 0;
    for (int v : g.level) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GT(high, 150) << GetParam().name;
    EXPECT_GT(high - low, 100) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(AllImages, ImageFile, ::testing::ValuesIn(Images), caseName);

class TilingImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(TilingImage, TilesWithoutAVisibleSeam) {
    const ImageCase& c = GetParam();
    const Grey g = decode(readFile(RunDir + "/" + c.name));
    ASSERT_EQ(g.width, c.size);
    // The jump across the wrap-around edge must look like any other step between neighbours.
    double inner = 0, seamX = 0, seamY = 0;
    for (int i = 0; i < g.width; ++i) {
        for (int j = 0; j + 1 < g.width; ++j)
            inner += std::abs(g.at(j, i) - g.at(j + 1, i));
        seamX += std::abs(g.at(g.width - 1, i) - g.at(0, i));
        seamY += std::abs(g.at(i, g.height - 1) - g.at(i, 0));
    }
    inner /= g.width - 1;
    EXPECT_LE(seamX, inner * 2.5 + g.width) << c.name;
    EXPECT_LE(seamY, inner * 2.5 + g.width) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Textures, TilingImage, ::testing::ValuesIn(TilingImages), caseName);

// Ink of one 16 x 32 font cell: the count of bright texels and the lowest and highest inked rows.
struct Ink {
    int count = 0, top = 99, bottom = -1;
};

Ink cellInk(const Grey& font, int code) {
    const int c = code - 32;
    const int x0 = (c % 16) * 16, y0 = (c / 16) * 32;
    Ink ink;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (font.at(x0 + x, y0 + y) > 64) {
                ++ink.count;
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

TEST(FontAtlas, PrintableCodesHaveInkAndOthersNone) {
    const Grey font = decode(readFile(RunDir + "/font_256.bmp"));
    ASSERT_EQ(font.width, 256);
    EXPECT_EQ(cellInk(font, ' ').count, 0);
    EXPECT_GT(cellInk(font, 'A').count, 40);
    for (int code = 33; code <= 126; ++code)
        EXPECT_GT(cellInk(font, code).count, 0) << code;
    for (int code = 127; code <= 159; ++code)
        EXPECT_EQ(cellInk(font, code).count, 0) << code;
}

TEST(FontAtlas, GlyphsSitOnOneBaselineWithRoomForDescenders) {
    const Grey font = decode(readFile(RunDir + "/font_256.bmp"));
    const Ink x = cellInk(font, 'x'), g = cellInk(font, 'g'), cap = cellInk(font, 'H');
    EXPECT_EQ(x.bottom, cap.bottom); // common baseline
    EXPECT_GT(g.bottom, x.bottom + 3);
    // Nothing touches the top or bottom edge of its cell, so neighbours never bleed in.
    for (int code = 33; code <= 126; ++code) {
        const Ink ink = cellInk(font, code);
        EXPECT_GT(ink.top, 0) << code;
        EXPECT_LT(ink.bottom, 31) << code;
    }
    // The glyphs are centred: capital H has as much room above as a descender has below.
    EXPECT_NEAR(cap.top, 31 - g.bottom, 4);
}

TEST(ControlsImage, WidgetTilesAreDrawnAndTheRestIsTransparent) {
    const Grey g = decode(readFile(RunDir + "/controls_128.bmp"));
    ASSERT_EQ(g.width, 128);
    // (column, row from the image's top): the tiles the dialog items use.
    const bool used[4][4] = {{true, true, true, true},
                             {true, true, true, false},
                             {true, true, false, false},
                             {false, false, false, false}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            int opaque = 0, contrast = 0, low = 255, high = 0;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    const int v = g.at(col * 32 + x, row * 32 + y);
                    if (v > 13) ++opaque; // the widgets are alpha-tested at 0.05
                    if (v > 13) {
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                }
            }
            contrast = high - low;
            if (used[row][col]) {
                EXPECT_GT(opaque, 32 * 32 / 4) << col << "," << row;
                EXPECT_GT(contrast, 100) << col << "," << row; // bevelled, not flat
            } else {
                EXPECT_EQ(opaque, 0) << col << "," << row;
            }
        }
    }
}

const char* const AllFiles[] = {
    "font_256.bmp",      "controls_128.bmp",    "sun_128.bmp",     "refl.bmp",    "external.bmp",
    "metalplate128.bmp", "brasstarnish128.bmp", "cloudbw2128.bmp", "lava128.bmp", "water128.bmp",
    "nuclear128.bmp",    "bump_128.bmp",        "cricket2.wav",    "wolf2.wav",   "thx2.wav",
    "hit.wav",           "ctstoast.xm"};

std::string freshFolder(const char* tag) {
    std::string pattern = ::testing::TempDir() + "vellumora_" + tag + "_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

TEST(DataGenerator, WritesTheSameBytesOnEveryRunAsTheBuildDid) {
    const std::string a = freshFolder("a"), b = freshFolder("b");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(std::system(("'" + Generator + "' '" + a + "'").c_str()), 0);
    ASSERT_EQ(std::system(("'" + Generator + "' '" + b + "'").c_str()), 0);
    for (const char* name : AllFiles) {
        const std::vector<uint8_t> first = readFile(a + "/" + name);
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, readFile(b + "/" + name)) << name;
        EXPECT_EQ(first, readFile(RunDir + "/" + name)) << name;
    }
    std::system(("rm -rf '" + a + "' '" + b + "'").c_str());
}

TEST(DataGenerator, RefusesToRunWithoutAnOutputFolder) {
    EXPECT_NE(std::system(("'" + Generator + "' 2>/dev/null").c_str()), 0);
}

} // namespace

// The basics screen tells the user to read info.txt: it lies beside the program, as plain
// text that names how to quit and the files the program writes.
TEST(RunFolder, HoldsTheInfoFileTheBasicsScreenSendsTheUserTo) {
    const std::vector<uint8_t> bytes = readFile(RunDir + "/info.txt");
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(),
                            [](uint8_t c) { return c == '\n' || (c >= 32 && c < 127); }));
    const std::string text(bytes.begin(), bytes.end());
    for (const char* name : {"ESC", "Vellumora.pref", "app.log"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}
