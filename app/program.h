// The program core as a window backend sees it: everything a backend calls, and nothing
// else. A backend (the program's own GLUT window, a host's X window, the tests' offscreen
// context) owns only its window, its events and its loop, supplies the platform table
// (core/platform.h), and calls these in this order:
//   catchStopSignals; loadSettings and its window's opening, in either order (the hosted
//   backend opens the host's window first, to name the log after its screen); startProgram, then
//   per frame paceFrame and handleDisplay (handleReshape on a new size, the input calls below for
//   its events), and endProgram at the end.
#pragma once

class AutoScale;
struct FrameTiming;
struct Options;
struct Platform;

// The window the settings ask for: full screen, or a window of this size (a size that makes
// no sense already mended to 450 x 450), and its title.
struct WindowRequest {
    bool fullScreen;
    int width;
    int height;
    const char* title;
};

// Why the program ends. Every reason ends the same way, in both X backends: "Shutting
// down...", the pictures' loader stopped, the sound released, "Destroying window...", the
// window destroyed (not when the X connection is gone: it went with it), "Fin", then the
// process ends. A window closed by the window manager is not among them: GLUT ends the
// process itself then, as it does by default.
enum class EndReason { UserExit, StopSignal, WindowGone, ConnectionLost };

// Before the window: the settings record (or the first-run defaults) with the command line's
// overrides laid over it, so the backend can open the window the settings ask for.
WindowRequest loadSettings(const Options& options);

// Once the window exists at width x height with its GL context current: installs the
// platform, wires the program (app/wiring.h), takes the frame cap and render scale from the
// options, finds the picture's home, runs start-up and the first reshape, and logs
// "Ready...". Returns 0; 1 (with a line on standard error, nothing started) when the platform
// lacks an entry or the wiring a link.
// windowId is the backend's name for its window, handed back to its destroyWindow entry.
int startProgram(const Platform& platform, const Options& options, int width, int height,
                 int windowId = 0);

// For a backend's keepsPicture entry: whether the current window keeps its back buffer
// through this swap and has 8 alpha bits (drawn, swapped and read back twice, at start-up).
bool pictureSurvivesSwap(void (*swap)());

// The options this run started with (the defaults before startProgram).
const Options& runOptions();

// One frame: the picture made current, the frame's steps, the copy into the window, the swap.
void handleDisplay();
// The window has a new size: the screen, the letterbox, the mouse's warp point and the picture.
void handleReshape(int w, int h);
// The backend's input events, in window pixels with y growing downward (GLUT's values for
// keys, special keys, buttons and button states): recorded, and acted on at once; what they
// change shows in the next frame.
void handleKey(unsigned char key, int x, int y);
void handleSpecialKey(int key, int x, int y);
void handleSpecialKeyUp(int key, int x, int y);
void handleMouseButton(int button, int state, int x, int y);
void handleMouseMove(int x, int y);

// Waits until the next frame is due under the frame cap; a stop signal ends the wait at once.
void paceFrame();
// The frame cap in force, frames a second (0 for none): the options' cap, or the lower rate
// the automatic render scale has stepped down to, which a backend pacing by its own clock
// must keep too.
int frameCapInForce();

// The clocks the frame pacer and the automatic render scale read (the system's unless a test
// hands its own, before startProgram).
void useFrameTiming(const FrameTiming& timing);
// The automatic render scale: the costs it was handed and what it chose.
const AutoScale& autoRenderScale();

// SIGTERM, SIGINT and SIGHUP ask for the orderly end; from then on stopRequested() is true
// and the backend's loop calls endProgram(EndReason::StopSignal) at its next turn.
void catchStopSignals();
bool stopRequested();

// The one orderly end, for every reason. Exit code 0, or 1 for a lost X connection, through
// the platform's exitProcess (a test's table records the code and returns).
void endProgram(EndReason reason);
