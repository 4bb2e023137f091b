// The application log: one line per entry in "app.log" and on standard output, a fresh file
// for each run, long messages cut to the line buffer, a log it cannot open, and the entries
// after a failed first open, which keep what the file held.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
    static std::string file() {
        std::ifstream f("app.log");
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
