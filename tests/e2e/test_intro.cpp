// The intro title in the real program: a first run opens on the blue frame with the rocking
// logo inside, and "\" in the main step plays the intro again, with keys working and no
// shatter of its own at 8 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/prefs.h"
#include "support/program_run.h"

namespace {
using Clock = std::chrono::steady_clock;

// Where the intro puts things, as fractions of the window: the glow frame lies outside the
// inner box and the logo inside the centre box, however it rocks.
struct Box {
    double x0, y0, x1, y1;
};
constexpr Box FrameInside{0.1875, 0.21, 0.8125, 0.79};
constexpr Box Centre{0.25, 0.3, 0.75, 0.7};

bool inside(const Picture& p, const Box& b, int x, int y) {
    return x >= b.x0 * p.width && x < b.x1 * p.width && y >= b.y0 * p.height && y < b.y1 * p.height;
}

// Fraction of the pixels inside (or outside) the box that pass the test.
template <typename Test> double fraction(const Picture& p, const Box& b, bool in, Test test) {
    long hits = 0, n = 0;
    for (int y = StatusStrip; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (inside(p, b, x, y) != in) continue;
            ++n;
            if (test(p.at(x, y))) ++hits;
        }
    }
    return n ? static_cast<double>(hits) / n : 0;
}

// The frame is drawn in pure blue; the logo's mirror texture makes it bright in every channel.
bool frameBlue(const uint8_t* c) {
    return c[2] > 100 && c[0] < 60 && c[1] < 60;
}
bool logoBright(const uint8_t* c) {
    return c[0] > 110 && c[1] > 110 && c[2] > 110;
}

// Fraction of the pixels inside (or outside) the box that differ between two pictures.
double changed(const Picture& a, const Picture& b, const Box& box, bool in) {
    long changed = 0, n = 0;
    for (int y = StatusStrip; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (inside(a, box, x, y) != in) continue;
            ++n;
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[c] - q[c]) > 24) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return n ? static_cast<double>(changed) / n : 0;
}

// The intro is on screen: the frame around the edges, the logo in the middle, and neither
// where the other belongs.
void expectIntro(const Picture& p, const std::string& when) {
    ASSERT_FALSE(p.empty()) << when;
    EXPECT_GT(fraction(p, FrameInside, false, frameBlue), 0.01) << when << ": no blue frame";
    EXPECT_LT(fraction(p, Centre, true, frameBlue), 0.002) << when << ": blue in the middle";
    EXPECT_GT(fraction(p, Centre, true, logoBright), 0.01) << when << ": no logo";
    if (::testing::Test::HasFailure()) p.savePng(::testing::TempDir() + "intro_" + when + ".png");
}
} // namespace

TEST(IntroRun, FirstRunShowsTheRockingLogoInTheBlueFrame) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    // The frame clock starts with the first frame, just after this line.
    ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.log();
    const Clock::time_point t0 = Clock::now();
    ProgramRun::pauseUntil(t0, 3.0);
    const Picture early = run.screenshot();
    expectIntro(early, "3s");
    // The rocking drifts with the scene's oscillators, faster at some times than at others:
    // look for it until just before the shatter at 8 s.
    double rocked = 0;
    for (double at : {4.5, 6.0, 7.4}) {
        ProgramRun::pauseUntil(t0, at);
        const Picture later = run.screenshot();
        if (at == 6.0) expectIntro(later, "6s");
        rocked = std::max(rocked, changed(early, later, Centre, true));
    }
    // The logo's 8-pixel lines move a long way as it turns.
    EXPECT_GT(rocked, 0.01) << "the logo did not rock";
    EXPECT_EQ(run.quitAtOnce(15), 0);
}

TEST(IntroRun, BackslashReplaysItWithKeysWorkingAndNoShatterOfItsOwn) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    // Let the big title pass first (it would slide over the replay), with the picture held
    // still and no automatic changes, which would otherwise shatter at random.
    run.typeText("pU ");
    ASSERT_TRUE(run.waitForTitleToPass()) << run.stdoutText();
    run.typeText("p");

    std::filesystem::remove(run.prefsPath());
    run.key("backslash");
    const Clock::time_point t0 = Clock::now();
    ProgramRun::pauseUntil(t0, 2.5);
    expectIntro(run.screenshot(), "replay");

    // During the first intro "!" is ignored; during a replay it saves.
    run.typeText("!");
    bool saved = false;
    for (int i = 0; i < 20 && !saved; ++i) {
        ProgramRun::pause(0.2);
        saved = readFileBytes(run.prefsPath()).size() == static_cast<size_t>(Prefs::FileSize);
    }
    EXPECT_TRUE(saved) << "\"!\" did not save during the replay";

    // The first intro shatters just after 8 s, which breaks up the frame (a tenth of the
    // picture around the logo changes); in a replay the frame stands still.
    ProgramRun::pauseUntil(t0, 7.2);
    const Picture before = run.screenshot();
    ProgramRun::pauseUntil(t0, 8.7);
    const Picture after = run.screenshot();
    expectIntro(after, "replay_8s");
    EXPECT_LT(changed(before, after, FrameInside, false), 0.03) << "the replay shattered";
    EXPECT_EQ(run.quitAtOnce(15), 0);
}
