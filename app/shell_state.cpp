// The shell's process-wide values, in one place so a test can put them back.
#include "app/shell.h"
#include "core/prefs_overrides.h"
#include "textures/lightmap.h"

int windowId = 0;
int glErrorCount = 0;
int captureState = CaptureIdle;
float exitStartTime = 0;
int helpShown = 0;
float pulseStart = 0;
float nextPulseStart = 0;
double lastClearCheck = 0;
double lastClearOff = 0;
float skipPhase = 0;
float skipDirection = 1.0f;
float worldSize = 0;
int dialogsOpen = 0;
int letterboxPhase = 0;
int introSoundStarted = 0;
int introChannel = -1;
int basicsShown = 0;
int stepIndex = -1;
float stepEnd = 0;
int introDone = 0;
float splinterEnd = 0;
float lastSplinterTime = 20.0f;
float lastLightmapChange = 20.0f;
float lastSkipTime = 30.0f;
float lastLightmapTime = 0;
float previousScale = 1.0f;
float previousOffset = 1.0f;
float lastCricketTime = 0;

void resetShellState() {
    prefsOverrides.clear();
    windowId = 0;
    glErrorCount = 0;
    captureState = CaptureIdle;
    exitStartTime = 0;
    helpShown = 0;
    pulseStart = 0;
    nextPulseStart = 0;
    lastClearCheck = 0;
    lastClearOff = 0;
    skipPhase = 0;
    skipDirection = 1.0f;
    worldSize = 0;
    dialogsOpen = 0;
    letterboxPhase = 0;
    introSoundStarted = 0;
    introChannel = -1;
    basicsShown = 0;
    stepIndex = -1;
    stepEnd = 0;
    introDone = 0;
    splinterEnd = 0;
    lastSplinterTime = 20.0f;
    lastLightmapChange = 20.0f;
    lastSkipTime = 30.0f;
    lastLightmapTime = 0;
    previousScale = 1.0f;
    previousOffset = 1.0f;
    lastCricketTime = 0;
}
