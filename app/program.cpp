// The program core: the one start-up, frame and shutdown that every backend calls.
#include "app/program.h"

#include <GL/gl.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "app/options.h"
#include "app/shell.h"
#include "app/show_commands.h"
#include "app/singletons.h"
#include "app/wiring.h"
#include "core/auto_scale.h"
#include "core/frame_pacer.h"
#include "core/platform.h"
#include "core/prefs_overrides.h"
#include "core/process_cpu.h"
#include "core/renderer_kind.h"
#include "text/app_log.h"

namespace {
Options options;
FramePacer pacer;
AutoScale autoScale;
volatile sig_atomic_t stopAsked = 0;

void onStopSignal(int) {
    stopAsked = 1;
}

const char* glText(GLenum name) {
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    return text && *text ? text : "unknown";
}

// The picture's home and its scale for this run, chosen from the options and the renderer
// (chooseRenderScale). One log line names the renderer, where the picture lives and the scale.
void startRenderScale(const Options& o, int width, int height) {
    const char* renderer = glText(GL_RENDERER);
    const RendererKind kind = rendererKind(renderer);
    const RenderScaleChoice choice = chooseRenderScale(o, kind, usableCores());
    pictureBuffer.setRenderScale(choice.scale);
    pictureBuffer.stretchOnCpu = kind == RendererKind::Software;
    // An automatic scale keeps the picture in its buffer even at scale 1: moving between the
    // window and the buffer would give the renderer a new target format to build its shaders
    // for, a long frame at the change.
    pictureBuffer.start(width, height, platform.keepsPicture() && !choice.adapting);
    char scaleText[96];
    if (choice.adapting) {
        if (choice.asked > choice.budget) {
            char note[128];
            std::snprintf(note, sizeof(note),
                          "CPU budget %g cores is more than the %g this process may use: %g",
                          choice.asked, choice.budget, choice.budget);
            logLine(note);
        }
        autoScale.start(choice.budget, effectiveMaxFps(o), choice.scale);
        pictureBuffer.warmUpScaledCopy();
        std::snprintf(scaleText, sizeof(scaleText), "auto from %g, budget %g cores", choice.scale,
                      choice.budget);
        if (o.rasterizerThreads > 0) {
            const size_t used = std::strlen(scaleText);
            std::snprintf(scaleText + used, sizeof(scaleText) - used,
                          ", %d rasterizer threads (LP_NUM_THREADS)", o.rasterizerThreads);
        }
    } else {
        std::snprintf(scaleText, sizeof(scaleText), "%g%s", pictureBuffer.renderScale,
                      choice.automatic ? " (auto on a hardware renderer)" : "");
    }
    const char* way = pictureBuffer.drawsIntoWindow() ? "window"
                      : pictureBuffer.ready()         ? "picture buffer"
                                                      : "window (no picture buffer)";
    char line[320];
    std::snprintf(line, sizeof(line), "Renderer: %.60s by %.30s, %s; picture: %s, scale %s",
                  renderer, glText(GL_VENDOR), rendererKindName(kind), way, scaleText);
    logLine(line);
}

// At a frame's start: the last frame's cost to the controller, and a new scale or frame rate
// when it changes one (never while a capture, a splinter's flight or the exit's shatter is
// under way). The picture loader's decoding is not the frames' cost.
void autoScaleFrame() {
    if (!autoScale.on()) return;
    const bool busy = captureState != CaptureIdle || exitStartTime != 0;
    if (!autoScale.frameStart(busy, screen.width, screen.height, swarmPictures.loader.cpuSeconds()))
        return;
    pictureBuffer.setRenderScale(autoScale.scale());
    if (autoScale.frameRate() != pacer.rate()) pacer.setRate(autoScale.frameRate());
    char line[96];
    if (autoScale.frameRate() > 0)
        std::snprintf(line, sizeof(line), "Render scale %.2f at %d frames a second",
                      autoScale.scale(), autoScale.frameRate());
    else
        std::snprintf(line, sizeof(line), "Render scale %.2f, no frame cap", autoScale.scale());
    logLine(line);
}

// The user's pictures load from the first frame on, so they are ready when the swarm shows.
void startPictures(const Options& o) {
    const char* home = std::getenv("HOME");
    const std::string folder = picturesFolder(o, home ? home : "");
    if (folder.empty()) return;
    swarmPictures.start(folder, std::random_device()());
    imageField.pictures = &swarmPictures;
}

void releaseSound() {
    if (!soundSystem.initialised) return;
    if (soundSystem.cricketSample) soundSystem.freeSample(soundSystem.cricketSample);
    soundSystem.cricketSample = nullptr;
    if (soundSystem.music) soundSystem.freeSong(soundSystem.music);
    soundSystem.music = nullptr;
    soundSystem.release();
}
} // namespace

std::string settingsBaseName() {
    return settingsPath(filePlaces, programName);
}

int saveSettingsFile(const Prefs& record) {
    if (!filePlaces.settingsWritable) {
        logLine("Could NOT Save Prefs (a hosted run leaves the settings file alone)");
        return 1;
    }
    return record.save(settingsBaseName().c_str());
}

int removeStaleSettingsSaves() {
    if (!filePlaces.settingsWritable) return 0;
    return Prefs::removeStaleSaves(settingsBaseName().c_str());
}

WindowRequest loadSettings(const Options& o) {
    // What saves killed half-way left beside the file goes before anything else reads it.
    if (const int removed = removeStaleSettingsSaves()) {
        char line[80];
        std::snprintf(line, sizeof(line), "Removed %d unfinished settings file%s", removed,
                      removed == 1 ? "" : "s");
        logLine(line);
    }
    // A short file must not leave a frozen, invisible swarm (sizes, speeds, colours at zero).
    if (prefs.loadOverDefaults(settingsBaseName().c_str()) != 0) {
        logLine("No Prefs found.");
        prefs.initPref();
        sceneSequencer(FlagApply);
        prefs.fullScreen = 1;
        prefs.windowWidth = FallbackWindowSize;
        prefs.windowHeight = FallbackWindowSize;
    } else {
        unpauseAfterLoad();
        logLine("Loaded Prefs.");
    }
    setOverrides(o, prefsOverrides);
    prefsOverrides.apply(prefs);
    mendWindowSize(prefs);
    return {prefs.fullScreen != 0, prefs.windowWidth, prefs.windowHeight, programName};
}

int startProgram(const Platform& p, const Options& o, int width, int height, int window) {
    if (!platformComplete(p)) {
        std::fputs("vellumora: the window backend left a platform entry empty\n", stderr);
        return 1;
    }
    platform = p;
    wireProgram();
    if (const char* missing = missingLink()) {
        std::fprintf(stderr, "vellumora: start-up left %s unmade\n", missing);
        return 1;
    }
    windowId = window;
    options = o;
    pacer.setRate(effectiveMaxFps(o));
    fpsClock.cap = effectiveMaxFps(o);
    screen.width = width;
    screen.height = height;
    startRenderScale(o, width, height);
    startUp();
    if (!o.intro) skipFirstIntro();
    startPictures(o);
    handleReshape(width, height);
    logLine("Ready...\n");
    return 0;
}

bool pictureSurvivesSwap(void (*swap)()) {
    return pictureBuffer.probeWindow(swap);
}

const Options& runOptions() {
    return options;
}

void handleDisplay() {
    // The picture must survive the swap (trails, the capture) and have the alpha planes the
    // swarm's blending reads: the window where it can, otherwise a buffer copied into it.
    autoScaleFrame();
    pictureBuffer.beginFrame(screen);
    runFrame();
    pictureBuffer.endFrame();
    platform.swapBuffers();
    autoScale.frameEnd();
    heapTrim.frame(platform.elapsedMillis());
}

void handleReshape(int w, int h) {
    if (prefs.fullScreen == 0) {
        prefs.windowWidth = w;
        prefs.windowHeight = h;
    }
    screen.width = w;
    screen.height = h;
    screen.setLetterbox(clampedLetterbox(prefs));
    screen.applyViewport();
    mouseState.fitWarpPoint(w, h);
    // A resize gives a new, black picture of the new size.
    pictureBuffer.ensure(w, h);
    heapTrim.resized();
}

void paceFrame() {
    // The next frame waits until it is due; the clock keeps reading real time.
    pacer.wait();
}

int frameCapInForce() {
    return pacer.rate();
}

void useFrameTiming(const FrameTiming& timing) {
    pacer.setTiming(timing);
    autoScale.setTiming(timing);
}

const AutoScale& autoRenderScale() {
    return autoScale;
}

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

bool stopRequested() {
    return stopAsked != 0;
}

void endProgram(EndReason reason) {
    // The ends a host brings about say so in the log; a key or a signal needs no words.
    if (reason == EndReason::WindowGone) logLine("The window it draws into has gone.");
    if (reason == EndReason::ConnectionLost) logLine("The connection to the X server is lost.");
    logLine("\nShutting down...");
    // A decode in progress is abandoned; the loader's thread ends before anything else.
    swarmPictures.stop();
    releaseSound();
    logLine("Destroying window...");
    // A lost connection took the window with it; asking X to destroy it would fail again.
    if (reason != EndReason::ConnectionLost) platform.destroyWindow(windowId);
    logLine("Fin\n");
    platform.exitProcess(reason == EndReason::ConnectionLost ? 1 : 0);
}
