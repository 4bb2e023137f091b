// A window another program owns (a screensaver host's, or the root window): the same frames
// as the program's own window, unattended and paced, until a stop signal, the window's end or
// the X connection's end.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "app/program.h"
#include "backends/front_ends.h"
#include "backends/host_window.h"
#include "backends/window_probe.h"
#include "core/platform.h"
#include "text/app_log.h"

namespace {
timespec started{};

int hostMillis() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int>((now.tv_sec - started.tv_sec) * 1000 +
                            (now.tv_nsec - started.tv_nsec) / 1000000);
}
// The host owns the pointer, the keyboard and the window's size.
void noCursor(int) {}
void noWarp(int, int) {}
int noModifiers() {
    return 0;
}
void noFullScreen() {}
void noReshape(int, int) {}
void hostDestroy(int) {
    closeHostWindow();
}
void hostExit(int code) {
    std::exit(code);
}
bool hostKeepsPicture() {
    return xWindowKeepsPicture(swapHostWindow);
}

const Platform hostPlatform = {hostMillis,  noCursor,     noWarp,          noModifiers,
                               hostRedBits, noFullScreen, noReshape,       swapHostWindow,
                               hostDestroy, hostExit,     hostKeepsPicture};
} // namespace

int runHostedFront(const Options& options) {
    // A host may stop it at any moment, even while it starts.
    catchStopSignals();
    const char* name = options.displayName.empty() ? nullptr : options.displayName.c_str();
    const unsigned long asked = options.hasWindowId ? options.windowId : 0;
    catchLostConnection(false);
    switch (openHostWindow(name, asked)) {
    case HostNoDisplay: {
        const char* env = std::getenv("DISPLAY");
        std::fprintf(stderr, "vellumora: cannot open the X display %s\n",
                     name ? name : (env ? env : "(DISPLAY is not set)"));
        return 1;
    }
    case HostNoWindow:
        std::fprintf(stderr, "vellumora: there is no window 0x%lx on this display\n", asked);
        return 2;
    case HostNoGl:
        std::fprintf(stderr, "vellumora: the window 0x%lx cannot be drawn into with OpenGL\n",
                     hostWindowId());
        return 1;
    default:
        break;
    }
    clock_gettime(CLOCK_MONOTONIC, &started);
    // One program per screen (a host with two screens starts two): each keeps its own log.
    setLogScreen(hostScreenNumber());

    loadSettings(options);
    catchLostConnection(true);
    if (startProgram(hostPlatform, options, hostWindowWidth(), hostWindowHeight()) != 0) return 1;

    while (!stopRequested()) {
        const int events = readHostEvents();
        // A host destroys its window as it ends the hack, and the destroy (or the X error of a
        // frame drawn into the destroyed window) may come before its SIGTERM: an ordinary end,
        // told in the log only.
        if ((events & HostGone) || (hostXError() && !hostWindowExists())) {
            endProgram(EndReason::WindowGone);
            return 0;
        }
        if (hostXError()) {
            std::fprintf(stderr, "vellumora: X error %d on the window it draws into\n",
                         hostXError());
            endProgram(EndReason::WindowGone);
            return 0;
        }
        if (events & HostResized) handleReshape(hostWindowWidth(), hostWindowHeight());
        handleDisplay();
        paceFrame();
    }
    endProgram(EndReason::StopSignal);
    return 0;
}
