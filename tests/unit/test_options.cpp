// The command line: good command lines and what they set, bad ones and their messages,
// GLUT's options left for glutInit, and the table's rows as the manual lists them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/options.h"
#include "core/process_cpu.h"
#include "core/renderer_kind.h"

namespace {

// One command line's outcome, bundled so that a test can look at the result, the options, the
// message and GLUT's share together. Each call of parse() fills a new one, so no option set in one
// case can carry over into the next.
struct Parsed {
    int result;
    Options options;
    std::string error;
    std::vector<std::string> left; // what goes to glutInit, program name first
};

// Builds the argc and argv that a C main would get and hands them to parseOptions. The host's
// window comes in as a plain argument, so a test can name one without touching the process's
// environment; the default nullptr stands for a variable that is not set.
Parsed parse(const std::vector<std::string>& args, const char* hostWindow = nullptr) {
    std::vector<std::string> storage = {"vellumora"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // By reference, because argv must point at the strings in storage; a copy would be gone after
    // each pass. Storage must not grow after this loop either, since moving its strings could
    // leave these pointers dangling.
    for (std::string& s : storage)
        argv.push_back(s.data());
    // C ends argv with a null pointer that argc does not count. That is why argc is taken from
    // storage and not from argv, which is now one longer.
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    Parsed p;
    // The words behind argv are destroyed when this function returns, so nothing a test reads
    // later from the options may still point at them.
    p.result = parseOptions(argc, argv.data(), hostWindow, p.options, p.error);
    // glutArgs holds GLUT's words without the program's name, so the name is put in front here to
    // give the whole list as glutInit would see it.
    p.left = {"vellumora"};
    p.left.insert(p.left.end(), p.options.glutArgs.begin(), p.options.glutArgs.end());
    return p;
}

// Turns any text into a name googletest accepts, which means letters, digits and underscores.
// "--count 0 " becomes "__count_0_". Different texts can end up the same, so a caller with such
// texts has to add something that tells them apart.
std::string caseName(std::string text) {
    std::string out;
    // The cast matters: isalnum is undefined for negative values, and a plain char above 127 may
    // be negative.
    for (char c : text)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out.empty() ? "none" : out;
}

// ---- Good command lines: each sets one field to the value given.
struct GoodCase {
    // Becomes the last part of the test's name as it stands, so it must be unique in the table and
    // use letters, digits and underscores only.
    const char* label;
    std::vector<std::string> args;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they judge by
    // the options alone.
    bool (*check)(const Options&);
};

// Between them the rows cover one dash and two, a value as its own word and after "=", and the
// later of two opposing options winning. Fractions are compared exactly: 0.1f equals the field
// only if the text was rounded to the nearest float, while 0.25, 0.5 and 1.5 have exact binary
// forms.
const GoodCase goodCases[] = {
    {"none",
     {},
     [](const Options& o) {
         // -1 means "not given" where 0 is a real choice: --window sets fullScreen to 0, and
         // --max-fps 0 sets maxFps to 0. cpuBudget can use 0 for "not given" because the least
         // budget accepted is 0.5.
         return o.fullScreen == -1 && o.maxFps == -1 && o.imageCount == -1 && o.trails == -1 &&
                o.letterbox == -1 && !o.hosted && !o.userMode && !o.fpsClock && !o.sound &&
                o.scaleMode == ScaleMode::Default && o.cpuBudget == 0 && o.dataDir.empty() &&
                o.intro && !o.verbose;
     }},
    {"window", {"--window"}, [](const Options& o) { return o.fullScreen == 0; }},
    {"fullscreen_one_dash", {"-fullscreen"}, [](const Options& o) { return o.fullScreen == 1; }},
    {"last_of_window_and_fullscreen",
     {"--window", "--fullscreen"},
     [](const Options& o) { return o.fullScreen == 1; }},
    {"max_fps_0", {"--max-fps", "0"}, [](const Options& o) { return o.maxFps == 0; }},
    {"max_fps_1000", {"--max-fps=1000"}, [](const Options& o) { return o.maxFps == 1000; }},
    {"max_fps_one_dash", {"-max-fps", "30"}, [](const Options& o) { return o.maxFps == 30; }},
    {"data",
     {"--data", "/some/where"},
     [](const Options& o) { return o.dataDir == "/some/where"; }},
    {"root", {"--root"}, [](const Options& o) { return o.root && o.hosted && !o.hasWindowId; }},
    {"root_one_dash", {"-root"}, [](const Options& o) { return o.root && o.hosted; }},
    {"window_id_decimal",
     {"--window-id", "4194311"},
     [](const Options& o) { return o.hosted && o.hasWindowId && o.windowId == 4194311ul; }},
    {"window_id_hex",
     {"--window-id", "0x400007"},
     [](const Options& o) { return o.hosted && o.windowId == 0x400007ul; }},
    {"window_id_upper_hex",
     {"-window-id=0X1A00003"},
     [](const Options& o) { return o.windowId == 0x1A00003ul; }},
    {"count_1", {"--count", "1"}, [](const Options& o) { return o.imageCount == 1; }},
    {"count_30", {"-count", "30"}, [](const Options& o) { return o.imageCount == 30; }},
    {"speed_low", {"--speed", "0.1"}, [](const Options& o) { return o.mainSpeed == 0.1f; }},
    {"speed_high", {"--speed", "4"}, [](const Options& o) { return o.mainSpeed == 4.0f; }},
    {"trails", {"--trails"}, [](const Options& o) { return o.trails == 1; }},
    {"no_trails", {"--trails", "-no-trails"}, [](const Options& o) { return o.trails == 0; }},
    {"letterbox_0", {"--letterbox", "0"}, [](const Options& o) { return o.letterbox == 0; }},
    {"letterbox_6", {"--letterbox", "6"}, [](const Options& o) { return o.letterbox == 6; }},
    {"user_mode", {"--user-mode"}, [](const Options& o) { return o.userMode; }},
    {"fps", {"-fps"}, [](const Options& o) { return o.fpsClock; }},
    {"fps_two_dashes", {"--fps"}, [](const Options& o) { return o.fpsClock; }},
    {"sound", {"--sound"}, [](const Options& o) { return o.sound; }},
    {"scale_quarter",
     {"--scale", "0.25"},
     [](const Options& o) { return o.scaleMode == ScaleMode::Fixed && o.renderScale == 0.25f; }},
    {"scale_one",
     {"--scale=1"},
     [](const Options& o) { return o.scaleMode == ScaleMode::Fixed && o.renderScale == 1.0f; }},
    {"scale_auto",
     {"-scale", "auto"},
     [](const Options& o) { return o.scaleMode == ScaleMode::Auto; }},
    {"last_scale_wins",
     {"--scale", "0.5", "--scale=auto"},
     [](const Options& o) { return o.scaleMode == ScaleMode::Auto; }},
    {"cpu_budget_least",
     {"--cpu-budget", "0.5"},
     [](const Options& o) { return o.cpuBudget == 0.5; }},
    {"cpu_budget", {"-cpu-budget=1.5"}, [](const Options& o) { return o.cpuBudget == 1.5; }},
    {"no_intro", {"--no-intro"}, [](const Options& o) { return !o.intro; }},
    {"no_intro_one_dash", {"-no-intro"}, [](const Options& o) { return !o.intro; }},
    {"intro_after_no_intro", {"--no-intro", "--intro"}, [](const Options& o) { return o.intro; }},
    {"verbose", {"--verbose"}, [](const Options& o) { return o.verbose; }},
    {"verbose_one_dash",
     {"-verbose", "--root"},
     [](const Options& o) { return o.verbose && o.hosted; }},
    {"wayland",
     {"--wayland"},
     [](const Options& o) {
         // Choosing a window system does not by itself make the run hosted; of the Wayland rows,
         // only the one with -wallpaper expects that.
         return o.windowSystem == Options::WindowSystem::Wayland && !o.hosted;
     }},
    {"x11_after_wayland",
     {"--wayland", "-x11"},
     [](const Options& o) { return o.windowSystem == Options::WindowSystem::X11; }},
    // The saver and the wallpaper run unattended, as a host's hack does.
    {"saver", {"--saver"}, [](const Options& o) { return o.saver && o.hosted && !o.wallpaper; }},
    {"wallpaper",
     {"-wallpaper", "--wayland"},
     [](const Options& o) { return o.wallpaper && o.hosted && !o.saver; }},
};

class GoodCommandLine : public ::testing::TestWithParam<GoodCase> {};

// A good line must do three things: parse to a run, leave no message, and pass the row's own
// check. The first is an ASSERT, since the options of a refused line would say nothing useful.
TEST_P(GoodCommandLine, SetsItsField) {
    const GoodCase& c = GetParam();
    const Parsed p = parse(c.args);
    ASSERT_EQ(p.result, ParseRun) << p.error;
    EXPECT_TRUE(p.error.empty());
    EXPECT_TRUE(c.check(p.options));
    // The program's own options must be used up by parseOptions. With none of GLUT's on the line,
    // only the program's name is left for glutInit.
    EXPECT_EQ(p.left, std::vector<std::string>{"vellumora"});
}

INSTANTIATE_TEST_SUITE_P(Options, GoodCommandLine, ::testing::ValuesIn(goodCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Bad command lines: refused with a message naming the culprit.
struct BadCase {
    std::vector<std::string> args;
    // Only a part of the message, so a row can name just the piece that matters to it, such as the
    // range or the quoted value.
    const char* messagePart;
};

// A number must be the whole word: "5x" and "0.5 " fail on what follows the digits, "2.5" because
// a count is whole. "nan" needs a row of its own because every ordered comparison with it is
// false, so a test for "below min or above max" would let it through. 0x100000000 is 2 to the
// 32nd, one past 32 bits. The --cpu-budget message is matched only up to "0.5 to", leaving its
// upper end open. The last five rows pair options that are each good alone but contradict each
// other.
const BadCase badCases[] = {
    {{"--frobnicate"}, "unknown option '--frobnicate'"},
    {{"-x"}, "unknown option '-x'"},
    {{"--"}, "unknown option '--'"},
    {{"stray"}, "unexpected argument 'stray'"},
    {{"--count"}, "--count needs a value"},
    {{"--count", "0"}, "from 1 to 30, not '0'"},
    {{"--count", "31"}, "from 1 to 30, not '31'"},
    {{"--count", "5x"}, "not '5x'"},
    {{"--count", "2.5"}, "not '2.5'"},
    {{"--count="}, "not ''"},
    // An empty value is no number, even where 0 is in the range.
    {{"--max-fps="}, "from 0 to 1000, not ''"},
    {{"--letterbox="}, "from 0 to 6, not ''"},
    {{"--scale="}, "from 0.25 to 1 or auto, not ''"},
    {{"--max-fps", "-1"}, "from 0 to 1000, not '-1'"},
    {{"--max-fps", "1001"}, "from 0 to 1000, not '1001'"},
    {{"--speed", "0.09"}, "from 0.1 to 4, not '0.09'"},
    {{"--speed", "4.01"}, "not '4.01'"},
    {{"--speed", "nan"}, "not 'nan'"},
    {{"--speed", "2x"}, "not '2x'"},
    {{"--scale", "0.5 "}, "not '0.5 '"},
    {{"--speed", "inf"}, "not 'inf'"},
    {{"--letterbox", "7"}, "from 0 to 6, not '7'"},
    {{"--scale", "0.2"}, "--scale takes a number from 0.25 to 1 or auto, not '0.2'"},
    {{"--scale", "1.5"}, "not '1.5'"},
    {{"--scale", "Auto"}, "not 'Auto'"},
    {{"--scale", "automatic"}, "not 'automatic'"},
    {{"--cpu-budget", "0.4"}, "--cpu-budget takes a number of cores from 0.5 to"},
    {{"--cpu-budget", "100000"}, "not '100000'"},
    {{"--cpu-budget", "auto"}, "not 'auto'"},
    {{"--cpu-budget"}, "--cpu-budget needs a value"},
    {{"--window-id", "zz"}, "--window-id takes an X window id (decimal or 0x hex), not 'zz'"},
    {{"--window-id", "0"}, "not '0'"},
    {{"--window-id", "0x"}, "not '0x'"},
    {{"--window-id", "-5"}, "not '-5'"},
    {{"--window-id", " 5"}, "not ' 5'"},
    {{"--window-id", "12ab"}, "not '12ab'"},
    {{"--window-id", "0x100000000"}, "not '0x100000000'"},
    {{"--fps=1"}, "--fps takes no value"},
    {{"--data"}, "--data needs a value"},
    {{"--data="}, "--data takes a folder"},
    {{"-display"}, "-display needs a value"},
    {{"--display"}, "--display needs a value"},
    {{"--geometry"}, "--geometry needs a value"},
    {{"--sync=1"}, "unknown option '--sync=1'"},
    {{"--no-intro=1"}, "--no-intro takes no value"},
    {{"--saver", "--wallpaper"}, "--saver and --wallpaper cannot be had at once"},
    {{"--saver", "--root"}, "--saver shows its own surfaces: it takes no --root or --window-id"},
    {{"--wallpaper", "--window-id", "5"}, "--wallpaper shows its own surfaces"},
    {{"--wayland", "--root"}, "--wayland cannot draw into an X window"},
    {{"--wallpaper", "--x11"}, "--wallpaper needs a Wayland compositor, not --x11"},
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

// The message is checked twice: for the row's own part anywhere in it, and for the program's name
// at its start, which every refusal must carry.
TEST_P(BadCommandLine, IsRefusedWithAMessage) {
    const BadCase& c = GetParam();
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.result, ParseError);
    EXPECT_NE(p.error.find(c.messagePart), std::string::npos) << p.error;
    // rfind with position 0 can match only at the very start, so this is a "starts with" test;
    // find would also accept the prefix further in.
    EXPECT_EQ(p.error.rfind("vellumora: ", 0), 0u) << p.error;
}

INSTANTIATE_TEST_SUITE_P(Options, BadCommandLine, ::testing::ValuesIn(badCases),
                         [](const auto& info) {
                             std::string name;
                             for (const std::string& a : info.param.args)
                                 name += a + " ";
                             // The index keeps names unique where caseName maps two rows to one
                             // text: the ids "-5" and " 5" both give "__window_id__5_". googletest
                             // does not accept two tests of the same name in a suite.
                             return caseName(name) + std::to_string(info.index);
                         });

// Help outranks version in whatever order they come, and an error outranks both. So the parser
// cannot stop at the first --help it meets; it has to read the rest of the line before it settles
// on a result.
TEST(Options, HelpAndVersionAreReportedBeforeAnythingElse) {
    EXPECT_EQ(parse({"--help"}).result, ParseHelp);
    EXPECT_EQ(parse({"-h"}).result, ParseHelp);
    EXPECT_EQ(parse({"-help"}).result, ParseHelp);
    EXPECT_EQ(parse({"--count", "3", "--version"}).result, ParseVersion);
    EXPECT_EQ(parse({"--version", "--help"}).result, ParseHelp);
    // A bad option still fails, even beside --help.
    EXPECT_EQ(parse({"--help", "--count", "99"}).result, ParseError);
}

// --help beside a host's options knows the run would be hosted (its text then shows the
// settings as read only), whichever option names the host.
TEST(Options, HelpBesideAHostsOptionsKnowsTheRunIsHosted) {
    // The rows cover both ways to name a host, and both help and version as the reason for not
    // running.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--root", "--help"}, {"--window-id", "0x400007", "-h"}, {"--root", "--version"}}) {
        const Parsed p = parse(args);
        // The options have to be filled in even when the result is not a run, because the help
        // text is chosen by them.
        EXPECT_NE(p.result, ParseRun) << args[0];
        EXPECT_TRUE(p.options.hosted) << args[0] << " " << args.back();
    }
    // The counterpart: --help alone must not count as hosted, or the loop above would prove
    // nothing.
    EXPECT_FALSE(parse({"--help"}).options.hosted);
}

TEST(Options, VersionTextIsTheProgramAndItsVersion) {
    // The expected number comes from the build's own macro, so raising the version needs no change
    // here.
    EXPECT_EQ(std::string(versionText()), std::string("vellumora ") + VELLUMORA_VERSION);
}

TEST(Options, GlutOptionsStayInOrderForGlutInit) {
    // The program's own --count 4 and -fps stand in between GLUT's options on purpose: they must
    // be taken out while the words around them keep their order and -display and -geometry keep
    // their values.
    const Parsed p = parse({"-display", ":5", "--count", "4", "-geometry", "300x200+0+0", "-sync",
                            "-fps", "-iconic", "-direct", "-indirect", "-gldebug"});
    ASSERT_EQ(p.result, ParseRun) << p.error;
    const std::vector<std::string> left = {"vellumora",   "-display", ":5",      "-geometry",
                                           "300x200+0+0", "-sync",    "-iconic", "-direct",
                                           "-indirect",   "-gldebug"};
    EXPECT_EQ(p.left, left);
    EXPECT_EQ(p.options.imageCount, 4);
    EXPECT_TRUE(p.options.fpsClock);
    // -display is both passed on to glutInit and kept in the options, so the two have to agree.
    EXPECT_EQ(p.options.displayName, ":5");
}

// GNU's two-dash spellings of GLUT's options reach glutInit in GLUT's own.
struct GlutSpellingCase {
    const char* label;
    std::vector<std::string> args;
    std::vector<std::string> left;
    // An empty string in this field or the next means that the option was not on the line.
    const char* display;
    const char* geometry;
};
// The "=" form is split in two, since GLUT expects the value as a separate word: "--display=:3.1"
// becomes "-display" and ":3.1". In the last row "--fps" is the value of --geometry, so it stays
// as typed and is not read as an option.
const GlutSpellingCase glutSpellingCases[] = {
    {"display_two_dashes", {"--display", ":3"}, {"vellumora", "-display", ":3"}, ":3", ""},
    {"display_equals", {"--display=:3.1"}, {"vellumora", "-display", ":3.1"}, ":3.1", ""},
    {"geometry_two_dashes",
     {"--geometry", "640x480+10+20"},
     {"vellumora", "-geometry", "640x480+10+20"},
     "",
     "640x480+10+20"},
    {"geometry_equals",
     {"--geometry=320x200", "--count", "3"},
     {"vellumora", "-geometry", "320x200"},
     "",
     "320x200"},
    {"both_and_a_switch",
     {"--display", ":7", "--iconic", "--geometry", "--fps"},
     {"vellumora", "-display", ":7", "-iconic", "-geometry", "--fps"},
     ":7",
     "--fps"},
};

class GlutSpelling : public ::testing::TestWithParam<GlutSpellingCase> {};

// Each value is looked for in two places, the words for glutInit and the field in the options, so
// that neither can change without the other.
TEST_P(GlutSpelling, ReachesGlutInItsOwnSpelling) {
    const GlutSpellingCase& c = GetParam();
    const Parsed p = parse(c.args);
    ASSERT_EQ(p.result, ParseRun) << p.error;
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.options.displayName, c.display);
    EXPECT_EQ(p.options.geometry, c.geometry);
}

INSTANTIATE_TEST_SUITE_P(Options, GlutSpelling, ::testing::ValuesIn(glutSpellingCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Options, GlutOptionArgumentsAreNotReadAsOptions) {
    // "-geometry" takes the next word whatever it looks like.
    const Parsed p = parse({"-geometry", "-fps"});
    ASSERT_EQ(p.result, ParseRun) << p.error;
    // If the word after -geometry were also read as an option, the clock would be on here.
    EXPECT_FALSE(p.options.fpsClock);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(p.left, (std::vector<std::string>{"vellumora", "-geometry", "-fps"}));
}

// ---- The host's window from the environment.
TEST(Options, HostWindowFromTheEnvironment) {
    // --root names no window by itself; the id comes from the environment's value.
    Parsed p = parse({"--root"}, "0x2a00007");
    ASSERT_EQ(p.result, ParseRun) << p.error;
    EXPECT_TRUE(p.options.hosted);
    EXPECT_TRUE(p.options.hasWindowId);
    EXPECT_EQ(p.options.windowId, 0x2a00007ul);

    // The environment's value is enough to make the run hosted, with no option at all.
    p = parse({}, "0x2a00007");
    EXPECT_TRUE(p.options.hosted);
    EXPECT_EQ(p.options.windowId, 0x2a00007ul);

    // An explicit id wins over the environment.
    p = parse({"--window-id", "77"}, "0x2a00007");
    EXPECT_EQ(p.options.windowId, 77ul);

    // Asking for its own window is not a screensaver run.
    p = parse({"--window"}, "0x2a00007");
    EXPECT_FALSE(p.options.hosted);
    // Nor is the saver's or the wallpaper's: they show surfaces of their own.
    for (const char* own : {"--saver", "--wallpaper"}) {
        // Only hasWindowId is checked here, not hosted: both of these runs still count as hosted,
        // but must not take the host's window.
        p = parse({own}, "0x2a00007");
        EXPECT_EQ(p.result, ParseRun) << p.error;
        EXPECT_FALSE(p.options.hasWindowId) << own;
    }

    // An empty value is as if unset.
    p = parse({}, "");
    EXPECT_FALSE(p.options.hosted);

    // An unreadable value stops the run instead of being passed over. The message names the
    // variable, since the user typed no such id on the command line.
    p = parse({"--root"}, "junk");
    EXPECT_EQ(p.result, ParseError);
    EXPECT_NE(p.error.find("XSCREENSAVER_WINDOW holds 'junk'"), std::string::npos) << p.error;
}

// An error left behind by some earlier call must not make a good id look out of range.
TEST(Options, WindowIdReadsWhateverErrnoHeldBefore) {
    unsigned long id = 0;
    errno = ERANGE;
    EXPECT_TRUE(parseWindowId("0x400007", id));
    EXPECT_EQ(id, 0x400007ul);
    // Set again, because the first call may have changed it, and the decimal form has to face the
    // same leftover.
    errno = ERANGE;
    EXPECT_TRUE(parseWindowId("4194311", id));
    EXPECT_EQ(id, 4194311ul);
}

// A budget above the cores this process may run on is not refused: the run takes those cores.
TEST(Options, CpuBudgetAboveTheUsableCoresIsTakenAsThem) {
    const int cores = usableCores();
    const Parsed over = parse({"--cpu-budget", std::to_string(cores + 0.5)});
    ASSERT_EQ(over.result, ParseRun) << over.error;
    EXPECT_DOUBLE_EQ(chooseRenderScale(over.options, RendererKind::Software, cores).budget, cores);
    struct Case {
        const char* asked;
        int cores;
        double budget;
    };
    // The budget is the smaller of what was asked and the cores, with 1.5 where nothing was asked
    // (nullptr). So the default gives 1.5 on 15 cores but 1 on a single core, and "2.5" on 2 cores
    // gives 2.
    const Case cases[] = {{nullptr, 15, 1.5}, {nullptr, 1, 1}, {"4", 2, 2},
                          {"4", 15, 4},       {"0.5", 2, 0.5}, {"2.5", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked ? c.asked : "default");
        const Parsed p = c.asked ? parse({"--cpu-budget", c.asked}) : parse({});
        ASSERT_EQ(p.result, ParseRun) << p.error;
        const RenderScaleChoice choice =
            chooseRenderScale(p.options, RendererKind::Software, c.cores);
        EXPECT_DOUBLE_EQ(choice.budget, c.budget);
        // The choice also keeps the number as the user gave it, before the limit: "4" on 2 cores
        // has asked 4 and budget 2. Without the option, asked is 0.
        EXPECT_DOUBLE_EQ(choice.asked, c.asked ? std::atof(c.asked) : 0);
    }
}

// The rasterizer threads asked of a software renderer: where the scale may follow the budget,
// its whole cores and one, within the cores there are; elsewhere none asked.
TEST(Options, RasterizerThreadsFollowTheBudgetWhereTheScaleMay) {
    struct Case {
        std::vector<std::string> args;
        int cores;
        int threads;
    };
    const Case cases[] = {
        {{"--root"}, 15, 3},                        // hosted: 1.5 cores and one
        {{"--saver"}, 15, 3},                       // a saver is hosted too
        {{"--wallpaper"}, 15, 3},                   // and a wallpaper
        {{"--scale", "auto"}, 15, 3},               // asked for in its own window
        {{"--root", "--cpu-budget", "4"}, 15, 5},   // four whole cores and one
        {{"--root", "--cpu-budget", "0.5"}, 15, 2}, // never fewer than two
        {{"--root", "--cpu-budget", "2.5"}, 2, 2},  // the budget at the two cores there are
        {{"--root", "--cpu-budget", "2"}, 3, 3},    // three cores, three threads at most
        {{}, 15, 0},                                // its own window: scale 1 by default
        {{"--root", "--scale", "1"}, 15, 0},        // a fixed scale
        {{"--root", "--scale", "0.5"}, 15, 0},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        SCOPED_TRACE(label + "on " + std::to_string(c.cores) + " cores");
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.result, ParseRun) << p.error;
        // The core count is passed in, so the result does not depend on the machine running the
        // test. 0 means that no number of threads is asked for.
        EXPECT_EQ(rasterizerThreadsFor(p.options, c.cores), c.threads);
    }
}

// Without --max-fps the cap depends on the mode: 0 (none) in its own window, 60 when hosted or as
// a saver, 30 as a wallpaper. A given value wins in every mode tried, 0 included, and that is why
// "not given" has to be -1: otherwise --root --max-fps 0 would fall back to 60.
TEST(Options, FrameCapDefaultsByMode) {
    EXPECT_EQ(effectiveMaxFps(parse({}).options), 0);
    EXPECT_EQ(effectiveMaxFps(parse({"--root"}).options), 60);
    EXPECT_EQ(effectiveMaxFps(parse({"--root", "--max-fps", "0"}).options), 0);
    EXPECT_EQ(effectiveMaxFps(parse({"--max-fps", "25"}).options), 25);
    EXPECT_EQ(effectiveMaxFps(parse({"--saver"}).options), 60);
    // A wallpaper run is hosted too, so its 30 has to be chosen ahead of the hosted 60.
    EXPECT_EQ(effectiveMaxFps(parse({"--wallpaper"}).options), 30);
    EXPECT_EQ(effectiveMaxFps(parse({"--wallpaper", "--max-fps", "50"}).options), 50);
}

// ---- The user's pictures: --images, else (hosted) XScreenSaver's image folder.
TEST(Options, PicturesFromTheOptionOrWhenHostedFromXScreenSaver) {
    Parsed p = parse({"--images", "/my/photos"});
    ASSERT_EQ(p.result, ParseRun) << p.error;
    EXPECT_EQ(p.options.imagesDir, "/my/photos");
    EXPECT_EQ(p.options.dataDir, "") << "--images is not --data";
    EXPECT_EQ(parse({"-images=/x"}).options.imagesDir, "/x");
    EXPECT_EQ(parse({"--images", ""}).result, ParseError);
    EXPECT_EQ(parse({"--images"}).result, ParseError);

    // A writable array, not a pointer to a literal, because mkdtemp replaces the six X's in place
    // with a unique ending.
    char pattern[] = "/tmp/vellumora-options-home-XXXXXX";
    const std::string home = mkdtemp(pattern);
    std::FILE* f = std::fopen((home + "/.xscreensaver").c_str(), "w");
    // The "~" must become the home passed to picturesFolder, giving home + "/Saved". That folder
    // is never created here, so the answer cannot depend on its being there.
    std::fputs("chooseRandomImages:\tTrue\nimageDirectory:\t~/Saved\n", f);
    std::fclose(f);
    // Its own window: only --images counts.
    EXPECT_EQ(picturesFolder(parse({}).options, home), "");
    EXPECT_EQ(picturesFolder(parse({"--images", "/given"}).options, home), "/given");
    // Hosted: --images first, else the folder XScreenSaver's image hacks use.
    EXPECT_EQ(picturesFolder(parse({"--root"}).options, home), home + "/Saved");
    EXPECT_EQ(picturesFolder(parse({"--root", "--images", "/given"}).options, home), "/given");
    // Hosted through the environment alone, with no --root, and the folder is found just the same.
    EXPECT_EQ(picturesFolder(parse({}, "0x2a00007").options, home), home + "/Saved");
    // No settings file in that home: the answer is an empty folder name.
    EXPECT_EQ(picturesFolder(parse({"--root"}).options, home + "/nowhere"), "");
    // The file has to go first, since rmdir removes only empty folders.
    std::remove((home + "/.xscreensaver").c_str());
    rmdir(home.c_str());
}

// ---- The table itself: every name the manual and the hack description list, with ranges.
struct TableRow {
    const char* name;
    OptionArg arg;
    // Compared only for the kinds that take a number: Int, Float, Scale and Cores. For the other
    // kinds the zeros are not looked at.
    double min, max;
};
// Written out by hand, apart from the program's own table, so that a change there shows up as a
// failure here. A new option needs a row; the help test goes through these rows as well.
const TableRow expectedRows[] = {
    {"help", OptionArg::None, 0, 0},      {"version", OptionArg::None, 0, 0},
    {"window", OptionArg::None, 0, 0},    {"fullscreen", OptionArg::None, 0, 0},
    {"max-fps", OptionArg::Int, 0, 1000}, {"data", OptionArg::Dir, 0, 0},
    {"root", OptionArg::None, 0, 0},      {"window-id", OptionArg::WindowId, 0, 0},
    {"count", OptionArg::Int, 1, 30},     {"speed", OptionArg::Float, 0.1, 4},
    {"trails", OptionArg::None, 0, 0},    {"no-trails", OptionArg::None, 0, 0},
    {"letterbox", OptionArg::Int, 0, 6},  {"user-mode", OptionArg::None, 0, 0},
    {"fps", OptionArg::None, 0, 0},       {"sound", OptionArg::None, 0, 0},
    {"scale", OptionArg::Scale, 0.25, 1}, {"cpu-budget", OptionArg::Cores, 0.5, 1024},
    {"intro", OptionArg::None, 0, 0},     {"no-intro", OptionArg::None, 0, 0},
    {"verbose", OptionArg::None, 0, 0},   {"images", OptionArg::Dir, 0, 0},
    {"wayland", OptionArg::None, 0, 0},   {"x11", OptionArg::None, 0, 0},
    {"saver", OptionArg::None, 0, 0},     {"wallpaper", OptionArg::None, 0, 0},
};

// The equal count together with finding each name means that an option added, removed or renamed
// on one side only is noticed. The last loop compares against GLUT's names from their second
// character, which skips the dash: "-display" is compared as "display". A shared name would be
// ambiguous, as both kinds of option can be written with one dash or two.
TEST(Options, TableHoldsEveryOptionWithItsRange) {
    ASSERT_EQ(optionCount(), static_cast<int>(std::size(expectedRows)));
    for (const TableRow& r : expectedRows) {
        // The ASSERT below guards the rest of the loop, which reads through this pointer.
        const OptionSpec* o = findOption(r.name);
        ASSERT_NE(o, nullptr) << r.name;
        EXPECT_EQ(o->arg, r.arg) << r.name;
        if (r.arg == OptionArg::Int || r.arg == OptionArg::Float || r.arg == OptionArg::Scale ||
            r.arg == OptionArg::Cores) {
            EXPECT_DOUBLE_EQ(o->min, r.min) << r.name;
            EXPECT_DOUBLE_EQ(o->max, r.max) << r.name;
        }
        // Requires a real description, longer than ten characters, so an empty or one-word stub
        // does not pass.
        EXPECT_GT(std::strlen(o->help), 10u) << r.name;
        // "-h" is the one single-letter form.
        EXPECT_EQ(o->shortName, std::strcmp(r.name, "help") == 0 ? 'h' : '\0') << r.name;
        // No option may shadow one of GLUT's.
        for (int g = 0; g < glutOptionCount(); ++g)
            EXPECT_STRNE(glutOptionTable()[g].name + 1, o->name);
    }
    EXPECT_EQ(findOption("help")->shortName, 'h');
}

TEST(Options, HelpListsEveryOptionOnItsOwnLine) {
    // open_memstream stores the buffer and its length in these two variables, but they hold good
    // only after the stream is flushed or closed.
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    printHelp(out, "Files: here\n");
    // Must come before text and size are read. The buffer then belongs to the caller, which copies
    // it into a string and frees it.
    std::fclose(out);
    const std::string help(text, size);
    std::free(text);
    for (const TableRow& r : expectedRows)
        EXPECT_NE(help.find(std::string("--") + r.name), std::string::npos) << r.name;
    // These check how a line is put together: a letter for the value after the name, then the
    // range in brackets, with "or auto" added for --scale.
    EXPECT_NE(help.find("--count N"), std::string::npos);
    EXPECT_NE(help.find("[1 to 30]"), std::string::npos);
    EXPECT_NE(help.find("--scale S"), std::string::npos);
    EXPECT_NE(help.find("[0.25 to 1, or auto]"), std::string::npos);
    EXPECT_NE(help.find("Files: here"), std::string::npos);
}

} // namespace

namespace {

// ---- Every accepted range at both ends and one step past each: the lowest and highest value
// are taken as given, the next value out on either side is refused. Ranges: images 1 to 30,
// letterbox steps 0 to 6 (the l key's), a frame cap of 0 (none) to 1000, the main speed 0.1
// to 4 (the slider's), the render scale 0.25 to 1, and X's 29-bit resource ids without 0.
struct RangeEnds {
    const char* option;
    const char* lowest;
    const char* highest;
    // What the field should hold once the two texts above have been parsed.
    double lowValue, highValue;
    const char* belowLowest;
    const char* aboveHighest;
    // Gives the field as a double, so that one test body can serve int, float and unsigned long
    // fields. The largest id, 536870911, still fits a double exactly.
    double (*read)(const Options&);
};

// The low speed is written 0.1f because the field is a float: widened to double it differs from
// 0.1 by more than EXPECT_DOUBLE_EQ allows. The highest id is 2 to the 29th less one, 0x1FFFFFFF
// or 536870911; it has a row for each way of writing it, so both the hex and the decimal reading
// are held to the same limit.
const RangeEnds rangeEnds[] = {
    {"count", "1", "30", 1, 30, "0", "31", [](const Options& o) { return 1.0 * o.imageCount; }},
    {"letterbox", "0", "6", 0, 6, "-1", "7", [](const Options& o) { return 1.0 * o.letterbox; }},
    {"max-fps", "0", "1000", 0, 1000, "-1", "1001",
     [](const Options& o) { return 1.0 * o.maxFps; }},
    {"speed", "0.1", "4", 0.1f, 4, "0.0999", "4.001",
     [](const Options& o) { return 1.0 * o.mainSpeed; }},
    {"scale", "0.25", "1", 0.25, 1, "0.2499", "1.001",
     [](const Options& o) { return 1.0 * o.renderScale; }},
    {"window-id", "1", "0x1FFFFFFF", 1, 536870911, "0", "0x20000000",
     [](const Options& o) { return 1.0 * o.windowId; }},
    {"window-id", "1", "536870911", 1, 536870911, "0", "536870912",
     [](const Options& o) { return 1.0 * o.windowId; }},
};

// googletest finds this function by its argument's type, so it has to stay in the same namespace
// as RangeEnds. Without it, a failure would show the struct as raw bytes.
void PrintTo(const RangeEnds& r, std::ostream* os) {
    *os << "--" << r.option << " " << r.lowest << " to " << r.highest;
}

class AcceptedRange : public ::testing::TestWithParam<RangeEnds> {};

TEST_P(AcceptedRange, BothEndsTakenAndOnePastEachRefused) {
    const RangeEnds& r = GetParam();
    const std::string flag = std::string("--") + r.option;
    // Pairs each text with its expected number, so both ends go through the same checks.
    for (const auto& [value, expected] :
         {std::pair{r.lowest, r.lowValue}, std::pair{r.highest, r.highValue}}) {
        const Parsed p = parse({flag, value});
        ASSERT_EQ(p.result, ParseRun) << flag << " " << value << ": " << p.error;
        EXPECT_DOUBLE_EQ(r.read(p.options), expected) << flag << " " << value;
    }
    // A refusal is not enough by itself: the message must also quote the value as typed, which
    // shows that this word was the cause.
    for (const char* value : {r.belowLowest, r.aboveHighest}) {
        const Parsed p = parse({flag, value});
        EXPECT_EQ(p.result, ParseError) << flag << " " << value;
        EXPECT_NE(p.error.find(std::string("not '") + value + "'"), std::string::npos) << p.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, AcceptedRange, ::testing::ValuesIn(rangeEnds),
                         [](const auto& info) {
                             // The highest value is part of the name because window-id has two
                             // rows, which become window_id_to_0x1FFFFFFF and
                             // window_id_to_536870911.
                             return caseName(std::string(info.param.option) + "_to_" +
                                             info.param.highest);
                         });

// The host's window named in the environment has the same range as --window-id.
TEST(Options, HostWindowFromTheEnvironmentAtTheEndsOfTheIdRange) {
    struct Case {
        const char* value;
        bool taken;
    };
    // The same ends as in the table above, in hex and in decimal. The id arrives by another way
    // here, so the limit has to be checked again.
    const Case cases[] = {{"1", true},  {"0x1FFFFFFF", true},  {"536870911", true},
                          {"0", false}, {"0x20000000", false}, {"536870912", false}};
    for (const Case& c : cases) {
        const Parsed p = parse({"--root"}, c.value);
        EXPECT_EQ(p.result, c.taken ? ParseRun : ParseError) << c.value;
        if (c.taken) {
            // Base 0 lets strtoul tell hex from decimal by the 0x prefix, so the expected id is
            // worked out from the same text.
            EXPECT_EQ(p.options.windowId, std::strtoul(c.value, nullptr, 0)) << c.value;
        }
    }
}

} // namespace

// ---- The render scale a command line gives on each kind of renderer: only a software
// renderer adapts; a fixed --scale holds on either; the last --scale holds whole.
struct ScaleCase {
    const char* label;
    std::vector<std::string> args;
    RendererKind kind;
    // Two separate facts: automatic says that the scale is left to the program, adapting that it
    // will really change during the run. With --scale auto on hardware the first is true and the
    // second false.
    bool automatic, adapting;
    float scale;
    double budget;
};

// Being hosted makes the scale automatic on a software renderer only, while --scale auto does so
// on both kinds. An automatic scale has 1 as its value here. The budget is filled in even where
// nothing adapts, which is why the fixed and hardware rows expect 1.5 too. The two rows with
// --scale twice check that nothing of the earlier one is left, neither its number nor its
// automatic mode.
const ScaleCase scaleCases[] = {
    {"own_window_software", {}, RendererKind::Software, false, false, 1, 1.5},
    {"hosted_software", {"--root"}, RendererKind::Software, true, true, 1, 1.5},
    {"hosted_hardware", {"--root"}, RendererKind::Hardware, false, false, 1, 1.5},
    {"auto_hardware", {"--scale", "auto"}, RendererKind::Hardware, true, false, 1, 1.5},
    {"auto_software", {"--scale", "auto"}, RendererKind::Software, true, true, 1, 1.5},
    {"fixed_hosted_software",
     {"--root", "--scale", "0.5"},
     RendererKind::Software,
     false,
     false,
     0.5f,
     1.5},
    {"fixed_hardware", {"--scale", "0.75"}, RendererKind::Hardware, false, false, 0.75f, 1.5},
    {"fixed_own_window_software",
     {"--scale", "0.25"},
     RendererKind::Software,
     false,
     false,
     0.25f,
     1.5},
    {"fixed_then_auto",
     {"--scale", "0.5", "--scale", "auto"},
     RendererKind::Software,
     true,
     true,
     1,
     1.5},
    {"auto_then_fixed",
     {"--scale", "auto", "--scale", "0.5"},
     RendererKind::Software,
     false,
     false,
     0.5f,
     1.5},
    {"budget", {"--scale", "auto", "--cpu-budget", "1"}, RendererKind::Software, true, true, 1, 1},
};

// Failures show the row by its label. As with RangeEnds, this has to be in the namespace of the
// type it prints.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.label;
}

class RenderScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RenderScale, FollowsTheOptionsAndTheRenderer) {
    const ScaleCase& c = GetParam();
    const Parsed p = parse(c.args);
    ASSERT_EQ(p.result, ParseRun) << p.error;
    // 64 cores are far more than any budget in the table, so the limit to the cores plays no part
    // and the budget comes from the options alone.
    const RenderScaleChoice choice = chooseRenderScale(p.options, c.kind, 64);
    EXPECT_EQ(choice.automatic, c.automatic);
    EXPECT_EQ(choice.adapting, c.adapting);
    EXPECT_FLOAT_EQ(choice.scale, c.scale);
    EXPECT_DOUBLE_EQ(choice.budget, c.budget);
}

INSTANTIATE_TEST_SUITE_P(Options, RenderScale, ::testing::ValuesIn(scaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                             return std::string(info.param.label);
                         });
