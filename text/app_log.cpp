// The application log: every entry to its file and, unless switched off, to standard output.
#include "text/app_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/file_paths.h"

ProgramLog programLog;

namespace {
std::string screenName(int screen) {
    if (screen <= 0) return mainLogName;
    return "app-screen" + std::to_string(screen) + ".log";
}
} // namespace

ProgramLog::~ProgramLog() {
    if (lockFd_ >= 0) close(lockFd_);
}

ProgramLog& ProgramLog::operator=(ProgramLog&& other) noexcept {
    if (this == &other) return *this;
    if (lockFd_ >= 0) close(lockFd_);
    echo = other.echo;
    screen = other.screen;
    started_ = other.started_;
    fileName_ = std::move(other.fileName_);
    places = other.places;
    lockFd_ = std::exchange(other.lockFd_, -1);
    return *this;
}

// Opens the file without emptying it, and empties it only once this process holds its lock:
// a run never empties the log of another program that is still running. False when another
// program holds it.
bool ProgramLog::claim(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    if (ftruncate(fd, 0) != 0) {
        // A file that cannot be emptied still takes the entries, after what it held.
    }
    lockFd_ = fd;
    return true;
}

// The first entry's choice of file: the screen's name, else one after this process. A name
// that cannot be opened at all stays chosen, so that later entries go there if they can.
void ProgramLog::chooseFile() {
    fileName_ = screenName(screen);
    if (path().empty()) return;
    if (claim(path())) return;
    fileName_ = "app-" + std::to_string(getpid()) + ".log";
    claim(path());
}

std::string ProgramLog::path() const {
    return places ? logPath(*places, fileName_.c_str()) : fileName_;
}

int ProgramLog::line(const char* message) {
    if (!message) message = "";
    if (echo) {
        std::fputs(message, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (!started_) chooseFile();
    started_ = true;
    // The file is opened for every entry and never held open for writing.
    FILE* f = std::fopen(path().c_str(), "a");
    if (!f) return 1;
    // Longer messages are cut so the line never runs past its buffer.
    char text[200];
    const size_t n = std::strlen(message);
    const size_t keep = n < 198 ? n : 198;
    std::memcpy(text, message, keep);
    text[keep] = '\n';
    text[keep + 1] = '\0';
    std::fputs(text, f);
    std::fflush(f);
    std::fclose(f);
    return 0;
}

int logLine(const char* message) {
    return programLog.line(message);
}

void setLogEcho(bool on) {
    programLog.echo = on;
}

void setLogPlaces(const FilePlaces* places) {
    programLog.places = places;
}

void setLogScreen(int s) {
    programLog.screen = s;
}

const std::string& logFileName() {
    return programLog.fileName();
}
