// The program's own window: GLUT, its callbacks, and the GLUT services behind the platform seam.
#include <GL/freeglut.h>

#include <cstdlib>

#include "app/options.h"
#include "app/program.h"
#include "backends/front_ends.h"
#include "backends/window_probe.h"
#include "core/platform.h"

namespace {

int glutMillis() {
    return glutGet(GLUT_ELAPSED_TIME);
}
void glutCursor(int cursor) {
    glutSetCursor(cursor == CursorNone ? GLUT_CURSOR_NONE : GLUT_CURSOR_LEFT_ARROW);
}
void glutWarp(int x, int y) {
    glutWarpPointer(x, y);
}
int glutModifiers() {
    return glutGetModifiers();
}
int glutRedBits() {
    return glutGet(GLUT_WINDOW_RED_SIZE);
}
// Leaving full screen, GLUT puts back the size the window had before it went full screen,
// after carrying out any size asked for in the same pass; so the size is asked for again
// once the full-screen state has ended.
int pendingWidth = 0;
int pendingHeight = 0;
void glutGoFullScreen() {
    // Back to full screen before a size left over from leaving it was carried out: drop it.
    pendingWidth = pendingHeight = 0;
    glutFullScreen();
}
void glutReshape(int w, int h) {
    if (glutGet(GLUT_FULL_SCREEN)) {
        glutLeaveFullScreen();
        pendingWidth = w;
        pendingHeight = h;
        return;
    }
    pendingWidth = pendingHeight = 0;
    glutReshapeWindow(w, h);
}
void idle() {
    paceFrame();
    if (stopRequested()) endProgram(EndReason::StopSignal);
    if (pendingWidth > 0 && !glutGet(GLUT_FULL_SCREEN)) {
        glutReshapeWindow(pendingWidth, pendingHeight);
        pendingWidth = pendingHeight = 0;
    }
    glutPostRedisplay();
}
void glutSwap() {
    glutSwapBuffers();
}
void glutDestroy(int id) {
    glutDestroyWindow(id);
}
void endProcess(int code) {
    std::exit(code);
}
bool glutKeepsPicture() {
    return xWindowKeepsPicture(glutSwap);
}

// The saver: after a second's grace the first key, button or pointer motion beyond a few
// pixels ends the run.
constexpr int SaverGraceMillis = 1000;
constexpr int SaverSlack = 8;
int saverStart = -1;
int saverX = -1, saverY = -1;
bool saverArmed() {
    return saverStart >= 0 && glutGet(GLUT_ELAPSED_TIME) - saverStart >= SaverGraceMillis;
}
void saverKey(unsigned char, int, int) {
    if (saverArmed()) endProgram(EndReason::UserExit);
}
void saverSpecialKey(int, int, int) {
    if (saverArmed()) endProgram(EndReason::UserExit);
}
void saverButton(int, int state, int, int) {
    if (state == GLUT_DOWN && saverArmed()) endProgram(EndReason::UserExit);
}
void saverMotion(int x, int y) {
    if (!saverArmed() || saverX < 0) {
        saverX = x;
        saverY = y;
        return;
    }
    if ((x - saverX) * (x - saverX) + (y - saverY) * (y - saverY) > SaverSlack * SaverSlack)
        endProgram(EndReason::UserExit);
}

const Platform glutPlatform = {glutMillis,  glutCursor,       glutWarp,        glutModifiers,
                               glutRedBits, glutGoFullScreen, glutReshape,     glutSwap,
                               glutDestroy, endProcess,       glutKeepsPicture};

} // namespace

int runGlutFront(int argc, char** argv, const Options& options) {
    catchStopSignals();
    const WindowRequest wanted = loadSettings(options);

    glutInit(&argc, argv);
    catchLostConnection(false);
    const int screenWidth = glutGet(GLUT_SCREEN_WIDTH);
    const int screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
    // Alpha planes let the picture live in the window itself; nothing tests depth. Where no
    // visual has them, the window is made without.
    const char* displayName = options.displayName.empty() ? nullptr : options.displayName.c_str();
    const unsigned plainMode = GLUT_RGBA | GLUT_DOUBLE;
    glutInitDisplayMode(desktopTakesAlphaWindow(displayName) ? plainMode | GLUT_ALPHA : plainMode);
    if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) glutInitDisplayMode(plainMode);
    // GLUT's -geometry has set the window's size and place already.
    if (options.geometry.empty() || wanted.fullScreen) {
        // Without a window manager full screen keeps the initial position as an offset.
        glutInitWindowPosition(0, 0);
        if (wanted.fullScreen)
            glutInitWindowSize(screenWidth, screenHeight);
        else
            glutInitWindowSize(wanted.width, wanted.height);
    }
    const int window = glutCreateWindow(wanted.title);
    if (wanted.fullScreen) glutFullScreen();

    glutDisplayFunc(handleDisplay);
    glutIdleFunc(idle);
    glutReshapeFunc(handleReshape);
    if (options.saver) {
        glutKeyboardFunc(saverKey);
        glutSpecialFunc(saverSpecialKey);
        glutMouseFunc(saverButton);
        glutMotionFunc(saverMotion);
        glutPassiveMotionFunc(saverMotion);
    } else {
        glutKeyboardFunc(handleKey);
        glutMotionFunc(handleMouseMove);
        glutMouseFunc(handleMouseButton);
        glutPassiveMotionFunc(handleMouseMove);
        glutSpecialFunc(handleSpecialKey);
        glutSpecialUpFunc(handleSpecialKeyUp);
    }

    catchLostConnection(true);
    if (startProgram(glutPlatform, options, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT),
                     window) != 0)
        return 1;
    saverStart = glutGet(GLUT_ELAPSED_TIME);
    // Frames run until one of them ends the program.
    glutMainLoop();
    return 0;
}
