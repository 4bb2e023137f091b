// The platform seam: the few window-system services the program needs from its window
// backend. Each backend hands its table to the program's start, which refuses a table with
// an empty entry and hands the table to the objects below the program core that use it.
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
