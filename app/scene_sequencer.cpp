// Scene sequencer and automatic changes: the fixed programme of scene steps (intro, then
// the main show) and the random splinters, skips and lightmap switches of the main show.
#include "app/shell.h"
#include "app/singletons.h"
#include "core/prefs_overrides.h"
#include "core/random.h"

const SceneStep sceneSteps[2] = {
    {10, 0.05f, 50, 1, 1, 1, 1, 2, 3, 8, 0, 2, {0, 0, 1.5f}},
    {9999, 0.05f, 110, 1, 3, 3, 0, 5, 1, 0, 0, 2, {0, 0, 1.5f}},
};

namespace {
constexpr int LastStep = 1;
// Seconds the clock steps back when the first intro ends.
constexpr float IntroClockStep = 5;

// The lightmap an automatic change picks for k = 0..6; every larger k clears the overlay.
constexpr int automaticLightmaps[] = {0, 1, 2, 4, 16, 32, 48};

void applyStep(const SceneStep& s) {
    prefs.fade = s.fade;
    prefs.fov = s.fov;
    prefs.lightmapNoise = s.lightmapNoise;
    prefs.lightmapMagX = s.lightmapMagX;
    prefs.lightmapMagY = s.lightmapMagY;
    prefs.screenClear = s.screenClear;
    prefs.blendFunc0 = s.blendFunc0;
    prefs.blendFunc1 = s.blendFunc1;
    prefs.lightmapFlags = s.lightmapFlags;
    prefs.sceneStyle = s.sceneStyle;
    prefs.cameraMode = static_cast<uint32_t>(s.cameraMode);
    for (int k = 0; k < 3; ++k)
        camera.position[k] = s.camera[k];
    camera.rotation[0] = 0; // pitch
    camera.rotation[1] = 0; // heading
    // The command line's trails choice holds for the show, not for the intro's own look.
    if (&s != &sceneSteps[0]) prefsOverrides.applyStepMembers(prefs);
}

// Shatters and skips last from 'base' seconds to 'base' + 3, mostly near the long end.
float changeEnd(float now, float base) {
    const float r1 = static_cast<float>(random(1));
    return now + base + (1 - r1 * r1) * 3;
}
} // namespace

void sceneSequencer(int flags) {
    const float raw = frameClock.rawSeconds;
    if (stepIndex == -1 || raw > stepEnd || (flags & FlagAdvance)) {
        stepIndex = stepIndex + 1;
        if (prefs.splinterAndMain == 0) prefs.splinterAndMain = 1;
        // A step index outside the programme (a reset, or after the main step) starts over.
        if (stepIndex > LastStep || stepIndex < 0) stepIndex = 0;
        stepEnd = raw + sceneSteps[stepIndex].duration;
        nextPulseStart = stepEnd - 1;
        flags |= FlagApply;
        if (stepIndex == 1 && introDone == 0) {
            // The main show's clock starts close to where the intro's did.
            frameClock.offset -= IntroClockStep;
            clockStepBack = IntroClockStep;
            introDone = 1;
            // The intro's timed shatter ends with it whoever is in control: the automatic
            // changes that end it otherwise do not run in user mode. The shatter of an exit
            // fade goes on.
            if (exitStartTime == 0) {
                captureState = CaptureIdle;
                skipPhase = 0;
            }
        }
    }
    // A fading exit keeps the frozen, unfaded picture that the exit key left.
    if ((flags & FlagApply) && exitStartTime == 0) applyStep(sceneSteps[stepIndex]);
}

void skipFirstIntro() {
    // The first frame then finds the intro's time up and moves on to the main step itself.
    frameClock.skipAhead(static_cast<int>(sceneSteps[0].duration * 1000));
}

void automaticChanges() {
    if (prefs.userMode || introDone == 0) return;
    const float now = frameClock.now;
    const float delta = frameClock.delta;

    // Left to right: r is drawn only when splinters are on, the time compared only if r passed.
    if (prefs.randomSplinter && random(1) < 10 * delta &&
        now - lastSplinterTime > prefs.splinterMinInterval) {
        captureState = CaptureRequested;
        lastSplinterTime = now;
        splinterEnd = changeEnd(now, 0.6f);
    } else if (now > splinterEnd) {
        captureState = CaptureIdle;
        skipPhase = 0;
    }

    if (prefs.randomLightmaps && now - lastLightmapChange > prefs.lightmapMinInterval) {
        const int k = static_cast<int>(random(18));
        prefs.lightmapFlags = k < 7 ? automaticLightmaps[k] : 0;
        const float mx = static_cast<float>(random(1));
        prefs.lightmapMagX = mx * mx * mx * 10 + 0.1f;
        const float my = static_cast<float>(random(1));
        prefs.lightmapMagY = my * my * my * 10 + 0.1f;
        dialogManager.rebuildRequest = 1;
        lastLightmapChange = now;
        return; // no skip on the frame of a lightmap change
    }

    if (prefs.randomSkip && random(1) < 10 * delta && now - lastSkipTime > prefs.skipMinInterval) {
        skipDirection = static_cast<float>(static_cast<int>(random(2)) * 2 - 1);
        skipPhase = random(1) < 0.4 ? 1.01f : 0.01f;
        captureState = CaptureRequested;
        lastSplinterTime = now;
        splinterEnd = changeEnd(now, 0.3f);
        lastSkipTime = now;
    }
}
