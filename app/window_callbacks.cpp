// Window callbacks, the once-per-frame error poll and the orderly shutdown.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/platform.h"
#include "text/app_log.h"

void handleDisplay() {
    // The picture must survive the swap (trails, the capture) and have the alpha planes the
    // swarm's blending reads: the window where it can, otherwise a buffer copied into it.
    pictureBuffer.beginFrame(screen);
    runFrame();
    pictureBuffer.endFrame();
    platform.swapBuffers();
    heapTrim.frame(platform.elapsedMillis());
}

bool windowKeepsPicture() {
    if (windowAlphaShowsThrough()) return false;
    return pictureBuffer.probeWindow(platform.swapBuffers);
}

void handleIdle() {
    platform.postRedisplay();
}

void handleMouseMove(int x, int y) {
    mouseState.onMotion(x, y);
}

void handleReshape(int w, int h) {
    if (prefs.fullScreen == 0) {
        prefs.windowWidth = w;
        prefs.windowHeight = h;
    }
    screen.width = w;
    screen.height = h;
    screen.setLetterbox(clampedLetterbox(prefs));
    screen.applyViewport();
    mouseState.fitWarpPoint(w, h);
    // A resize gives a new, black picture of the new size.
    pictureBuffer.ensure(w, h);
    heapTrim.resized();
}

void handleSpecialKeyUp(int key, int, int) {
    keyState.onSpecialKeyUp(key);
}

void pollGlError() {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    ++glErrorCount;
    const GLubyte* name = gluErrorString(e);
    char text[61];
    std::snprintf(text, sizeof(text), "%s", name ? reinterpret_cast<const char*>(name) : "");
    errorLabel.setTextString("OpenGL Error: %s", text);
}

void shutdownProgram() {
    logLine("\nShutting down...");
    if (soundSystem.initialised) {
        if (soundSystem.cricketSample) soundSystem.freeSample(soundSystem.cricketSample);
        soundSystem.cricketSample = nullptr;
        if (soundSystem.music) soundSystem.freeSong(soundSystem.music);
        soundSystem.music = nullptr;
        soundSystem.release();
    }
}
