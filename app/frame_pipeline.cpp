// One frame of the program: clock, banks, the capture state machine, the scene pass, the
// screens on top, the fade pulses and the exit fade that ends the process.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>

#include "app/frame_pipeline.h"
#include "app/program.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "core/platform.h"
#include "core/random.h"
#include "effects/blend_modes.h"
#include "effects/splinter_effect.h"

namespace {
void randomScreenClearFlip() {
    const float now = frameClock.now;
    if (!prefs.randomScreenClear || !(now > lastClearCheck + 2.0)) return;
    const double r = random(1);
    if (r < 10 * frameClock.delta) {
        if (prefs.screenClear && now > lastClearOff + 20.0) {
            lastClearOff = now;
            prefs.screenClear = 0;
        }
    } else if (prefs.screenClear == 0) {
        prefs.screenClear = 1;
    }
    lastClearCheck = now;
}

// A fade over the whole frame, text included; the picture keeps it for the next frame's trails.
void frameFade(float alpha) {
    screen.drawFade(alpha);
    pictureBuffer.fadePicture(screen, alpha);
}

void fadePulse() {
    const float raw = frameClock.rawSeconds;
    if (raw > pulseStart && raw < pulseStart + 2) frameFade(1 - std::fabs(raw - pulseStart - 1));
    if (pulseStart + 2 < raw) pulseStart = nextPulseStart;
}

// Returns true when the exit fade has ended the process (the test platform returns).
bool exitFade() {
    if (exitStartTime == 0) return false;
    screen.setClearColor(0, 0, 0);
    const float alpha = exitFadeAlpha();
    if (alpha >= 1) {
        endProgram(EndReason::UserExit);
        return true;
    }
    frameFade(alpha);
    return false;
}
} // namespace

void pollGlError() {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    ++glErrorCount;
    const GLubyte* name = gluErrorString(e);
    char text[61];
    std::snprintf(text, sizeof(text), "%s", name ? reinterpret_cast<const char*>(name) : "");
    errorLabel.setTextString("OpenGL Error: %s", text);
}

float exitFadeAlpha() {
    return exitStartTime == 0 ? 0 : (frameClock.now - exitStartTime) / 2;
}

void runFrame() {
    const float aspect = screen.aspect();
    frameClock.update();
    // The intro's step back of the clock shows in `now` from here on; an exit fade under way
    // moves with it, so that it lasts 2 s of the time the user sees.
    if (exitStartTime != 0) exitStartTime -= clockStepBack;
    clockStepBack = 0;
    if (random(1) < 0.01) seedRandom(static_cast<uint32_t>(frameClock.rawMillis));

    if (!prefs.paused) wanderBank.advance(frameClock.delta, prefs.moveSpeed);
    orbitBank.advance(frameClock.delta, prefs.rotateSpeed);
    textBank.advance(frameClock.delta, 1.0f);

    fpsClock.tick();
    fpsClock.position[0] = static_cast<float>(screen.width - 100);
    fpsClock.position[1] = static_cast<float>(screen.height - 20);
    statusLabel.position[1] = static_cast<float>(screen.height - 20);

    applyPolygonMode(prefs);

    if (captureState == CaptureRequested) captureState = CaptureNow;
    if (captureState == CaptureNow) {
        captureToSplinter();
        runSplinter(0, splinterTexture, screen, frameClock, prefs, captureState, skipPhase,
                    skipDirection);
    }

    camera.fov = prefs.fov;
    randomScreenClearFlip();

    scenePass(aspect);

    if (helpShown) drawHelpScreen();
    if (prefs.fpsClock) fpsClock.show();
    pollGlError();

    fadePulse();
    if (exitFade()) return;

    keyState.key = 0;
    keyState.specialKey = 0;
    mouseState.endFrame();
    if (captureState == CaptureNow) captureState = SplinterShowing;
}

void preparePicture() {
    const int letterbox = clampedLetterbox(prefs);
    if (letterbox != 0) {
        screen.setLetterbox(0);
        screen.applyViewport();
        screen.setOrtho();
        screen.setLetterbox(letterbox);
        screen.drawBars();
    }
    if (screen.takeClearRequest()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(screen.clearColor[0], screen.clearColor[1], screen.clearColor[2], 1);
    }
    screen.setLetterbox(letterbox);
    screen.applyViewport();
    screen.setOrtho();
    if (prefs.screenClear == 0 && prefs.fade < 1)
        screen.drawFade(prefs.fade * frameClock.delta * 40);
    screen.clear();
}

void scenePass(float aspect) {
    preparePicture();

    if (captureState == SplinterShowing) {
        screen.viewport(0, 0, screen.width, screen.height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(90, aspect, 0.1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 0, 0.5, 0, 0, 0, 0, 1, 0);
        runSplinter(1, splinterTexture, screen, frameClock, prefs, captureState, skipPhase,
                    skipDirection);
    }

    screen.setPerspective(aspect);
    cameraPass();
    applyPolygonMode(prefs);
    sceneDraw();

    screen.setLetterbox(0);
    screen.applyViewport();
    screen.setOrtho();
    overlayPass();
}
