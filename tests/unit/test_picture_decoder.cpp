// The picture path on pictures the tests write with the real encoders: every format, the
// eight Exif orientations, the target sizes and the filter, the limits, damaged files, and
// files that change while they are read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/param_name.h"
#include "textures/picture_decoder.h"
#include "tools/picture_writer.h"

namespace {

constexpr Rgba8 Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255},
    White{255, 255, 255, 255};

struct Scratch {
    std::string dir;
    Scratch() {
        char pattern[] = "/tmp/vellumora-pictures-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = dir + "/" + name;
        EXPECT_EQ(writeBytes(path, bytes), 0);
        return path;
    }
};

// The colour at (x, y) of the picture as seen upright, y = 0 at the top (the Picture keeps
// its bottom row first).
Rgba8 seen(const DecodedPicture& p, int x, int y) {
    const unsigned char* c = &p.rgba[(static_cast<size_t>(p.height - 1 - y) * p.width + x) * 4];
    return {c[0], c[1], c[2], c[3]};
}

// Within a JPEG's error of the expected colour.
::testing::AssertionResult near(Rgba8 got, Rgba8 want, int tolerance = 24) {
    const int d[4] = {got.r - want.r, got.g - want.g, got.b - want.b, got.a - want.a};
    for (int v : d)
        if (v > tolerance || v < -tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << +got.r << ", " << +got.g << ", " << +got.b << ", " << +got.a
                   << ") want (" << +want.r << ", " << +want.g << ", " << +want.b << ", " << +want.a
                   << ")";
    return ::testing::AssertionSuccess();
}

// The four quadrants' colours, sampled well inside each.
void expectQuadrants(const DecodedPicture& p, Rgba8 tl, Rgba8 tr, Rgba8 bl, Rgba8 br) {
    const int l = p.width / 4, r = p.width * 3 / 4, t = p.height / 4, b = p.height * 3 / 4;
    EXPECT_TRUE(near(seen(p, l, t), tl)) << "top left";
    EXPECT_TRUE(near(seen(p, r, t), tr)) << "top right";
    EXPECT_TRUE(near(seen(p, l, b), bl)) << "bottom left";
    EXPECT_TRUE(near(seen(p, r, b), br)) << "bottom right";
}

int decode(const std::vector<uint8_t>& bytes, DecodedPicture& out,
           const PictureLimits& limits = PictureLimits()) {
    return decodePicture(bytes.data(), bytes.size(), limits, out);
}

const char* kindName(PictureKind k) {
    return extensionOf(k) + 1;
}

} // namespace

// ---- every format, upright ----------------------------------------------------------------

class PictureFormats : public ::testing::TestWithParam<PictureKind> {};

TEST_P(PictureFormats, DecodesUprightWithItsColoursAndSize) {
    const RgbaImage image = quadrantImage(64, 32, Red, Green, Blue, White);
    DecodedPicture p;
    ASSERT_EQ(decode(encodeAs(GetParam(), image), p), PictureDecoded);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 32);
    ASSERT_EQ(p.rgba.size(), 64u * 32 * 4);
    expectQuadrants(p, Red, Green, Blue, White);
}

TEST_P(PictureFormats, CutShortIsDamaged) {
    const std::vector<uint8_t> whole = encodeAs(GetParam(), photoImage(96, 64, 3));
    const std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
    DecodedPicture p;
    p.width = 77;
    EXPECT_EQ(decode(half, p), PictureDamaged);
    EXPECT_EQ(p.width, 77) << "a refused picture leaves the result alone";
}

TEST_P(PictureFormats, OverFiftyMegapixelsByItsHeaderIsRefusedUnread) {
    DecodedPicture p;
    // 8000 x 6251 is 50,008,000 pixels; the files hold a few bytes of pixel data.
    EXPECT_EQ(decode(hugeByHeader(GetParam(), 8000, 6251), p), PictureTooManyPixels);
}

INSTANTIATE_TEST_SUITE_P(Each, PictureFormats,
                         ::testing::Values(PictureKind::Jpeg, PictureKind::Png, PictureKind::Webp,
                                           PictureKind::Gif, PictureKind::Bmp),
                         [](const ::testing::TestParamInfo<PictureKind>& info) {
                             return std::string(kindName(info.param));
                         });

TEST(PictureVariants, InterlacedProgressiveTopDownAndTransparent) {
    const RgbaImage image = quadrantImage(40, 24, Red, Green, Blue, White);
    const std::vector<std::vector<uint8_t>> files = {encodeJpeg(image, 90, 0, true),
                                                     encodePng(image, true), encodeGif(image, true),
                                                     encodeBmp32(image, true)};
    for (const auto& bytes : files) {
        DecodedPicture p;
        ASSERT_EQ(decode(bytes, p), PictureDecoded);
        expectQuadrants(p, Red, Green, Blue, White);
    }
    // Transparency survives, and a transparent pixel lends no colour to its opaque neighbours.
    const RgbaImage clear = quadrantImage(40, 24, {0, 0, 0, 0}, Green, Blue, {255, 0, 0, 0});
    for (const auto& bytes : {encodePng(clear), encodeWebp(clear), encodeBmp32(clear)}) {
        DecodedPicture p;
        ASSERT_EQ(decode(bytes, p), PictureDecoded);
        EXPECT_EQ(seen(p, 2, 2).a, 0);
        EXPECT_TRUE(near(seen(p, p.width - 3, 2), Green, 0));
    }
}

// ---- working memory ----------------------------------------------------------------------

// Every bomb kind is refused from its header as needing too much memory, before the decoder
// takes it; its look-alikes that decode a few rows at a time are only damaged (their data is
// not there, or, for a JPEG, filled in grey). In a process of its own, the peak resident
// memory of each decode is measured: it stays within the working bound, the scaler's 4 MB
// and the result (1 MB, and its copy turned upright), whatever the file claims.
class PictureBombs : public ::testing::TestWithParam<PictureBomb> {};

long residentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_P(PictureBombs, RefusedForItsMemoryOrDecodedWithinTheBound) {
    const PictureBomb& bomb = GetParam();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        const long before = residentKilobytes();
        DecodedPicture p;
        const int result = decode(bomb.bytes, p);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long report[2] = {result, usage.ru_maxrss - before};
        _exit(write(fds[1], report, sizeof report) == sizeof report ? 0 : 1);
    }
    close(fds[1]);
    long report[2] = {-1, 0};
    EXPECT_EQ(read(fds[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (bomb.tooMuch) {
        EXPECT_EQ(report[0], PictureTooMuchMemory) << bomb.name;
    } else {
        EXPECT_TRUE(report[0] == PictureDamaged || report[0] == PictureDecoded)
            << bomb.name << ": " << report[0];
    }
    const long boundKb = (96 + 4 + 2) * 1024 + static_cast<long>(bomb.bytes.size() / 1024);
    EXPECT_LT(report[1], boundKb) << bomb.name << " grew by " << report[1] << " KB";
}

INSTANTIATE_TEST_SUITE_P(EachKind, PictureBombs, ::testing::ValuesIn(pictureBombs()),
                         [](const ::testing::TestParamInfo<PictureBomb>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The bound is the limits' own: below what a format needs, each is refused, and the reason
// is the log line's.
TEST(PictureWorkingMemory, EachFormatCountsItsOwnWorkAgainstTheLimit) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t enoughMb, tooLittleMb;
    } cases[] = {
        {"GIF frame of 4000 x 4000 (16 MB of indices)", hugeByHeader(PictureKind::Gif, 4000, 4000),
         24, 15},
        {"interlaced PNG of 2000 x 2000 (16 MB whole)", encodePng(photoImage(2000, 2000, 2), true),
         24, 15},
        {"progressive JPEG of 2000 x 2000 (4:2:0, 12 MB of coefficients)",
         encodeJpeg(photoImage(2000, 2000, 4), 90, 0, true), 20, 11},
        {"lossless WebP of 1500 x 1500 (9 MB whole)", encodeWebp(photoImage(1500, 1500, 5)), 16, 8},
    };
    for (const Case& c : cases) {
        PictureLimits limits;
        DecodedPicture p;
        limits.workingBytes = c.enoughMb << 20;
        EXPECT_EQ(decode(c.bytes, p, limits) == PictureTooMuchMemory, false) << c.what;
        limits.workingBytes = c.tooLittleMb << 20;
        EXPECT_EQ(decode(c.bytes, p, limits), PictureTooMuchMemory) << c.what;
    }
    EXPECT_EQ(pictureSkipLine(PictureTooMuchMemory, "/p/bomb.webp"),
              "Picture skipped (needs too much memory): /p/bomb.webp");
}

// ---- the BMP reader's kinds of pixel -------------------------------------------------------

// A 2 x 2 BMP written by hand as the format lays it out: the file header, a picture header of
// `headerSize` bytes (the oldest one of 12, else 40 or more with any bit masks at 40..55),
// `extra` (masks after the header, or the palette), then the rows, bottom first, each padded
// to 4 bytes. `pixels` holds each pixel's bytes, top left, top right, bottom left, bottom
// right; for fewer than 8 bits a pixel, the two pixels of a row share their first byte.
struct HandBmp {
    const char* name;
    uint32_t headerSize;
    int bits;
    uint32_t compression;
    std::vector<uint32_t> masks; // in the header (108 bytes and more) or after it
    std::vector<uint8_t> palette;
    std::vector<std::vector<uint8_t>> pixels;
    Rgba8 tl, tr, bl, br;
    uint32_t colours = 0; // the palette's entries as the header names them (0: as the depth)
};

std::vector<uint8_t> handBmp(const HandBmp& c) {
    std::vector<uint8_t> header(c.headerSize, 0), extra = c.palette;
    auto put = [](std::vector<uint8_t>& v, size_t at, uint32_t x, int bytes) {
        for (int i = 0; i < bytes; ++i)
            v[at + i] = static_cast<uint8_t>(x >> (8 * i));
    };
    put(header, 0, c.headerSize, 4);
    if (c.headerSize == 12) {
        put(header, 4, 2, 2);
        put(header, 6, 2, 2);
        put(header, 8, 1, 2);
        put(header, 10, static_cast<uint32_t>(c.bits), 2);
    } else {
        put(header, 4, 2, 4);
        put(header, 8, 2, 4);
        put(header, 12, 1, 2);
        put(header, 14, static_cast<uint32_t>(c.bits), 2);
        put(header, 16, c.compression, 4);
        put(header, 32, c.colours, 4);
        for (size_t i = 0; i < c.masks.size(); ++i) {
            if (c.headerSize >= 40 + 4 * (i + 1)) {
                put(header, 40 + 4 * i, c.masks[i], 4);
            } else {
                extra.resize(extra.size() + 4);
                put(extra, extra.size() - 4, c.masks[i], 4);
            }
        }
    }
    std::vector<uint8_t> rows;
    for (int r : {2, 0}) {
        std::vector<uint8_t> row = c.pixels[r];
        if (c.bits >= 8) row.insert(row.end(), c.pixels[r + 1].begin(), c.pixels[r + 1].end());
        row.resize((row.size() + 3) / 4 * 4, 0);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    const uint32_t dataStart = static_cast<uint32_t>(14 + header.size() + extra.size());
    std::vector<uint8_t> out(14, 0);
    out[0] = 'B';
    out[1] = 'M';
    put(out, 2, dataStart + static_cast<uint32_t>(rows.size()), 4);
    put(out, 10, dataStart, 4);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

class BmpPixelKinds : public ::testing::TestWithParam<HandBmp> {};

TEST_P(BmpPixelKinds, DecodeToTheirColours) {
    const HandBmp& c = GetParam();
    DecodedPicture p;
    ASSERT_EQ(decode(handBmp(c), p), PictureDecoded);
    ASSERT_EQ(p.width, 2);
    ASSERT_EQ(p.height, 2);
    EXPECT_TRUE(near(seen(p, 0, 0), c.tl, 0)) << "top left";
    EXPECT_TRUE(near(seen(p, 1, 0), c.tr, 0)) << "top right";
    EXPECT_TRUE(near(seen(p, 0, 1), c.bl, 0)) << "bottom left";
    EXPECT_TRUE(near(seen(p, 1, 1), c.br, 0)) << "bottom right";
}

constexpr Rgba8 HalfWhite{255, 255, 255, 128};
// Palette entries are blue, green, red and a byte unused (three bytes in the oldest header).
const std::vector<uint8_t> fourColours = {0,   0, 255, 0, 0,   255, 0,   0,
                                          255, 0, 0,   0, 255, 255, 255, 0};
const HandBmp handBmps[] = {
    {"rgb24",
     40,
     24,
     0,
     {},
     {},
     {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}},
     Red,
     Green,
     Blue,
     White},
    // 32 bits without masks: the fourth byte is alpha only when some pixel sets it.
    {"rgb32_fourth_byte_unused",
     40,
     32,
     0,
     {},
     {},
     {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}},
     Red,
     Green,
     Blue,
     White},
    {"rgb32_with_alpha",
     40,
     32,
     0,
     {},
     {},
     {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 128}},
     Red,
     Green,
     Blue,
     HalfWhite},
    // 16 bits without masks are 5-5-5.
    {"rgb16_555",
     40,
     16,
     0,
     {},
     {},
     {{0x00, 0x7C}, {0xE0, 0x03}, {0x1F, 0x00}, {0xFF, 0x7F}},
     Red,
     Green,
     Blue,
     White},
    // BI_BITFIELDS (3) with its three masks after the 40-byte header: 5-6-5.
    {"fields16_565",
     40,
     16,
     3,
     {0xF800, 0x07E0, 0x001F},
     {},
     {{0x00, 0xF8}, {0xE0, 0x07}, {0x1F, 0x00}, {0xFF, 0xFF}},
     Red,
     Green,
     Blue,
     White},
    // BI_ALPHABITFIELDS (6): four masks after the 40-byte header, here red in the lowest byte.
    {"alphafields32",
     40,
     32,
     6,
     {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
     {},
     {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}},
     Red,
     Green,
     Blue,
     HalfWhite},
    // The version 4 header (108 bytes) holds the four masks itself: alpha lowest, blue highest.
    {"v4fields32",
     108,
     32,
     3,
     {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF},
     {},
     {{255, 255, 0, 0}, {255, 0, 255, 0}, {255, 0, 0, 255}, {128, 255, 255, 255}},
     Red,
     Green,
     Blue,
     HalfWhite},
    {"palette8", 40, 8, 0, {}, fourColours, {{0}, {1}, {2}, {3}}, Red, Green, Blue, White},
    {"palette4", 40, 4, 0, {}, fourColours, {{0x01}, {}, {0x23}, {}}, Red, Green, Blue, White},
    // A header that names two colours: the other indices are opaque black.
    {"palette8_two_named",
     40,
     8,
     0,
     {},
     fourColours,
     {{0}, {1}, {2}, {3}},
     Red,
     Green,
     {0, 0, 0, 255},
     {0, 0, 0, 255},
     2},
    {"palette1", 40, 1, 0, {}, fourColours, {{0x40}, {}, {0x80}, {}}, Red, Green, Green, Red},
    {"os2_palette8",
     12,
     8,
     0,
     {},
     {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255},
     {{0}, {1}, {2}, {3}},
     Red,
     Green,
     Blue,
     White},
};

INSTANTIATE_TEST_SUITE_P(Bmp, BmpPixelKinds, ::testing::ValuesIn(handBmps),
                         [](const ::testing::TestParamInfo<HandBmp>& info) {
                             return std::string(info.param.name);
                         });

TEST(PictureVariants, AnythingElseIsNotAPicture) {
    DecodedPicture p;
    for (const std::string text : {"", "hello", "%PDF-1.4 not a picture", "BZh91AY&SY"}) {
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(decode(bytes, p), PictureUnknownFormat) << text;
    }
}

// ---- Exif orientation ---------------------------------------------------------------------

struct ExifOrientationCase {
    int orientation;
    bool bigEndian;
    // What the upright picture shows in its corners, stored as red green / blue white.
    Rgba8 tl, tr, bl, br;
    bool sidesSwap;
};
std::string nameOf(const ExifOrientationCase& c) {
    return "Orientation" + namePart(c.orientation) + (c.bigEndian ? "_BigEndian" : "");
}
void PrintTo(const ExifOrientationCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class ExifOrientation : public ::testing::TestWithParam<ExifOrientationCase> {};

TEST_P(ExifOrientation, JpegIsTurnedUpright) {
    const ExifOrientationCase c = GetParam();
    const RgbaImage stored = quadrantImage(64, 32, Red, Green, Blue, White);
    DecodedPicture p;
    ASSERT_EQ(decode(encodeJpeg(stored, 95, c.orientation, false, c.bigEndian), p), PictureDecoded);
    EXPECT_EQ(p.width, c.sidesSwap ? 32 : 64);
    EXPECT_EQ(p.height, c.sidesSwap ? 64 : 32);
    expectQuadrants(p, c.tl, c.tr, c.bl, c.br);
}

// The meaning of each value, as cameras write it: 2 mirrored, 3 upside down, 4 mirrored
// upside down, 5 mirrored on the main diagonal, 6 to be turned a quarter clockwise, 7 mirrored
// on the other diagonal, 8 to be turned a quarter anticlockwise.
INSTANTIATE_TEST_SUITE_P(
    EightWays, ExifOrientation,
    ::testing::Values(ExifOrientationCase{1, false, Red, Green, Blue, White, false},
                      ExifOrientationCase{2, false, Green, Red, White, Blue, false},
                      ExifOrientationCase{3, false, White, Blue, Green, Red, false},
                      ExifOrientationCase{4, false, Blue, White, Red, Green, false},
                      ExifOrientationCase{5, false, Red, Blue, Green, White, true},
                      ExifOrientationCase{6, false, Blue, Red, White, Green, true},
                      ExifOrientationCase{7, false, White, Green, Blue, Red, true},
                      ExifOrientationCase{8, false, Green, White, Red, Blue, true},
                      ExifOrientationCase{6, true, Blue, Red, White, Green, true},
                      ExifOrientationCase{9, false, Red, Green, Blue, White, false}),
    CaseName());

TEST(ExifOrientationOtherFormats, PngAndWebpCarryItToo) {
    const RgbaImage stored = quadrantImage(64, 32, Red, Green, Blue, White);
    for (const auto& bytes : {encodePng(stored, false, 6), encodeWebp(stored, 6)}) {
        DecodedPicture p;
        ASSERT_EQ(decode(bytes, p), PictureDecoded);
        EXPECT_EQ(p.width, 32);
        EXPECT_EQ(p.height, 64);
        expectQuadrants(p, Blue, Red, White, Green);
    }
}

// ---- target size and filter ---------------------------------------------------------------

struct TargetSizeCase {
    int w, h;
    bool powerOfTwo;
    int outW, outH;
};
std::string nameOf(const TargetSizeCase& c) {
    return namePart(c.w) + "x" + namePart(c.h) + (c.powerOfTwo ? "_PowerOfTwo" : "");
}
void PrintTo(const TargetSizeCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class PictureTargetSize : public ::testing::TestWithParam<TargetSizeCase> {};

TEST_P(PictureTargetSize, WithinFiveHundredTwelveShapeKept) {
    const TargetSizeCase c = GetParam();
    PictureLimits limits;
    limits.powerOfTwo = c.powerOfTwo;
    int w = 0, h = 0;
    pictureTargetSize(c.w, c.h, limits, &w, &h);
    EXPECT_EQ(w, c.outW);
    EXPECT_EQ(h, c.outH);
}

INSTANTIATE_TEST_SUITE_P(Examples, PictureTargetSize,
                         ::testing::Values(TargetSizeCase{4000, 3000, false, 512, 384},
                                           TargetSizeCase{3000, 4000, false, 384, 512},
                                           TargetSizeCase{4000, 3000, true, 512, 512},
                                           TargetSizeCase{1024, 512, false, 512, 256},
                                           TargetSizeCase{100, 50, false, 100, 50},
                                           TargetSizeCase{100, 50, true, 128, 64},
                                           TargetSizeCase{360, 360, true, 256, 256},
                                           TargetSizeCase{513, 1, false, 512, 1},
                                           TargetSizeCase{1, 100000, false, 1, 512},
                                           TargetSizeCase{512, 512, false, 512, 512}),
                         CaseName());

TEST(PictureScaling, LargePicturesComeDownAveragedNotSampled) {
    // Single-pixel black and white stripes average to grey in any good filter; point
    // sampling would give all black or all white.
    RgbaImage stripes{1024, 1024, std::vector<uint8_t>(1024u * 1024 * 4, 255)};
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; x += 2)
            for (int k = 0; k < 3; ++k)
                stripes.rgba[(static_cast<size_t>(y) * 1024 + x) * 4 + k] = 0;
    for (PictureKind kind : {PictureKind::Png, PictureKind::Bmp, PictureKind::Webp}) {
        DecodedPicture p;
        ASSERT_EQ(decode(encodeAs(kind, stripes), p), PictureDecoded) << kindName(kind);
        ASSERT_EQ(p.width, 512);
        ASSERT_EQ(p.height, 512);
        for (int x : {0, 1, 100, 511})
            EXPECT_TRUE(near(seen(p, x, 200), {128, 128, 128, 255}, 8)) << kindName(kind) << x;
    }
    // A photo-sized JPEG comes down the same way, and its quadrants stay where they were.
    DecodedPicture p;
    ASSERT_EQ(decode(encodeJpeg(quadrantImage(4000, 3000, Red, Green, Blue, White)), p),
              PictureDecoded);
    EXPECT_EQ(p.width, 512);
    EXPECT_EQ(p.height, 384);
    expectQuadrants(p, Red, Green, Blue, White);
}

// ---- limits on the file -------------------------------------------------------------------

TEST(PictureFiles, SizeLimitIsFiftyMegabytesAndNothingIsRead) {
    Scratch s;
    // A sparse file: the limit is decided on its size alone.
    const std::string big = s.dir + "/big.jpg";
    for (long long size : {50000001LL, 50000000LL}) {
        const int fd = open(big.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
        DecodedPicture p;
        EXPECT_EQ(loadPictureFile(big, PictureLimits(), p),
                  size > 50000000 ? PictureFileTooLarge : PictureUnknownFormat)
            << size;
    }
}

TEST(PictureFiles, WhatIsNotAReadableFileIsSkippedWithoutBlocking) {
    Scratch s;
    const std::string pipe = s.dir + "/pipe.jpg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(mkdir((s.dir + "/folder.jpg").c_str(), 0755), 0);
    DecodedPicture p;
    EXPECT_EQ(loadPictureFile(pipe, PictureLimits(), p), PictureUnreadable);
    EXPECT_EQ(loadPictureFile(s.dir + "/folder.jpg", PictureLimits(), p), PictureUnreadable);
    EXPECT_EQ(loadPictureFile(s.dir + "/missing.jpg", PictureLimits(), p), PictureUnreadable);
    const std::string good =
        s.write("good.png", encodePng(quadrantImage(8, 8, Red, Green, Blue, White)));
    EXPECT_EQ(loadPictureFile(good, PictureLimits(), p), PictureDecoded);
    EXPECT_EQ(p.source, good);
}

TEST(PictureFiles, ChangedReplacedOrRemovedWhileReadIsSkipped) {
    Scratch s;
    const std::vector<uint8_t> bytes = encodePng(quadrantImage(8, 8, Red, Green, Blue, White));
    const std::vector<uint8_t> other = encodePng(quadrantImage(8, 8, Blue, Blue, Blue, Blue));
    const std::string path = s.write("p.png", bytes);
    std::vector<uint8_t> got;
    {
        PictureFileRead f; // untouched: read whole and unchanged
        ASSERT_EQ(f.open(path, 1 << 20), 0);
        ASSERT_EQ(f.read(got), 0);
        EXPECT_EQ(got, bytes);
        EXPECT_EQ(f.unchanged(), 0);
    }
    {
        PictureFileRead f; // grows between opening and reading
        ASSERT_EQ(f.open(path, 1 << 20), 0);
        std::FILE* a = std::fopen(path.c_str(), "ab");
        std::fputs("more", a);
        std::fclose(a);
        EXPECT_EQ(f.read(got), PictureChanged);
    }
    s.write("p.png", bytes);
    {
        PictureFileRead f; // shrinks between opening and reading
        ASSERT_EQ(f.open(path, 1 << 20), 0);
        ASSERT_EQ(truncate(path.c_str(), 10), 0);
        EXPECT_EQ(f.read(got), PictureChanged);
    }
    s.write("p.png", bytes);
    {
        PictureFileRead f; // replaced by another file under its name while read
        ASSERT_EQ(f.open(path, 1 << 20), 0);
        ASSERT_EQ(f.read(got), 0);
        s.write("q.png", other);
        ASSERT_EQ(std::rename((s.dir + "/q.png").c_str(), path.c_str()), 0);
        EXPECT_EQ(f.unchanged(), PictureChanged);
    }
    {
        PictureFileRead f; // removed while read
        ASSERT_EQ(f.open(path, 1 << 20), 0);
        ASSERT_EQ(f.read(got), 0);
        ASSERT_EQ(unlink(path.c_str()), 0);
        EXPECT_EQ(f.unchanged(), PictureChanged);
    }
    s.write("p.png", bytes);
    {
        PictureFileRead f; // rewritten in place with the same size
        ASSERT_EQ(f.open(path, 1 << 20), 0);
        ASSERT_EQ(f.read(got), 0);
        usleep(20000); // a later modification time
        const int fd = open(path.c_str(), O_WRONLY);
        ASSERT_EQ(pwrite(fd, "x", 1, 40), 1);
        close(fd);
        EXPECT_EQ(f.unchanged(), PictureChanged);
    }
}

TEST(PictureFiles, EachSkipHasItsOwnLogLine) {
    EXPECT_EQ(pictureSkipLine(PictureTooManyPixels, "/p/a.jpg"),
              "Picture skipped (over 50 megapixels): /p/a.jpg");
    EXPECT_EQ(pictureSkipLine(PictureFileTooLarge, "/p/b.png"),
              "Picture skipped (file over 50 MB): /p/b.png");
    EXPECT_EQ(pictureSkipLine(PictureDamaged, "/p/c.gif"),
              "Picture skipped (damaged or cut short): /p/c.gif");
    EXPECT_EQ(pictureSkipLine(PictureChanged, "/p/d.bmp"),
              "Picture skipped (changed while read): /p/d.bmp");
    EXPECT_EQ(pictureSkipLine(PictureDecoded, "/p/e.jpg"), "");
}
