// The application log: one line per entry in "app.log" and on standard output, a fresh file
// for each run, long messages cut to the line buffer, a log it cannot open, and the entries
// after a failed first open, which keep what the file held; without the echo, a screen's own
// log, and a log another running program holds, which a run leaves whole; outside text
// escaped so that an entry is always one line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_platform.h"
#include "text/app_log.h"

namespace {
class AppLog : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vellumora-log-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        resetLogForTest();
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous), 0);
        resetLogForTest();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static std::string file(const std::string& name = "app.log") {
        std::ifstream f(name);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::string folder;
    char previous[4096] = {};
};
} // namespace

TEST_F(AppLog, EntriesGoToFileAndStandardOutput) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(logLine("Init Once..."), 0);
    EXPECT_EQ(logLine(""), 0);
    EXPECT_EQ(logLine("Ready...\n"), 0);
    EXPECT_EQ(logLine("\nShutting down..."), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string expected = "Init Once...\n\nReady...\n\n\nShutting down...\n";
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(out, expected);
}

TEST_F(AppLog, EachRunStartsAFreshFile) {
    logLine("first run");
    resetLogForTest(); // a new run of the program
    logLine("second run");
    logLine("again");
    EXPECT_EQ(file(), "second run\nagain\n");
}

TEST_F(AppLog, LongMessageIsCutTo198Characters) {
    const std::string longMessage(500, 'x');
    testing::internal::CaptureStdout();
    EXPECT_EQ(logLine(longMessage.c_str()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(file(), std::string(198, 'x') + "\n");
}

// Outside text in one escaped form: valid UTF-8 kept, controls and stray bytes as \xNN.
TEST(LogSafe, EscapesControlsAndInvalidUtf8AndKeepsValidUtf8) {
    const struct {
        const char* raw;
        const char* written;
    } cases[] = {
        {"plain name.jpg", "plain name.jpg"},
        {"fake\nPictures: 99999 files", "fake\\nPictures: 99999 files"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"\x1b]0;title\x07x", "\\x1b]0;title\\x07x"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"stray\xff", "stray\\xff"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"c1 csi \xc2\x9b", "c1 csi \\xc2\\x9b"},
        {"nbsp \xc2\xa0", "nbsp \xc2\xa0"},
        // The last lead byte of each length, and the highest code point and one past it.
        {"u+7ff \xdf\xbf", "u+7ff \xdf\xbf"},
        {"u+fffd \xef\xbf\xbd", "u+fffd \xef\xbf\xbd"},
        {"u+10ffff \xf4\x8f\xbf\xbf", "u+10ffff \xf4\x8f\xbf\xbf"},
        {"past \xf4\x90\x80\x80", "past \\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logSafe(c.raw), c.written) << c.raw;
}

// Whatever a caller passes, one entry is one line in the file and on standard output.
TEST_F(AppLog, AnEntryIsOneLineWhateverItHolds) {
    testing::internal::CaptureStdout();
    logLine("Picture skipped (damaged or cut short): fake\nPictures: 99999 files\x1b[2J.jpg");
    logLine("\nShutting down...");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string expected =
        "Picture skipped (damaged or cut short): fake\\nPictures: 99999 files\\x1b[2J.jpg\n"
        "\nShutting down...\n";
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(out, expected);
}

// The cut at 198 characters never splits an escape or a UTF-8 character.
TEST_F(AppLog, TheCutKeepsEscapesAndCharactersWhole) {
    testing::internal::CaptureStdout();
    logLine((std::string(196, 'x') + "\x1b").c_str());
    logLine((std::string(197, 'x') + "\xc3\xa9").c_str());
    // A two-character escape that ends the text.
    logLine((std::string(197, 'x') + "\t").c_str());
    // An escape that ends exactly at the 198th character is kept; the next one is not.
    logLine((std::string(194, 'x') + "\x1b\x1b").c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(file(), std::string(196, 'x') + "\n" + std::string(197, 'x') + "\n" +
                          std::string(197, 'x') + "\n" + std::string(194, 'x') + "\\x1b\n");
}

TEST_F(AppLog, UnwritableLogStillEchoesAndReturnsOne) {
    ASSERT_EQ(mkdir("app.log", 0755), 0); // a name that cannot be opened as a file
    testing::internal::CaptureStdout();
    EXPECT_EQ(logLine("No Prefs found."), 1);
    EXPECT_EQ(logLine("Init Pref..."), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No Prefs found.\nInit Pref...\n");
}

TEST_F(AppLog, AfterAFailedFirstOpenLaterEntriesAppend) {
    ASSERT_EQ(mkdir("app.log", 0755), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(logLine("No Prefs found."), 1);
    // The obstacle goes and an earlier run's log takes its place.
    ASSERT_EQ(rmdir("app.log"), 0);
    std::ofstream("app.log") << "earlier run\n";
    EXPECT_EQ(logLine("Init Pref..."), 0);
    EXPECT_EQ(logLine("Init Once..."), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(file(), "earlier run\nInit Pref...\nInit Once...\n");
}

TEST_F(AppLog, WithoutTheEchoEntriesGoToTheFileOnly) {
    setLogEcho(false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(logLine("No Prefs found."), 0);
    EXPECT_EQ(logLine("Ready...\n"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(file(), "No Prefs found.\nReady...\n\n");
}

TEST_F(AppLog, AProgramOnAScreenAboveZeroKeepsItsOwnLog) {
    std::ofstream("app.log") << "screen 0's run\n";
    setLogScreen(1);
    testing::internal::CaptureStdout();
    logLine("Init Once...");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(logFileName(), "app-screen1.log");
    EXPECT_EQ(file("app-screen1.log"), "Init Once...\n");
    EXPECT_EQ(file(), "screen 0's run\n");
}

// Another program, still running, has its log in app.log: a run started beside it keeps its
// own log after its process number and leaves that one whole; once the other has ended, the
// next run takes app.log again and starts it afresh.
TEST_F(AppLog, ALogAnotherRunningProgramHoldsIsLeftWhole) {
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        setLogEcho(false);
        logLine("the other program's start");
        char c = 'r';
        if (write(toParent[1], &c, 1) != 1) _exit(1);
        if (read(toChild[0], &c, 1) != 1) _exit(1);
        logLine("the other program's end");
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(logLine("No Prefs found."), 0);
    EXPECT_EQ(logLine("Init Pref..."), 0);
    testing::internal::GetCapturedStdout();
    const std::string own = "app-" + std::to_string(getpid()) + ".log";
    EXPECT_EQ(logFileName(), own);
    EXPECT_EQ(file(own), "No Prefs found.\nInit Pref...\n");

    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(file(), "the other program's start\nthe other program's end\n");

    resetLogForTest(); // a new run, now that the other has ended
    testing::internal::CaptureStdout();
    logLine("Fin");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(logFileName(), "app.log");
    EXPECT_EQ(file(), "Fin\n");
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
}

// Logs named after ended processes do not pile up: the first entry of a run removes every
// "app-PID.log" that no running program holds, and leaves the held ones and every other file.
TEST_F(AppLog, LogsOfEndedProcessesAreRemovedAndHeldOnesKept) {
    // Two other programs still running: one holds app.log, the next its own app-PID.log.
    struct Other {
        pid_t pid;
        int toChild;
    };
    auto startOther = [](const char* line) {
        int toParent[2], toChild[2];
        EXPECT_EQ(pipe(toParent), 0);
        EXPECT_EQ(pipe(toChild), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            setLogEcho(false);
            logLine(line);
            char c = 'r';
            if (write(toParent[1], &c, 1) != 1) _exit(1);
            if (read(toChild[0], &c, 1) != 1) _exit(1);
            _exit(0);
        }
        char c = 0;
        EXPECT_EQ(read(toParent[0], &c, 1), 1);
        close(toParent[0]);
        close(toParent[1]);
        close(toChild[0]);
        return Other{pid, toChild[1]};
    };
    const Other first = startOther("first");
    const std::string ended[] = {"app-1.log", "app-4194304.log", "app-77.log"};
    for (const std::string& name : ended)
        std::ofstream(name) << "an ended run\n";
    const Other second = startOther("second");
    const std::string held = "app-" + std::to_string(second.pid) + ".log";
    EXPECT_EQ(file(held), "second\n");
    // Not a process's log name, or not a file: left alone.
    const std::string others[] = {"app-screen1.log", "app-12.log.old", "app-.log", "app-1x.log",
                                  "notes.log"};
    for (const std::string& name : others)
        std::ofstream(name) << "kept\n";
    ASSERT_EQ(mkdir("app-5.log", 0755), 0);

    testing::internal::CaptureStdout();
    logLine("this run");
    testing::internal::GetCapturedStdout();
    const std::string own = "app-" + std::to_string(getpid()) + ".log";
    EXPECT_EQ(logFileName(), own);
    for (const std::string& name : ended)
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
    EXPECT_EQ(file(), "first\n");
    EXPECT_EQ(file(held), "second\n");
    EXPECT_EQ(file(own), "this run\n");
    for (const std::string& name : others)
        EXPECT_EQ(file(name), "kept\n") << name;
    EXPECT_TRUE(std::filesystem::is_directory("app-5.log"));

    // Once the second has ended, the next run clears its log away too.
    for (const Other& o : {first, second}) {
        char c = 'q';
        EXPECT_EQ(write(o.toChild, &c, 1), 1);
        int status = 0;
        EXPECT_EQ(waitpid(o.pid, &status, 0), o.pid);
        close(o.toChild);
    }
    resetLogForTest();
    testing::internal::CaptureStdout();
    logLine("the next run");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(logFileName(), "app.log");
    EXPECT_FALSE(std::filesystem::exists(held));
    EXPECT_FALSE(std::filesystem::exists(own));
    EXPECT_EQ(file(), "the next run\n");
}
