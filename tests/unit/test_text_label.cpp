// Text labels: the display timer, the setters' formatting and truncation, the glyph cells
// of the font image, and the FPS clock's one-second windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/shell.h"
#include "app/singletons.h"
#include "support/font_probe.h"
#include "support/test_platform.h"

namespace {

class TextLabelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetShellState();
        useTestPlatform();
        frameClock = FrameClock{};
        screen = Screen{};
        wiring = TextWiring{&probe.font, &frameClock, &textBank, &screen};
    }

    // Whether drawIfShown drew on this frame.
    bool drawnAt(TextLabel& label, float now) {
        frameClock.now = now;
        probe.arm();
        label.drawIfShown();
        return probe.drawn();
    }

    FontProbe probe;
    TextWiring wiring;
};

TEST_F(TextLabelTest, ShownForThreeSecondsUpToButNotIncludingTheEnd) {
    TextLabel label;
    label.wiring = &wiring;
    EXPECT_FALSE(drawnAt(label, 1.0f)) << "a label is hidden until its text is first set";
    frameClock.now = 10.0f;
    label.setText("Pause");
    EXPECT_TRUE(drawnAt(label, 10.0f));
    EXPECT_TRUE(drawnAt(label, 12.999f));
    EXPECT_FALSE(drawnAt(label, 13.0f));
    EXPECT_EQ(label.shownUntil, 0.0f) << "the first frame at the end hides the label";
    EXPECT_FALSE(drawnAt(label, 11.0f)) << "once hidden it stays hidden, even if time steps back";
}

TEST_F(TextLabelTest, NewTextRestartsTheTimeAndResetHides) {
    TextLabel label;
    label.wiring = &wiring;
    frameClock.now = 10.0f;
    label.setText("Pause");
    frameClock.now = 12.0f;
    label.setTextInt("Letterbox: %d", 3);
    EXPECT_TRUE(drawnAt(label, 14.99f));
    EXPECT_FALSE(drawnAt(label, 15.0f));

    label.setText("Continue");
    label.reset();
    EXPECT_FALSE(drawnAt(label, 15.5f));
    EXPECT_STREQ(label.text, "Continue") << "reset keeps the text";
}

// The frame draws its labels with the letterbox set back to 0, so only a label drawn inside
// a letterboxed picture area asks for the black clear.
TEST_F(TextLabelTest, OnlyADrawnLabelUnderALetterboxRequestsAClear) {
    const struct {
        int letterboxSize;
        float now;
        float clearCount;
    } cases[] = {{0, 1.0f, 0}, {2, 1.0f, 1}, {2, 5.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letterboxSize);
        TextLabel label;
        label.wiring = &wiring;
        frameClock.now = 0.5f;
        label.setText("Pause");
        screen.letterboxSize = c.letterboxSize;
        screen.clearCount = 0;
        frameClock.now = c.now;
        label.drawIfShown();
        EXPECT_EQ(screen.clearCount, c.clearCount) << c.now;
    }
}

TEST_F(TextLabelTest, SettersFormatAndNeverOverflow) {
    TextLabel label;
    label.wiring = &wiring;
    label.setTextFloat("Rotate Speed: %4.2f", 1.111111f);
    EXPECT_STREQ(label.text, "Rotate Speed: 1.11");
    label.setTextFloat("FOV: %3.0f Degrees", 50.0f);
    EXPECT_STREQ(label.text, "FOV:  50 Degrees");
    label.setTextFloat("FOV: %3.0f Degrees", 5.0f);
    EXPECT_STREQ(label.text, "FOV:   5 Degrees");
    label.setTextString("OpenGL Error: %s", "invalid enumerant");
    EXPECT_STREQ(label.text, "OpenGL Error: invalid enumerant");

    const std::string longText(200, 'x');
    label.setText(longText.c_str());
    EXPECT_EQ(std::strlen(label.text), 83u);
    label.setTextString("OpenGL Error: %s", longText.c_str());
    EXPECT_EQ(std::strlen(label.text), 83u);
    EXPECT_EQ(std::string(label.text).substr(0, 14), "OpenGL Error: ");
    label.drawText(longText.c_str(), 5, 6, 7);
    EXPECT_EQ(std::strlen(label.text), 83u);
}

TEST_F(TextLabelTest, DrawTextRemembersWhatItDrewEvenWhenEmpty) {
    TextLabel label;
    label.wiring = &wiring;
    label.setText("old");
    label.drawText("", 31, 42, 12);
    EXPECT_STREQ(label.text, "");
    EXPECT_EQ(label.position[0], 31.0f);
    EXPECT_EQ(label.position[1], 42.0f);
    EXPECT_EQ(label.textSize, 12.0f);
}

TEST(GlyphCell, SpaceIsTheTopLeftCellAndAIsColumnOneRowTwo) {
    const GlyphCell space = glyphCell(' ');
    EXPECT_FLOAT_EQ(space.s0, 0.0f);
    EXPECT_FLOAT_EQ(space.s1, 0.0625f);
    EXPECT_FLOAT_EQ(space.t0, 0.875f);
    EXPECT_FLOAT_EQ(space.t1, 1.0f);
    const GlyphCell a = glyphCell('A');
    EXPECT_FLOAT_EQ(a.s0, 1 * 0.0625f);
    EXPECT_FLOAT_EQ(a.t1, 1.0f - 2 * 0.125f);
    EXPECT_FLOAT_EQ(a.t1 - a.t0, 0.125f);
}

// Cells 128..255 lie below t = 0 and, with the repeat wrap, show cells 0..127.
TEST(GlyphCell, EveryByteLandsOnOneOfTheFirst128CellsThroughTheRepeat) {
    for (int b = 0; b < 256; ++b) {
        const GlyphCell cell = glyphCell(static_cast<unsigned char>(b));
        const int c = (b - 32 + 256) % 256;
        const GlyphCell shown = glyphCell(static_cast<unsigned char>((c % 128) + 32));
        ASSERT_FLOAT_EQ(cell.s0, shown.s0) << "byte " << b;
        ASSERT_FLOAT_EQ(c >= 128 ? cell.t0 + 1.0f : cell.t0, shown.t0) << "byte " << b;
        ASSERT_GE(shown.t0, 0.0f);
        ASSERT_LE(shown.t1, 1.0f);
    }
}

TEST_F(TextLabelTest, FpsFirstTickPublishesOneAndWindowsStayOnWholeSeconds) {
    FpsClock clock;
    clock.wiring = &wiring;
    frameClock.now = 0;
    clock.tick();
    EXPECT_EQ(clock.fps, 1);
    EXPECT_EQ(clock.nextRefresh, 1.0);
    for (int k = 1; k <= 180; ++k) {
        frameClock.now = static_cast<float>(k / 60.0);
        clock.tick();
        if (k % 60 == 0) {
            EXPECT_EQ(clock.fps, 60) << "after second " << k / 60;
            EXPECT_EQ(clock.nextRefresh, k / 60 + 1.0);
        }
    }
}

TEST_F(TextLabelTest, FpsAfterTheClockStepsBackCountsEveryFrameSinceThePublication) {
    FpsClock clock;
    clock.wiring = &wiring;
    for (int k = 0; k <= 300; ++k) {
        frameClock.now = static_cast<float>(k / 60.0);
        clock.tick();
    }
    ASSERT_EQ(clock.fps, 60);
    ASSERT_EQ(clock.nextRefresh, 6.0);
    int frames = 0;
    for (int k = 1; k <= 30; ++k, ++frames) {
        frameClock.now = static_cast<float>(5.0 + k / 60.0);
        clock.tick();
    }
    // The intro's end moves the clock back 5 s.
    for (int j = 0;; ++j) {
        frameClock.now = static_cast<float>(0.5 + j / 60.0);
        clock.tick();
        ++frames;
        if (frameClock.now >= 6.0f) break;
        ASSERT_EQ(clock.fps, 60) << "nothing is published before nextRefresh, frame " << j;
    }
    EXPECT_EQ(clock.fps, frames);
    EXPECT_EQ(clock.nextRefresh, 7.0);
}

// Paced at 60 a second, a frame due just before a second's edge that runs 10 ms late lands in
// the next second, which then counts 61; and the intro's step back makes one count span more
// than a second. The clock never shows more than the cap; without a cap, the count.
TEST_F(TextLabelTest, FpsNeverShowsMoreThanTheFrameCap) {
    for (const int cap : {60, 0}) {
        SCOPED_TRACE(cap);
        FpsClock clock;
        clock.wiring = &wiring;
        clock.cap = cap;
        const auto frameAt = [&](double t) {
            frameClock.now = static_cast<float>(t);
            clock.tick();
        };
        for (int k = 0; k <= 180; ++k)
            frameAt((k + 0.5) / 60.0 + (k == 119 ? 0.010 : 0.0));
        ASSERT_EQ(clock.fps, 61);
        clock.show();
        EXPECT_STREQ(clock.text, cap ? "FPS: 60" : "FPS: 61");
        // The clock steps back 5 s and counts on until it reaches the next publication.
        for (int j = 0; j <= 300; ++j)
            frameAt(-1.0 + j / 60.0);
        ASSERT_EQ(clock.fps, 301);
        clock.show();
        EXPECT_STREQ(clock.text, cap ? "FPS: 60" : "FPS: 301");
    }
}

TEST_F(TextLabelTest, FpsShowPutsTheCountOnItsLabel) {
    FpsClock clock;
    clock.wiring = &wiring;
    frameClock.now = 4.0f;
    clock.fps = 57;
    clock.show();
    EXPECT_STREQ(clock.text, "FPS: 57");
    EXPECT_EQ(clock.shownUntil, 7.0f);
}

} // namespace
