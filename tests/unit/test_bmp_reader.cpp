// The BMP readers' pixel rules, limits, header offset, padding, truncation and refusals,
// checked on hand-built files without GL.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/bmp_files.h"
#include "support/param_name.h"
#include "textures/bmp_reader.h"
#include "textures/texture.h"

namespace {

// The initial values are markers: -1 for the numbers and 0x5A in every byte, which let a test tell
// a decoder that wrote nothing from one that wrote zeros. The buffer has room for the largest
// accepted picture at four bytes a pixel, 65536 * 4 = 262144 bytes.
struct Decoded {
    int result = -1;
    int width = -1, height = -1;
    std::vector<uint8_t> out = std::vector<uint8_t>(BmpMaxPixels * 4, 0x5A);
};

// The defaults, alpha -1 and threshold 0, give each pixel the mean of its colours as alpha and key
// nothing out.
Decoded decodeBytes(const std::vector<uint8_t>& bytes, int alpha = -1, int threshold = 0,
                    BmpLayout layout = BmpLayout::Rgba) {
    Decoded d;
    d.result = decodeBmp(bytes.data(), bytes.size(), alpha, threshold, layout, d.out.data(),
                         &d.width, &d.height);
    return d;
}

// Uses the same alpha and threshold as the defaults of decodeBytes, so results from disk and from
// memory can be compared directly.
Decoded readPath(const std::string& path, BmpLayout layout = BmpLayout::Rgba) {
    Decoded d;
    d.result = readBmpFile(path.c_str(), -1, 0, layout, d.out.data(), &d.width, &d.height);
    return d;
}

// The decoded width is the row stride, so call this only after result 0 and only for the Rgba
// layout; after a refusal the width need not be usable. In a picture 3 wide, pixel (1, 1) starts
// at byte (1 * 3 + 1) * 4 = 16.
std::vector<uint8_t> rgbaAt(const Decoded& d, int x, int y) {
    const uint8_t* p = &d.out[(static_cast<size_t>(y) * d.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Scans the whole buffer, not only the claimed picture, so a single stray write by a refused
// decode shows.
bool untouched(const Decoded& d) {
    for (uint8_t v : d.out)
        if (v != 0x5A) return false;
    return true;
}

} // namespace

// Colours are in RGB order here, while the file stores BGR. An alpha of -1 asks for the colour
// mean; another value is used as given, in its low 8 bits, unless all three colours lie below the
// threshold, which makes the alpha 0.
struct AlphaCase {
    uint8_t r, g, b;
    int alpha, threshold;
    int expected;
};

// The expected value is not part of the name, so two cases that differ only in it would share one.
std::string nameOf(const AlphaCase& c) {
    return "Rgb" + namePart(c.r) + "_" + namePart(c.g) + "_" + namePart(c.b) + "_Alpha" +
           namePart(c.alpha) + "_Key" + namePart(c.threshold);
}
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of AlphaCase.
void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class BmpAlphaRule : public ::testing::TestWithParam<AlphaCase> {};

// The colours are turned round to the stored order: the case 90, 60, 30 is written as 30, 60, 90
// and must come back as 90, 60, 30.
TEST_P(BmpAlphaRule, AlphaFromTheStoredPixel) {
    const AlphaCase c = GetParam();
    const Decoded d = decodeBytes(makeBmp({}, {{c.b, c.g, c.r}}), c.alpha, c.threshold);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(rgbaAt(d, 0, 0), (std::vector<uint8_t>{c.r, c.g, c.b, uint8_t(c.expected)}));
}

// The sums behind the expected values: (90 + 60 + 30) / 3 = 60, 764 / 3 cut to 254, and 300 - 256
// = 44. The pairs around key 10 differ only in green, 9 against 10, which shows that the
// comparison is strict.
INSTANTIATE_TEST_SUITE_P(
    PixelExamples, BmpAlphaRule,
    ::testing::Values(AlphaCase{90, 60, 30, -1, 0, 60},     // grey mean
                      AlphaCase{5, 9, 0, 200, 10, 0},       // darker than the key in all three
                      AlphaCase{5, 10, 0, 200, 10, 200},    // green reaches the key
                      AlphaCase{255, 255, 254, -1, 0, 254}, // mean rounds down
                      AlphaCase{0, 0, 0, 200, 0, 200},      // threshold 0 never keys
                      AlphaCase{1, 2, 3, 300, 0, 44}),      // low 8 bits of alpha
    CaseName());

// This layout has two bytes a pixel, red and then alpha. Pure blue gives 0 and 255 / 3 = 85; the
// second pixel gives its red, 200, and 230 / 3 = 76.
TEST(BmpReader, LuminanceIsRedAndBlueOnlyCountsForAlpha) {
    const Decoded d =
        decodeBytes(makeBmp({}, {{255, 0, 0}}), -1, 0, BmpLayout::LuminanceAlpha); // pure blue
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.out[0], 0);
    EXPECT_EQ(d.out[1], 85);
    const Decoded red = decodeBytes(makeBmp({}, {{10, 20, 200}}), -1, 0, BmpLayout::LuminanceAlpha);
    EXPECT_EQ(red.out[0], 200);
    EXPECT_EQ(red.out[1], 76);
}

struct SizeCase {
    int width, height;
    int expected;
};

std::string nameOf(const SizeCase& c) {
    return namePart(c.width) + "x" + namePart(c.height);
}
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class BmpSizeLimit : public ::testing::TestWithParam<SizeCase> {};

// The product is taken as long because 65535 * 65535 does not fit in a 32-bit int. A cut to 54
// bytes still leaves both headers, 14 + 40 bytes, so the size fields are real and not filled in.
TEST_P(BmpSizeLimit, AtMost65536Pixels) {
    const SizeCase c = GetParam();
    BmpShape s;
    s.width = c.width;
    s.height = c.height;
    // Large claims need no pixel data behind them: the limit is checked first.
    if (static_cast<long>(c.width) * c.height > BmpMaxPixels) s.truncateTo = 54;
    ScratchFolder folder;
    const Decoded d = readPath(folder.write("size.bmp", makeBmp(s, {})));
    EXPECT_EQ(d.result, c.expected);
    if (c.expected == 0) {
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
    } else {
        EXPECT_TRUE(untouched(d));
    }
}

// The limit is on the product, not on a side: 16384 x 4 is exactly 65536 and passes, while 257 x
// 256 is 65792 and gives 2. For the last case a product wrapped to 32 signed bits would be -131071
// and slip under the limit.
INSTANTIATE_TEST_SUITE_P(Limits, BmpSizeLimit,
                         ::testing::Values(SizeCase{256, 256, 0}, SizeCase{257, 256, 2},
                                           SizeCase{256, 257, 2}, SizeCase{16384, 4, 0},
                                           SizeCase{1024, 64, 0}, SizeCase{65535, 65535, 2}),
                         CaseName());

TEST(BmpReader, OnlyTheLowSixteenBitsOfTheSizeCount) {
    // Width 65536 + 2 reads as 2: bytes 20 and 21 are not part of it.
    std::vector<uint8_t> f = makeBmp({2, 1}, {{1, 2, 3}, {4, 5, 6}});
    // Byte 20 is the third byte of the width and byte 24 the third of the height, so as 32-bit
    // fields they would add 65536 and 7 * 65536.
    f[20] = 1;
    f[24] = 7;
    const Decoded d = decodeBytes(f);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(d.height, 1);
}

// Both loaders must return before they ask GL for a texture name, since this test has no GL
// context; the name therefore stays 0.
TEST(BmpReader, MissingFileIsOneAndGeneratesNoName) {
    ScratchFolder folder;
    EXPECT_EQ(readPath(folder.missing()).result, 1);
    Texture t;
    EXPECT_EQ(t.loadBmp(folder.missing().c_str(), -1, 0, 0), 1);
    EXPECT_EQ(t.loadBmpLuminance(folder.missing().c_str(), -1, 0, 1), 1);
    EXPECT_EQ(t.name, 0u);
}

// Row 0 of the output is the first row stored, with no flip. Pixel (0, 1) is the fourth in the
// list, 10, 11, 12, and comes out as 12, 11, 10 with alpha 33 / 3 = 11.
TEST(BmpReader, RowsInFileOrderWithPaddingSkipped) {
    // 3 x 2: 9 bytes of pixels and 3 of padding a row.
    const std::vector<Bgr> px = {{1, 2, 3},    {4, 5, 6},    {7, 8, 9},
                                 {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
    ScratchFolder folder;
    const Decoded d = readPath(folder.write("pad.bmp", makeBmp({3, 2}, px)));
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.width, 3);
    ASSERT_EQ(d.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const Bgr p = px[y * 3 + x];
            EXPECT_EQ(rgbaAt(d, x, y),
                      (std::vector<uint8_t>{p.r, p.g, p.b, uint8_t((p.r + p.g + p.b) / 3)}))
                << x << "," << y;
        }
}

TEST(BmpReader, PixelsFromTheHeaderOffset) {
    // The newest header is 124 bytes, so the pixels start at 138, not 54.
    BmpShape s;
    s.width = 2;
    s.height = 2;
    s.infoSize = 124;
    s.gap = 16;
    // Four different colours in BGR order, so a wrong start, a swapped row or a swapped channel
    // changes at least one of the checks below.
    const std::vector<Bgr> px = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {9, 9, 9}};
    const Decoded d = decodeBytes(makeBmp(s, px));
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(rgbaAt(d, 0, 0), (std::vector<uint8_t>{255, 0, 0, 85}));
    EXPECT_EQ(rgbaAt(d, 1, 0), (std::vector<uint8_t>{0, 255, 0, 85}));
    EXPECT_EQ(rgbaAt(d, 0, 1), (std::vector<uint8_t>{0, 0, 255, 85}));
    EXPECT_EQ(rgbaAt(d, 1, 1), (std::vector<uint8_t>{9, 9, 9, 9}));
}

TEST(BmpReader, OffsetOutsideTheFileOrInsideTheHeaderFallsBackTo54) {
    // 53 is the last value inside the headers. 0xFFFFFFFF lies outside the file whether it is read
    // as unsigned or as -1.
    for (long field : {0L, 20L, 53L, 1000000L, 0xFFFFFFFFL}) {
        BmpShape s;
        s.offsetField = field;
        const Decoded d = decodeBytes(makeBmp(s, {{30, 60, 90}}));
        ASSERT_EQ(d.result, 0) << field;
        EXPECT_EQ(rgbaAt(d, 0, 0), (std::vector<uint8_t>{90, 60, 30, 60})) << field;
    }
}

TEST(BmpReader, BytesPastTheEndReadAsWhiteAndOpaque) {
    BmpShape s;
    s.width = 4; // 12 bytes a row, no padding
    s.height = 2;
    s.truncateTo = 54 + 3 + 2; // the first pixel and two bytes of the second
    ScratchFolder folder;
    const Decoded d = readPath(folder.write("short.bmp", makeBmp(s, {{30, 60, 90}, {1, 2, 3}})));
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(rgbaAt(d, 0, 0), (std::vector<uint8_t>{90, 60, 30, 60}));
    // Blue 1 and green 2 are in the file and red is missing, so red reads as 255 and the alpha is
    // (1 + 2 + 255) / 3 = 86.
    EXPECT_EQ(rgbaAt(d, 1, 0), (std::vector<uint8_t>{255, 2, 1, 86}));
    for (int y = 0; y < 2; ++y)
        for (int x = (y == 0 ? 2 : 0); x < 4; ++x)
            EXPECT_EQ(rgbaAt(d, x, y), (std::vector<uint8_t>{255, 255, 255, 255}));
}

// Missing bytes read as 0xFF, so both sides come out as 65535. The result is 2 and not 1, because
// the file did open.
TEST(BmpReader, EmptyFileClaimsTheLargestSizeAndIsRefused) {
    ScratchFolder folder;
    const Decoded d = readPath(folder.write("empty.bmp", {}));
    EXPECT_EQ(d.result, 2);
    EXPECT_TRUE(untouched(d));
}

struct FormatCase {
    int bitCount, compression, infoSize;
};

std::string nameOf(const FormatCase& c) {
    return "Bits" + namePart(c.bitCount) + "_Compression" + namePart(c.compression) + "_Header" +
           namePart(c.infoSize);
}
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class BmpRefusedFormat : public ::testing::TestWithParam<FormatCase> {};

// 4 x 4 is well under the pixel limit, so a 3 can only come from the format. The second half asks
// the same of Texture, which must refuse without creating a name.
TEST_P(BmpRefusedFormat, NotUncompressed24BitIsThree) {
    const FormatCase c = GetParam();
    BmpShape s;
    s.width = 4;
    s.height = 4;
    s.bitCount = c.bitCount;
    s.compression = c.compression;
    s.infoSize = c.infoSize;
    ScratchFolder folder;
    const Decoded d = readPath(folder.write("format.bmp", makeBmp(s, {})));
    EXPECT_EQ(d.result, 3);
    EXPECT_TRUE(untouched(d));
    Texture t;
    EXPECT_EQ(t.loadBmp(folder.write("again.bmp", makeBmp(s, {})).c_str(), -1, 0, 0), 3);
    EXPECT_EQ(t.name, 0u);
}

// The cases before the run-length one differ from an accepted file in bit depth alone, and the
// last in header size alone. A 124-byte header is no reason for refusal in itself, as
// PixelsFromTheHeaderOffset shows.
INSTANTIATE_TEST_SUITE_P(Formats, BmpRefusedFormat,
                         ::testing::Values(FormatCase{32, 0, 40}, FormatCase{8, 0, 40},
                                           FormatCase{16, 0, 40}, FormatCase{1, 0, 40},
                                           FormatCase{24, 1, 40},  // run-length
                                           FormatCase{24, 3, 124}, // bit fields
                                           FormatCase{24, 0, 12}), // the old core header
                         CaseName());

TEST(BmpReader, TheProgramsOwnFilesLoad) {
    const std::string dir = VELLUMORA_RUN_DIR;
    const std::string font = dir + "/font_256.bmp";
    // The font stands for the whole set: without it the test is skipped, but once it is there each
    // file listed below must load.
    if (std::FILE* f = std::fopen(font.c_str(), "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "no data files in " << dir;
    }
    const char* files[] = {
        "font_256.bmp", "controls_128.bmp",  "sun_128.bmp",         "refl.bmp",
        "external.bmp", "metalplate128.bmp", "brasstarnish128.bmp", "cloudbw2128.bmp",
        "lava128.bmp",  "water128.bmp",      "nuclear128.bmp",      "bump_128.bmp"};
    for (const char* name : files) {
        const Decoded d = readPath(dir + "/" + name);
        EXPECT_EQ(d.result, 0) << name;
        EXPECT_GT(d.width, 0) << name;
        EXPECT_GT(d.height, 0) << name;
    }
}

TEST(BmpReader, EveryCutOfAFileDecodesWithinItsBuffers) {
    // Cut anywhere, in memory and on disk: a result, never a read or write out of bounds.
    const std::vector<uint8_t> whole = makeBmp({3, 3}, {{1, 2, 3}, {4, 5, 6}});
    ScratchFolder folder;
    // Both ends count: 0 is the empty file, where the vector's data pointer may be null, and the
    // last pass is the whole file.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        const Decoded d = decodeBytes(part);
        const Decoded f = readPath(folder.write("cut" + std::to_string(cut) + ".bmp", part));
        // The low halves of width and height end at byte 23 and the compression field at byte 33.
        // A cut of 23 leaves height 0xFF03, and 3 * 65283 is over the limit, hence 2; a cut of 33
        // leaves compression 0xFF000000, hence 3.
        EXPECT_EQ(d.result, f.result) << cut;
        // Until the size and format fields are in, the bytes past the end claim a huge,
        // deep image; from then on the image decodes.
        EXPECT_EQ(d.result, cut < 24 ? 2 : cut < 34 ? 3 : 0) << cut;
    }
}

// The file reader goes through the file in blocks; pixels that straddle its block edges, a
// pixel offset past the headers and a cut in mid-row must decode exactly as the same bytes do
// in memory.
TEST(BmpReader, FileAndMemoryAgreeAcrossLargeFiles) {
    // 62500 pixels stay under the limit. The values wrap at 256 and change from pixel to pixel, so
    // a shift by a pixel or a byte shows.
    std::vector<Bgr> pixels(250 * 250);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i >> 3),
                     static_cast<uint8_t>(i * 13 + 5)};
    // A row is 750 bytes and 2 of padding.
    const BmpShape shapes[] = {
        {250, 250, 24, 0, 40, 0, true, -1, -1},
        {250, 250, 24, 0, 124, 37, true, -1, -1},
        {250, 250, 24, 0, 40, 0, true, 100001, -1},
    };
    ScratchFolder folder;
    int n = 0;
    for (const BmpShape& shape : shapes) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> bytes = makeBmp(shape, pixels);
        const Decoded d = decodeBytes(bytes);
        const Decoded f = readPath(folder.write("large" + std::to_string(n++) + ".bmp", bytes));
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(f.result, 0);
        EXPECT_EQ(f.width, 250);
        // Compares the full buffers, so the bytes behind the picture, from 250000 on, must match
        // as well.
        EXPECT_TRUE(f.out == d.out);
        // Ties the agreement to a known value, as two readers could be wrong alike: 249 * 13 + 5 =
        // 3242, whose low 8 bits are 170.
        EXPECT_EQ(rgbaAt(f, 249, 0)[0], pixels[249].r);
    }
}
