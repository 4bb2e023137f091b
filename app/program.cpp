// What both front ends share: the settings this run starts with and the orderly end.
#include "app/program.h"

#include "app/options.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "core/platform.h"
#include "core/prefs_overrides.h"
#include "text/app_log.h"

void loadSettings() {
    // A short file must not leave a frozen, invisible swarm (sizes, speeds, colours at zero).
    if (prefs.loadOverDefaults(programName) != 0) {
        logLine("No Prefs found.");
        prefs.initPref();
        prefs.fullScreen = 1;
        prefs.windowWidth = FallbackWindowSize;
        prefs.windowHeight = FallbackWindowSize;
    } else {
        prefs.paused = 0;
        logLine("Loaded Prefs.");
    }
    setOverrides(programOptions, prefsOverrides);
    prefsOverrides.apply(prefs);
}

void finishProgram() {
    shutdownProgram();
    logLine("Destroying window...");
    platform.destroyWindow(windowId);
    logLine("Fin\n");
    platform.exitProcess(0);
}
