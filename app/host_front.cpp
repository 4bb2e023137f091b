// A window another program owns (a screensaver host's, or the root window): the same frames
// as the program's own window, unattended and paced, until a stop signal, the window's end or
// the X connection's end.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "app/front_ends.h"
#include "app/host_window.h"
#include "app/options.h"
#include "app/program.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "core/frame_pacer.h"
#include "core/platform.h"
#include "text/app_log.h"

namespace {
timespec started{};
volatile sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

// Xlib ends the process after this: the orderly end without the window, which went with the
// connection.
void connectionLost() {
    std::fputs("vellumora: lost the connection to the X server\n", stderr);
    shutdownProgram();
    logLine("Destroying window...");
    logLine("Fin\n");
}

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
void noRedisplay() {}
void hostDestroy(int) {
    closeHostWindow();
}
void hostExit(int code) {
    std::exit(code);
}

const Platform hostPlatform = {hostMillis,       noCursor,     noWarp,         noModifiers,
                               hostRedBits,      noFullScreen, noReshape,      hostWindowWidth,
                               hostWindowHeight, noRedisplay,  swapHostWindow, hostDestroy,
                               hostExit};

void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: the frame pacer's sleep ends at once.
    sa.sa_flags = 0;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}
} // namespace

int runHostedFront(const Options& options) {
    // A host may stop it at any moment, even while it starts.
    catchStopSignals();
    const char* name = options.displayName.empty() ? nullptr : options.displayName.c_str();
    const unsigned long asked = options.hasWindowId ? options.windowId : 0;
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
    setHostConnectionLost(connectionLost);
    clock_gettime(CLOCK_MONOTONIC, &started);

    platform = hostPlatform;
    FramePacer pacer;
    pacer.setRate(effectiveMaxFps(options));
    loadSettings();
    screen.width = hostWindowWidth();
    screen.height = hostWindowHeight();
    pictureBuffer.setRenderScale(options.renderScale);
    pictureBuffer.start(screen.width, screen.height, windowKeepsPicture());
    startUp();
    handleReshape(hostWindowWidth(), hostWindowHeight());
    logLine("Ready...\n");

    while (!stopRequested) {
        const int events = readHostEvents();
        if (events & HostGone) {
            std::fputs("vellumora: the window it draws into has gone\n", stderr);
            break;
        }
        if (hostXError()) {
            std::fprintf(stderr, "vellumora: the window it draws into has gone (X error %d)\n",
                         hostXError());
            break;
        }
        if (events & HostResized) handleReshape(hostWindowWidth(), hostWindowHeight());
        handleDisplay();
        pacer.wait();
    }
    finishProgram();
    return 0;
}
