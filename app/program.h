// The program core: start-up, the frame and the orderly end, written once. A window backend
// (the program's own GLUT window, a host's X window, the tests' offscreen context) owns only
// its window, its events and its loop, and calls these in this order:
//   catchStopSignals, loadSettings, (the backend opens its window), startProgram, then per
//   frame paceFrame and handleDisplay (handleReshape on a new size), and endProgram at the end.
#pragma once

class AutoScale;
struct FrameTiming;
struct Options;
struct Platform;

// Why the program ends. Every reason ends the same way: "Shutting down...", the sound
// released, the window destroyed (not when the X connection is gone: it went with it),
// "Destroying window...", "Fin", then the process ends.
enum class EndReason { UserExit, StopSignal, WindowGone, ConnectionLost };

// Before the window: the settings record (or the first-run defaults) with the command line's
// overrides laid over it, so the backend can open the window the settings ask for.
void loadSettings(const Options& options);

// Once the window exists at width x height with its GL context current: installs the
// platform, takes the frame cap and render scale from the options, finds the picture's home,
// runs start-up and the first reshape, and logs "Ready...". Returns 0; 1 (with a line on
// standard error, nothing started) when the platform lacks an entry.
int startProgram(const Platform& platform, const Options& options, int width, int height);

// The options this run started with (the defaults before startProgram).
const Options& runOptions();

// One frame: the picture made current, the frame's steps, the copy into the window, the swap.
void handleDisplay();
// The window has a new size: the screen, the letterbox, the mouse's warp point and the picture.
void handleReshape(int w, int h);
// Waits until the next frame is due under the frame cap; a stop signal ends the wait at once.
void paceFrame();

// The clocks the frame pacer and the automatic render scale read (the system's unless a test
// hands its own, before startProgram).
void useFrameTiming(const FrameTiming& timing);
// The automatic render scale: the costs it was handed and what it chose.
const AutoScale& autoRenderScale();

// SIGTERM, SIGINT and SIGHUP ask for the orderly end; from then on stopRequested() is true
// and the backend's loop calls endProgram(EndReason::StopSignal) at its next turn.
void catchStopSignals();
bool stopRequested();

// The one orderly end, for every reason. Exit code 0, or 1 for a lost X connection. The test
// platform records the code and returns.
void endProgram(EndReason reason);
