// Where the program reads its data files and writes its settings and log.
#include "core/file_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/prefs.h"
#include "text/app_log.h"

namespace {
std::string join(const std::string& dir, const char* name) {
    // An absolute name ignores dir, and an empty dir leaves the name relative to the working
    // folder.
    if (dir.empty() || (name && name[0] == '/')) return name ? name : "";
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string parentOf(const std::string& path) {
    // "/usr/bin/app" gives "/usr/bin", "/app" gives "/" and a bare "app" gives ".".
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An XDG variable counts only when it holds an absolute path; otherwise its default under HOME.
std::string xdgFolder(const std::string& value, const std::string& home, const char* fallback) {
    if (!value.empty() && value[0] == '/') return value;
    // Empty tells the caller that no folder was found; joining the fallback to an empty home would
    // give a path relative to the working folder.
    if (home.empty()) return "";
    return join(home, fallback);
}

// mkdir -p, mode 0700 as the XDG folders ask.
bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    // An existing folder ends the recursion, so only the missing tail of the path is created.
    if (isFolder(path)) return true;
    const std::string parent = parentOf(path);
    // The parent of "/" is "/" and that of "." is ".", so without the comparison the recursion
    // would not end there.
    if (parent != path && !makeFolders(parent)) return false;
    // EEXIST counts as success because another process may create the folder between the check
    // above and this call.
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string checkFolder(const std::string& dir, bool found, const char* variable,
                        const char* what) {
    // Tested before the empty check, since dir is empty in both cases: not found means nowhere to
    // write, while found and empty means the working folder, which needs no making.
    if (!found)
        return std::string("vellumora: neither ") + variable + " nor HOME is set: " + what + "\n";
    if (dir.empty()) return "";
    if (makeFolders(dir) && access(dir.c_str(), W_OK) == 0) return "";
    return std::string("vellumora: cannot write to ") + logSafe(dir) + ": " + what + "\n";
}
} // namespace

bool isFolder(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool holdsDataFiles(const std::string& dir) {
    struct stat st;
    // An empty dir is looked up as ".", and the marker must be a regular file or a link to one; a
    // folder of that name does not count.
    return stat(join(dir.empty() ? "." : dir, DataMarkerFile).c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

// The first match wins: the override, the working folder, the executable's folder, then the
// installed folder. Where the settings and log go is decided afterwards from that choice.
FilePlaces findPlaces(const PlaceInputs& in) {
    FilePlaces p;
    const std::string exeDir = in.exePath.empty() ? "" : parentOf(in.exePath);
    // An executable at /usr/bin/app gives /usr/share/vellumora: two parents up, then down into
    // share.
    const std::string installed = exeDir.empty() ? "" : join(parentOf(exeDir), "share/vellumora");
    if (!in.dataOverride.empty()) {
        // Taken as given, without looking for the marker file, so a wrong folder does not fall
        // through to the other places.
        p.dataDir = in.dataOverride;
        p.dataSource = DataGiven;
    } else if (holdsDataFiles(in.workDir)) {
        // dataDir stays empty, which keeps data file names relative to the working folder.
        p.dataSource = DataWorkFolder;
    } else if (!exeDir.empty() && holdsDataFiles(exeDir)) {
        p.dataDir = exeDir;
        p.dataSource = DataExeFolder;
    } else if (!installed.empty() && holdsDataFiles(installed)) {
        p.dataDir = installed;
        p.dataSource = DataInstalled;
    } else {
        // Nowhere: it runs without its files from the working folder, as it always has.
        p.dataSource = DataMissing;
    }
    // The run folder keeps its settings and log beside the data, as it always has.
    const bool ownFolder = p.dataSource == DataWorkFolder || p.dataSource == DataMissing ||
                           (p.dataSource == DataGiven && holdsDataFiles(in.workDir));
    // When skipped, both folders stay empty and both found flags stay true, which means the
    // working folder. An override alone does not move the settings and log there: the working
    // folder must hold the data files itself.
    if (!ownFolder) {
        const std::string config = xdgFolder(in.xdgConfigHome, in.home, ".config");
        const std::string state = xdgFolder(in.xdgStateHome, in.home, ".local/state");
        // No HOME and no XDG folder: nowhere to write, which must not mean the working folder.
        p.configFound = !config.empty();
        p.stateFound = !state.empty();
        // With HOME=/home/u and no XDG variables this gives /home/u/.config/vellumora, and the log
        // goes to /home/u/.local/state/vellumora.
        if (p.configFound) p.configDir = join(config, "vellumora");
        if (p.stateFound) p.stateDir = join(state, "vellumora");
    }
    return p;
}

PlaceInputs placeInputsFromProcess(const std::string& dataOverride) {
    PlaceInputs in;
    char buf[PATH_MAX];
    // On failure workDir stays empty, which holdsDataFiles treats as ".".
    if (getcwd(buf, sizeof(buf))) in.workDir = buf;
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    // readlink writes no terminating null, so the returned length sets the end of the path.
    if (n > 0) in.exePath.assign(buf, static_cast<size_t>(n));
    in.dataOverride = dataOverride;
    auto env = [](const char* name) {
        // getenv returns null for an unset variable; it becomes "", so unset and empty are treated
        // alike from here on.
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    in.xdgConfigHome = env("XDG_CONFIG_HOME");
    in.xdgStateHome = env("XDG_STATE_HOME");
    in.home = env("HOME");
    return in;
}

std::string preparePlaces(const FilePlaces& places) {
    std::string problems;
    // A read-only run does not need the settings folder, so it is neither created nor reported;
    // the log folder is checked either way.
    if (places.settingsWritable)
        problems += checkFolder(places.configDir, places.configFound, "XDG_CONFIG_HOME",
                                "the settings cannot be saved this run");
    problems += checkFolder(places.stateDir, places.stateFound, "XDG_STATE_HOME",
                            "the log is not kept this run");
    return problems;
}

std::string describePlaces(const FilePlaces& places) {
    // Paths from the environment reach a terminal here: escaped as the log escapes them.
    auto shown = [](const std::string& dir) {
        return dir.empty() ? std::string(".") : logSafe(dir);
    };
    const std::string settings = settingsFileName(programName);
    const std::string log = mainLogName;
    std::string text =
        "Files:\n"
        "  The images, sounds and music are read from the folder it is started in when that\n"
        "  holds them, else from the executable's folder, else from <prefix>/share/vellumora\n"
        "  beside the executable's bin folder; --data DIR names the folder. Started in such a\n"
        "  folder, it keeps " +
        settings + " and " + log +
        " there; otherwise the settings go to\n"
        "  $XDG_CONFIG_HOME/vellumora/" +
        settings +
        " (~/.config) and the log to\n"
        "  $XDG_STATE_HOME/vellumora/" +
        log +
        " (~/.local/state).\n"
        "This run:\n";
    text += "  data      " + shown(places.dataDir) +
            (places.dataSource == DataMissing ? " (no data files found)" : "") + "\n";
    // The folder is escaped before the file name is joined, and an empty one shows as ".", so the
    // working folder reads "./" plus the name.
    text += "  settings  " +
            (places.configFound ? join(shown(places.configDir), settings.c_str()) : "(none)") +
            (places.settingsWritable ? "" : " (read only)") + "\n";
    text += "  log       " +
            (places.stateFound ? join(shown(places.stateDir), log.c_str()) : "(none)") + "\n";
    return text;
}

std::string dataPath(const FilePlaces& places, const char* name) {
    return join(places.dataDir, name);
}

// An empty name opens nothing: with no folder found, nothing is read or written.
std::string settingsPath(const FilePlaces& places, const char* fileName) {
    return places.configFound ? join(places.configDir, fileName) : "";
}

std::string logPath(const FilePlaces& places, const char* fileName) {
    // As with the settings, an empty result means no log file, which differs from an empty
    // stateDir with stateFound true: that gives the bare name in the working folder.
    return places.stateFound ? join(places.stateDir, fileName) : "";
}
