// The shell's process-wide values, listed once: each row is declared, defined and put back
// to its start value from this list (tests run many programs in one process).
#pragma once

#include "effects/capture_state.h"

// X(type, name, start value)
#define VELLUMORA_SHELL_STATE(X)                                                                   \
    /* entry, window and callbacks */                                                              \
    X(int, windowId, 0)                                                                            \
    X(int, glErrorCount, 0)                                                                        \
    /* frame pipeline and capture */                                                               \
    X(CaptureState, captureState, CaptureIdle)                                                     \
    X(float, exitStartTime, 0)                                                                     \
    X(int, helpShown, 0)                                                                           \
    X(float, pulseStart, 0)                                                                        \
    X(float, nextPulseStart, 0)                                                                    \
    X(double, lastClearCheck, 0)                                                                   \
    X(double, lastClearOff, 0)                                                                     \
    X(float, skipPhase, 0)                                                                         \
    X(float, skipDirection, 1.0f)                                                                  \
    /* start-up */                                                                                 \
    X(float, worldSize, 0)                                                                         \
    /* keys and mouse */                                                                           \
    X(int, dialogsOpen, 0)                                                                         \
    X(int, letterboxPhase, 0)                                                                      \
    /* intro title */                                                                              \
    X(int, introSoundStarted, 0)                                                                   \
    X(int, introChannel, -1)                                                                       \
    /* overlay pass and screens; when the lightmap was last regenerated (wall-clock s) */          \
    X(int, basicsShown, 0)                                                                         \
    X(float, lastLightmapTime, 0)                                                                  \
    /* scene sequencer and automatic changes */                                                    \
    X(int, stepIndex, -1)                                                                          \
    X(float, stepEnd, 0)                                                                           \
    X(int, introDone, 0)                                                                           \
    X(float, splinterEnd, 0)                                                                       \
    X(float, lastSplinterTime, 20.0f)                                                              \
    X(float, lastLightmapChange, 20.0f)                                                            \
    X(float, lastSkipTime, 30.0f)                                                                  \
    /* the step back of `now` that the sequencer made and the next frame's clock update            \
       shows; the frame moves a running exit fade's start with it */                               \
    X(float, clockStepBack, 0)                                                                     \
    /* the dialog actions' own state */                                                            \
    X(float, previousScale, 1.0f)                                                                  \
    X(float, previousOffset, 1.0f)                                                                 \
    X(float, lastCricketTime, 0)

#define VELLUMORA_DECLARE_SHELL_VALUE(type, name, start) extern type name;
VELLUMORA_SHELL_STATE(VELLUMORA_DECLARE_SHELL_VALUE)
#undef VELLUMORA_DECLARE_SHELL_VALUE

// Puts every process-wide value above back to its start value, and the command line's
// overrides with them.
void resetShellState();
