// Shared pieces of the sound tests: a wave-file capture of OpenAL Soft's mix, measures of
// that mix, and running a test in a fresh process.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include "test_sound_files.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

// A stereo mix read back from the wave file.
struct Mix {
    int rate = 0;
    int channels = 0;
    std::vector<short> data; // interleaved

    double seconds() const { return channels ? double(data.size()) / channels / rate : 0; }
    // Root mean square of one channel (0 left, 1 right) between two times, 0..32768.
    double rms(int channel, double t0, double t1) const {
        const size_t frames = data.size() / (channels ? channels : 1);
        size_t a = static_cast<size_t>(std::max(0.0, t0) * rate);
        size_t e = std::min(frames, static_cast<size_t>(std::max(0.0, t1) * rate));
        if (e <= a) return 0;
        double sum = 0;
        for (size_t i = a; i < e; ++i) {
            const double v = data[i * channels + channel];
            sum += v * v;
        }
        return std::sqrt(sum / double(e - a));
    }
    double level(double t0, double t1) const { return std::max(rms(0, t0, t1), rms(1, t0, t1)); }
    // The loudest 50 ms between two times.
    double loudest(double t0, double t1) const {
        double best = 0;
        for (double t = t0; t + 0.05 <= t1; t += 0.05)
            best = std::max(best, level(t, t + 0.05));
        return best;
    }
};

inline bool readMix(const std::string& path, Mix& mix) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    mix.rate = info.samplerate;
    mix.channels = info.channels;
    mix.data.resize(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_short(f, mix.data.data(), info.frames);
    sf_close(f);
    return true;
}

// Levels that count as silence (the 16-bit output carries a little dither) and as sound.
constexpr double silentLevel = 20;
constexpr double soundLevel = 500;

// Stretches of sound: [start, end) times where consecutive 10 ms windows are louder than
// silence, in order.
struct Burst {
    double start, end;
};
inline std::vector<Burst> bursts(const Mix& mix) {
    std::vector<Burst> out;
    const double w = 0.01;
    bool in = false;
    for (double t = 0; t + w <= mix.seconds(); t += w) {
        const bool loud = mix.level(t, t + w) > soundLevel;
        if (loud && !in) out.push_back({t, t + w});
        if (loud) out.back().end = t + w;
        in = loud;
    }
    return out;
}

// OpenAL Soft's wave backend writing the mix of this process to a file, in a fresh folder that
// is also the working folder (for "app.log") while the capture lives. OpenAL Soft reads its
// configuration once per process, so a capture must be made before the first OpenAL call.
class WaveCapture {
  public:
    WaveCapture() {
        char pattern[] = "/tmp/vellumora-sound-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder_ = made ? made : "/tmp";
        wav_ = folder_ + "/mix.wav";
        const std::string conf = folder_ + "/alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers=wave\nsample-type=int16\n[wave]\nfile=" << wav_
                            << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        char cwd[4096];
        oldCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        if (chdir(folder_.c_str()) != 0) oldCwd_.clear();
    }
    ~WaveCapture() {
        if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0) return;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string file(const std::string& name) const { return folder_ + "/" + name; }
    const std::string& wav() const { return wav_; }
    std::string log() const {
        std::ifstream in(file("app.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::string folder_, wav_, oldCwd_;
};

inline void sleepSeconds(double s) {
    usleep(static_cast<useconds_t>(s * 1e6));
}

// Checks made inside the fresh process, reported through its standard error.
struct Checks {
    std::string failures;
    void expect(bool ok, const std::string& what) {
        if (!ok) failures += "  failed: " + what + "\n";
    }
};

template <class Body> [[noreturn]] void runChild(Body body) {
    const Checks checks = body();
    std::fputs(checks.failures.c_str(), stderr);
    std::fflush(stderr);
    std::exit(checks.failures.empty() ? 0 : 1);
}

} // namespace soundtest

// Runs the body (returning soundtest::Checks) in a fresh copy of the test process, so that
// OpenAL Soft starts with the configuration the body sets.
#define SOUND_IN_FRESH_PROCESS(...)                                                                \
    do {                                                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                            \
        EXPECT_EXIT(::soundtest::runChild(__VA_ARGS__), ::testing::ExitedWithCode(0), "");         \
    } while (0)
