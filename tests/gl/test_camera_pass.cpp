// The camera pass: the scene bank and pause, the intro's timed shatter, the automatic
// changes held during the exit, and the random draws of the night sounds once the intro is over.
#include <GL/gl.h>

#include "support/gl_context.h"
#include "support/wired_world.h"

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
} // namespace

TEST_F(CameraPass, IntroTitleIsCapturedOnceJustAfterEightSeconds) {
    introDone = 0;
    const struct {
        float rawSeconds;
        int stateBefore;
        int stateAfter;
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
    uint32_t wolfSeed = 0;
    for (uint32_t s = 1; s < 100000; ++s) {
        seedRandom(s);
        const double r = random(1), r2 = random(1);
        if (r >= 0.5 && r2 < 0.25) {
            wolfSeed = s;
            break;
        }
    }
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
