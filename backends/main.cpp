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
#include "core/process_cpu.h"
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

    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // Mesa's llvmpipe reads its thread count when the first context is made.
    if (!set("LP_NUM_THREADS")) {
        options.rasterizerThreads = rasterizerThreadsFor(options, usableCores());
        if (options.rasterizerThreads > 0)
            setenv("LP_NUM_THREADS", std::to_string(options.rasterizerThreads).c_str(), 1);
    }
    if (options.hosted && !options.verbose) {
        // A screensaver host expects a hack to be silent unless something is wrong: the log
        // goes to its file only, and the sound libraries keep their chatter to themselves. A
        // saver and a wallpaper run unattended as well.
        setLogEcho(false);
        quietSoundLibraries();
    }
    // Wayland when asked for or when it is the only display there is. A saver prefers the
    // compositor wherever one runs, since through X it could not cover the panels; a
    // wallpaper has nowhere else to be.
    const bool unattended = options.saver || options.wallpaper;
    const bool automatic = options.windowSystem == Options::WindowSystem::Auto;
    const bool wayland = options.windowSystem == Options::WindowSystem::Wayland ||
                         options.wallpaper ||
                         (automatic && set("WAYLAND_DISPLAY") && (unattended || !set("DISPLAY")) &&
                          !options.root && !options.hasWindowId);
    if (wayland) {
        // Chosen by the environment, a compositor that does not answer leaves the X display.
        const bool fallback = automatic && set("DISPLAY") && !options.wallpaper;
        const int code = runWaylandFront(options, fallback);
        if (code != WaylandUnreachable) return code;
        logLine("No Wayland compositor answers: using the X display");
    }
    if (options.hosted && !unattended) return runHostedFront(options);
    std::vector<char*> glutArgv = {argv[0]};
    for (std::string& a : options.glutArgs)
        glutArgv.push_back(a.data());
    glutArgv.push_back(nullptr);
    return runGlutFront(static_cast<int>(glutArgv.size()) - 1, glutArgv.data(), options);
}
