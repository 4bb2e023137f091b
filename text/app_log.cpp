// The application log: every entry to standard output and to "app.log".
#include "text/app_log.h"

#include <cstdio>
#include <cstring>

#include "core/file_paths.h"

namespace {
int logStarted = 0;
}

int logLine(const char* message) {
    if (!message) message = "";
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // The first entry of a run empties the file; the file is never held open.
    FILE* f = std::fopen(logPath().c_str(), logStarted ? "a" : "w");
    logStarted = 1;
    if (!f) return 1;
    // Longer messages are cut so the line never runs past its buffer.
    char line[200];
    const size_t n = std::strlen(message);
    const size_t keep = n < 198 ? n : 198;
    std::memcpy(line, message, keep);
    line[keep] = '\n';
    line[keep + 1] = '\0';
    std::fputs(line, f);
    std::fflush(f);
    std::fclose(f);
    return 0;
}

void resetLogForTest() {
    logStarted = 0;
}
