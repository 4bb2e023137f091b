// The application log: every entry to standard output and to "app.log".
#pragma once

// Returns 0 when the line reached the file, 1 when the file could not be opened.
int logLine(const char* message);
// For tests: the next entry starts a fresh file again.
void resetLogForTest();
