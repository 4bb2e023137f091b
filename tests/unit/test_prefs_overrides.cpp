// The command line's overrides: laid over the loaded record, kept there by the show's scene
// steps, and left out of what a save writes unless the user changed the setting since.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "app/options.h"
#include "core/frame_pacer.h"
#include "core/prefs.h"
#include "core/prefs_overrides.h"

namespace {

Options parsed(std::vector<std::string> args) {
    std::vector<char*> argv = {const_cast<char*>("vellumora")};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    Options o;
    std::string error;
    EXPECT_EQ(parseOptions(argc, argv.data(), nullptr, o, error), ParseRun) << error;
    return o;
}

Prefs loadedRecord() {
    Prefs p{};
    p.applyDefaults();
    p.fullScreen = 1;
    p.imageCount = 12;
    p.mainSpeed = 1.5f;
    p.letterbox = 2;
    p.screenClear = 1;
    p.blendFunc0 = 3;
    p.blendFunc1 = 1;
    return p;
}

TEST(PrefsOverrides, EveryLookOptionLandsInItsSetting) {
    PrefsOverrides o;
    setOverrides(parsed({"--window", "--count", "3", "--speed", "0.5", "--trails", "--letterbox",
                         "6", "--user-mode", "-fps"}),
                 o);
    Prefs p = loadedRecord();
    o.apply(p);
    EXPECT_EQ(p.fullScreen, 0);
    EXPECT_EQ(p.imageCount, 3);
    EXPECT_FLOAT_EQ(p.mainSpeed, 0.5f);
    // Trails: no clear, with the blend the space key sets for it.
    EXPECT_EQ(p.screenClear, 0);
    EXPECT_EQ(p.blendFunc0, 5);
    EXPECT_EQ(p.blendFunc1, 1);
    EXPECT_EQ(p.letterbox, 6);
    EXPECT_EQ(p.userMode, 1);
    EXPECT_EQ(p.fpsClock, 1);
}

// The lowest value each look option takes lands over a record that holds another: no
// letterbox bars (0), one image, the slowest speed, the window.
TEST(PrefsOverrides, EachLookOptionsLowestValueLandsToo) {
    PrefsOverrides o;
    setOverrides(parsed({"--window", "--count", "1", "--speed", "0.1", "--letterbox", "0"}), o);
    Prefs p = loadedRecord();
    o.apply(p);
    EXPECT_EQ(p.fullScreen, 0);
    EXPECT_EQ(p.imageCount, 1);
    EXPECT_FLOAT_EQ(p.mainSpeed, 0.1f);
    EXPECT_EQ(p.letterbox, 0);
}

TEST(PrefsOverrides, AWindowGeometryAsksForAWindowUnlessFullScreenIsAsked) {
    PrefsOverrides o;
    setOverrides(parsed({"-geometry", "320x240+0+0"}), o);
    Prefs p = loadedRecord();
    o.apply(p);
    EXPECT_EQ(p.fullScreen, 0);
    setOverrides(parsed({"-geometry", "320x240", "--fullscreen"}), o);
    p = loadedRecord();
    p.fullScreen = 0;
    o.apply(p);
    EXPECT_EQ(p.fullScreen, 1);
}

// The saver covers the screen whatever the stored choice or a --window says.
TEST(PrefsOverrides, TheSaverIsFullScreen) {
    PrefsOverrides o;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--saver"}, {"--window", "--saver"}, {"--saver", "--window"}}) {
        setOverrides(parsed(args), o);
        Prefs p = loadedRecord();
        p.fullScreen = 0;
        o.apply(p);
        EXPECT_EQ(p.fullScreen, 1) << args.front();
    }
}

TEST(PrefsOverrides, NoTrailsIsAClearEveryFrame) {
    PrefsOverrides o;
    setOverrides(parsed({"--no-trails"}), o);
    Prefs p = loadedRecord();
    p.screenClear = 0;
    p.blendFunc0 = 5;
    o.apply(p);
    EXPECT_EQ(p.screenClear, 1);
    EXPECT_EQ(p.blendFunc0, 3);
    EXPECT_EQ(p.blendFunc1, 1);
}

TEST(PrefsOverrides, NoOptionsChangeNothing) {
    PrefsOverrides o;
    setOverrides(parsed({"--max-fps", "30", "--sound", "--scale", "0.5"}), o);
    EXPECT_EQ(o.count(), 0);
    const Prefs before = loadedRecord();
    Prefs p = before;
    o.apply(p);
    unsigned char a[Prefs::FileSize], b[Prefs::FileSize];
    prefsToBytes(before, a);
    prefsToBytes(p, b);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof(a)));
}

TEST(PrefsOverrides, SaveKeepsTheLoadedValuesAndTheUsersLaterChanges) {
    PrefsOverrides o;
    setOverrides(parsed({"--count", "3", "--speed", "0.5", "--fullscreen", "--window"}), o);
    Prefs p = loadedRecord();
    o.apply(p);
    // The user turns the speed up after the start; the count stays as the option set it.
    p.mainSpeed = 0.5f * 1.05263f;
    p.objectSize = 2.0f;
    const Prefs saved = o.toSave(p);
    EXPECT_EQ(saved.imageCount, 12);                   // the file's own value
    EXPECT_EQ(saved.fullScreen, 1);                    // the file's own choice
    EXPECT_FLOAT_EQ(saved.mainSpeed, 0.5f * 1.05263f); // changed by the user: kept
    EXPECT_FLOAT_EQ(saved.objectSize, 2.0f);           // not overridden: as it is
    // The running record keeps the overrides.
    EXPECT_EQ(p.imageCount, 3);
}

TEST(PrefsOverrides, SceneStepsKeepTheTrailsChoiceOnly) {
    PrefsOverrides o;
    setOverrides(parsed({"--trails", "--count", "3"}), o);
    Prefs p = loadedRecord();
    o.apply(p);
    // A scene step sets its own look; the user changed the count meanwhile.
    p.screenClear = 1;
    p.blendFunc0 = 2;
    p.blendFunc1 = 3;
    p.imageCount = 7;
    o.applyStepMembers(p);
    EXPECT_EQ(p.screenClear, 0);
    EXPECT_EQ(p.blendFunc0, 5);
    EXPECT_EQ(p.blendFunc1, 1);
    EXPECT_EQ(p.imageCount, 7);
}

TEST(PrefsOverrides, ClearedAfterALoad) {
    PrefsOverrides o;
    setOverrides(parsed({"--count", "3"}), o);
    Prefs p = loadedRecord();
    o.apply(p);
    o.clear();
    EXPECT_EQ(o.toSave(p).imageCount, 3);
}

TEST(PrefsOverrides, UnknownMemberIsRefused) {
    PrefsOverrides o;
    EXPECT_FALSE(o.setInt("noSuchSetting", 1));
    EXPECT_TRUE(o.setInt("imageCount", 1));
    EXPECT_TRUE(o.setInt("imageCount", 2)); // the same member twice is one override
    EXPECT_EQ(o.count(), 1);
    Prefs p{};
    o.apply(p);
    EXPECT_EQ(p.imageCount, 2) << "the later value holds";
}

// ---- Frame pacing deadlines (nanoseconds).
struct DueCase {
    const char* label;
    int64_t due, now, period, expected;
};
const DueCase dueCases[] = {
    {"on_time_steps_one_period", 1000, 900, 100, 1100},
    {"slightly_late_keeps_the_grid", 1000, 1050, 100, 1100},
    {"late_by_a_period_keeps_the_grid", 1000, 1100, 100, 1100},
    {"later_restarts_from_now", 1000, 1101, 100, 1201},
    {"far_behind_never_bursts", 1000, 5000, 100, 5100},
};

class FrameDue : public ::testing::TestWithParam<DueCase> {};
TEST_P(FrameDue, NextDeadline) {
    const DueCase& c = GetParam();
    EXPECT_EQ(nextFrameDue(c.due, c.now, c.period), c.expected);
}
INSTANTIATE_TEST_SUITE_P(FramePacer, FrameDue, ::testing::ValuesIn(dueCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FramePacer, RateOfZeroOrLessIsUncapped) {
    FramePacer p;
    p.setRate(0);
    EXPECT_EQ(p.rate(), 0);
    p.setRate(-5);
    EXPECT_EQ(p.rate(), 0);
    p.setRate(30);
    EXPECT_EQ(p.rate(), 30);
}

// A capped pacer waits out each period after the first frame: six frames at 50 a second take
// at least five periods of 20 ms (a sleep is never shorter than asked; a loaded machine only
// makes it longer, so no upper bound is checked).
TEST(FramePacer, WaitsOutEachPeriodAfterTheFirstFrame) {
    FramePacer p;
    p.setRate(50);
    const auto t0 = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 6; ++frame)
        p.wait();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 5 * 20 - 1.0);
}

} // namespace
