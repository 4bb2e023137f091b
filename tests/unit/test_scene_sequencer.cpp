// The scene sequencer's programme and the automatic changes, run on a test clock.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/prefs_overrides.h"
#include "core/random.h"
#include "support/test_platform.h"
#include "support/wired_world.h"

namespace {
class Sequencer : public ::testing::Test {
  protected:
    void SetUp() override {
        resetShellState();
        useTestPlatform();
        prefs.applyDefaults();
        frameClock = FrameClock();
        camera.position[0] = camera.position[1] = camera.position[2] = 7;
        camera.rotation[0] = camera.rotation[1] = 33;
        dialogManager.rebuildRequest = 0;
        wireContext();
        seedRandom(1234);
    }
    // One frame of the test clock at the given millisecond count.
    void frameAt(int millis) {
        testPlatform.millis = millis;
        frameClock.update();
    }
};

void expectStepApplied(int step) {
    const SceneStep& s = sceneSteps[step];
    EXPECT_EQ(prefs.fade, s.fade);
    EXPECT_EQ(prefs.fov, s.fov);
    EXPECT_EQ(prefs.lightmapNoise, s.lightmapNoise);
    EXPECT_EQ(prefs.lightmapMagX, s.lightmapMagX);
    EXPECT_EQ(prefs.lightmapMagY, s.lightmapMagY);
    EXPECT_EQ(prefs.screenClear, s.screenClear);
    EXPECT_EQ(prefs.blendFunc0, s.blendFunc0);
    EXPECT_EQ(prefs.blendFunc1, s.blendFunc1);
    EXPECT_EQ(prefs.lightmapFlags, s.lightmapFlags);
    EXPECT_EQ(prefs.sceneStyle, s.sceneStyle);
    EXPECT_EQ(prefs.cameraMode, static_cast<uint32_t>(s.cameraMode));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(camera.position[k], s.camera[k]);
    EXPECT_EQ(camera.rotation[0], 0);
    EXPECT_EQ(camera.rotation[1], 0);
}
} // namespace

TEST(SceneSteps, TheProgrammeIsTheIntroThenTheMainShow) {
    const SceneStep& intro = sceneSteps[0];
    const SceneStep& main = sceneSteps[1];
    EXPECT_EQ(intro.duration, 10);
    EXPECT_EQ(main.duration, 9999);
    EXPECT_FLOAT_EQ(intro.fade, 0.05f);
    EXPECT_EQ(intro.fov, 50);
    EXPECT_EQ(main.fov, 110);
    EXPECT_EQ(intro.lightmapFlags, 8);
    EXPECT_EQ(main.lightmapFlags, 0);
    EXPECT_EQ(intro.screenClear, 1);
    EXPECT_EQ(main.screenClear, 0);
    EXPECT_EQ(intro.blendFunc0 * 10 + intro.blendFunc1, 23);
    EXPECT_EQ(main.blendFunc0 * 10 + main.blendFunc1, 51);
    EXPECT_EQ(main.lightmapMagX, 3);
    EXPECT_EQ(main.lightmapMagY, 3);
    EXPECT_EQ(intro.cameraMode, 2);
    EXPECT_EQ(main.camera[2], 1.5f);
}

TEST_F(Sequencer, FirstCallStartsTheIntroBeforeAnyFrame) {
    sceneSequencer(1);
    EXPECT_EQ(stepIndex, 0);
    EXPECT_EQ(stepEnd, 10);
    EXPECT_EQ(nextPulseStart, 9);
    EXPECT_EQ(introDone, 0);
    expectStepApplied(0);
}

// A clear every frame asked on the command line: the intro keeps its own look, the main show
// takes the choice instead of its own trails, and keeps it when the step comes round again.
TEST_F(Sequencer, CommandLineTrailsChoiceHoldsForTheMainShowOnly) {
    prefsOverrides.setInt("screenClear", 1);
    prefsOverrides.setInt("blendFunc0", 3);
    prefsOverrides.setInt("blendFunc1", 1);
    prefsOverrides.setInt("imageCount", 4);
    sceneSequencer(1);
    expectStepApplied(0);
    prefs.imageCount = 9; // the user's own change since
    sceneSequencer(2);    // on to the main step
    EXPECT_EQ(stepIndex, 1);
    EXPECT_EQ(prefs.screenClear, 1);
    EXPECT_EQ(prefs.blendFunc0, 3);
    EXPECT_EQ(prefs.blendFunc1, 1);
    EXPECT_EQ(prefs.fov, sceneSteps[1].fov); // the rest of the step as it is
    EXPECT_EQ(prefs.imageCount, 9);
    sceneSequencer(2); // the intro again
    expectStepApplied(0);
    prefsOverrides.clear();
}

TEST_F(Sequencer, IntroEndsOnTheFrameAfterTenSecondsAndTheClockStepsBack) {
    sceneSequencer(1);
    frameAt(5000);
    prefs.fade = 0.5f;
    sceneSequencer(0);
    EXPECT_EQ(stepIndex, 0);
    EXPECT_EQ(prefs.fade, 0.5f); // no advance, no apply
    for (int ms = 5050; ms <= 10000; ms += 50) {
        frameAt(ms);
        sceneSequencer(0);
    }
    EXPECT_EQ(stepIndex, 0);
    const float nowBefore = frameClock.now;
    frameAt(10050);
    sceneSequencer(0);
    EXPECT_EQ(stepIndex, 1);
    EXPECT_EQ(introDone, 1);
    EXPECT_FLOAT_EQ(stepEnd, 10.05f + 9999);
    EXPECT_FLOAT_EQ(nextPulseStart, stepEnd - 1);
    expectStepApplied(1);
    // The next frame's now is 5 s earlier and its delta, about -5 s, passes unchanged.
    frameAt(10100);
    EXPECT_NEAR(frameClock.now, nowBefore + 0.1f - 5, 1e-3);
    EXPECT_NEAR(frameClock.delta, -4.95f, 1e-3);
    frameAt(10150);
    EXPECT_NEAR(frameClock.delta, 0.05f, 1e-4);
}

TEST_F(Sequencer, ReplayingTheIntroKeepsIntroDoneAndStepsBackOnlyOnce) {
    sceneSequencer(1);
    frameAt(10050);
    sceneSequencer(0);
    ASSERT_EQ(introDone, 1);
    const float offset = frameClock.offset;
    // "#": advance and apply; after the main step the intro plays again.
    sceneSequencer(3);
    EXPECT_EQ(stepIndex, 0);
    EXPECT_EQ(introDone, 1);
    expectStepApplied(0);
    sceneSequencer(3);
    EXPECT_EQ(stepIndex, 1);
    EXPECT_EQ(frameClock.offset, offset);
    // "\": back to before the first step, then advance.
    stepIndex = -1;
    prefs.splinterAndMain = 0;
    sceneSequencer(2);
    EXPECT_EQ(stepIndex, 0);
    EXPECT_EQ(prefs.splinterAndMain, 1);
    expectStepApplied(0);
}

// The first intro's timed shatter ends with the intro in user mode as well, where the
// automatic changes never end it; a shatter running at the end of a replayed intro, and the
// shatter of a running exit fade, stay.
TEST_F(Sequencer, TheFirstIntroEndsItsOwnShatterWhoeverIsInControl) {
    struct Case {
        const char* name;
        int userMode;
        float exitStart;
        CaptureState captureAfter;
    } const cases[] = {
        {"user mode", 1, 0, CaptureIdle},
        {"computer control", 0, 0, CaptureIdle},
        {"exit fade running", 1, 9.5f, SplinterShowing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetShellState();
        frameClock = FrameClock();
        wireContext();
        prefs.userMode = c.userMode;
        sceneSequencer(1);
        frameAt(9000);
        captureState = SplinterShowing;
        skipPhase = 0.5f;
        exitStartTime = c.exitStart;
        frameAt(10050);
        sceneSequencer(0);
        ASSERT_EQ(introDone, 1);
        EXPECT_EQ(captureState, c.captureAfter);
        EXPECT_EQ(skipPhase, c.captureAfter == CaptureIdle ? 0 : 0.5f);
    }
    // A replayed intro ("#" twice from the main step) leaves a running shatter alone.
    exitStartTime = 0;
    captureState = SplinterShowing;
    sceneSequencer(3);
    sceneSequencer(3);
    EXPECT_EQ(stepIndex, 1);
    EXPECT_EQ(captureState, SplinterShowing);
}

// Over a running exit fade no step's look is applied: the picture stays frozen and unfaded
// as the exit key left it (fade 0, no clear). The step still advances and the clock still
// steps back, and the reset that cancels the exit applies the step again.
TEST_F(Sequencer, NoStepsLookOverARunningExitFade) {
    sceneSequencer(1);
    frameAt(9500);
    exitStartTime = frameClock.now;
    prefs.fade = 0;
    prefs.screenClear = 0;
    prefs.fov = 77;
    frameAt(10050);
    const float offset = frameClock.offset;
    sceneSequencer(0);
    EXPECT_EQ(stepIndex, 1);
    EXPECT_EQ(introDone, 1);
    EXPECT_EQ(frameClock.offset, offset - 5);
    EXPECT_EQ(clockStepBack, 5);
    EXPECT_EQ(prefs.fade, 0);
    EXPECT_EQ(prefs.screenClear, 0);
    EXPECT_EQ(prefs.fov, 77);
    sceneSequencer(3); // "#" while fading out
    EXPECT_EQ(stepIndex, 0);
    EXPECT_EQ(prefs.fov, 77);
    exitStartTime = 0;
    sceneSequencer(1);
    expectStepApplied(0);
}

TEST_F(Sequencer, ApplyAloneKeepsTheStep) {
    sceneSequencer(1);
    prefs.fov = 80;
    camera.rotation[1] = 12;
    sceneSequencer(1);
    EXPECT_EQ(stepIndex, 0);
    expectStepApplied(0);
}

namespace {
class AutomaticChanges : public Sequencer {
  protected:
    void SetUp() override {
        Sequencer::SetUp();
        introDone = 1;
        stepIndex = 1;
    }
    void frame(float now, float delta) {
        frameClock.now = now;
        frameClock.delta = delta;
        automaticChanges();
    }
};
} // namespace

TEST_F(AutomaticChanges, NothingInUserModeOrBeforeTheIntroEnds) {
    for (int pass = 0; pass < 2; ++pass) {
        resetShellState();
        introDone = pass == 0 ? 1 : 0;
        prefs.userMode = pass == 0 ? 1 : 0;
        captureState = SplinterShowing;
        const uint32_t state = randomState();
        for (int k = 0; k < 1000; ++k)
            frame(50.0f + k, 1.0f);
        EXPECT_EQ(randomState(), state);
        EXPECT_EQ(captureState, SplinterShowing);
        EXPECT_EQ(lastLightmapChange, 20.0f);
    }
}

TEST_F(AutomaticChanges, IntervalsAndTheSkipAfterLightmapRule) {
    const float dt = 1.0f / 60;
    float lastSplinter = -1, lastLightmap = -1, lastSkip = -1, lastStart = -1;
    int splinters = 0, lightmaps = 0, skips = 0;
    const std::set<int> allowed = {0, 1, 2, 4, 16, 32, 48};
    for (int k = 0; k < 60 * 400; ++k) {
        const float now = 5.0f + k * dt;
        const float skipBefore = lastSkipTime, lightBefore = lastLightmapChange;
        const float splinterBefore = lastSplinterTime;
        captureState = SplinterShowing;
        dialogManager.rebuildRequest = 0;
        frame(now, dt);
        const bool lightmap = lastLightmapChange != lightBefore;
        const bool skip = lastSkipTime != skipBefore;
        const bool splinter = !skip && lastSplinterTime != splinterBefore;
        if (lightmap) {
            ++lightmaps;
            EXPECT_FALSE(skip) << now;
            EXPECT_GT(now - (lastLightmap < 0 ? 20.0f : lastLightmap), 12.0f);
            EXPECT_EQ(dialogManager.rebuildRequest, 1);
            EXPECT_TRUE(allowed.count(prefs.lightmapFlags)) << prefs.lightmapFlags;
            EXPECT_GE(prefs.lightmapMagX, 0.1f);
            EXPECT_LT(prefs.lightmapMagX, 10.1f);
            EXPECT_GE(prefs.lightmapMagY, 0.1f);
            EXPECT_LT(prefs.lightmapMagY, 10.1f);
            lastLightmap = now;
        }
        if (splinter) {
            ++splinters;
            EXPECT_EQ(captureState, CaptureRequested);
            EXPECT_GT(now - (lastStart < 0 ? 20.0f : lastStart), 25.0f);
            EXPECT_GE(splinterEnd - now, 0.6f);
            EXPECT_LE(splinterEnd - now, 3.6f);
            lastSplinter = lastStart = now;
        }
        if (skip) {
            ++skips;
            EXPECT_EQ(captureState, CaptureRequested);
            EXPECT_GT(now - (lastSkip < 0 ? 30.0f : lastSkip), 70.0f);
            EXPECT_TRUE(skipPhase == 0.01f || skipPhase == 1.01f) << skipPhase;
            EXPECT_TRUE(skipDirection == 1.0f || skipDirection == -1.0f);
            EXPECT_GE(splinterEnd - now, 0.3f);
            EXPECT_LE(splinterEnd - now, 3.3f);
            EXPECT_EQ(lastSplinterTime, now); // a skip postpones the next splinter
            lastSkip = lastStart = now;
        }
        if (!splinter && !skip && now > splinterEnd) {
            EXPECT_EQ(captureState, CaptureIdle);
            EXPECT_EQ(skipPhase, 0);
        }
    }
    (void)lastSplinter;
    EXPECT_GT(splinters, 5);
    EXPECT_GT(lightmaps, 15);
    EXPECT_GE(skips, 2);
}

TEST_F(AutomaticChanges, FirstChangesComeAfterTheStartIntervals) {
    float firstLightmap = 0, firstSplinter = 0, firstSkip = 0;
    const float dt = 1.0f / 60;
    for (int k = 0; k < 60 * 150 && !(firstLightmap && firstSplinter && firstSkip); ++k) {
        const float now = 5.0f + k * dt;
        const float lb = lastLightmapChange, sb = lastSplinterTime, kb = lastSkipTime;
        frame(now, dt);
        if (!firstLightmap && lastLightmapChange != lb) firstLightmap = now;
        if (!firstSkip && lastSkipTime != kb) firstSkip = now;
        if (!firstSplinter && lastSplinterTime != sb && lastSkipTime == kb) firstSplinter = now;
    }
    EXPECT_GT(firstLightmap, 32.0f);
    EXPECT_LT(firstLightmap, 33.0f);
    EXPECT_GT(firstSplinter, 45.0f);
    EXPECT_LT(firstSplinter, 47.0f);
    EXPECT_GT(firstSkip, 100.0f);
    EXPECT_LT(firstSkip, 102.0f);
}

TEST_F(AutomaticChanges, ASkipWaitsForTheFrameAfterALightmapChange) {
    prefs.randomSplinter = 0;
    lastLightmapChange = 0;
    lastSkipTime = 0;
    // A delta of 1 s makes every "r < 10 x delta" test pass.
    frame(100, 1.0f);
    EXPECT_EQ(lastLightmapChange, 100);
    EXPECT_EQ(lastSkipTime, 0);
    frame(101, 1.0f);
    EXPECT_EQ(lastLightmapChange, 100);
    EXPECT_EQ(lastSkipTime, 101);
    EXPECT_EQ(captureState, CaptureRequested);
}

// For every k = random(18), a seed whose first draw gives it: the overlay k names (film
// noise, TV line noise, Z pixel noise, X grating, Y grating, both gratings; none for 0 and
// 7..17), then the x and the y magnification from the next two draws, cubed, times 10, plus 0.1.
TEST_F(AutomaticChanges, LightmapChangeTakesItsOverlayAndMagnificationsFromThreeDraws) {
    prefs.randomSplinter = 0;
    prefs.randomSkip = 0;
    const int overlayForK[18] = {0, 1, 2, 4, 16, 32, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 18; ++k) {
        SCOPED_TRACE(k);
        uint32_t seed = 0;
        for (uint32_t s = 1; s < 200000 && seed == 0; ++s) {
            seedRandom(s);
            if (static_cast<int>(random(18)) == k) seed = s;
        }
        ASSERT_NE(seed, 0u);
        seedRandom(seed);
        random(18);
        const double x = random(1), y = random(1);
        lastLightmapChange = 0;
        prefs.lightmapFlags = 8;
        seedRandom(seed);
        frame(100, 1.0f);
        EXPECT_EQ(lastLightmapChange, 100);
        EXPECT_EQ(prefs.lightmapFlags, overlayForK[k]);
        EXPECT_FLOAT_EQ(prefs.lightmapMagX, static_cast<float>(x * x * x * 10 + 0.1));
        EXPECT_FLOAT_EQ(prefs.lightmapMagY, static_cast<float>(y * y * y * 10 + 0.1));
    }
}

TEST_F(AutomaticChanges, SwitchedOffChangesDrawNothing) {
    prefs.randomSplinter = 0;
    prefs.randomSkip = 0;
    prefs.randomLightmaps = 0;
    const uint32_t state = randomState();
    captureState = SplinterShowing;
    splinterEnd = 60;
    frame(50, 1.0f);
    EXPECT_EQ(randomState(), state);
    EXPECT_EQ(captureState, SplinterShowing);
    // Past the splinter's end the timer still ends it, whoever started it.
    skipPhase = 0.5f;
    frame(61, 1.0f);
    EXPECT_EQ(captureState, CaptureIdle);
    EXPECT_EQ(skipPhase, 0);
}
