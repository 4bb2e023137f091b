// The overlay pass's text: the diagnostic lines, the colour-depth warning, which capture
// states draw the status line, the OpenGL error line beside it, and the sliding title.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/shell.h"
#include "app/singletons.h"
#include "support/font_probe.h"
#include "support/test_platform.h"
#include "support/wired_world.h"

namespace {

// The tests set the globals that the overlay pass reads, such as camera, preferences, clocks and
// capture state, run the pass, then look at the labels' text and position or ask the font probe
// whether anything was drawn. This marker stands in the status label beforehand, so a pass that
// writes no text can be told from one that does. The labels are globals too and keep their text
// from pass to pass, so a test puts the marker back before it checks again for silence.
constexpr const char* Unchanged = "(unchanged)";

class OverlayPassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetShellState();
        useTestPlatform();
        prefs.applyDefaults();
        wireContext();
        frameClock = FrameClock{};
        frameClock.now = 30.0f;
        // At 40 s the sliding title is already gone, so in the other tests a drawn label can only
        // be the status or the error line.
        frameClock.rawSeconds = 40.0f;
        screen = Screen{};
        screen.width = 1000;
        screen.height = 500;
        textWiring = TextWiring{&probe.font, &frameClock, &textBank, &screen};
        statusLabel.reset();
        errorLabel.reset();
        std::snprintf(statusLabel.text, sizeof(statusLabel.text), "%s", Unchanged);
        introDone = 1;
    }
    void TearDown() override {
        context = nullptr;
        // The wiring points at the font inside this fixture's probe, which is destroyed after
        // TearDown; the global must not keep that address.
        textWiring = TextWiring{};
    }

    // Whether the pass drew a shown label.
    bool passDrewALabel() {
        // The probe is armed before the pass so that it sees what this pass draws. The call runs a
        // full pass, so it can also rewrite the status text, which callers go on to check.
        probe.arm();
        overlayPass();
        return probe.drawn();
    }

    FontProbe probe;
};

TEST_F(OverlayPassTest, DiagnosticLinesShowTheirValues) {
    camera.forward[1] = 0.25f;
    camera.up[2] = -1;
    camera.right[0] = 0.5f;
    camera.rotation[1] = 45;
    camera.rotation[0] = -10;
    screen.farZ = 7;
    const struct {
        int line;
        const char* text;
    } cases[] = {
        {2, "forwardy 0.250000"},  {6, "upz -1.000000"},     {7, "rightx 0.500000"},
        {10, "heading 45.000000"}, {11, "pitch -10.000000"}, {12, "# playing channels: 0"},
        {13, "farz: 7.000000"},    {14, "capt: 0.000000"},   {0, Unchanged},
        {15, Unchanged},           {-3, Unchanged},
    };
    for (const auto& c : cases) {
        // Without this, the cases that expect no text would find the line left by the case before
        // them.
        std::snprintf(statusLabel.text, sizeof(statusLabel.text), "%s", Unchanged);
        prefs.diagnosticLine = c.line;
        overlayPass();
        EXPECT_STREQ(statusLabel.text, c.text) << c.line;
    }
}

TEST_F(OverlayPassTest, ColourDepthWarningReplacesTheDiagnosticLine) {
    testPlatform.redBits = 5;
    prefs.diagnosticLine = 3;
    EXPECT_TRUE(passDrewALabel());
    EXPECT_STREQ(statusLabel.text, "Requires 32 bit color desktop!");
    testPlatform.redBits = 8;
    // The warning from the pass above is still in the label and would hide whether this pass wrote
    // anything.
    std::snprintf(statusLabel.text, sizeof(statusLabel.text), "%s", Unchanged);
    prefs.diagnosticLine = 0;
    overlayPass();
    EXPECT_STREQ(statusLabel.text, Unchanged);
}

TEST_F(OverlayPassTest, OnlyIdleFramesMakeOrDrawTheStatusLine) {
    prefs.diagnosticLine = 14;
    // Both sources of status text are switched on, so a silent pass can only come from the capture
    // state.
    testPlatform.redBits = 6;
    for (CaptureState state : {CaptureNow, SplinterShowing, CaptureRequested}) {
        captureState = state;
        EXPECT_FALSE(passDrewALabel()) << state;
        EXPECT_STREQ(statusLabel.text, Unchanged) << state;
    }
    // Idle comes last because its pass overwrites the marker that the other states are checked
    // against.
    captureState = CaptureIdle;
    EXPECT_TRUE(passDrewALabel());
}

TEST_F(OverlayPassTest, OpenGlErrorsShowOnTheStatusRow) {
    EXPECT_FALSE(passDrewALabel());
    errorLabel.setTextString("OpenGL Error: %s", "invalid value");
    EXPECT_TRUE(passDrewALabel());
    EXPECT_EQ(errorLabel.position[0], 400.0f);
    EXPECT_EQ(errorLabel.position[1], 480.0f);
    // Three seconds after the text was set at 30. One pass runs unchecked at this time, and the
    // check is made on the next.
    frameClock.now = 33.0f;
    overlayPass();
    EXPECT_FALSE(passDrewALabel()) << "the error line goes after three seconds";
}

// The title slides down the middle of the window on the wall clock: at the top edge at 16 s,
// a fifth of the height up at 20 s, the bottom edge at 21 s; from 25 s on it is gone. drawText
// remembers where it drew.
TEST_F(OverlayPassTest, SlidingTitleFollowsTheWallClockUntilTwentyFiveSeconds) {
    // The height falls by 100 a second, y = 500 - (rawSeconds - 16) * 100: at 10 s that is 1100,
    // above the window, and at 24.9 s -390, below it. The y of the undrawn cases is not compared.
    const struct {
        float rawSeconds;
        bool drawn;
        float y; // window 1000 x 500
    } cases[] = {{10, true, 1100}, {16, true, 500},     {20, true, 100}, {20.5f, true, 50},
                 {21, true, 0},    {24.9f, true, -390}, {25, false, 0},  {26, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rawSeconds);
        frameClock.rawSeconds = c.rawSeconds;
        titleLabel.position[0] = titleLabel.position[1] = -1;
        // No drawn title has this size, so finding 40 after the pass shows that this case drew it,
        // not an earlier one.
        titleLabel.textSize = -1;
        overlayPass();
        EXPECT_EQ(titleLabel.textSize == 40, c.drawn);
        if (!c.drawn) continue;
        EXPECT_FLOAT_EQ(titleLabel.position[0], 500);
        EXPECT_NEAR(titleLabel.position[1], c.y, 0.01f);
        EXPECT_STREQ(titleLabel.text, "Vellumora");
    }
}

} // namespace
