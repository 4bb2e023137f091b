// Window callbacks below the program core, the picture's home and the once-per-frame error poll.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/platform.h"
#include "text/app_log.h"

// The alpha check runs first: when it says true, as it also does without a current GLX display or
// drawable, the window is never probed.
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

void handleSpecialKeyUp(int key, int, int) {
    keyState.onSpecialKeyUp(key);
}

// Takes one recorded error per call, so several pending errors need several polls. The label's
// text is cut to 60 characters.
void pollGlError() {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    ++glErrorCount;
    const GLubyte* name = gluErrorString(e);
    char text[61];
    std::snprintf(text, sizeof(text), "%s", name ? reinterpret_cast<const char*>(name) : "");
    errorLabel.setTextString("OpenGL Error: %s", text);
}
