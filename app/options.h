// The command line: one table of options that drives the parser, --help and the hack
// description, and the Options value the entry point hands to the program.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Scale: a number in the row's range or "auto"; Cores: a number of cores in the row's range
// (more than the cores this process may run on are taken as those, at start-up).
enum class OptionArg { None, Int, Float, Dir, WindowId, Scale, Cores };

// Which field of Options a row fills.
enum class OptionField {
    Help,
    Version,
    Window,
    FullScreen,
    MaxFps,
    DataDir,
    Root,
    WindowId,
    ImageCount,
    MainSpeed,
    Trails,
    NoTrails,
    Letterbox,
    UserMode,
    FpsClock,
    Sound,
    RenderScale,
    CpuBudget,
    Intro,
    NoIntro,
    Verbose,
    ImagesDir,
    Wayland,
    X11,
    Saver,
    Wallpaper
};

// How the render scale is chosen: as the run's default (auto when hosted on a software
// renderer, 1 otherwise), fixed by --scale S, or by the frames' cost (--scale auto).
enum class ScaleMode { Default, Fixed, Auto };

struct OptionSpec {
    const char* name;    // the long name without dashes: "max-fps"
    char shortName;      // a one-letter alias ("-h"), or 0
    bool singleDash;     // also accepted as "-name" (GLUT's own names excepted)
    OptionArg arg;       // the kind of argument that follows, if any
    const char* argName; // the argument's name in --help: "N", "DIR"
    double min, max;     // range of a number argument (inclusive)
    const char* help;    // one line for --help and the hack description
    OptionField field;   // what it sets; setOverrides says which settings that overrides
};

const OptionSpec* optionTable();
int optionCount();
// The row named name (without dashes), or nullptr.
const OptionSpec* findOption(const char* name);

// GLUT's own options, passed on to glutInit in GLUT's spelling; some take an argument. They
// are also taken with two dashes, and those with an argument as "--name=value".
struct GlutOptionSpec {
    const char* name; // with its single dash: "-display"
    bool takesArgument;
};
const GlutOptionSpec* glutOptionTable();
int glutOptionCount();

struct Options {
    bool help = false;
    bool version = false;
    int fullScreen = -1; // -1 keeps the stored choice; 0 windowed, 1 full screen
    int maxFps = -1;     // -1: the mode's default (uncapped standalone, 60 hosted)
    std::string dataDir; // empty: look for the data files
    bool root = false;
    bool hasWindowId = false;
    unsigned long windowId = 0;
    int imageCount = -1; // -1: as stored
    float mainSpeed = -1;
    int trails = -1; // -1 as stored; 1 trails; 0 a clear every frame
    int letterbox = -1;
    bool userMode = false;
    bool fpsClock = false;
    bool sound = false;
    ScaleMode scaleMode = ScaleMode::Default;
    // The scale the first frames draw at: --scale S, else 1 (where an automatic scale starts).
    float renderScale = 1;
    double cpuBudget = 0; // --cpu-budget; 0: the default, limits::cpuBudgetDefault
    // The rasterizer threads start-up gave a software renderer (LP_NUM_THREADS) where the
    // user had not; 0 when it left them as they were.
    int rasterizerThreads = 0;
    // Start with the title (the first scene step), or with the show itself.
    bool intro = true;
    // Hosted, the log is echoed to standard output only when asked for.
    bool verbose = false;
    std::string imagesDir; // --images: the user's pictures ("" for none)
    // Which window system: as the environment says, or the one asked for.
    enum class WindowSystem { Auto, Wayland, X11 } windowSystem = WindowSystem::Auto;
    // A screen saver for any desktop: full screen on every output, ending on input.
    bool saver = false;
    // A live wallpaper in the background layer of every output (Wayland only).
    bool wallpaper = false;

    // Unattended: drawing into a window another program owns (--root, --window-id,
    // XSCREENSAVER_WINDOW), or as a saver or a wallpaper. Quiet, capped, settings kept unwritten.
    bool hosted = false;
    // The X display GLUT's -display names, for the hosted front end ("" for $DISPLAY).
    std::string displayName;
    // GLUT's -geometry: a window of that size and place for this run ("" when not given).
    std::string geometry;
    // GLUT's own options as glutInit takes them ("-display", ":1", ...), in order.
    std::vector<std::string> glutArgs;
};

enum ParseResult { ParseRun = 0, ParseHelp = 1, ParseVersion = 2, ParseError = 3 };

// Parses the command line (argv[0] the program's name) into out; GLUT's own options go to
// out.glutArgs. hostWindow is XSCREENSAVER_WINDOW's value (nullptr when unset). On
// ParseError, error holds the message for standard error.
int parseOptions(int argc, char** argv, const char* hostWindow, Options& out, std::string& error);

// A window id as X prints it: decimal or 0x hex, not zero. Returns false for anything else.
bool parseWindowId(const char* text, unsigned long& id);

// The frame cap this run uses: --max-fps, else 30 as a wallpaper, 60 hosted and uncapped in
// its own window.
int effectiveMaxFps(const Options& o);

enum class RendererKind;
// How this run draws the picture's size: fixed at --scale S (or 1), or chosen by the frames'
// cost with --scale auto and by default when hosted on a software renderer. Only a software
// renderer adapts: on a GPU an automatic scale stays at the full picture.
struct RenderScaleChoice {
    bool automatic; // an automatic scale was asked for, or is the run's default
    bool adapting;  // the frames' cost picks the scale
    float scale;    // the scale the first frames draw at
    double budget;  // the cores an adapting scale may keep busy: --cpu-budget or 1.5, at
                    // most the cores this process may run on
    double asked;   // the budget --cpu-budget gave (0 for none)
};
RenderScaleChoice chooseRenderScale(const Options& o, RendererKind kind, int usableCores);
// How many rasterizer threads to ask of Mesa's llvmpipe (LP_NUM_THREADS) before any GL is
// made, for a run whose scale may follow the CPU budget on a software renderer: the budget's
// whole cores and one more (at least 2, at most the usable cores), which keeps the frames'
// wall time well inside the frame period while a frame costs less CPU than with a thread on
// every core. 0 for every other run: a fixed scale, or its own window by default.
int rasterizerThreadsFor(const Options& o, int usableCores);

class PrefsOverrides;
// The settings the options override for this run (window choice, count, speed, trails,
// letterbox, user mode, FPS clock). Hosted, count, speed, letterbox, user mode and the FPS
// clock take the record's defaults where no option gives them, as XScreenSaver's controls
// show them; trails without an option are the scene steps' own.
void setOverrides(const Options& o, PrefsOverrides& out);

// Where this run's own pictures come from: --images, else, hosted, the image folder the user
// set for XScreenSaver's image hacks in home's .xscreensaver; "" for none.
std::string picturesFolder(const Options& o, const std::string& home);

// "vellumora <version>".
const char* versionText();
// Every option, one line each, then where files are read and written.
void printHelp(std::FILE* out, const char* filesText);
