// The swarm's per-frame update: bank advances under pause, and the automatic texture
// change every 20 seconds of scene time unless user mode is on.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "app/singletons.h"
#include "core/random.h"
#include "effects/blend_modes.h"
#include "support/wired_world.h"

namespace {

// Drives the swarm's update by hand: a test sets the clock and preferences, calls update(), and
// reads back the returned flag, the bank phases or the chosen option. The flag is 1 on a frame
// that changes the texture and 0 otherwise. Clock, preferences and context are globals, so set-up
// gives them known values before each fixture test, and tear-down puts the earlier context pointer
// back. The blend name test stands apart from the fixture and works on labels of its own.
class SwarmUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = context;
        wireContext();
        prefs.applyDefaults();
        frameClock.now = 0;
        frameClock.delta = 0.05f;
        seedRandom(7);
        field.initBanks();
    }
    void TearDown() override { context = saved_; }

    bool phasesEqual(const ImageField& a, const ImageField& b) const {
        return std::memcmp(a.colorBank.phase, b.colorBank.phase, sizeof a.colorBank.phase) == 0 &&
               std::memcmp(a.placeBank.phase, b.placeBank.phase, sizeof a.placeBank.phase) == 0 &&
               std::memcmp(a.shapeBank.phase, b.shapeBank.phase, sizeof a.shapeBank.phase) == 0;
    }

    ImageField field;
    AppContext* saved_ = nullptr;
};

} // namespace

TEST_F(SwarmUpdate, InitBanksFillsNinetyEightEach) {
    EXPECT_EQ(field.colorBank.count, ImageField::BankSize);
    EXPECT_EQ(field.placeBank.count, ImageField::BankSize);
    EXPECT_EQ(field.shapeBank.count, ImageField::BankSize);
    EXPECT_EQ(ImageField::BankSize, 98);
}

TEST_F(SwarmUpdate, PausedFreezesTheBanksButNotTheTextureChange) {
    // Its own phases are overwritten with the field's, so it serves as a snapshot to compare with
    // after each update.
    ImageField before;
    before.initBanks();
    std::memcpy(&before.colorBank.phase, field.colorBank.phase, sizeof field.colorBank.phase);
    std::memcpy(&before.placeBank.phase, field.placeBank.phase, sizeof field.placeBank.phase);
    std::memcpy(&before.shapeBank.phase, field.shapeBank.phase, sizeof field.shapeBank.phase);

    prefs.paused = 1;
    // 25 s after a last change at 0 is past the limit, so the paused update returns 1. That moves
    // the last change to 25, so the unpaused update at the same reading returns 0 while the phases
    // advance.
    frameClock.now = 25;
    EXPECT_EQ(field.update(), 1);
    EXPECT_TRUE(phasesEqual(field, before));

    prefs.paused = 0;
    EXPECT_EQ(field.update(), 0);
    EXPECT_FALSE(phasesEqual(field, before));
}

TEST_F(SwarmUpdate, ChangesTheTextureOnlyAfterTwentySeconds) {
    frameClock.now = 20.0f;
    EXPECT_EQ(field.update(), 0);
    frameClock.now = 20.01f;
    EXPECT_EQ(field.update(), 1);
    EXPECT_FLOAT_EQ(field.lastTextureChange, 20.01f);
    // The wait runs from the last change, not from multiples of 20: 40.0 - 20.01 is 19.99, too
    // short, while 40.02 - 20.01 is 20.01.
    frameClock.now = 40.0f;
    EXPECT_EQ(field.update(), 0);
    frameClock.now = 40.02f;
    EXPECT_EQ(field.update(), 1);
}

TEST_F(SwarmUpdate, EveryOptionCanBePickedAndNoneOutsideTheTable) {
    std::set<int> seen;
    for (int i = 1; i <= 400; ++i) {
        // Steps of 21 s put each update past the limit, counted from the change before it.
        frameClock.now = 21.0f * static_cast<float>(i);
        ASSERT_EQ(field.update(), 1);
        ASSERT_GE(prefs.imageOption, 0);
        ASSERT_LE(prefs.imageOption, 10);
        seen.insert(prefs.imageOption);
    }
    EXPECT_EQ(seen.size(), 11u);
}

TEST_F(SwarmUpdate, UserModeKeepsTheOption) {
    prefs.userMode = 1;
    prefs.imageOption = 3;
    for (int i = 1; i <= 20; ++i) {
        frameClock.now = 30.0f * static_cast<float>(i);
        EXPECT_EQ(field.update(), 0);
    }
    EXPECT_EQ(prefs.imageOption, 3);
    // Still 0 after 600 s: user mode leaves the time of the last change alone too.
    EXPECT_FLOAT_EQ(field.lastTextureChange, 0);
}

TEST(BlendNames, ShownForIndicesInTheirTablesOnly) {
    struct Case {
        int side, index;
        const char* expected;
    };
    // Side 0 has names for 0 to 8, side 1 only for 0 to 7, and index 6 differs between them.
    const Case cases[] = {{0, 0, "0:0-GL_ZERO"},      {0, 8, "0:8-GL_SRC_ALPHA_SATURATE"},
                          {0, 6, "0:6-GL_DST_COLOR"}, {1, 0, "1:0-GL_ZERO"},
                          {1, 6, "1:6-GL_SRC_COLOR"}, {1, 7, "1:7-GL_ONE_MINUS_SRC_COLOR"},
                          {0, 9, "unchanged"},        {0, -1, "unchanged"},
                          {1, 8, "unchanged"},        {1, -1, "unchanged"},
                          {2, 1, "unchanged"}};
    for (const Case& c : cases) {
        TextLabel label;
        // Preset text tells a label left alone from one that was blanked.
        label.setText("unchanged");
        showBlendName(c.side, c.index, label);
        EXPECT_STREQ(label.text, c.expected) << c.side << ":" << c.index;
    }
}
