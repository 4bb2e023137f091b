// The real program with OpenAL Soft writing its mix to a wave file: the intro's chord and then
// the main step's music are in the mix.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_run.h"
#include "unit/test_sound_support.h"

namespace fs = std::filesystem;
using namespace soundtest;

TEST(SoundE2E, IntroAndMusicReachTheMix) {
    for (const char* name : {"thx2.wav", "ctstoast.xm"})
        if (!fs::exists(fs::path(VELLUMORA_RUN_DIR) / name))
            GTEST_SKIP() << name << " is not in the run folder yet";

    const RunMix capture;
    const std::string& wav = capture.wav();
    RunOptions options;
    options.env = capture.env();
    ProgramRun run(options);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();

    // The wave writer keeps pace with real time: wait until 15 s of stereo 16-bit are written,
    // which takes the run through the 10-second intro into the main step.
    const auto t0 = std::chrono::steady_clock::now();
    const double wanted = 15.0 * 44100 * 4;
    for (;;) {
        struct stat st {};
        if (stat(wav.c_str(), &st) == 0 && st.st_size > wanted) break;
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_LT(waited, 60) << "mix not growing; log:\n" << run.log();
        ProgramRun::pause(0.2);
    }
    run.key("Escape");
    // The wave header is complete only once the program has closed its device.
    ASSERT_EQ(run.waitExit(20), 0) << run.stdoutText();

    Mix mix;
    ASSERT_TRUE(readMix(wav, mix));
    ASSERT_GT(mix.seconds(), 15);
    EXPECT_GT(mix.loudest(0.5, 9.5), soundLevel) << "the intro sound";
    EXPECT_GT(mix.loudest(12, 15), soundLevel) << "the music of the main step";
}
