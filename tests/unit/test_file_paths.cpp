// Where data is read and settings and the log are written: the run folder, the executable's
// folder, an installed prefix, --data, the XDG folders and their defaults, and folders that
// cannot be written; each case in real temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/file_paths.h"
#include "core/prefs.h"

namespace fs = std::filesystem;

namespace {

// Checks how the program picks its folders by handing findPlaces made-up inputs and a small folder
// tree in place of the real environment. A folder counts as holding data here once it contains
// font_256.bmp. The resulting FilePlaces then goes to preparePlaces, which makes the folders and
// returns problems as text, empty when there are none, and to the helpers that join names to it.
// Saving a Prefs record goes through the global filePlaces, so tests assign it first and the
// fixture puts the old value back. Every test works under its own temporary root.
class FilePathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vellumora-paths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        saved = filePlaces;
    }
    void TearDown() override {
        filePlaces = saved;
        std::error_code ec;
        // Folders made read-only by a case must be writable again to be removed.
        for (const auto& e : fs::recursive_directory_iterator(root, ec))
            if (e.is_directory()) chmod(e.path().c_str(), 0755);
        // The walk above visits what is inside the root but not the root itself, so it gets its
        // own call. The error_code forms keep a failed clean-up from throwing out of TearDown.
        chmod(root.c_str(), 0755);
        fs::remove_all(root, ec);
    }
    std::string folder(const std::string& rel) {
        const std::string p = root + "/" + rel;
        fs::create_directories(p);
        return p;
    }
    std::string withData(const std::string& rel) {
        const std::string p = folder(rel);
        // The file's presence is what matters to these tests, so two bytes are enough and no real
        // picture is needed.
        std::ofstream(p + "/font_256.bmp") << "BM";
        return p;
    }
    PlaceInputs inputs(const std::string& work, const std::string& exe) {
        PlaceInputs in;
        in.workDir = work;
        in.exePath = exe;
        // The home folder is named but not created, so tests can tell whether a run made anything
        // in it. The override and the XDG values stay empty, which stands for not given.
        in.home = root + "/home";
        return in;
    }
    std::string root;
    FilePlaces saved;
};

TEST_F(FilePathsTest, RunFolderKeepsEverythingBesideTheData) {
    const std::string run = withData("run");
    const FilePlaces p = findPlaces(inputs(run, root + "/elsewhere/bin/vellumora"));
    EXPECT_EQ(p.dataSource, DataWorkFolder);
    // Names stay relative to the working folder, exactly as before.
    EXPECT_EQ(p.dataDir, "");
    EXPECT_EQ(p.configDir, "");
    EXPECT_EQ(p.stateDir, "");
    // Nothing to make there, and nothing to say about it.
    EXPECT_EQ(preparePlaces(p), "");
    // Settings and log stay in the run folder, so nothing may appear under home, not even an empty
    // folder.
    EXPECT_FALSE(fs::exists(root + "/home"));
}

TEST_F(FilePathsTest, ExecutableFolderWhenStartedElsewhere) {
    const std::string exeDir = withData("build/run");
    const std::string work = folder("scratch");
    // The working folder exists but holds no data, which sends the search on to the executable's
    // folder. Settings and log then go under home and not next to the program.
    const FilePlaces p = findPlaces(inputs(work, exeDir + "/vellumora"));
    EXPECT_EQ(p.dataSource, DataExeFolder);
    EXPECT_EQ(p.dataDir, exeDir);
    EXPECT_EQ(p.configDir, root + "/home/.config/vellumora");
    EXPECT_EQ(p.stateDir, root + "/home/.local/state/vellumora");
}

TEST_F(FilePathsTest, InstalledPrefixFoundFromTheExecutable) {
    folder("prefix/bin");
    const std::string share = withData("prefix/share/vellumora");
    // The installed data is found relative to the executable: from prefix/bin up one level and
    // down into share/vellumora. prefix/bin is created without data so that it does not match
    // first.
    const FilePlaces p = findPlaces(inputs(folder("scratch"), root + "/prefix/bin/vellumora"));
    EXPECT_EQ(p.dataSource, DataInstalled);
    EXPECT_EQ(p.dataDir, share);
    EXPECT_EQ(p.configDir, root + "/home/.config/vellumora");
}

TEST_F(FilePathsTest, TheExecutablesFolderComesBeforeTheInstalledOne) {
    const std::string bin = withData("prefix/bin");
    // Both places hold data, so the result depends on the order of the search alone.
    withData("prefix/share/vellumora");
    const FilePlaces p = findPlaces(inputs(folder("scratch"), bin + "/vellumora"));
    EXPECT_EQ(p.dataSource, DataExeFolder);
    EXPECT_EQ(p.dataDir, bin);
}

TEST_F(FilePathsTest, DataOptionWinsOverEveryFolder) {
    const std::string run = withData("run");
    const std::string given = withData("given");
    PlaceInputs in = inputs(folder("scratch"), run + "/vellumora");
    in.dataOverride = given;
    FilePlaces p = findPlaces(in);
    EXPECT_EQ(p.dataSource, DataGiven);
    EXPECT_EQ(p.dataDir, given);
    EXPECT_EQ(p.configDir, root + "/home/.config/vellumora");
    // Given and started in a run folder, the run folder keeps its settings and log.
    in.workDir = run;
    // The override decides where data is read, while the working folder still decides about
    // settings and log: since it holds data itself, both stay relative to it.
    p = findPlaces(in);
    EXPECT_EQ(p.dataDir, given);
    EXPECT_EQ(p.configDir, "");
    EXPECT_EQ(p.stateDir, "");
}

TEST_F(FilePathsTest, NoDataAnywhereRunsFromTheWorkingFolderAsBefore) {
    // The executable's folder is never created, so the search must also cope with a path that does
    // not exist. Home is set, yet settings and log stay in the working folder because no data was
    // found.
    const FilePlaces p = findPlaces(inputs(folder("empty"), root + "/bare/bin/vellumora"));
    EXPECT_EQ(p.dataSource, DataMissing);
    EXPECT_EQ(p.dataDir, "");
    EXPECT_EQ(p.configDir, "");
    EXPECT_EQ(p.stateDir, "");
}

// One row of environment values with the folders they should lead to. The label becomes part of
// the test's name, so it may hold only letters, digits and underscores.
struct XdgCase {
    const char* label;
    const char* config; // relative to the test's root when it starts without '/'
    const char* state;
    bool home;
    const char* expectConfig; // "" for nowhere, else relative to the root
    const char* expectState;
};
const XdgCase xdgCases[] = {
    {"unset_uses_home_defaults", "", "", true, "home/.config/vellumora",
     "home/.local/state/vellumora"},
    {"set", "/cfg", "/st", true, "cfg/vellumora", "st/vellumora"},
    {"relative_values_are_ignored", "cfg", "st", true, "home/.config/vellumora",
     "home/.local/state/vellumora"},
    {"only_config_set", "/cfg", "", true, "cfg/vellumora", "home/.local/state/vellumora"},
    {"no_home_and_unset", "", "", false, "", ""},
    {"no_home_but_set", "/cfg", "/st", false, "cfg/vellumora", "st/vellumora"},
};

class XdgFolders : public FilePathsTest, public ::testing::WithParamInterface<XdgCase> {};

TEST_P(XdgFolders, SettingsAndLogGoWhereTheVariablesSay) {
    const XdgCase& c = GetParam();
    // The data sits beside the executable and not in the working folder. With a run folder as
    // working folder the XDG values would not be used at all.
    const std::string exeDir = withData("run");
    PlaceInputs in = inputs(folder("scratch"), exeDir + "/vellumora");
    // A value starting with '/' is moved under the test's root and so becomes an absolute path
    // there. One without it is passed on unchanged, as a relative path that must be ignored, and
    // an empty one counts as unset.
    auto value = [this](const char* v) { return v[0] == '/' ? root + v : std::string(v); };
    in.xdgConfigHome = value(c.config);
    in.xdgStateHome = value(c.state);
    if (!c.home) in.home.clear();
    const FilePlaces p = findPlaces(in);
    // An empty configDir has two meanings: in a run folder it means the working folder, here it
    // means nowhere. The two differ in what preparePlaces returns, which is silent for the first
    // and gives a message for the second.
    if (c.expectConfig[0]) {
        EXPECT_EQ(p.configDir, root + "/" + c.expectConfig);
        filePlaces = p;
        EXPECT_EQ(settingsPath(filePlaces, "Vellumora.pref"),
                  root + "/" + c.expectConfig + "/Vellumora.pref");
    } else {
        // Nowhere to write must never fall back to the working folder.
        filePlaces = p;
        EXPECT_EQ(settingsPath(filePlaces, "Vellumora.pref"), "");
        EXPECT_NE(preparePlaces(p).find("neither XDG_CONFIG_HOME nor HOME is set"),
                  std::string::npos);
    }
    filePlaces = p;
    // Checked apart from the settings folder, because either variable can be set without the
    // other.
    if (c.expectState[0])
        EXPECT_EQ(logPath(filePlaces), root + "/" + c.expectState + "/app.log");
    else
        EXPECT_EQ(logPath(filePlaces), "");
}

INSTANTIATE_TEST_SUITE_P(FilePaths, XdgFolders, ::testing::ValuesIn(xdgCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FilePathsTest, PreparingMakesTheFoldersAndNamesGoThere) {
    const std::string exeDir = withData("run");
    PlaceInputs in = inputs(folder("scratch"), exeDir + "/vellumora");
    filePlaces = findPlaces(in);
    EXPECT_EQ(preparePlaces(filePlaces), "");
    EXPECT_TRUE(fs::is_directory(root + "/home/.config/vellumora"));
    EXPECT_TRUE(fs::is_directory(root + "/home/.local/state/vellumora"));
    EXPECT_EQ(settingsPath(filePlaces, "Vellumora.pref"),
              root + "/home/.config/vellumora/Vellumora.pref");
    EXPECT_EQ(logPath(filePlaces), root + "/home/.local/state/vellumora/app.log");
    EXPECT_EQ(dataPath(filePlaces, "hit.wav"), exeDir + "/hit.wav");
    // Absolute names are left alone.
    EXPECT_EQ(dataPath(filePlaces, "/x/hit.wav"), "/x/hit.wav");
}

// --help names the files where the record saves and the log writes, by their own names.
TEST_F(FilePathsTest, HelpNamesTheFilesTheRecordAndTheLogWrite) {
    const std::string exeDir = withData("run");
    filePlaces = findPlaces(inputs(folder("scratch"), exeDir + "/vellumora"));
    ASSERT_EQ(preparePlaces(filePlaces), "");
    Prefs record;
    record.applyDefaults();
    // save is given a bare name and finds the folder through the global filePlaces. That is why
    // the places are assigned and prepared first: without the folder there would be nowhere to
    // create the file.
    ASSERT_EQ(record.save(settingsBaseName().c_str()), 0);
    const std::string settings = root + "/home/.config/vellumora/Vellumora.pref";
    EXPECT_TRUE(fs::is_regular_file(settings));
    const std::string log = root + "/home/.local/state/vellumora/app.log";
    EXPECT_EQ(logPath(filePlaces), log);
    const std::string help = describePlaces(filePlaces);
    // The search text runs from the indent to the line end, so a longer path that merely begins
    // the same way does not pass, and neither does a change in the column spacing.
    EXPECT_NE(help.find("  settings  " + settings + "\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  log       " + log + "\n"), std::string::npos) << help;
    EXPECT_NE(help.find("it keeps Vellumora.pref and app.log there"), std::string::npos) << help;
    EXPECT_NE(help.find("$XDG_CONFIG_HOME/vellumora/Vellumora.pref"), std::string::npos) << help;
    EXPECT_NE(help.find("$XDG_STATE_HOME/vellumora/app.log"), std::string::npos) << help;
}

// Paths from the environment reach the terminal escaped, as the log writes them.
TEST_F(FilePathsTest, HelpWritesPathsFromTheEnvironmentEscaped) {
    FilePlaces p;
    // Holds an escape character and a line break. In the help text both must come out as visible
    // backslash sequences, so the path stays on one line and sends no control code to the
    // terminal.
    p.dataDir = "/odd\x1b[2J\nname";
    const std::string help = describePlaces(p);
    EXPECT_NE(help.find("  data      /odd\\x1b[2J\\nname"), std::string::npos) << help;
    EXPECT_EQ(help.find('\x1b'), std::string::npos);
}

// The folders a run makes are its user's alone (mode 0700, as the XDG folders ask), down from
// the first one missing; a folder that was there keeps its mode.
TEST_F(FilePathsTest, FoldersMadeAreTheUsersAloneAndOthersKeepTheirMode) {
    const auto modeOf = [](const std::string& path) {
        struct stat info {};
        // A failed stat gives 07777, which equals neither 0700 nor 0755, so a missing folder fails
        // the comparison instead of passing unnoticed.
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
    };
    const std::string exeDir = withData("run");
    folder("home/.local");
    chmod((root + "/home/.local").c_str(), 0755);
    // The mask is fixed so the result does not depend on who runs the test: under 022 an ordinary
    // 0777 request would give 0755, so 0700 shows that the mode was asked for. The mask belongs to
    // the whole process and is therefore restored before any check.
    const mode_t previous = umask(022);
    filePlaces = findPlaces(inputs(folder("scratch"), exeDir + "/vellumora"));
    const std::string problems = preparePlaces(filePlaces);
    umask(previous);
    EXPECT_EQ(problems, "");
    // .local existed already, so on that side the private mode begins with state, the first folder
    // missing.
    for (const char* made : {"home/.config", "home/.config/vellumora", "home/.local/state",
                             "home/.local/state/vellumora"})
        EXPECT_EQ(modeOf(root + "/" + made), 0700u) << made;
    EXPECT_EQ(modeOf(root + "/home/.local"), 0755u);
}

TEST_F(FilePathsTest, HostedRunDoesNotMakeTheSettingsFolder) {
    const std::string exeDir = withData("run");
    FilePlaces p = findPlaces(inputs(folder("scratch"), exeDir + "/vellumora"));
    // Turning this off skips the settings folder without counting as a problem, while the log's
    // folder is still made.
    p.settingsWritable = false;
    EXPECT_EQ(preparePlaces(p), "");
    EXPECT_FALSE(fs::exists(root + "/home/.config/vellumora"));
    EXPECT_TRUE(fs::is_directory(root + "/home/.local/state/vellumora"));
}

// Root writes into read-only folders, so as root the preparation runs as user nobody.
std::string prepareWithoutPrivileges(const FilePlaces& p) {
    if (geteuid() != 0) return preparePlaces(p);
    int fds[2];
    // The child has its own copy of memory, so the text it gets from preparePlaces can reach the
    // test only through a pipe.
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The group has to be given up before the user: once the user id is no longer 0, the
        // process may not change its group. Leaving through _exit keeps the child from running the
        // test program's exit handlers a second time.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const std::string problems = preparePlaces(p);
        if (write(fds[1], problems.data(), problems.size()) < 0) _exit(4);
        _exit(0);
    }
    // The parent's copy of the write end must be closed before reading, or read would never see
    // the end of the data and the loop would hang.
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    // Reading to the end comes before waitpid, because a child with more text than the pipe can
    // hold would block in write and never exit.
    while ((n = read(fds[0], buf, sizeof(buf))) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Any other exit code, such as 3 or 4 from the child, becomes a text without the expected
    // message, so the calling test fails instead of seeing an empty, problem-free answer.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "child failed";
}

TEST_F(FilePathsTest, UnwritableConfigFolderIsReportedOnceAndLosesNothing) {
    const std::string exeDir = withData("run");
    const std::string config = folder("home/.config");
    std::ofstream(config + "/keep.txt") << "mine";
    // Mode 0555 lets the folder be listed and entered, but no vellumora folder can be created in
    // it.
    chmod(config.c_str(), 0555);
    // The log's folder is one anybody may write.
    const std::string state = folder("home/.local/state");
    chmod((root + "/home/.local").c_str(), 0777);
    chmod(state.c_str(), 0777);
    // mkdtemp makes the root with mode 0700. As another user the child could not even reach the
    // folders below, and the log's folder would be reported as well.
    chmod(root.c_str(), 0755);
    chmod((root + "/home").c_str(), 0755);
    const FilePlaces p = findPlaces(inputs(folder("scratch"), exeDir + "/vellumora"));
    const std::string problems = prepareWithoutPrivileges(p);
    EXPECT_NE(problems.find("cannot write to " + config + "/vellumora"), std::string::npos)
        << problems;
    // One line for the settings folder; the log folder is fine.
    EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 1) << problems;
    EXPECT_TRUE(fs::exists(config + "/keep.txt"));
    EXPECT_TRUE(fs::is_directory(state + "/vellumora"));
}

TEST_F(FilePathsTest, ANameThatIsAFileIsNotAFolder) {
    const std::string exeDir = withData("run");
    folder("home");
    // A plain file stands where a parent folder is needed, so creating vellumora below it fails
    // for any user, root included, and no change of user is needed here.
    std::ofstream(root + "/home/.config") << "not a folder";
    const FilePlaces p = findPlaces(inputs(folder("scratch"), exeDir + "/vellumora"));
    EXPECT_NE(preparePlaces(p).find("cannot write to"), std::string::npos);
}

// What --data accepts: a folder, or a link to one; not a file, not a name that is not there.
TEST_F(FilePathsTest, ANameIsAFolderOnlyWhenItIsOne) {
    const std::string dir = folder("data");
    std::ofstream(root + "/plain") << "x";
    fs::create_directory_symlink(dir, root + "/linked");
    EXPECT_TRUE(isFolder(dir));
    // The link is followed, so what counts is the thing it points to.
    EXPECT_TRUE(isFolder(root + "/linked"));
    EXPECT_FALSE(isFolder(root + "/plain"));
    EXPECT_FALSE(isFolder(root + "/missing"));
    EXPECT_FALSE(isFolder(""));
}

TEST_F(FilePathsTest, ProcessInputsNameTheRunningExecutable) {
    const PlaceInputs in = placeInputsFromProcess("/d");
    // On Linux /proc/self/exe links to the running program. Comparing with its resolved form means
    // exePath must be the full path with the file name, which the search for the executable's
    // folder starts from.
    EXPECT_EQ(in.exePath, fs::canonical("/proc/self/exe").string());
    EXPECT_EQ(in.workDir, fs::current_path().string());
    EXPECT_EQ(in.dataOverride, "/d");
}

} // namespace
