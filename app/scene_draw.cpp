// Camera pass and scene draw: the scene's clock work for the frame (sequencer, automatic
// changes, night sounds, the intro's timed shatter), the camera update, the circling spot
// light and the content of the current scene step.
#include "app/shell.h"
#include "app/singletons.h"
#include "core/random.h"

namespace {
// Each coordinate in [-1, 1); drawn z first, then y, then x.
void playAmbient(const char* fileName) {
    const float z = static_cast<float>(random(2) - 1);
    const float y = static_cast<float>(random(2) - 1);
    const float x = static_cast<float>(random(2) - 1);
    soundSystem.play3DByName(fileName, x, y, z);
}
} // namespace

void cameraPass() {
    const float delta = frameClock.delta;
    if (!prefs.paused) sceneBank.advance(delta, 1.0f);
    sceneSequencer(0);
    if (introDone) {
        if (prefs.userMode == 0 && exitStartTime == 0) automaticChanges();
        // A cricket about once every 100 s of frame time, a wolf once every 200 s.
        if (random(1) < delta * 0.01)
            playAmbient("cricket2.wav");
        else if (random(1) < delta * 0.005)
            playAmbient("wolf2.wav");
    } else if (frameClock.rawSeconds > 8.0f && captureState == CaptureIdle) {
        // The first intro's title shatters alone, without the scene behind it.
        captureState = CaptureRequested;
        prefs.splinterAndMain = 0;
    }
    camera.update();
}

void sceneDraw() {
    if (captureState == SplinterShowing && (exitStartTime != 0 || prefs.splinterAndMain == 0))
        return;
    lightBank.advance(frameClock.delta, prefs.lightSpeed);
    // One oscillator read as sine and cosine: a circle of radius worldSize / 2.
    const float f = spotLights.orbitFreq, s = worldSize;
    const float a = lightBank.value(1, f, s, -s / 2);
    const float b = lightBank.valueShifted(1, f, 1.5707964f, s, -s / 2);
    if (prefs.sceneStyle < 2)
        spotLights.setLightPosition(a, b, 0);
    else
        spotLights.setLightPosition(a, 0.4f * s, b);
    if (prefs.spotLights) {
        spotLights.ambient = prefs.lightAmbient;
        spotLights.diffuse = prefs.lightDiffuse;
        spotLights.specular = prefs.lightSpecular;
        spotLights.reflective = prefs.lightReflective;
        spotLights.shininess = prefs.lightShininess;
        spotLights.cutoff = prefs.lightCutoff;
        spotLights.exponent = prefs.lightExponent;
        spotLights.apply();
    }
    // The user's pictures upload a slice a frame from the start, the intro's frames too.
    if (swarmPictures.started())
        swarmPictures.frame(frameClock.rawSeconds, imageField.faintestImage(), prefs.paused == 0);
    switch (stepIndex) {
    case 0:
        introTitle();
        break;
    case 1:
        imageTextures[clampedImageOption(prefs)].bind();
        if (imageField.update() == 1) dialogManager.rebuildRequest = 1;
        imageField.draw();
        break;
    default:
        break;
    }
}
