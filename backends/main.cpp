// Program entry: the command line, where files live, then one of the two front ends.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/singletons.h"
#include "backends/front_ends.h"
#include "core/file_paths.h"
#include "sound/sound_quiet.h"
#include "text/app_log.h"

int main(int argc, char** argv) {
    // Under a file size limit a write past it must fail with an error (a save then says it
    // could not save, the sound runs silent), not end the program with SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    Options options;
    std::string error;
    const int parsed = parseOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), options, error);
    if (parsed == ParseError) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (parsed == ParseVersion) {
        std::printf("%s\n", versionText());
        return 0;
    }
    // A mistyped folder would run a show without any of its pictures: refuse it at once.
    if (!options.dataDir.empty() && !isFolder(options.dataDir)) {
        std::fprintf(stderr, "vellumora: --data names no folder: %s\n",
                     logSafe(options.dataDir).c_str());
        return 2;
    }
    filePlaces = findPlaces(placeInputsFromProcess(options.dataDir));
    // A host's screensaver reads the look saved in the program's own window, never writes it.
    filePlaces.settingsWritable = !options.hosted;
    setLogPlaces(&filePlaces);
    if (parsed == ParseHelp) {
        printHelp(stdout, describePlaces(filePlaces).c_str());
        return 0;
    }
    const std::string problems = preparePlaces(filePlaces);
    if (!problems.empty()) std::fputs(problems.c_str(), stderr);

    if (options.hosted) {
        // A screensaver host expects a hack to be silent unless something is wrong: the log
        // goes to its file only, and the sound libraries keep their chatter to themselves.
        if (!options.verbose) {
            setLogEcho(false);
            quietSoundLibraries();
        }
        return runHostedFront(options);
    }
    std::vector<char*> glutArgv = {argv[0]};
    for (std::string& a : options.glutArgs)
        glutArgv.push_back(a.data());
    glutArgv.push_back(nullptr);
    return runGlutFront(static_cast<int>(glutArgv.size()) - 1, glutArgv.data(), options);
}
