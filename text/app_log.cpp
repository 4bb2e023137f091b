// The application log: every entry to its file and, unless switched off, to standard output.
#include "text/app_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/file_paths.h"

namespace {
int logStarted = 0;
bool echo = true;
int screen = 0;
std::string fileName;
// Held for the whole run: a lock on the log file tells a program started later that the
// name is taken, and goes away with the process however it ends.
int lockFd = -1;

enum Claim { Claimed, CannotOpen, TakenByAnother };

// Opens the file without emptying it, and empties it only once this process holds its lock:
// a run never empties the log of another program that is still running.
Claim claim(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return CannotOpen;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return TakenByAnother;
    }
    if (ftruncate(fd, 0) != 0) {
        // A file that cannot be emptied still takes the entries, after what it held.
    }
    lockFd = fd;
    return Claimed;
}

std::string screenName() {
    if (screen <= 0) return mainLogName;
    return "app-screen" + std::to_string(screen) + ".log";
}

// The first entry's choice of file: the screen's name, else one after this process. A name
// that cannot be opened at all stays chosen, so that later entries go there if they can.
void chooseFile() {
    fileName = screenName();
    if (logPath(fileName.c_str()).empty()) return;
    if (claim(logPath(fileName.c_str())) != TakenByAnother) return;
    fileName = "app-" + std::to_string(getpid()) + ".log";
    claim(logPath(fileName.c_str()));
}
} // namespace

int logLine(const char* message) {
    if (!message) message = "";
    if (echo) {
        std::fputs(message, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (!logStarted) chooseFile();
    logStarted = 1;
    // The file is opened for every entry and never held open for writing.
    FILE* f = std::fopen(logPath(fileName.c_str()).c_str(), "a");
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

void setLogEcho(bool on) {
    echo = on;
}

void setLogScreen(int s) {
    screen = s;
}

const std::string& logFileName() {
    return fileName;
}

void resetLogForTest() {
    logStarted = 0;
    fileName.clear();
    screen = 0;
    echo = true;
    if (lockFd >= 0) close(lockFd);
    lockFd = -1;
}
