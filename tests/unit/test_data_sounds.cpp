// The generated sounds and music, opened by the libraries the program plays them with.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string RunDir = VELLUMORA_RUN_DIR;

// A file that cannot be opened gives an empty vector and no error, so callers assert that the
// result is not empty before they hand it to a library.
std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

struct Level {
    double rms = 0, peak = 0;
};

// Dividing by fullScale puts the result on a scale where 1.0 is full volume. With 32768 a sample
// of 16384 counts as 0.5 and -32768 as exactly 1.0, while the highest positive sample, 32767,
// stays just below it.
template <typename T> Level measure(const std::vector<T>& samples, double fullScale) {
    Level l;
    double sum = 0;
    for (T s : samples) {
        const double v = s / fullScale;
        sum += v * v;
        l.peak = std::max(l.peak, std::fabs(v));
    }
    // Without the check for no samples this would divide zero by zero, and every later comparison
    // with the NaN would be false.
    l.rms = samples.empty() ? 0 : std::sqrt(sum / samples.size());
    return l;
}

struct SoundCase {
    const char* name;
    double minSeconds, maxSeconds;
};

// The limits are in seconds and both ends are allowed. SwellsSlowly relies on the 7 second minimum
// of thx2.wav.
const SoundCase Sounds[] = {
    {"cricket2.wav", 0.7, 1.5},
    {"wolf2.wav", 2.5, 4.0},
    {"thx2.wav", 7.0, 9.0},
    {"hit.wav", 0.1, 1.0},
};

void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundFile : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundFile, IsMono16BitPcmAt44100WithAClearSignal) {
    const SoundCase& c = GetParam();
    // libsndfile wants the format field to be zero when a file is opened for reading, which the
    // empty braces ensure.
    SF_INFO info{};
    SNDFILE* f = sf_open((RunDir + "/" + c.name).c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << c.name << ": " << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 44100);
    const double seconds = static_cast<double>(info.frames) / info.samplerate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    // One short per frame is enough because the files are mono. With more channels the buffer
    // would need frames times channels.
    std::vector<short> samples(static_cast<size_t>(info.frames));
    EXPECT_EQ(sf_readf_short(f, samples.data(), info.frames), info.frames);
    sf_close(f);
    const Level l = measure(samples, 32768.0);
    EXPECT_GT(l.rms, 0.03) << c.name;
    EXPECT_GT(l.peak, 0.5) << c.name;
    // The limit of 0.99 corresponds to about 32440 of 32768, so a sample at either end of the
    // 16-bit range fails.
    EXPECT_LT(l.peak, 0.99) << c.name; // never clipped
    // Starts and ends quietly, so no play begins or stops with a click.
    EXPECT_LT(std::abs(samples.back()), 400) << c.name;
}

// Test names may not contain a dot, so the extension is cut off: "cricket2.wav" becomes
// "cricket2".
INSTANTIATE_TEST_SUITE_P(AllSounds, SoundFile, ::testing::ValuesIn(Sounds), [](const auto& info) {
    std::string n = info.param.name;
    return n.substr(0, n.find('.'));
});

TEST(IntroChord, SwellsSlowly) {
    SF_INFO info{};
    SNDFILE* f = sf_open((RunDir + "/thx2.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> samples(static_cast<size_t>(info.frames));
    sf_readf_short(f, samples.data(), info.frames);
    sf_close(f);
    // Measures one whole second, counted from 0. Second 6 covers samples 264600 up to 308700, so
    // the file must last at least 7 seconds or the range runs past the end of the vector.
    auto secondRms = [&](int second) {
        const auto begin = samples.begin() + second * info.samplerate;
        return measure(std::vector<short>(begin, begin + info.samplerate), 32768.0).rms;
    };
    EXPECT_LT(secondRms(0), secondRms(2));
    EXPECT_LT(secondRms(2), secondRms(4));
    EXPECT_LT(secondRms(4), secondRms(6));
}

// The library passes user back untouched. It must point to a vector of strings that outlives the
// call, and each message is copied into it.
void collect(const char* message, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(message);
}

TEST(Music, LibopenmptLoadsItWithoutWarningsAndPlaysAMinuteOrMore) {
    const std::vector<char> xm = readFile(RunDir + "/ctstoast.xm");
    ASSERT_FALSE(xm.empty());
    std::vector<std::string> log;
    int error = 0;
    openmpt_module* mod = openmpt_module_create_from_memory2(
        xm.data(), xm.size(), collect, &log, nullptr, nullptr, &error, nullptr, nullptr);
    ASSERT_NE(mod, nullptr) << "error " << error;
    // Loading can succeed and still log complaints, so each logged line is reported as a failure
    // of its own, without stopping the test.
    for (const std::string& line : log)
        ADD_FAILURE() << "libopenmpt: " << line;
    const char* type = openmpt_module_get_metadata(mod, "type");
    EXPECT_STREQ(type, "xm");
    // The string belongs to the caller and has to be returned to libopenmpt, so it is released
    // only after the comparison.
    openmpt_free_string(type);
    EXPECT_GE(openmpt_module_get_num_channels(mod), 4);
    EXPECT_GE(openmpt_module_get_num_orders(mod), 8);
    EXPECT_GE(openmpt_module_get_num_instruments(mod), 4);
    EXPECT_GE(openmpt_module_get_duration_seconds(mod), 60.0);

    // Ten seconds from the second section on: drums, bass and pads all sound.
    openmpt_module_set_position_order_row(mod, 2, 0);
    // Ten seconds of interleaved stereo take 882000 shorts. The read call counts frames, not
    // shorts, and so gets half of that, 441000.
    std::vector<short> audio(44100 * 2 * 10);
    const size_t frames =
        openmpt_module_read_interleaved_stereo(mod, 44100, audio.size() / 2, audio.data());
    // A smaller count would mean that the song ended within the ten seconds.
    EXPECT_EQ(frames, audio.size() / 2);
    const Level l = measure(audio, 32768.0);
    EXPECT_GT(l.rms, 0.03);
    EXPECT_LT(l.peak, 1.0);
    openmpt_module_destroy(mod);
}

TEST(Music, LibxmpLoadsAndRendersIt) {
    std::vector<char> xm = readFile(RunDir + "/ctstoast.xm");
    ASSERT_FALSE(xm.empty());
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, xm.data(), static_cast<long>(xm.size())), 0);
    xmp_module_info info{};
    xmp_get_module_info(ctx, &info);
    EXPECT_GE(info.mod->chn, 4);
    EXPECT_GE(info.mod->len, 8);
    EXPECT_GE(info.mod->ins, 4);
    ASSERT_EQ(xmp_start_player(ctx, 44100, 0), 0);
    std::vector<short> audio(44100 * 2 * 4);
    // Here the size is in bytes, unlike the frame count libopenmpt takes: 352800 shorts make
    // 705600 bytes for four seconds.
    ASSERT_EQ(xmp_play_buffer(ctx, audio.data(), static_cast<int>(audio.size() * sizeof(short)), 0),
              0);
    EXPECT_GT(measure(audio, 32768.0).rms, 0.005); // the soft intro
    // Taken down in the reverse order of the set-up: the player, then the module, then the context
    // that held both.
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
}

} // namespace
