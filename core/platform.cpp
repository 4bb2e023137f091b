// Default platform: a settable clock and recorded calls, used until the program installs GLUT.
#include "core/platform.h"

TestPlatformState testPlatform;

namespace {
int testMillis() {
    return testPlatform.millis;
}
void testSetCursor(int c) {
    testPlatform.cursor = c;
}
void testWarp(int x, int y) {
    testPlatform.warpX = x;
    testPlatform.warpY = y;
    ++testPlatform.warpCount;
}
int testModifiers() {
    return testPlatform.modifiers;
}
int testRedBits() {
    return testPlatform.redBits;
}
void testFullScreen() {
    ++testPlatform.fullScreenCount;
}
void testReshape(int w, int h) {
    testPlatform.reshapeW = w;
    testPlatform.reshapeH = h;
}
int testScreenWidth() {
    return testPlatform.screenW;
}
int testScreenHeight() {
    return testPlatform.screenH;
}
void testPostRedisplay() {
    ++testPlatform.redisplayCount;
}
void testSwap() {
    ++testPlatform.swapCount;
}
void testDestroyWindow(int id) {
    testPlatform.destroyedWindow = id;
}
void testExit(int code) {
    testPlatform.exitCode = code;
}

constexpr Platform testPlatformTable = {
    testMillis,     testSetCursor,     testWarp,        testModifiers,    testRedBits,
    testFullScreen, testReshape,       testScreenWidth, testScreenHeight, testPostRedisplay,
    testSwap,       testDestroyWindow, testExit};
} // namespace

Platform platform = testPlatformTable;

void useTestPlatform() {
    testPlatform = TestPlatformState{};
    platform = testPlatformTable;
}
