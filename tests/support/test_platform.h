// The tests' platform table: a settable clock and recorded calls, installed in place of a
// window backend's.
#pragma once

#include "app/singletons.h"
#include "core/platform.h"
#include "text/app_log.h"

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
inline TestPlatformState testPlatform;

// The recording table, whose entries read and write testPlatform.
inline const Platform& testPlatformTable() {
    static const Platform table = {
        [] { return testPlatform.millis; },
        [](int c) { testPlatform.cursor = c; },
        [](int x, int y) {
            testPlatform.warpX = x;
            testPlatform.warpY = y;
            ++testPlatform.warpCount;
        },
        [] { return testPlatform.modifiers; },
        [] { return testPlatform.redBits; },
        [] { ++testPlatform.fullScreenCount; },
        [](int w, int h) {
            testPlatform.reshapeW = w;
            testPlatform.reshapeH = h;
        },
        [] { ++testPlatform.swapCount; },
        [](int id) { testPlatform.destroyedWindow = id; },
        // The process goes on: the code is recorded.
        [](int code) { testPlatform.exitCode = code; },
        [] { return testPlatform.keepsPicture; },
    };
    return table;
}

// Installs the recording table as the program's and clears its state.
inline void useTestPlatform() {
    testPlatform = TestPlatformState{};
    platform = testPlatformTable();
}

// The next log entry starts a fresh file again, as a new run's first entry.
inline void resetLogForTest() {
    programLog = ProgramLog{};
}
