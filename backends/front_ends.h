// The front ends over the same start-up, frame and shutdown: the program's own GLUT window, a
// window another program owns (a screensaver host) drawn through Xlib and GLX, and surfaces on
// a Wayland compositor (its own window, the saver's, the wallpaper's) drawn through EGL.
#pragma once

struct Options;

// Never return while the program runs; the orderly end leaves from inside a frame.
int runGlutFront(int argc, char** argv, const Options& options);
// Returns 2 for a window that is not there, 1 when the display or GL cannot be had.
int runHostedFront(const Options& options);
// What runWaylandFront returns, having printed nothing, when no compositor answers and the
// caller may use X instead.
constexpr int WaylandUnreachable = -1;
// Never returns while the program runs. Returns 1 (with a line on standard error) when no
// compositor answers or it cannot show what was asked for; WaylandUnreachable instead when
// fallbackToX and no compositor answers.
int runWaylandFront(const Options& options, bool fallbackToX);
