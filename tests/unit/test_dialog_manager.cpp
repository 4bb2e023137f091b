// The dialog manager: item table limits, focus keys, dragging and nudging, the stack and
// its log messages, and the fade and slide arithmetic.
#include "app/dialog_definitions.h"
#include "dialog_fixture.h"

// Tests what the manager does across items: filling the table, moving the focus, dragging, nesting
// dialogs and fading. Items are added by hand through addItem in the first two tests and by
// buildDialog where a real dialog is needed. Input passes through inputFrame, which offers it to
// the items and leaves the result in focus, offset and activatedId. Opening a dialog pushes the
// current one on the stack, and popping builds that one afresh. The fade tests set openTarget or
// openFraction directly and need no dialog.
class DialogManagerTest : public DialogTest {};

TEST_F(DialogManagerTest, AddItemRefreshesByIdAndRefusesThe51st) {
    DialogManager& m = dialogManager;
    // No build has run, so the layout fields are filled by hand. The advance is negative because y
    // grows upwards and items are placed downwards.
    m.itemWidth = m.itemHeight = 30;
    m.lineAdvance = -10;
    m.layoutX = 30;
    m.layoutY = 400;
    EXPECT_EQ(m.addItem(TitleBarKind, "T", 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(m.addItem(CloseBoxKind, "", 93, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(m.layoutY, 400); // neither advances the cursor
    EXPECT_EQ(m.items[1]->left, 240.0f);
    // Forty-eight buttons take slots 2 to 49, so id 100 lands in slot 2 and id 147 in slot 49,
    // which fills the table.
    for (int id = 100; id < 148; ++id)
        EXPECT_EQ(m.addItem(ButtonKind, "b", id, 0, 0, 0, 0, 0), id - 98);
    EXPECT_EQ(m.itemCount, 50);
    EXPECT_EQ(m.layoutY, 400 - 48 * 10);
    // Refusal returns -1 and leaves the count alone, so callers must not use the result as a slot
    // unchecked.
    EXPECT_EQ(m.addItem(ButtonKind, "one too many", 500, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(m.itemCount, 50);

    // The same id again is found and set up anew in its own slot.
    DialogItem* before = m.items[7];
    m.layoutY = 50;
    // Id 105 sits in slot 105 - 98 = 7. The lookup by id comes before the limit, so refreshing
    // still works with a full table, which a rebuild in place depends on.
    EXPECT_EQ(m.addItem(ButtonKind, "again", 105, 0, 0, 0, 0, 0), 7);
    EXPECT_EQ(m.items[7], before);
    EXPECT_EQ(m.items[7]->bottom, 50.0f);
    EXPECT_STREQ(m.items[7]->label, "again");
    EXPECT_EQ(m.itemCount, 50);

    EXPECT_EQ(m.addItem(7, "no such kind", 600, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(m.itemCount, 50);
}

TEST_F(DialogManagerTest, UnknownKindLeavesTheCountRight) {
    DialogManager& m = dialogManager;
    EXPECT_EQ(m.addItem(9, "x", 1, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(m.itemCount, 0);
    // With an empty table the refusal can only come from the kind. The slot must stay null too, so
    // no half-made item is left behind.
    EXPECT_EQ(m.items[0], nullptr);
}

TEST_F(DialogManagerTest, FocusWrapsBothWaysThroughTitleAndCloseBox) {
    buildDialog(1, 1); // eight items
    ASSERT_EQ(dialogManager.itemCount, 8);
    // Slots run from 0 to 7, so Up from 0 goes to 7 and Down or Tab (key 9) from 7 goes to 0.
    const struct {
        int from, key, special, to;
    } cases[] = {{0, 0, KeyUp, 7}, {7, 0, KeyDown, 0}, {7, 9, 0, 0},
                 {3, 0, KeyUp, 2}, {3, 9, 0, 4},       {2, 0, KeyDown, 3}};
    for (const auto& c : cases) {
        dialogManager.focus = c.from;
        character(c.key);
        special(c.special);
        inputFrame();
        EXPECT_EQ(dialogManager.focus, c.to) << c.from << " " << c.key << " " << c.special;
    }
}

TEST_F(DialogManagerTest, TabAndUpInOneFrameStepBackThenForward) {
    buildDialog(1, 1);
    // Both ends are included because the two moves must cancel across the wrap as well: from 0, Up
    // goes to 7 and Tab back to 0.
    for (int from : {0, 4, 7}) {
        dialogManager.focus = from;
        character(9);
        special(KeyUp);
        inputFrame();
        EXPECT_EQ(dialogManager.focus, from);
    }
}

TEST_F(DialogManagerTest, DragMovesTheDialogAndANudgeIsLostOnTheNextDrag) {
    buildDialog(1, 1);
    DialogManager& m = dialogManager;
    const DialogItem* title = m.items[0];
    const float y0 = title->bottom;
    pointer(45, y0 + 15);
    press();
    inputFrame();
    EXPECT_EQ(m.focus, 0);
    // Two moves in a row check that the offset is measured from the press and not added up twice:
    // x goes from 45 over 65 to 85, giving 40, and y from +15 to -5, giving -20.
    pointer(65, y0 + 5);
    inputFrame();
    pointer(85, y0 - 5);
    inputFrame();
    release();
    inputFrame();
    EXPECT_EQ(m.offsetX, 40.0f);
    EXPECT_EQ(m.offsetY, -20.0f);

    // A sub-dialog opens where the last one stood.
    m.openDialog(2, 1);
    EXPECT_EQ(m.dialogId, 2);
    EXPECT_EQ(m.offsetX, 40.0f);
    EXPECT_EQ(m.offsetY, -20.0f);

    // Its title bar is focused after the fresh build; Left nudges by 2 pixels.
    ASSERT_EQ(m.focus, 0);
    special(KeyLeft);
    inputFrame();
    EXPECT_EQ(m.offsetX, 38.0f);
    special(KeyPageUp);
    inputFrame();
    EXPECT_EQ(m.offsetY, -18.0f);

    // The next drag starts again from where the last drag ended.
    pointer(38 + 45, -18 + y0 + 15);
    press();
    inputFrame();
    pointer(38 + 55, -18 + y0 + 15);
    inputFrame();
    // Counted from the last drag's 40, ten pixels give 50. Counted from the nudged 38 they would
    // give 48, and y would stay at -18 instead of returning to -20.
    EXPECT_EQ(m.offsetX, 50.0f);
    EXPECT_EQ(m.offsetY, -20.0f);
}

TEST_F(DialogManagerTest, InputIsTestedAgainstTheFinalPlaceWhileSliding) {
    buildDialog(1, 1);
    dialogManager.openTarget = 1;
    // Half open, the dialog is drawn 75 pixels left of its final place, more than the button's 30
    // pixel width, so a test against the drawn place would miss.
    dialogManager.openFraction = 0.5f;
    const DialogItem* options = itemById(3);
    pointAt(options);
    press();
    inputFrame();
    EXPECT_EQ(dialogManager.focus, options->index);
}

TEST_F(DialogManagerTest, TwentyNestedPushesLogTheLimitAndStillOpen) {
    buildDialog(1, 1);
    for (int i = 0; i < 19; ++i)
        dialogManager.openDialog(i % 2 ? 2 : 5, 1);
    EXPECT_EQ(dialogManager.stackDepth, 19);
    EXPECT_EQ(countLogLines("** Attempt to push dialog beyond limits"), 0);
    dialogManager.openDialog(8, 1);
    EXPECT_EQ(countLogLines("** Attempt to push dialog beyond limits"), 1);
    // The twentieth push stores nothing: dialog 8 opens, but the dialog 5 it replaced is not on
    // the stack.
    EXPECT_EQ(dialogManager.stackDepth, 19);
    EXPECT_EQ(dialogManager.dialogId, 8);
    EXPECT_EQ(dialogManager.stack[0], 1);
    EXPECT_EQ(dialogManager.stack[18], 2);
    EXPECT_EQ(itemById(70)->kind, SwitchKind);
}

TEST_F(DialogManagerTest, PopReturnsFreshAndAnEmptyStackLogs) {
    buildDialog(1, 1);
    dialogManager.openDialog(2, 1);
    // Moved off the title bar so that the focus of 0 below shows a fresh build and not a leftover.
    dialogManager.focus = 4;
    dialogManager.pop();
    EXPECT_EQ(dialogManager.dialogId, 1);
    EXPECT_EQ(dialogManager.stackDepth, 0);
    EXPECT_EQ(dialogManager.focus, 0);
    EXPECT_EQ(countLogLines("** Attempt to pop no dialog"), 0);

    DialogItem* first = dialogManager.items[2];
    dialogManager.pop();
    EXPECT_EQ(countLogLines("** Attempt to pop no dialog"), 1);
    EXPECT_EQ(dialogManager.dialogId, 1);
    EXPECT_EQ(dialogManager.items[2], first);
}

TEST_F(DialogManagerTest, FadeMovesAtThreePerSecondAndClamps) {
    DialogManager& m = dialogManager;
    frameClock.delta = 0.1f;
    m.openTarget = 1;
    m.advanceFade();
    // 0.1 seconds at 3 per second is 0.3. Three more steps would make 1.2, so the exact 1
    // afterwards comes from the clamp, and the same holds for 0 on the way down.
    EXPECT_NEAR(m.openFraction, 0.3f, 1e-6);
    EXPECT_NEAR(m.brightness, 0.3f, 1e-6);
    EXPECT_NEAR(dialogLabel.brightness, 0.3f, 1e-6);
    for (int i = 0; i < 3; ++i)
        m.advanceFade();
    EXPECT_EQ(m.openFraction, 1.0f);
    m.openTarget = 0;
    m.advanceFade();
    EXPECT_NEAR(m.openFraction, 0.7f, 1e-6);
    for (int i = 0; i < 5; ++i)
        m.advanceFade();
    EXPECT_EQ(m.openFraction, 0.0f);
    EXPECT_EQ(dialogLabel.brightness, 0.0f);
}

TEST_F(DialogManagerTest, DialogSlidesInFromThreeHundredPixelsLeft) {
    DialogManager& m = dialogManager;
    m.offsetX = 40;
    // The distance left to slide is 300 times the square of the part not yet open: at 0.5 that is
    // 75, so 40 - 75 = -35. A straight-line slide would give -110.
    const struct { float fraction, x; } cases[] = {{0.0f, -260.0f}, {0.5f, -35.0f}, {1.0f, 40.0f}};
    for (const auto& c : cases) {
        m.openFraction = c.fraction;
        EXPECT_FLOAT_EQ(m.drawOriginX(), c.x);
    }
}

TEST_F(DialogManagerTest, OneActionPerFrameAndTheLastPressTakerKeepsFocus) {
    buildDialog(1, 1);
    // A press on the "Info" switch activates it at once; later items are not asked.
    DialogItem* info = itemById(80);
    pointAt(info);
    press();
    inputFrame();
    EXPECT_EQ(dialogManager.activatedId, 80);
    EXPECT_EQ(dialogManager.focus, info->index);
    // Items are asked in slot order. The close box in slot 1 takes the press and focus, then
    // "Info" in slot 3 takes both and its activation ends the round, though the close box still
    // looks pressed.
    EXPECT_EQ(itemById(93)->state, 1); // the close box took the press first
}
