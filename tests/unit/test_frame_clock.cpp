// The frame clock on the test platform's settable time: normal frames, stalls cut to 0.05 s,
// the exact 0.1 s boundary and negative gaps.
#include <gtest/gtest.h>

#include "core/frame_clock.h"
#include "support/test_platform.h"

namespace {
// Drives a FrameClock by hand: each call to at() is one frame at a chosen millisecond, and the
// tests compare the clock's fields before and after it. A long gap is taken out of offset, so now
// advances by only 0.05 s.
class FrameClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        useTestPlatform();
        clock.windowSystem = &testPlatformTable();
    }
    void at(int millis) {
        // The time must be set first, since update() reads it through the table given in SetUp().
        testPlatform.millis = millis;
        clock.update();
    }
    FrameClock clock;
};
} // namespace

TEST_F(FrameClockTest, FirstFrameAfterStartUpIsCut) {
    at(1500);
    EXPECT_EQ(clock.rawMillis, 1500);
    EXPECT_FLOAT_EQ(clock.rawSeconds, 1.5f);
    EXPECT_FLOAT_EQ(clock.delta, 0.05f);
    EXPECT_NEAR(clock.now, 0.05f, 1e-5);
}

TEST_F(FrameClockTest, SixteenMillisecondFramesAreNotTouched) {
    // This first frame is itself cut, so the baseline is read only after it.
    at(1000);
    const float offset = clock.offset;
    const float now = clock.now;
    at(1016);
    EXPECT_NEAR(clock.delta, 0.016f, 1e-5);
    EXPECT_EQ(clock.offset, offset);
    EXPECT_NEAR(clock.now, now + 0.016f, 1e-5);
}

TEST_F(FrameClockTest, ThreeSecondGapAdvancesOnlyFiftyMilliseconds) {
    at(1000);
    const float offset = clock.offset;
    const float now = clock.now;
    at(4000);
    EXPECT_FLOAT_EQ(clock.delta, 0.05f);
    EXPECT_NEAR(clock.now, now + 0.05f, 1e-5);
    // The gap is 3 s and 0.05 s of it is kept, so offset drops by 2.95.
    EXPECT_NEAR(clock.offset, offset - 2.95f, 1e-5);
    EXPECT_FLOAT_EQ(clock.previous, clock.now);
}

// 0.1 s exactly is kept whatever the time of day; 0.101 s is cut.
TEST_F(FrameClockTest, GapOfExactlyOneTenthIsNotCut) {
    for (int base : {0, 1000, 1100, 77777, 600000, 3600000}) {
        SCOPED_TRACE(base);
        // A fresh clock for each base keeps one base's cuts out of the next one's offset.
        FrameClock c;
        c.windowSystem = &testPlatformTable();
        c.previous = 0;
        testPlatform.millis = base;
        c.update();
        const float offset = c.offset;
        testPlatform.millis = base + 100;
        c.update();
        EXPECT_EQ(c.offset, offset);
        // At 3600 s neighbouring floats lie about 0.00024 apart, hence the wide tolerance.
        EXPECT_NEAR(c.delta, 0.1f, 0.001f);
        testPlatform.millis = base + 201;
        c.update();
        EXPECT_FLOAT_EQ(c.delta, 0.05f);
        EXPECT_LT(c.offset, offset);
    }
}

TEST_F(FrameClockTest, NegativeGapIsPassedOn) {
    at(20000);
    at(20016);
    const float now = clock.now;
    clock.offset -= 5; // the sequencer's shift when the intro ends
    const float offset = clock.offset;
    at(20032);
    // 0.016 s of real time less the shift of 5 gives -4.984, and offset stays as shifted.
    EXPECT_NEAR(clock.delta, -4.984f, 1e-4);
    EXPECT_NEAR(clock.now, now - 4.984f, 1e-4);
    EXPECT_EQ(clock.offset, offset);
}
