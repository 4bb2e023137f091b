// The application log: every entry to "app.log" and, unless a hosted run asks otherwise, to
// standard output.
#pragma once

#include <string>

// Returns 0 when the line reached the file, 1 when the file could not be opened.
int logLine(const char* message);

// Whether entries are echoed to standard output (on until switched off).
void setLogEcho(bool on);
// The X screen the program draws on, set before the first entry: a program on screen N > 0
// keeps its log in "app-screenN.log", so that one program per screen keeps a whole log.
void setLogScreen(int screen);
// The file the first entry chose ("" before it): "app.log" or the screen's name, or, when a
// running program holds that one, "app-PID.log" after this process. The first entry also
// removes the "app-PID.log" files that no running program holds.
const std::string& logFileName();

// For tests: the next entry starts a fresh file again, as a new run's first entry.
void resetLogForTest();
