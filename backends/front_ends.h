// The two front ends over the same start-up, frame and shutdown: the program's own GLUT
// window, and a window another program owns (a screensaver host), drawn through Xlib and GLX.
#pragma once

struct Options;

// Never return while the program runs; the orderly end leaves from inside a frame.
int runGlutFront(int argc, char** argv, const Options& options);
// Returns 2 for a window that is not there, 1 when the display or GL cannot be had.
int runHostedFront(const Options& options);
