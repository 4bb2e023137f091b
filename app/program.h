// What both front ends (the GLUT window and a host's window) share: the settings as this run
// starts with them, and the orderly end.
#pragma once

// Loads the settings record (or the first-run defaults) and lays the command line's
// overrides over it.
void loadSettings();
// The orderly end: releases the sound, destroys the window, logs the closing lines and ends
// the process with exit code 0 (the test platform returns instead).
void finishProgram();
