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
#include <utility>

#include "core/file_paths.h"

ProgramLog programLog;

namespace {
std::string screenName(int screen) {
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
void removeEndedProcessLogs(const std::string& ownPath, const std::string& ownName) {
    const size_t slash = ownPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : ownPath.substr(0, slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        if (!isProcessLogName(entry->d_name) || ownName == entry->d_name) continue;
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

// The length of the valid UTF-8 sequence at `p` (shortest form, no surrogates, at most
// U+10FFFF), 0 when there is none.
size_t utf8Length(const unsigned char* p, size_t left) {
    const unsigned char c = p[0];
    size_t n = 0;
    unsigned lowest = 0;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, lowest = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, lowest = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, lowest = 0x10000;
    else
        return 0;
    if (left < n) return 0;
    unsigned code = c & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

void appendHex(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

// One piece of text escaped; `backslashes` doubles them too (outside text, so that an
// escape can always be told from the same characters in a name).
void appendEscaped(std::string& out, const unsigned char* p, size_t n, bool backslashes) {
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' && backslashes) out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += '\\';
            out += c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
            ++i;
        } else if (const size_t len = c >= 0x80 ? utf8Length(p + i, n - i) : 0) {
            // C1 controls (U+0080 to U+009F) are sequences a terminal may act on.
            if (c == 0xC2 && p[i + 1] < 0xA0) {
                appendHex(out, p[i]);
                appendHex(out, p[i + 1]);
            } else {
                out.append(reinterpret_cast<const char*>(p + i), len);
            }
            i += len;
        } else {
            appendHex(out, c);
            ++i;
        }
    }
}

// The message as it is written: the newlines it begins and ends with kept, the rest escaped.
std::string lineOf(const char* message) {
    const size_t n = std::strlen(message);
    size_t first = 0, last = n;
    while (first < n && message[first] == '\n')
        ++first;
    while (last > first && message[last - 1] == '\n')
        --last;
    std::string out(message, first);
    appendEscaped(out, reinterpret_cast<const unsigned char*>(message) + first, last - first,
                  false);
    out.append(message + last, n - last);
    return out;
}

// The most of `text` that fits `room` bytes without splitting an escape or a UTF-8 sequence.
size_t cutPoint(const std::string& text, size_t room) {
    if (text.size() <= room) return text.size();
    size_t at = 0;
    while (at < text.size()) {
        size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '\\' && at + 1 < text.size())
            len = text[at + 1] == 'x' ? 4 : 2;
        else if (c >= 0x80)
            len = utf8Length(reinterpret_cast<const unsigned char*>(&text[at]), text.size() - at);
        if (len == 0) len = 1;
        if (at + len > room) break;
        at += len;
    }
    return at;
}
} // namespace

std::string logSafe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, reinterpret_cast<const unsigned char*>(text.data()), text.size(), true);
    return out;
}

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
    int fd = -1;
    // A program clearing ended logs away may remove the name between the open and the lock:
    // the lock counts only on the file that still bears the name.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return true;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return false;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return true;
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
    const std::string screenPath = path();
    if (screenPath.empty()) return;
    if (!claim(screenPath)) {
        fileName_ = "app-" + std::to_string(getpid()) + ".log";
        claim(path());
    }
    removeEndedProcessLogs(screenPath, fileName_);
}

std::string ProgramLog::path() const {
    return places ? logPath(*places, fileName_.c_str()) : fileName_;
}

int ProgramLog::line(const char* raw) {
    const std::string text = lineOf(raw ? raw : "");
    const char* message = text.c_str();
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
    char buffer[200];
    const size_t keep = cutPoint(text, 198);
    std::memcpy(buffer, message, keep);
    buffer[keep] = '\n';
    buffer[keep + 1] = '\0';
    std::fputs(buffer, f);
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
