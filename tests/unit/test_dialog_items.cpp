// Dialog items driven frame by frame through the manager: slider ends and steps, the
// quadratic track, buttons, switches, the close box and the title bar.
#include <cmath>
#include <cstring>

#include "app/dialog_definitions.h"
#include "dialog_fixture.h"

namespace {

// Feeds pointer, button and key events to a built dialog, runs inputFrame, and reads the outcome
// from the manager's activatedId and activatedValue and from the item itself. A press lasts until
// release, so further frames after a press act as a hold or a drag. When no item acts in a frame,
// activatedId is -1. The slider lookup returns null for an unknown id and casts without checking
// the kind, so it must be given slider ids only. The last two tests skip the manager and call the
// items directly.
SliderItem* slider(int id) {
    for (int i = 0; i < dialogManager.itemCount; ++i)
        if (dialogManager.items[i]->id == id)
            return static_cast<SliderItem*>(dialogManager.items[i]);
    return nullptr;
}

// Goes through the text the slider itself formats, so the comparisons cover padding and truncation
// and not just the stored value.
std::string shownValue(const SliderItem* s) {
    char text[32];
    s->valueText(text, sizeof(text));
    return text;
}

} // namespace

class DialogItems : public DialogTest {};

TEST_F(DialogItems, IntegerSliderRightEndThenArrowKeys) {
    buildDialog(0, 1);
    SliderItem* s = slider(50);
    ASSERT_NE(s, nullptr);
    dialogManager.focus = s->index;

    // The right edge is fraction 1 of the track, so the value becomes 1 + 29.9 = 30.9, which is
    // shown as 30.
    pointer(s->right, s->bottom + 12); // the track's right end, edges included
    press();
    inputFrame();
    EXPECT_EQ(dialogManager.activatedId, 50);
    EXPECT_FLOAT_EQ(dialogManager.activatedValue, 30.9f);
    EXPECT_EQ(shownValue(s), "   30");
    EXPECT_FLOAT_EQ(s->knobOffset(), s->width);
    release();
    inputFrame();

    special(KeyRight);
    inputFrame();
    // At the upper limit the key is still taken and reported, though the value cannot grow.
    EXPECT_EQ(dialogManager.activatedId, 50);
    EXPECT_FLOAT_EQ(s->value, 30.9f);

    special(KeyLeft);
    inputFrame();
    // An arrow key moves a whole-number slider by 1 and leaves the fraction alone: 30.9 becomes
    // 29.9, shown as 29.
    EXPECT_FLOAT_EQ(dialogManager.activatedValue, 29.9f);
    EXPECT_EQ(shownValue(s), "   29");
}

TEST_F(DialogItems, QuadraticSliderClickedMidTrack) {
    buildDialog(0, 1);
    SliderItem* s = slider(26); // "F1/F2 Texture X Magnification", 0 to 20
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->linear);
    pointer(s->left + s->width / 2, s->bottom + 5);
    press();
    inputFrame();
    EXPECT_EQ(dialogManager.activatedId, 26);
    // A quadratic track squares the fraction: half way gives 0.5 * 0.5 * 20 = 5, not 10. The knob
    // takes the inverse, the root of 5 / 20, and so returns to the middle of the track.
    EXPECT_FLOAT_EQ(dialogManager.activatedValue, 5.0f);
    EXPECT_EQ(dialogManager.focus, s->index);
    EXPECT_FLOAT_EQ(s->knobOffset(), s->width / 2);
    EXPECT_EQ(shownValue(s), " 5.00");
}

TEST_F(DialogItems, HeldDragFollowsAtAnyHeightOnlyWhenFocused) {
    buildDialog(0, 1);
    SliderItem* s = slider(20); // "Red", 0 to 1
    pointer(s->left + s->width / 2, s->bottom + 5);
    press();
    inputFrame();
    ASSERT_EQ(dialogManager.focus, s->index);
    pointer(s->left + s->width * 0.25f, s->top + 200); // far above, inside the x span
    inputFrame();
    EXPECT_EQ(dialogManager.activatedId, 20);
    EXPECT_FLOAT_EQ(s->value, 0.25f);

    // The button is still down and the pointer is now on the track, at three quarters. Without
    // focus the slider must ignore it and stay at 0.25, or a drag begun on one item would change
    // others it passes over.
    dialogManager.focus = 0;
    pointer(s->left + s->width * 0.75f, s->bottom + 5);
    inputFrame();
    EXPECT_NE(dialogManager.activatedId, 20);
    EXPECT_FLOAT_EQ(s->value, 0.25f);
}

TEST_F(DialogItems, FloatSliderStepsStopExactlyAtBothEnds) {
    buildDialog(0, 1);
    SliderItem* s = slider(20);
    dialogManager.focus = s->index;
    s->value = 0.5f;
    special(KeyLeft);
    inputFrame();
    EXPECT_NEAR(s->value, 0.49f, 1e-6);
    // From 0.49 it takes 49 steps of 0.01 to reach 0, so the last eleven press against the end.
    // The exact comparison holds because the end value itself is stored, with no rounding
    // remainder from the repeated subtraction.
    for (int i = 0; i < 60; ++i) {
        special(KeyLeft);
        inputFrame();
    }
    EXPECT_EQ(s->value, 0.0f);
    EXPECT_EQ(dialogManager.activatedValue, 0.0f);
    // 100 steps would reach 1, and the other 20 check that the upper end holds exactly too.
    for (int i = 0; i < 120; ++i) {
        special(KeyRight);
        inputFrame();
    }
    EXPECT_EQ(s->value, 1.0f);
}

TEST_F(DialogItems, QuadraticSliderBelowItsMinimumRestsAtTheLeftEnd) {
    prefs.fade = 0;
    buildDialog(0, 1);
    SliderItem* s = slider(55); // 0.01 to 1, quadratic
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->value, 0.0f);
    // The value lies below the minimum, so (0 - 0.01) / 0.99 is negative and its square root would
    // be NaN. The knob has to come out at 0 instead.
    const float k = s->knobOffset();
    EXPECT_FALSE(std::isnan(k));
    EXPECT_EQ(k, 0.0f);
    EXPECT_EQ(shownValue(s), " 0.00");
}

TEST_F(DialogItems, ValuesOutsideTheRangeAreKeptAndDrawnBeyondTheEnds) {
    prefs.fov = 179;
    buildDialog(5, 1);
    SliderItem* s = slider(51); // 5 to 178
    EXPECT_FLOAT_EQ(s->value, 179.0f);
    // Building does not clamp: (179 - 5) / 173 * 140 is about 140.8, just past the 140 pixel
    // track. The setting keeps its value until someone moves the slider.
    EXPECT_GT(s->knobOffset(), s->width);
    EXPECT_EQ(shownValue(s), "  179");
}

TEST_F(DialogItems, ButtonActivatesOnlyWhenReleasedOverIt) {
    buildDialog(1, 1);
    DialogItem* options = itemById(3);
    ASSERT_NE(options, nullptr);
    pointAt(options);
    press();
    inputFrame();
    EXPECT_EQ(dialogManager.focus, options->index);
    EXPECT_EQ(options->state, 1);
    pointer(500, 20); // dragged off: the pressed look clears
    inputFrame();
    EXPECT_EQ(options->state, 0);
    release();
    inputFrame();
    // A button reports on release and only with the pointer over it, so letting go elsewhere
    // cancels the press.
    EXPECT_EQ(dialogManager.activatedId, -1);

    pointAt(options);
    press();
    inputFrame();
    pointer(500, 20);
    inputFrame();
    pointAt(options); // dragged back: pressed again, and the release activates
    inputFrame();
    EXPECT_EQ(options->state, 1);
    release();
    inputFrame();
    EXPECT_EQ(dialogManager.activatedId, 3);
    // The pressed look is still there in the frame that reports the activation.
    EXPECT_EQ(options->state, 1);
}

TEST_F(DialogItems, PressOnEmptySpaceFocusesTheCloseBoxForOneFrame) {
    buildDialog(1, 1);
    DialogItem* close = itemById(93);
    ASSERT_EQ(close->index, 1);
    // Focus starts on another slot so that its move to the close box can be seen.
    dialogManager.focus = 4;
    pointer(400, 100);
    press();
    inputFrame();
    EXPECT_EQ(dialogManager.focus, 1);
    EXPECT_EQ(close->state, 1);
    inputFrame(); // held, off the box
    EXPECT_EQ(close->state, 0);
    release();
    inputFrame();
    // The close box took the press, but the release happened away from it, so the dialog is not
    // told to close.
    EXPECT_EQ(dialogManager.activatedId, -1);
}

TEST_F(DialogItems, FocusedSwitchTogglesWithEnterLeftAndRight) {
    buildDialog(1, 1);
    DialogItem* info = itemById(80);
    ASSERT_EQ(info->kind, SwitchKind);
    dialogManager.focus = info->index;
    // The steps build on each other, so their order matters: from off, Enter gives 1, Left 0,
    // Right 1 and Enter 0 again. A 0 in the key or special column means that no such key is sent.
    const struct {
        int key, special;
        float expected;
    } steps[] = {{13, 0, 1.0f}, {0, KeyLeft, 0.0f}, {0, KeyRight, 1.0f}, {13, 0, 0.0f}};
    for (const auto& step : steps) {
        character(step.key);
        special(step.special);
        inputFrame();
        EXPECT_EQ(dialogManager.activatedId, 80);
        EXPECT_EQ(dialogManager.activatedValue, step.expected);
        EXPECT_EQ(info->state, static_cast<int>(step.expected));
    }
    // Tab and Down move the focus; no item takes them.
    character(9);
    inputFrame();
    EXPECT_EQ(dialogManager.activatedId, -1);
    EXPECT_EQ(dialogManager.focus, info->index + 1);
}

TEST_F(DialogItems, ClickedSwitchTogglesWithoutFocus) {
    buildDialog(5, 1);
    DialogItem* pause = itemById(97);
    pointAt(pause);
    press();
    // A switch acts in the frame of the press, where a button would wait for the release.
    inputFrame();
    EXPECT_EQ(dialogManager.activatedId, 97);
    EXPECT_EQ(dialogManager.activatedValue, 1.0f);
    EXPECT_EQ(dialogManager.focus, pause->index);
}

TEST_F(DialogItems, FocusedButtonActivatesByKeyAndFocusedSliderKeepsArrowsForItsValue) {
    buildDialog(1, 1);
    dialogManager.focus = slotOf(2); // "Load..."
    special(KeyRight);
    inputFrame();
    EXPECT_EQ(dialogManager.activatedId, 2);

    // A focused slider takes Left; the title bar does not see it.
    buildDialog(0, 1);
    // Left would move the dialog sideways if the title bar took it, so an unchanged offset shows
    // that the slider kept the key.
    const float before = dialogManager.offsetX;
    dialogManager.focus = slotOf(20);
    special(KeyLeft);
    inputFrame();
    EXPECT_EQ(dialogManager.activatedId, 20);
    EXPECT_EQ(dialogManager.offsetX, before);
}

TEST_F(DialogItems, HitTestIncludesTheEdges) {
    SliderItem s;
    // The offset of 20 passed to hitTest shifts the box to x 50 to 190, with y staying at 100 to
    // 124. Bit 1 of the result says x is inside and bit 2 says y is, so 3 is a hit, and 190 still
    // counts where 191 does not.
    s.setup("x", 1, 0, SliderKind, 30, 100, 140, 24, 0, 0, 1, 0, 1);
    const struct {
        int mx, my, bits;
    } cases[] = {{60, 110, 3}, {60, 300, 1},  {40, 110, 2},  {40, 300, 0},
                 {50, 100, 3}, {190, 124, 3}, {191, 124, 2}, {190, 125, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(s.hitTest(c.mx, c.my, 20, 0), c.bits) << c.mx << "," << c.my;
}

TEST_F(DialogItems, SetupAgainOverwritesStateAndValue) {
    SwitchItem sw;
    sw.setup("Sw", 5, 2, SwitchKind, 0, 0, 30, 30, 16.0f, 0, 0, 0, 0);
    EXPECT_EQ(sw.state, 16); // any whole non-zero value is on
    sw.setup("Sw", 5, 2, SwitchKind, 0, 0, 30, 30, 0.0f, 0, 0, 0, 0);
    EXPECT_EQ(sw.state, 0);
    ButtonItem b;
    // Setup has to clear a pressed state left over from before, because in-place rebuilds reuse
    // the same objects.
    b.state = 1;
    b.setup("B", 1, 3, ButtonKind, 0, 0, 30, 30, 0, 0, 0, 0, 0);
    EXPECT_EQ(b.state, 0);
    char longLabel[200];
    std::memset(longLabel, 'a', sizeof(longLabel) - 1);
    longLabel[sizeof(longLabel) - 1] = '\0';
    b.setup(longLabel, 1, 3, ButtonKind, 0, 0, 30, 30, 0, 0, 0, 0, 0);
    // The 199 characters are cut to 79, and strlen can only give that if the copy is terminated.
    EXPECT_EQ(std::strlen(b.label), 79u);
}
