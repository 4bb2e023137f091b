// The window's picture area: letterbox, viewport, projections, clears and the fade rectangle.
#include "core/screen.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "core/prefs.h"
#include "core/view_cam.h"

void Screen::setLetterbox(int n) {
    n = clampInt(n, 0, 6);
    letterboxSize = static_cast<float>(n);
    const float s = n * 0.05f;
    viewBottom = static_cast<int>(s * height);
    viewTop = static_cast<int>((1 - s) * height);
    viewHeight = viewTop - viewBottom;
}

void Screen::applyViewport() const {
    viewport(0, viewBottom, width, viewHeight);
}

namespace {
// A window coordinate on a target of another size, rounded to the nearest pixel edge.
int onTarget(int v, int windowSide, int targetSide) {
    if (targetSide <= 0 || windowSide <= 0 || targetSide == windowSide) return v;
    return static_cast<int>((static_cast<long long>(v) * targetSide * 2 + windowSide) /
                            (2LL * windowSide));
}
} // namespace

void Screen::viewport(int x, int y, int w, int h) const {
    const int x0 = onTarget(x, width, targetWidth), x1 = onTarget(x + w, width, targetWidth);
    const int y0 = onTarget(y, height, targetHeight), y1 = onTarget(y + h, height, targetHeight);
    glViewport(x0, y0, x1 - x0, y1 - y0);
}

void Screen::setOrtho() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, viewBottom, viewTop, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Screen::setPerspective(float aspect) const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float t = (letterboxSize / 6) * (letterboxSize / 6);
    const float cameraFov = camera ? camera->fov : 90.0f;
    const float cameraZ = prefs ? prefs->cameraZ : 0.0f;
    // The letterbox takes up to 44 degrees off a field of view that can be as small as 1: an
    // angle of 0 or below would flatten or mirror the picture.
    const float fov = std::max(cameraFov - t * 44, MinPerspectiveFov);
    gluPerspective(fov, aspect, nearZ, farZ + cameraZ);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, cameraZ, 0, 0, cameraZ - 1, 0, 1, 0);
}

void Screen::drawFade(float alpha) const {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The alpha as the 8-bit step the picture's blend uses: Mesa's fast path for screen-sized
    // rectangles truncates a float alpha where its general path rounds it, and its fade would
    // then differ from the general path's by two.
    const float alpha8 = std::round(std::clamp(alpha, 0.0f, 1.0f) * 255) / 255;
    glColor4f(clearColor[0], clearColor[1], clearColor[2], alpha8);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glRectf(0, static_cast<float>(viewBottom), static_cast<float>(width),
            static_cast<float>(viewTop));
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void Screen::drawBars() const {
    glColor3f(barColor[0], barColor[1], barColor[2]);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glRectf(0, 0, static_cast<float>(width), static_cast<float>(viewBottom));
    glRectf(0, static_cast<float>(viewTop), static_cast<float>(width), static_cast<float>(height));
}

void Screen::clear() const {
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!prefs || !prefs->screenClear) return;
    glClearColor(clearColor[0], clearColor[1], clearColor[2], 1);
    if (clampedLetterbox(*prefs) != 0)
        drawFade(1); // keeps the bars
    else if (clearCount == 0)
        glClear(GL_COLOR_BUFFER_BIT);
}

void Screen::setClearColor(float r, float g, float b) {
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
}

bool Screen::takeClearRequest() {
    if (clearCount != 1 && clearCount != 2) return false;
    clearCount += 1;
    if (clearCount == 3) clearCount = 0;
    return true;
}
