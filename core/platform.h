// The platform seam: the few window-system services the program needs outside app/.
// Each window backend hands its table to the program's start, which refuses a table with an
// empty entry; until then every entry is empty. Tests install the recording table below
// (a settable clock and recorded calls).
#pragma once

enum PlatformCursor { CursorNone = 0, CursorArrow = 1 };

// Modifier bits, the same values GLUT uses.
enum PlatformModifier { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

struct Platform {
    int (*elapsedMillis)();
    void (*setCursor)(int cursor);
    void (*warpPointer)(int x, int y);
    int (*modifiers)();
    int (*redBits)();
    void (*fullScreen)();
    void (*reshapeWindow)(int w, int h);
    void (*swapBuffers)();
    void (*destroyWindow)(int windowId);
    // Ends the process; the test platform records the code and returns.
    void (*exitProcess)(int code);
    // Whether the window has alpha planes and keeps its back buffer through a swap, so that
    // frames can draw straight into it (asked once, at start-up, with the context current).
    bool (*keepsPicture)();
};

// Whether every entry of the table is filled.
bool platformComplete(const Platform& p);

extern Platform platform;

// State behind the default (test) platform.
struct TestPlatformState {
    int millis = 0;
    int cursor = -1;
    int warpX = -1, warpY = -1;
    int warpCount = 0;
    int modifiers = 0;
    int redBits = 8;
    int fullScreenCount = 0;
    int reshapeW = 0, reshapeH = 0;
    int swapCount = 0;
    int destroyedWindow = -1;
    int exitCode = -1;
    bool keepsPicture = true;
};
extern TestPlatformState testPlatform;

// The recording table, whose entries read and write testPlatform.
const Platform& testPlatformTable();
// Installs the recording table and clears its state.
void useTestPlatform();
