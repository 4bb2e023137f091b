// Screen arithmetic without GL: the letterbox picture area and the two-frame clear request.
#include <gtest/gtest.h>

#include "core/screen.h"

TEST(ScreenLetterbox, PictureAreaForEachSize) {
    struct Case {
        int height, n;
        int bottom, top, view;
    };
    const Case cases[] = {
        {450, 6, 135, 315, 180}, // the middle 40 %
        {451, 1, 22, 428, 406},  // 22.55 and 428.45 truncated
        {450, 0, 0, 450, 450},    {720, 3, 108, 612, 504},
        {450, 99, 135, 315, 180}, // a hand-edited size counts as the largest
        {450, -4, 0, 450, 450},
    };
    for (const Case& c : cases) {
        Screen s;
        s.height = c.height;
        s.setLetterbox(c.n);
        EXPECT_EQ(s.viewBottom, c.bottom) << c.height << "/" << c.n;
        EXPECT_EQ(s.viewTop, c.top) << c.height << "/" << c.n;
        EXPECT_EQ(s.viewHeight, c.view) << c.height << "/" << c.n;
    }
    Screen s;
    s.height = 450;
    s.setLetterbox(6);
    EXPECT_EQ(s.letterboxSize, 6);
}

TEST(ScreenClear, RequestBlacksOutExactlyTwoFrames) {
    Screen s;
    EXPECT_FALSE(s.takeClearRequest());
    s.clearCount = 1;
    EXPECT_TRUE(s.takeClearRequest());
    EXPECT_EQ(s.clearCount, 2);
    EXPECT_TRUE(s.takeClearRequest());
    EXPECT_EQ(s.clearCount, 0);
    EXPECT_FALSE(s.takeClearRequest());
    EXPECT_EQ(s.clearCount, 0);
}

TEST(ScreenClear, SecondRequestRestartsTheCount) {
    Screen s;
    s.clearCount = 1;
    int black = 0;
    for (int frame = 0; frame < 6; ++frame) {
        if (frame == 1) s.clearCount = 1; // a new request in the next frame
        black += s.takeClearRequest();
    }
    EXPECT_EQ(black, 3);
    EXPECT_EQ(s.clearCount, 0);
}

// A minimised window can report a height of 0; the aspect stays finite for the swarm, the
// splinter and the projections.
TEST(ScreenAspect, FoldedWindowCountsAsOnePixelHigh) {
    const struct {
        int width, height;
        float aspect;
    } cases[] = {{1280, 720, 16.0f / 9.0f}, {450, 450, 1}, {300, 0, 300}, {0, 0, 0}};
    for (const auto& c : cases) {
        Screen s;
        s.width = c.width;
        s.height = c.height;
        EXPECT_FLOAT_EQ(s.aspect(), c.aspect) << c.width << " x " << c.height;
    }
}
