// The camera pass: the scene bank and pause, the intro's timed shatter, the automatic
// changes held during the exit, and the random draws of the night sounds once the intro is
// over: which sound each draw plays and where.
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "support/gl_context.h"
#include "support/wired_world.h"
#include "unit/test_sound_support.h"

namespace {
class CameraPass : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        wireWorld();
        screen.prefs = &prefs;
        screen.camera = &camera;
        prefs.cameraMode = 2;
        stepIndex = 1;
        stepEnd = 1e6f; // the sequencer stays on this step
        frameClock.delta = 0.02f;
    }
};

// The generator's state after n draws from a seed.
uint32_t stateAfter(uint32_t seed, int n) {
    seedRandom(seed);
    for (int i = 0; i < n; ++i)
        random(1);
    return randomState();
}

// A seed whose cricket test fails and whose wolf test passes at a delta of 50.
uint32_t wolfSeedAtFifty() {
    for (uint32_t s = 1; s < 100000; ++s) {
        seedRandom(s);
        const double r = random(1), r2 = random(1);
        if (r >= 0.5 && r2 < 0.25) return s;
    }
    return 0;
}
} // namespace

TEST_F(CameraPass, IntroTitleIsCapturedOnceJustAfterEightSeconds) {
    introDone = 0;
    const struct {
        float rawSeconds;
        CaptureState stateBefore;
        CaptureState stateAfter;
        int splinterAndMain;
    } cases[] = {
        {7.9f, CaptureIdle, CaptureIdle, 1},       {8.0f, CaptureIdle, CaptureIdle, 1},
        {8.05f, CaptureIdle, CaptureRequested, 0}, {8.5f, SplinterShowing, SplinterShowing, 1},
        {8.5f, CaptureNow, CaptureNow, 1},
    };
    for (const auto& c : cases) {
        frameClock.rawSeconds = c.rawSeconds;
        captureState = c.stateBefore;
        prefs.splinterAndMain = 1;
        cameraPass();
        EXPECT_EQ(captureState, c.stateAfter) << c.rawSeconds;
        EXPECT_EQ(prefs.splinterAndMain, c.splinterAndMain) << c.rawSeconds;
    }
}

TEST_F(CameraPass, NoTimedShatterOnceTheIntroIsOver) {
    introDone = 1;
    prefs.userMode = 1;
    frameClock.rawSeconds = 9.0f;
    cameraPass();
    EXPECT_EQ(captureState, CaptureIdle);
    EXPECT_EQ(prefs.splinterAndMain, 1);
}

// The exit shatters the last picture: the automatic changes, which would end a splinter
// whose time is up and switch the lightmap, wait while the exit fade runs.
TEST_F(CameraPass, AutomaticChangesWaitWhileTheExitFadeRuns) {
    introDone = 1;
    prefs.userMode = 0;
    prefs.randomSplinter = 0;
    prefs.randomSkip = 0;
    prefs.randomLightmaps = 1;
    frameClock.now = 100;
    for (const float exitStart : {99.5f, 0.0f}) {
        SCOPED_TRACE(exitStart);
        exitStartTime = exitStart;
        captureState = SplinterShowing;
        splinterEnd = 50;
        lastLightmapChange = 20;
        prefs.lightmapFlags = 8;
        prefs.lightmapMagX = 3;
        cameraPass();
        const bool exiting = exitStart != 0;
        EXPECT_EQ(captureState, exiting ? SplinterShowing : CaptureIdle);
        EXPECT_EQ(lastLightmapChange, exiting ? 20.0f : 100.0f);
        EXPECT_EQ(prefs.lightmapMagX == 3.0f, exiting);
    }
}

TEST_F(CameraPass, PauseHoldsTheSceneBank) {
    introDone = 0;
    const float before = sceneBank.phase[0];
    prefs.paused = 1;
    cameraPass();
    EXPECT_EQ(sceneBank.phase[0], before);
    prefs.paused = 0;
    cameraPass();
    EXPECT_NE(sceneBank.phase[0], before);
}

TEST_F(CameraPass, NightSoundsDrawTheirTestsAndPositionsInTurn) {
    introDone = 1;
    prefs.userMode = 1; // no automatic changes: only the sounds draw here
    prefs.paused = 1;   // and the scene bank stands
    // A cricket test that fails draws the wolf test: two draws. A cricket that chirps
    // draws its three coordinates instead: four. A wolf that howls: five.
    const uint32_t wolfSeed = wolfSeedAtFifty();
    ASSERT_NE(wolfSeed, 0u);
    const struct {
        float delta;
        uint32_t seed;
        int draws;
    } cases[] = {{0.0f, 7, 2}, {1000.0f, 7, 4}, {50.0f, wolfSeed, 5}};
    for (const auto& c : cases) {
        frameClock.delta = c.delta;
        seedRandom(c.seed);
        cameraPass();
        EXPECT_EQ(randomState(), stateAfter(c.seed, c.draws)) << c.delta;
    }
}

// Only the file of the expected sound lies in the folder, so a draw that picks the other one
// starts nothing. The position's coordinates come from the draws after the tests, z first.
TEST_F(CameraPass, NightSoundsPlayTheirOwnFileAtTheDrawnPlace) {
    introDone = 1;
    prefs.userMode = 1;
    prefs.paused = 1;
    const uint32_t wolfSeed = wolfSeedAtFifty();
    ASSERT_NE(wolfSeed, 0u);
    SOUND_IN_FRESH_PROCESS([wolfSeed] {
        using namespace soundtest;
        Checks c;
        {
            WaveCapture cap;
            c.expect(soundSystem.init() == 0, "init");
            const struct {
                const char* file;
                float delta;
                uint32_t seed;
                int tests; // random draws before the position
            } cases[] = {{"cricket2.wav", 1000.0f, 7, 1}, {"wolf2.wav", 50.0f, wolfSeed, 2}};
            for (const auto& k : cases) {
                std::remove("cricket2.wav");
                std::remove("wolf2.wav");
                writeTone(cap.file(k.file), 0.1);
                seedRandom(k.seed);
                for (int i = 0; i < k.tests; ++i)
                    random(1);
                const float z = static_cast<float>(random(2) - 1);
                const float y = static_cast<float>(random(2) - 1);
                const float x = static_cast<float>(random(2) - 1);
                soundSystem.lastChannel = -1;
                frameClock.delta = k.delta;
                seedRandom(k.seed);
                cameraPass();
                const int ch = soundSystem.lastChannel;
                c.expect(ch >= 0, std::string(k.file) + " plays");
                if (ch < 0) continue;
                const float* p = soundSystem.channelLevels(ch).position;
                c.expect(p[0] == x && p[1] == y && p[2] == -z,
                         std::string(k.file) + " at " + std::to_string(p[0]) + ", " +
                             std::to_string(p[1]) + ", " + std::to_string(p[2]));
            }
            soundSystem.release();
        }
        return c;
    });
}
