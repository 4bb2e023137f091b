// The application log: every entry to its file and, unless switched off, to standard output.
#include "text/app_log.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
    int fd = -1;
    // A program clearing ended logs away may remove the name between the open and the lock:
    // the lock counts only on the file that still bears the name.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return CannotOpen;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return TakenByAnother;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return CannotOpen;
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

// "app-" digits ".log": the name a run takes after its process when another holds its own.
bool isProcessLogName(const char* name) {
    if (std::strncmp(name, "app-", 4) != 0) return false;
    const char* p = name + 4;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    return std::strcmp(p, ".log") == 0;
}

// The logs named after processes that have ended go, so that they never pile up: at most one
// log per screen stays, beside those that running programs hold (their lock tells).
void removeEndedProcessLogs(const std::string& ownPath) {
    const size_t slash = ownPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : ownPath.substr(0, slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        if (!isProcessLogName(entry->d_name) || fileName == entry->d_name) continue;
        const int fd = openat(dirfd(dir), entry->d_name,
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Removed while locked: a run that opened the name meanwhile sees, once it holds its
        // own lock, that the name is gone, and opens it afresh.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// The first entry's choice of file: the screen's name, else one after this process. A name
// that cannot be opened at all stays chosen, so that later entries go there if they can.
void chooseFile() {
    fileName = screenName();
    const std::string path = logPath(fileName.c_str());
    if (path.empty()) return;
    if (claim(path) == TakenByAnother) {
        fileName = "app-" + std::to_string(getpid()) + ".log";
        claim(logPath(fileName.c_str()));
    }
    removeEndedProcessLogs(path);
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
