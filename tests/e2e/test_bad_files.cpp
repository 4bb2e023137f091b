// Damaged input in the real program: every BMP, WAV or the XM replaced by a broken file, a
// settings record with every table index out of range and absurd reals, and a tiny window
// shattered. Each run must pass the intro, take keys that use the damaged data, leave the
// files as they were and end with ESC ESC, exit code 0 and the log's closing lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "support/program_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char* const bmpNames[] = {
    "brasstarnish128.bmp", "bump_128.bmp", "cloudbw2128.bmp", "controls_128.bmp",
    "external.bmp",        "font_256.bmp", "lava128.bmp",     "metalplate128.bmp",
    "nuclear128.bmp",      "refl.bmp",     "sun_128.bmp",     "water128.bmp",
};
const char* const soundNames[] = {"cricket2.wav", "hit.wav", "thx2.wav", "wolf2.wav",
                                  "ctstoast.xm"};

std::string runDirFile(const std::string& name) {
    return std::string(VELLUMORA_RUN_DIR) + "/" + name;
}

void put(Bytes& f, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP header (file header + 40-byte info header) followed by `payload`.
Bytes bmpWith(int width, int height, int bitCount, int compression, const Bytes& payload,
              uint32_t pixelOffset = 54) {
    Bytes f(54 + payload.size(), 0);
    std::copy(payload.begin(), payload.end(), f.begin() + 54);
    f[0] = 'B';
    f[1] = 'M';
    put(f, 2, static_cast<uint32_t>(54 + payload.size()), 4);
    put(f, 10, pixelOffset, 4);
    put(f, 14, 40, 4);
    put(f, 18, static_cast<uint32_t>(width), 4);
    put(f, 22, static_cast<uint32_t>(height), 4);
    put(f, 26, 1, 2);
    put(f, 28, static_cast<uint32_t>(bitCount), 2);
    put(f, 30, static_cast<uint32_t>(compression), 4);
    return f;
}

Bytes noise(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (uint8_t& v : b)
        v = static_cast<uint8_t>(gen());
    return b;
}

// The real file cut short: alternately inside the header and inside the pixels.
Bytes truncatedBmp(int index) {
    Bytes f = readFileBytes(runDirFile(bmpNames[index]));
    f.resize(index % 2 ? std::min<size_t>(f.size(), 30) : f.size() / 2);
    return f;
}

Bytes thirtyTwoBitBmp(int index) {
    return bmpWith(128, 128, 32, 0, noise(128 * 128 * 4, 100 + index));
}

// 8 bits a pixel, run-length encoded: a palette, then runs of 128 pixels a row.
Bytes compressedBmp(int) {
    Bytes payload = noise(256 * 4, 7);
    for (int y = 0; y < 128; ++y)
        for (const int b : {128, y, 0, 0})
            payload.push_back(static_cast<uint8_t>(b));
    payload.push_back(0);
    payload.push_back(1);
    return bmpWith(128, 128, 8, 1, payload, 54 + 256 * 4);
}

// Sizes far past the pixel limit, or one side past any texture size within it; the data
// the header promises is not there.
Bytes hugeBmp(int index) {
    const int sizes[][2] = {{65535, 65535}, {65535, 1}, {1, 65535}};
    const auto& s = sizes[index % 3];
    return bmpWith(s[0], s[1], 24, 0, noise(4096, 200 + index));
}

Bytes truncatedSound(int index) {
    Bytes f = readFileBytes(runDirFile(soundNames[index]));
    f.resize(index % 2 ? std::min<size_t>(f.size(), 40) : f.size() / 3);
    return f;
}

Bytes randomSound(int index) {
    return noise(20000 + 977 * static_cast<size_t>(index), 300 + index);
}

struct Replacement {
    const char* name;
    const char* const* files;
    int count;
    Bytes (*make)(int index);
};

const Replacement replacements[] = {
    {"TruncatedBmps", bmpNames, 12, truncatedBmp},
    {"ThirtyTwoBitBmps", bmpNames, 12, thirtyTwoBitBmp},
    {"CompressedBmps", bmpNames, 12, compressedBmp},
    {"HugeDimensionBmps", bmpNames, 12, hugeBmp},
    {"TruncatedSoundsAndMusic", soundNames, 5, truncatedSound},
    {"RandomSoundsAndMusic", soundNames, 5, randomSound},
};

// Keys of the main step that use images, sounds and music and the settings' table indices:
// every image option, blend factors, polygon modes, letterbox, map modes, diagnostic lines,
// the camera modes, lightmap combinations, the played sounds, a shatter and its end, the
// intro replayed (its sound and the music restart) and the popup opened and closed.
const char* const useEverything =
    "i i i i i i i i i i i b b b B B B w w w l l l l l l l m m m m n n n n v v v v "
    "alt+l alt+l alt+l L L Insert Delete x";
const char* const afterShatter = "x backslash grave grave space space";

bool endsWithClosingLines(const std::vector<std::string>& lines) {
    const size_t n = lines.size();
    return n >= 4 && lines[n - 4] == "Shutting down..." && lines[n - 3] == "Destroying window..." &&
           lines[n - 2] == "Fin" && lines[n - 1].empty();
}

// Runs past the intro, uses everything, checks that it stayed alive and ends with ESC ESC.
void runAndEndCleanly(ProgramRun& run) {
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.log();
    ProgramRun::pause(12); // character keys count only after the intro
    ASSERT_TRUE(run.running()) << run.stdoutText();
    run.key(useEverything);
    ProgramRun::pause(2);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    run.key(afterShatter);
    ProgramRun::pause(3);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    EXPECT_FALSE(run.screenshot().empty());
    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0) << run.stdoutText();
    EXPECT_TRUE(endsWithClosingLines(run.logLines())) << run.log();
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Replacement& r, std::ostream* os) {
    *os << r.name;
}

class BadDataFiles : public ::testing::TestWithParam<Replacement> {};

} // namespace

TEST_P(BadDataFiles, StillRunLoseNothingAndEndCleanly) {
    const Replacement& r = GetParam();
    RunOptions o;
    // OpenAL Soft's silent output: the sound system opens, so samples and music are read.
    o.env = {"ALSOFT_DRIVERS=null"};
    for (int i = 0; i < r.count; ++i) {
        ASSERT_FALSE(readFileBytes(runDirFile(r.files[i])).empty())
            << r.files[i] << " is missing from " << VELLUMORA_RUN_DIR;
        o.replaceFiles.emplace_back(r.files[i], r.make(i));
    }
    ProgramRun run(o);
    runAndEndCleanly(run);
    EXPECT_EQ(run.log().find("Snd:"), std::string::npos) << "the sound system did not open";
    // The program only reads its data: every damaged file is still there, byte for byte.
    for (const auto& [name, bytes] : o.replaceFiles)
        EXPECT_EQ(readFileBytes(run.folder() + "/" + name), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BadDataFiles, ::testing::ValuesIn(replacements),
                         [](const ::testing::TestParamInfo<Replacement>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// A record whose table indices all lie outside their tables and whose reals are NaN,
// infinite or huge; the window words stay sane so the run is windowed and visible.
Bytes absurdRecord(bool negative) {
    Prefs p{};
    p.applyDefaults();
    p.tableWord = Prefs::TableWord;
    p.fullScreen = 0;
    p.windowWidth = 640;
    p.windowHeight = 480;
    Bytes bytes(Prefs::FileSize);
    prefsToBytes(p, bytes.data());
    const char* const kept[] = {"tableWord", "fullScreen", "windowWidth", "windowHeight"};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float reals[] = {nan, negative ? -inf : inf, negative ? -3.0e38f : 3.0e38f};
    int realIndex = 0;
    for (int i = 0; i < prefsMemberCount; ++i) {
        const PrefsMember& m = prefsMembers[i];
        bool keep = false;
        for (const char* k : kept)
            keep = keep || std::strcmp(k, m.name) == 0;
        if (keep) continue;
        uint32_t word;
        if (m.type == PrefsType::f32) {
            std::memcpy(&word, &reals[realIndex++ % 3], 4);
        } else {
            word = negative ? static_cast<uint32_t>(INT_MIN) + static_cast<uint32_t>(i)
                            : static_cast<uint32_t>(INT_MAX) - static_cast<uint32_t>(i);
        }
        put(bytes, static_cast<size_t>(m.offset), word, 4);
    }
    return bytes;
}

void absurdSettingsRun(bool negative) {
    RunOptions o;
    o.prefs = absurdRecord(negative);
    o.writePrefs = true;
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.log();
    EXPECT_EQ(run.logLines()[0], "Loaded Prefs.");
    ProgramRun::pause(12);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    // The scene step has replaced its own members by now; "@" reads the whole record again
    // so that every reader of the record meets the absurd values on a frame.
    run.key("at");
    ProgramRun::pause(1.5);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    run.key(useEverything);
    ProgramRun::pause(2);
    run.key("at");
    run.key(afterShatter);
    run.key("Page_Up Home F2 F4 F10 F12 Left Up comma period braceleft braceright");
    ProgramRun::pause(3);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0) << run.stdoutText();
    EXPECT_TRUE(endsWithClosingLines(run.logLines())) << run.log();
    // Nothing saved over the user's file.
    EXPECT_EQ(readFileBytes(run.folder() + "/Vellumora.pref"), o.prefs);
}

} // namespace

TEST(BadSettings, EveryIndexTooLargeAndNanOrHugeRealsStillRun) {
    absurdSettingsRun(false);
}

TEST(BadSettings, EveryIndexNegativeAndNanOrMinusHugeRealsStillRun) {
    absurdSettingsRun(true);
}

// The smallest sane window shattered: the capture and the splinter work on a 120 x 120
// picture.
TEST(TinyWindow, ShattersAtOneHundredTwentyPixelsAndEndsCleanly) {
    Prefs p{};
    p.applyDefaults();
    p.tableWord = Prefs::TableWord;
    p.fullScreen = 0;
    p.windowWidth = 120;
    p.windowHeight = 120;
    const RunOptions o = withSettings(p);
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForLogLine("Ready...", 30)) << run.log();
    int w = 0, h = 0;
    ASSERT_TRUE(run.windowSize(w, h));
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 120);
    ProgramRun::pause(12);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    run.key("x");
    ProgramRun::pause(3);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    run.key("x x");
    ProgramRun::pause(1);
    ASSERT_TRUE(run.running()) << run.stdoutText();
    run.key("Escape Escape");
    EXPECT_EQ(run.waitExit(15), 0) << run.stdoutText();
    EXPECT_TRUE(endsWithClosingLines(run.logLines())) << run.log();
    EXPECT_EQ(readFileBytes(run.folder() + "/Vellumora.pref"), o.prefs);
}
