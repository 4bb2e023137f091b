// Puts the shell's values and the singletons that the camera, input and scene pass read
// back to a fresh, wired state, as start-up would leave them, for tests that use globals.
#pragma once

#include <cstdlib>

#include "app/dialog_actions.h"
#include "app/dialog_definitions.h"
#include "app/options.h"
#include "app/program.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "app/wiring.h"
#include "core/random.h"
#include "dialogs/dialog_item.h"
#include "dialogs/dialog_manager.h"
#include "support/test_platform.h"
#include "text/app_log.h"

// The registry and every handed pointer, wired as start-up wires them.
inline void wireContext() {
    wireProgram();
}

inline void wireWorld() {
    resetShellState();
    useTestPlatform();
    worldSize = 1.96f;
    prefs = Prefs{};
    prefs.applyDefaults();
    frameClock = FrameClock{};
    keyState = KeyState{};
    mouseState = MouseState{};
    camera = ViewCam{};
    spotLights = SpotLights{};
    statusLabel.reset();
    statusLabel.text[0] = '\0';
    seedRandom(0);
    wanderBank.init(6);
    orbitBank.init(3);
    lightBank.init(4);
    sceneBank.init(9);
    wireContext();
}

// The dialog manager as start-up leaves it: empty, closed, wired to the input and the clock.
inline void wireDialogs() {
    DialogManager& m = dialogManager;
    m.reset();
    m.stackDepth = 0;
    m.savedCameraMode = 0;
    m.rebuildRequest = 0;
    m.openTarget = m.openFraction = m.brightness = 0;
    m.dragCurrentX = m.dragCurrentY = m.dragStartX = m.dragStartY = 0;
    m.dragBaseX = m.dragBaseY = 0;
    wireContext();
}

// The program's own start, on the recording platform, in a window of this size with the
// default settings, the test clock at 0 and the log in the working folder; frames can follow
// (they need a GL context).
inline void startProgram(int width, int height, const Options& options = Options{},
                         int window = 0) {
    wireWorld();
    resetLogForTest();
    if (startProgram(testPlatformTable(), options, width, height, window) != 0) std::abort();
}
