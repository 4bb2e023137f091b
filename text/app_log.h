// The application log: every entry to "app.log" and, unless a hosted run asks otherwise, to
// standard output.
#pragma once

#include <string>

struct FilePlaces;

// Returns 0 when the line reached the file, 1 when the file could not be opened. Control
// characters and bytes that are not UTF-8 inside the message are written escaped (as
// logSafe does, backslashes aside), so one entry is always one line and nothing reaches a
// terminal as a control sequence; the newlines a message begins or ends with stay blank lines.
int logLine(const char* message);

// Outside text (a file name, an environment value) made safe for a log line: valid UTF-8 is
// kept; a backslash becomes "\\", a newline, carriage return or tab "\n", "\r", "\t",
// every other control character (C0, DEL, C1) and every byte that is not part of valid UTF-8
// "\x" and two lowercase hex digits ("\x1b", "\xff").
std::string logSafe(const std::string& text);

// Whether entries are echoed to standard output (on until switched off).
void setLogEcho(bool on);
// Where the log goes: handed by the entry point before the first entry.
void setLogPlaces(const FilePlaces* places);
// The X screen the program draws on, set before the first entry: a program on screen N > 0
// keeps its log in "app-screenN.log", so that one program per screen keeps a whole log.
void setLogScreen(int screen);
// The file the first entry chose ("" before it): "app.log" or the screen's name, or, when a
// running program holds that one, "app-PID.log" after this process. The first entry also
// removes the "app-PID.log" files that no running program holds.
const std::string& logFileName();

// The log of this process: the file its first entry chose and the lock it holds on it. The
// free functions above use the one instance, programLog; a fresh instance's first entry chooses
// and empties its file again, as a new run's does.
class ProgramLog {
  public:
    ProgramLog() = default;
    ~ProgramLog();
    ProgramLog(const ProgramLog&) = delete;
    // Takes the other's file and lock; its own lock is released.
    ProgramLog& operator=(ProgramLog&& other) noexcept;

    int line(const char* message);
    bool echo = true;
    int screen = 0;
    // The folder the log goes to; without places, the working folder.
    const FilePlaces* places = nullptr;
    const std::string& fileName() const { return fileName_; }

  private:
    void chooseFile();
    std::string path() const;
    bool claim(const std::string& path);
    bool started_ = false;
    std::string fileName_;
    // Held for the whole run: a lock on the log file tells a program started later that the
    // name is taken, and goes away with the process however it ends.
    int lockFd_ = -1;
};
extern ProgramLog programLog;
