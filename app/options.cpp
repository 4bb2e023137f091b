// The command line: the table of options, its parser and --help.
#include "app/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/show_commands.h"
#include "core/prefs.h"
#include "core/prefs_overrides.h"
#include "core/process_cpu.h"
#include "core/renderer_kind.h"
#include "core/setting_limits.h"
#include "core/xscreensaver_resources.h"

#ifndef VELLUMORA_VERSION
#error "VELLUMORA_VERSION comes from the build"
#endif

namespace {
using A = OptionArg;
using F = OptionField;

// clang-format off
const OptionSpec options[] = {
    {"help", 'h', true, A::None, "", 0, 0,
     "show the options and where files are read and written, then exit", F::Help},
    {"version", 0, true, A::None, "", 0, 0, "print the program's version, then exit", F::Version},
    {"window", 0, true, A::None, "", 0, 0, "run in a window this time", F::Window},
    {"fullscreen", 0, true, A::None, "", 0, 0, "run full screen this time", F::FullScreen},
    {"max-fps", 0, true, A::Int, "N", limits::maxFps.lo, limits::maxFps.hi,
     "draw at most N frames a second, 0 for no cap (default: no cap in its own window, 60 hosted)", F::MaxFps},
    {"data", 0, true, A::Dir, "DIR", 0, 0, "read the images, sounds and music from DIR", F::DataDir},
    {"root", 0, true, A::None, "", 0, 0,
     "draw into the root window, or the window XSCREENSAVER_WINDOW names", F::Root},
    {"window-id", 0, true, A::WindowId, "ID", 0, 0,
     "draw into the existing X window ID (decimal or 0x hex)", F::WindowId},
    {"count", 0, true, A::Int, "N", limits::imageCount.lo, limits::imageCount.hi, "number of images in the swarm", F::ImageCount},
    {"speed", 0, true, A::Float, "X", limits::mainSpeed.lo, limits::mainSpeed.hi, "main speed of the swarm (Page Up / Page Down)", F::MainSpeed},
    {"trails", 0, true, A::None, "", 0, 0, "leave trails: the picture fades instead of clearing", F::Trails},
    {"no-trails", 0, true, A::None, "", 0, 0, "clear the picture every frame", F::NoTrails},
    {"letterbox", 0, true, A::Int, "N", limits::letterbox.lo, limits::letterbox.hi, "letterbox bars, step N of the l key (0 for none)", F::Letterbox},
    {"user-mode", 0, true, A::None, "", 0, 0, "no automatic splinters, skips or lightmap changes", F::UserMode},
    {"fps", 0, true, A::None, "", 0, 0, "show the frames-per-second clock", F::FpsClock},
    {"sound", 0, true, A::None, "", 0, 0, "play sound when hosted (in its own window it always does)", F::Sound},
    {"scale", 0, true, A::Scale, "S", limits::renderScale.lo, limits::renderScale.hi,
     "draw the picture at S times the window's size, or auto: as much of it as holds the frame "
     "cap within the CPU budget (default: auto when hosted on a software renderer, else 1)",
     F::RenderScale},
    {"cpu-budget", 0, true, A::Cores, "N", limits::cpuBudgetLeast, limits::cpuBudgetMost,
     "with --scale auto, the cores the frames may keep busy (more than there are count as all "
     "of them)", F::CpuBudget},
    {"intro", 0, true, A::None, "", 0, 0, "start with the ten-second title (the default)", F::Intro},
    {"no-intro", 0, true, A::None, "", 0, 0, "start with the show itself, without the title", F::NoIntro},
    {"verbose", 0, true, A::None, "", 0, 0,
     "hosted, echo the log to standard output as the program's own window does", F::Verbose},
    {"images", 0, true, A::Dir, "DIR", 0, 0,
     "show your own pictures from DIR and its subfolders in the swarm, or the one picture file DIR names (hosted without it: XScreenSaver's image folder)", F::ImagesDir},
    {"wayland", 0, true, A::None, "", 0, 0,
     "draw on the Wayland compositor WAYLAND_DISPLAY names (the default when DISPLAY is not set)", F::Wayland},
    {"x11", 0, true, A::None, "", 0, 0, "draw on the X display (the default when DISPLAY is set)", F::X11},
    {"saver", 0, true, A::None, "", 0, 0,
     "a screen saver for any desktop: full screen on every output until the first key, click or pointer motion after a second", F::Saver},
    {"wallpaper", 0, true, A::None, "", 0, 0,
     "a live wallpaper under the windows of a wlroots-type Wayland compositor (30 frames a second unless --max-fps)", F::Wallpaper},
};
// clang-format on
constexpr int count = sizeof(options) / sizeof(options[0]);

// Names are spelled with one dash, which is both what findGlutOption compares against and what
// parseOptions passes on in glutArgs. The flag tells whether a value follows; without it the next
// argument is parsed as an option of its own.
const GlutOptionSpec glutOptions[] = {
    {"-display", true},   {"-geometry", true}, {"-iconic", false}, {"-direct", false},
    {"-indirect", false}, {"-gldebug", false}, {"-sync", false},
};
constexpr int glutCount = sizeof(glutOptions) / sizeof(glutOptions[0]);

// The GLUT option an argument names: "-display", "--display" or, for one that takes an
// argument, "--display=VALUE" (inlineValue then points at VALUE).
const GlutOptionSpec* findGlutOption(const char* arg, const char*& inlineValue) {
    // Cleared on every call, so a null afterwards tells parseOptions to take the value from the
    // next argument.
    inlineValue = nullptr;
    const bool twoDashes = arg[0] == '-' && arg[1] == '-';
    // Dropping one of the two dashes turns "--display" into the table's "-display", so one
    // comparison serves both spellings.
    const char* body = twoDashes ? arg + 1 : arg; // "-display..."
    // An equals sign splits only the two-dash form. In "-display=:0" it stays part of the name,
    // which then matches no row here.
    const char* eq = twoDashes ? std::strchr(body, '=') : nullptr;
    const size_t n = eq ? static_cast<size_t>(eq - body) : std::strlen(body);
    for (const GlutOptionSpec& g : glutOptions) {
        // Length and characters must both agree, so there are no abbreviations. For "--display=:0"
        // the body is "-display=:0" and n is 8, the length of "-display".
        if (std::strlen(g.name) != n || std::strncmp(body, g.name, n) != 0) continue;
        // "--iconic=1" is not taken as a GLUT option; parseOptions goes on to look it up in the
        // program's own table and reports it as unknown.
        if (eq && !g.takesArgument) return nullptr;
        // "--display=" yields a pointer to an empty string, not null, so it counts as a given
        // value and the next argument is not consumed.
        if (eq) inlineValue = eq + 1;
        return &g;
    }
    return nullptr;
}

// "vellumora: --NAME takes WHAT from LO to HI[TAIL], not 'VALUE'": every refused number.
std::string rangeMessage(const OptionSpec& o, const char* what, double lo, double hi,
                         const char* tail, const char* value) {
    // A very long value is cut to fit the buffer, which shortens the end of the message.
    char text[512];
    std::snprintf(text, sizeof(text), "vellumora: --%s takes %s from %g to %g%s, not '%s'", o.name,
                  what, lo, hi, tail, value);
    return text;
}

// Accepts text that is a decimal whole number from end to end and lies in lo..hi, both included.
// out is written only on success. The limits must fit an int, because the cast at the end relies
// on the range test.
bool parseInt(const char* text, double lo, double hi, int& out) {
    // strtol converts nothing from an empty text and returns 0 with end at the terminator, which
    // would pass as a real 0 wherever the range includes it.
    if (!*text) return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The test on end refuses trailing characters: "12x" stops at the x.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Follows the same steps as parseInt, with the range checked in double precision before the result
// is narrowed to float.
bool parseFloat(const char* text, double lo, double hi, float& out) {
    if (!*text) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod also reads "nan" and "inf". A NaN compares false with both limits and would slip
    // through the range test, hence isfinite.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
    out = static_cast<float>(v);
    return true;
}

// An accepted argument, as its kind reads it.
struct OptionValue {
    // readValue fills the member that belongs to the row's kind and the others keep these
    // defaults, so a setter must read the member that matches its row's OptionArg.
    int whole = 0;
    float number = 0;
    bool automatic = false; // --scale auto
    // Points at the caller's argument text; nothing is copied here.
    const char* text = "";
    unsigned long windowId = 0;
};

// Reads the argument the row's kind takes; false (with the message) when it is refused.
bool readValue(const OptionSpec& o, const char* value, OptionValue& v, std::string& error) {
    switch (o.arg) {
    case A::None:
        return true;
    case A::Int:
        if (parseInt(value, o.min, o.max, v.whole)) return true;
        error = rangeMessage(o, "a whole number", o.min, o.max, "", value);
        return false;
    case A::Float:
        if (parseFloat(value, o.min, o.max, v.number)) return true;
        error = rangeMessage(o, "a number", o.min, o.max, "", value);
        return false;
    case A::Scale:
        // The word is tested before the number because strtod cannot read it. The match is
        // case-sensitive, so "Auto" is refused with the range message. With auto, number stays 0,
        // and the setter stores 1 instead.
        v.automatic = std::strcmp(value, "auto") == 0;
        if (v.automatic || parseFloat(value, o.min, o.max, v.number)) return true;
        error = rangeMessage(o, "a number", o.min, o.max, " or auto", value);
        return false;
    // The upper limit here is the table's fixed one, not this machine's core count;
    // chooseRenderScale lowers a larger budget to the cores there are.
    case A::Cores: {
        if (parseFloat(value, o.min, o.max, v.number)) return true;
        error = rangeMessage(o, "a number of cores", o.min, o.max, "", value);
        return false;
    }
    case A::Dir:
        v.text = value;
        // Only an empty name is refused; whether the folder exists is not checked at this point.
        if (*value) return true;
        error = std::string("vellumora: --") + o.name + " takes a folder, not an empty name";
        return false;
    case A::WindowId:
        if (parseWindowId(value, v.windowId)) return true;
        error = std::string("vellumora: --") + o.name +
                " takes an X window id (decimal or 0x hex), not '" + value + "'";
        return false;
    }
    // Reached only by a kind without a case above; the option is then refused and error keeps its
    // earlier content.
    return false;
}

// What each row does with its accepted value.
using Setter = void (*)(Options&, const OptionValue&);
// The lambdas below capture nothing, so they convert to plain function pointers and the table
// needs no objects of its own.
struct FieldSetter {
    OptionField field;
    Setter set;
};
// Rows are found by field, so their order is free. Setters overwrite what an earlier option
// stored, so the last one given holds: "--window --fullscreen" leaves fullScreen at 1.
const FieldSetter setters[] = {
    {F::Help, [](Options& o, const OptionValue&) { o.help = true; }},
    {F::Version, [](Options& o, const OptionValue&) { o.version = true; }},
    {F::Window, [](Options& o, const OptionValue&) { o.fullScreen = 0; }},
    {F::FullScreen, [](Options& o, const OptionValue&) { o.fullScreen = 1; }},
    {F::MaxFps, [](Options& o, const OptionValue& v) { o.maxFps = v.whole; }},
    {F::DataDir, [](Options& o, const OptionValue& v) { o.dataDir = v.text; }},
    {F::Root, [](Options& o, const OptionValue&) { o.root = true; }},
    {F::WindowId,
     [](Options& o, const OptionValue& v) {
         o.windowId = v.windowId;
         // The flag, not the number, tells the later checks that a window was named.
         o.hasWindowId = true;
     }},
    {F::ImageCount, [](Options& o, const OptionValue& v) { o.imageCount = v.whole; }},
    {F::MainSpeed, [](Options& o, const OptionValue& v) { o.mainSpeed = v.number; }},
    {F::Trails, [](Options& o, const OptionValue&) { o.trails = 1; }},
    {F::NoTrails, [](Options& o, const OptionValue&) { o.trails = 0; }},
    {F::Letterbox, [](Options& o, const OptionValue& v) { o.letterbox = v.whole; }},
    {F::UserMode, [](Options& o, const OptionValue&) { o.userMode = true; }},
    {F::FpsClock, [](Options& o, const OptionValue&) { o.fpsClock = true; }},
    {F::Sound, [](Options& o, const OptionValue&) { o.sound = true; }},
    {F::RenderScale,
     [](Options& o, const OptionValue& v) {
         // The last --scale holds whole: auto starts from the full picture, as by default.
         o.scaleMode = v.automatic ? ScaleMode::Auto : ScaleMode::Fixed;
         o.renderScale = v.automatic ? 1.0f : v.number;
     }},
    {F::CpuBudget, [](Options& o, const OptionValue& v) { o.cpuBudget = v.number; }},
    {F::Intro, [](Options& o, const OptionValue&) { o.intro = true; }},
    {F::NoIntro, [](Options& o, const OptionValue&) { o.intro = false; }},
    {F::Verbose, [](Options& o, const OptionValue&) { o.verbose = true; }},
    {F::ImagesDir, [](Options& o, const OptionValue& v) { o.imagesDir = v.text; }},
    {F::Wayland,
     [](Options& o, const OptionValue&) { o.windowSystem = Options::WindowSystem::Wayland; }},
    {F::X11, [](Options& o, const OptionValue&) { o.windowSystem = Options::WindowSystem::X11; }},
    {F::Saver, [](Options& o, const OptionValue&) { o.saver = true; }},
    {F::Wallpaper, [](Options& o, const OptionValue&) { o.wallpaper = true; }},
};
// This compares numbers of rows only: it relies on Wallpaper being the last enumerator, on values
// that run from 0 without gaps, and on one row per field. A field added after Wallpaper must take
// its place here.
static_assert(sizeof(setters) / sizeof(setters[0]) == static_cast<size_t>(F::Wallpaper) + 1,
              "a setter for every field");

// Stores one option's value; false (with the message) when the value is not acceptable.
bool store(const OptionSpec& o, const char* value, Options& out, std::string& error) {
    OptionValue v;
    // A refused value returns before any setter runs, so out keeps what the earlier options
    // stored.
    if (!readValue(o, value, v, error)) return false;
    for (const FieldSetter& s : setters)
        if (s.field == o.field) s.set(out, v);
    return true;
}

// The row an argument names: "--name", "--name=value", "-name", "-name=value" or "-h".
const OptionSpec* lookUp(const char* arg, std::string& name, const char*& inlineValue) {
    // The caller has already checked that arg starts with a dash and has at least one more
    // character, so arg[1] and the body can be read.
    inlineValue = nullptr;
    const bool twoDashes = arg[1] == '-';
    const char* body = arg + (twoDashes ? 2 : 1);
    // The first equals sign splits, so a value may hold more of them: "--data=a=b" gives the name
    // "data" and the value "a=b".
    const char* eq = std::strchr(body, '=');
    name.assign(body, eq ? static_cast<size_t>(eq - body) : std::strlen(body));
    if (eq) inlineValue = eq + 1;
    // One letter after one dash is looked up among the short names only. "-h" finds help, while
    // "--h" is searched as a full name and finds nothing.
    if (!twoDashes && name.size() == 1) {
        for (const OptionSpec& o : options)
            if (o.shortName == name[0]) return &o;
        return nullptr;
    }
    const OptionSpec* o = findOption(name.c_str());
    // A row without singleDash answers to two dashes only; with one dash it is reported as
    // unknown.
    if (o && !twoDashes && !o->singleDash) return nullptr;
    return o;
}
} // namespace

// The array has no end marker, so callers must bound their loop with optionCount().
const OptionSpec* optionTable() {
    return options;
}
int optionCount() {
    return count;
}
// Takes the name without dashes and needs the whole of it, in the same case; "full" does not find
// "fullscreen". Returns null when no row matches.
const OptionSpec* findOption(const char* name) {
    for (const OptionSpec& o : options)
        if (std::strcmp(o.name, name) == 0) return &o;
    return nullptr;
}
// As with optionTable, the length comes separately, from glutOptionCount().
const GlutOptionSpec* glutOptionTable() {
    return glutOptions;
}
int glutOptionCount() {
    return glutCount;
}

// Serves both --window-id and the host's window from the environment. A null or empty text is
// refused, and id is written only on success.
bool parseWindowId(const char* text, unsigned long& id) {
    if (!text || !*text) return false;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // After a bare "0x" no digits are left, which the next test refuses.
    const char* digits = hex ? text + 2 : text;
    // strtoul alone would take signs, spaces and octal.
    if (!*digits) return false;
    // Each character must be a digit of the chosen base, so "1a" needs the 0x prefix. The casts
    // matter because the ctype functions are undefined for negative char values.
    for (const char* c = digits; *c; ++c)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(*c))
                  : std::isdigit(static_cast<unsigned char>(*c))))
            return false;
    errno = 0;
    // No end pointer is needed, as every character has been checked. Base 10 is explicit, so "010"
    // is 10 and not octal 8; "0x2a" gives 42. Too many digits set errno.
    const unsigned long long v = std::strtoull(digits, nullptr, hex ? 16 : 10);
    // X resource ids are 29-bit numbers; zero is None.
    if (errno != 0 || v == 0 || v > 0x1FFFFFFFull) return false;
    id = static_cast<unsigned long>(v);
    return true;
}

// Works in three stages: the loop stores the options, the checks after it refuse combinations that
// contradict each other, and only then is hostWindow considered. On ParseError, error holds the
// message and out may be partly filled.
int parseOptions(int argc, char** argv, const char* hostWindow, Options& out, std::string& error) {
    out = Options{};
    error.clear();
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* glutValue = nullptr;
        // GLUT's options are tried first, since lookUp would report them as unknown. A name added
        // to both tables would therefore always be taken as GLUT's.
        if (const GlutOptionSpec* g = findGlutOption(arg, glutValue)) {
            // The table's spelling is passed on, not the user's: "--display=:0" becomes the two
            // entries "-display" and ":0".
            out.glutArgs.emplace_back(g->name);
            if (!g->takesArgument) continue;
            if (!glutValue) {
                if (i + 1 >= argc) {
                    error = std::string("vellumora: ") + arg + " needs a value";
                    return ParseError;
                }
                // The next argument is taken as it stands, even if it starts with a dash:
                // "-display --root" names a display "--root". Advancing i keeps the loop from
                // parsing it again.
                glutValue = argv[++i];
            }
            if (std::strcmp(g->name, "-display") == 0) out.displayName = glutValue;
            if (std::strcmp(g->name, "-geometry") == 0) out.geometry = glutValue;
            out.glutArgs.emplace_back(glutValue);
            continue;
        }
        // Refuses bare words, an empty argument and a lone dash, which also gives lookUp the two
        // characters it needs.
        if (arg[0] != '-' || arg[1] == '\0') {
            error =
                std::string("vellumora: unexpected argument '") + arg + "' (see vellumora --help)";
            return ParseError;
        }
        std::string name;
        const char* value = nullptr;
        const OptionSpec* o = lookUp(arg, name, value);
        if (!o) {
            error = std::string("vellumora: unknown option '") + arg + "' (see vellumora --help)";
            return ParseError;
        }
        if (o->arg == A::None) {
            // Even "--root=" is refused, because an inline value is non-null when it is empty.
            if (value) {
                error = std::string("vellumora: --") + o->name + " takes no value";
                return ParseError;
            }
        } else if (!value) {
            if (i + 1 >= argc) {
                error =
                    std::string("vellumora: --") + o->name + " needs a value (" + o->argName + ")";
                return ParseError;
            }
            // Also taken verbatim, so in "--count -3" the -3 reaches the range check instead of
            // being read as an option.
            value = argv[++i];
        }
        if (!store(*o, value ? value : "", out, error)) return ParseError;
    }
    // Set here from the options alone because the help and version returns come before the
    // environment is looked at.
    out.hosted = out.hasWindowId || out.root || out.saver || out.wallpaper;
    // Help wins over version whatever their order, and both skip the combination checks. A bad
    // argument anywhere on the line has already ended the parse, so "--help --bogus" is an error.
    if (out.help) return ParseHelp;
    if (out.version) return ParseVersion;
    if (out.saver && out.wallpaper) {
        error = "vellumora: --saver and --wallpaper cannot be had at once";
        return ParseError;
    }
    if ((out.saver || out.wallpaper) && (out.root || out.hasWindowId)) {
        error = std::string("vellumora: --") + (out.saver ? "saver" : "wallpaper") +
                " shows its own surfaces: it takes no --root or --window-id";
        return ParseError;
    }
    if (out.windowSystem == Options::WindowSystem::Wayland && (out.root || out.hasWindowId)) {
        error = "vellumora: --wayland cannot draw into an X window (--root, --window-id)";
        return ParseError;
    }
    // Only an explicit --x11 conflicts; --wallpaper without a choice of window system passes.
    if (out.wallpaper && out.windowSystem == Options::WindowSystem::X11) {
        error = "vellumora: --wallpaper needs a Wayland compositor, not --x11";
        return ParseError;
    }

    // XScreenSaver and lockers name their window in the environment; a run that asks for its
    // own window or full screen (and no host) is not a screensaver run.
    const bool ownWindowAsked = (out.fullScreen != -1 && !out.root) || out.saver || out.wallpaper;
    // An explicit --window-id wins, and the environment's value is then not even parsed, so a
    // malformed one does no harm. --root does not block it: with both, the environment's window is
    // used.
    if (!out.hasWindowId && hostWindow && *hostWindow && !ownWindowAsked) {
        if (!parseWindowId(hostWindow, out.windowId)) {
            error = std::string("vellumora: XSCREENSAVER_WINDOW holds '") + hostWindow +
                    "', not an X window id";
            return ParseError;
        }
        out.hasWindowId = true;
    }
    // Worked out again because the environment may just have supplied a window: with no options
    // and a host window of 0x2a, hosted was false above and becomes true here.
    out.hosted = out.hasWindowId || out.root || out.saver || out.wallpaper;
    return ParseRun;
}

// Writes only the settings this run must override; a key left out keeps its saved value. In
// Options a negative number means the option was not given, so 0 is a real choice.
void setOverrides(const Options& o, PrefsOverrides& out) {
    out.clear();
    // A window geometry asks for a window, unless full screen is asked for as well.
    const int fullScreen = o.saver              ? 1
                           : o.fullScreen >= 0  ? o.fullScreen
                           : o.geometry.empty() ? -1
                                                : 0;
    // --saver gives 1 even with --window. --geometry alone gives 0, and with --fullscreen it gives
    // 1. With none of these the value is -1 and nothing is overridden.
    if (fullScreen >= 0) out.setInt("fullScreen", fullScreen);
    // Hosted, a setting that XScreenSaver's controls show takes the controls' default (the
    // record's) when no option is given, since the settings program passes nothing for a
    // control left at its default: the count slider at 25 means 25, whatever was saved in
    // the program's own window. Every other setting starts from the saved look.
    Prefs defaults{};
    defaults.applyDefaults();
    // With --count 12 the override is 12. Without it, a hosted run gets the default and a run in
    // its own window gets no override. Speed and letterbox follow the same order.
    if (o.imageCount >= 0)
        out.setInt("imageCount", o.imageCount);
    else if (o.hosted)
        out.setInt("imageCount", defaults.imageCount);
    if (o.mainSpeed >= 0)
        out.setFloat("mainSpeed", o.mainSpeed);
    else if (o.hosted)
        out.setFloat("mainSpeed", defaults.mainSpeed);
    // Unlike the count, trails have no hosted fallback. The three settings go together, since a
    // new screenClear with the saved blend modes could mix two different looks.
    if (o.trails >= 0) {
        // The blend modes the space key sets with each choice.
        const TrailsLook look = trailsLook(o.trails != 0);
        out.setInt("screenClear", look.screenClear);
        out.setInt("blendFunc0", look.blendSrc);
        out.setInt("blendFunc1", look.blendDst);
    }
    if (o.letterbox >= 0)
        out.setInt("letterbox", o.letterbox);
    else if (o.hosted)
        out.setInt("letterbox", defaults.letterbox);
    // The option can only switch this on. Without it a hosted run takes the default, and otherwise
    // the saved setting stays.
    if (o.userMode || o.hosted) out.setInt("userMode", o.userMode ? 1 : defaults.userMode);
    if (o.fpsClock || o.hosted) out.setInt("fpsClock", o.fpsClock ? 1 : defaults.fpsClock);
}

// An explicit folder wins in either kind of run; the result is empty when there is neither a
// folder option nor a host.
std::string picturesFolder(const Options& o, const std::string& home) {
    if (!o.imagesDir.empty()) return o.imagesDir;
    return o.hosted ? xscreensaverImageFolder(home) : "";
}

// 0 means no cap, so an explicit --max-fps 0 lifts the cap even when hosted. Wallpaper must be
// tested before hosted: it implies hosted and would otherwise get 60 instead of 30.
int effectiveMaxFps(const Options& o) {
    if (o.maxFps >= 0) return o.maxFps;
    if (o.wallpaper) return 30;
    return o.hosted ? 60 : 0;
}

RenderScaleChoice chooseRenderScale(const Options& o, RendererKind kind, int usableCores) {
    RenderScaleChoice c;
    const bool software = kind == RendererKind::Software;
    // automatic says that auto applies, by request or by default; adapting further requires a
    // software renderer. "--scale auto" on another renderer is thus automatic but stays at scale
    // 1, and "--scale 0.5" is neither.
    c.automatic = o.scaleMode == ScaleMode::Auto ||
                  (o.scaleMode == ScaleMode::Default && o.hosted && software);
    c.adapting = c.automatic && software;
    c.scale = o.renderScale;
    c.asked = o.cpuBudget;
    c.budget = o.cpuBudget > 0 ? o.cpuBudget : limits::cpuBudgetDefault;
    // A budget of 6 on 4 cores becomes 4, while asked still holds 6. A core count below 1 sets no
    // limit.
    if (usableCores >= 1 && c.budget > usableCores) c.budget = usableCores;
    return c;
}

// Decides as though the renderer were software, since the kind is not passed in. 0 means that no
// thread count is chosen, because the scale is not automatic.
int rasterizerThreadsFor(const Options& o, int usableCores) {
    const RenderScaleChoice c = chooseRenderScale(o, RendererKind::Software, usableCores);
    if (!c.automatic) return 0;
    // One thread more than the budget rounded up: 1.5 cores give 2 + 1 = 3, which a two-core
    // machine lowers to 2.
    int threads = static_cast<int>(std::ceil(c.budget)) + 1;
    if (usableCores >= 1 && threads > usableCores) threads = usableCores;
    // The floor comes after the core limit, so a single core still gets 2 threads.
    return threads < 2 ? 2 : threads;
}

const char* versionText() {
    // Adjacent literals are joined at compile time, so the build must define VELLUMORA_VERSION as
    // a quoted string.
    return "vellumora " VELLUMORA_VERSION;
}

void printHelp(std::FILE* out, const char* filesText) {
    std::fprintf(out, "Usage: vellumora [option]...\n\nOptions:\n");
    for (const OptionSpec& o : options) {
        char left[64];
        // The short form prints no argument name, which suits help, the one row with a short name.
        // A row with both a short name and an argument would need the name added here.
        if (o.shortName)
            std::snprintf(left, sizeof(left), "-%c, --%s", o.shortName, o.name);
        else
            std::snprintf(left, sizeof(left), "--%s%s%s", o.name, o.arg == A::None ? "" : " ",
                          o.argName);
        // Names longer than 20 characters push the description to the right and are not cut.
        std::fprintf(out, "  %-20s %s", left, o.help);
        if (o.arg == A::Int || o.arg == A::Float) std::fprintf(out, " [%g to %g]", o.min, o.max);
        if (o.arg == A::Scale) std::fprintf(out, " [%g to %g, or auto]", o.min, o.max);
        // The upper end shown is this machine's core count, not the row's max, since a larger
        // accepted value counts as all the cores anyway.
        if (o.arg == A::Cores)
            std::fprintf(out, " (default %g) [%g to %d, the cores here]", limits::cpuBudgetDefault,
                         o.min, usableCores());
        std::fprintf(out, "\n");
    }
    // filesText may be null; passing null to %s would be undefined, so an empty string stands in.
    std::fprintf(out,
                 "\nEvery option also works with one dash (-root, -fps). GLUT's own options "
                 "(-display, -geometry, ...) are passed on;\n--display DISPLAY and --geometry "
                 "WxH+X+Y are the same with two dashes.\nThe look options hold for this run "
                 "only and are never saved.\n\n%s",
                 filesText ? filesText : "");
}
