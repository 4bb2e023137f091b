// The empty platform until a backend's start installs its own, and the tests' recording table.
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
void testSwap() {
    ++testPlatform.swapCount;
}
void testDestroyWindow(int id) {
    testPlatform.destroyedWindow = id;
}
void testExit(int code) {
    testPlatform.exitCode = code;
}
bool testKeepsPicture() {
    return testPlatform.keepsPicture;
}

constexpr Platform testPlatformTableEntries = {
    testMillis,  testSetCursor, testWarp,          testModifiers, testRedBits,     testFullScreen,
    testReshape, testSwap,      testDestroyWindow, testExit,      testKeepsPicture};
} // namespace

Platform platform{};

bool platformComplete(const Platform& p) {
    return p.elapsedMillis && p.setCursor && p.warpPointer && p.modifiers && p.redBits &&
           p.fullScreen && p.reshapeWindow && p.swapBuffers && p.destroyWindow && p.exitProcess &&
           p.keepsPicture;
}

const Platform& testPlatformTable() {
    return testPlatformTableEntries;
}

void useTestPlatform() {
    testPlatform = TestPlatformState{};
    platform = testPlatformTableEntries;
}
