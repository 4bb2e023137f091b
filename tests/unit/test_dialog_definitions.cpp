// The nine dialogs: every item's slot, kind, caption, id, range and box for two window
// heights, the values they open with, rebuilds in place, and the one "Dialog Init..." line.
#include <cstring>
#include <vector>

#include "app/dialog_definitions.h"
#include "dialog_fixture.h"

namespace {

// Builds the dialogs and compares the items in the global dialogManager with a table of literals,
// so a moved, renamed or renumbered item fails under its dialog id, window height and label. Row i
// of a dialog's table describes slot i + 2, because slots 0 and 1 hold the title bar and the close
// box, which are checked against fixed values. Vertical places are stored relative to the starting
// height, so one table serves both heights. The later tests write globals such as prefs, camera
// and soundSystem before building, since items take their values during a build. A second argument
// of 1 builds afresh, while 0 rebuilds in place and keeps focus, offset and item objects.
struct Expected {
    int kind;
    const char* label;
    int id;
    int x, y; // y below the starting height
    float minValue, maxValue;
    int integer, linear;
};

// textSize stands for more than the size: the table test also expects tilt and alpha test on the
// labels to be on at 20 and off at 10.
struct ExpectedDialog {
    int id;
    const char* title;
    int textSize;
    std::vector<Expected> items; // from slot 2 on
};

// Short aliases keep the table rows on one line. S is also compared with the row's kind below, to
// pick the expected box size and to decide whether the slider fields are checked.
constexpr int S = SliderKind, W = SwitchKind, B = ButtonKind;
// Comes to 3.92, so the three camera sliders run from -3.92 to 3.92 and their expected range is
// 7.84.
constexpr float Ws = 1.96f * 2;

// Ids need to be unique within one dialog only: id 1 is "Save..." in dialog 1 and "This..." in
// dialog 2. Whole-number sliders have fractional upper limits because the shown value is cut, not
// rounded: a limit of 30.9 shows 30 at the far right, and a limit of exactly 30 would show 30 at
// the very last point alone. Buttons and switches leave the four range columns at 0, which are not
// compared for them.
const std::vector<ExpectedDialog> expectedDialogs = {
    {0,
     "Vellumora",
     10,
     {{S, "PageUp/Dn: Main Speed", 54, 30, -50, 0.1f, 4, 0, 0},
      {S, "[] Size: Images", 53, 30, -72, 0.1f, 6, 0, 0},
      {S, "<> Tesselation: # Images", 50, 30, -94, 1, 30.9f, 1, 1},
      {S, "Images: Textures", 40, 30, -116, 0, 10.9f, 1, 1},
      {S, "F1/F2 Texture X Magnification", 26, 30, -138, 0, 20, 0, 0},
      {S, "F3/F4 Texture Y Magnification", 27, 30, -160, 0, 20, 0, 0},
      {S, "Red", 20, 30, -197, 0, 1, 0, 1},
      {S, "Green", 21, 30, -219, 0, 1, 0, 1},
      {S, "Blue", 22, 30, -241, 0, 1, 0, 1},
      {S, "Color Scale", 24, 30, -268, 0.01f, 2, 0, 1},
      {S, "Color Offset", 25, 30, -290, 0.01f, 2, 0, 1},
      {S, "Alpha", 23, 30, -327, 0, 1, 0, 1},
      {S, "BlendFunc0", 31, 30, -354, 0, 8.5f, 1, 1},
      {S, "BlendFunc1", 32, 30, -376, 0, 7.5f, 1, 1},
      {S, "F11/F12 Fade Effect", 55, 30, -413, 0.01f, 1, 0, 0}}},
    {1,
     "Main Menu",
     20,
     {{B, "Options...", 3, 30, -60, 0, 0, 0, 0},
      {W, "Info", 80, 30, -115, 0, 0, 0, 0},
      {B, "Save...", 1, 30, -170, 0, 0, 0, 0},
      {B, "Load...", 2, 30, -210, 0, 0, 0, 0},
      {B, "Replay Intro", 300, 30, -250, 0, 0, 0, 0},
      {B, "Quit", 99, 30, -305, 0, 0, 0, 0}}},
    {2,
     "Options",
     20,
     {{B, "This...", 1, 30, -60, 0, 0, 0, 0},
      {B, "Sound...", 3, 30, -110, 0, 0, 0, 0},
      {B, "FullScreen Lightmaps...", 4, 30, -160, 0, 0, 0, 0},
      {B, "Randoms...", 6, 30, -210, 0, 0, 0, 0},
      {B, "General...", 5, 30, -260, 0, 0, 0, 0}}},
    {3, "Save Menu", 20, {{B, "! Save Prefs", 1, 30, -60, 0, 0, 0, 0}}},
    {4, "Load Menu", 20, {{B, "@ Load Prefs", 1, 30, -60, 0, 0, 0, 0}}},
    {5,
     "General",
     10,
     {{S, ",. Magnification/FOV", 51, 30, -50, 5, 178, 1, 1},
      {S, "   CameraX", 5211, 30, -74, -Ws, Ws, 0, 1},
      {S, "   CameraY", 521, 30, -98, -Ws, Ws, 0, 1},
      {S, "{} CameraZ", 52, 30, -122, -Ws, Ws, 0, 1},
      {S, "F11/F12 Fade Effect", 55, 30, -161, 0.01f, 1, 0, 0},
      {S, "Letterbox", 59, 30, -185, 0, 6.8f, 1, 1},
      {S, "W PolygonMode", 58, 30, -209, 0, 2.9f, 1, 1},
      {W, "Screen Clear", 96, 70, -248, 0, 0, 0, 0},
      {W, "Pause", 97, 70, -283, 0, 0, 0, 0},
      {B, "Reset/Randomize", 98, 70, -318, 0, 0, 0, 0}}},
    {8,
     "Sounds",
     10,
     {{W, "Sounds", 70, 70, -50, 0, 0, 0, 0},
      {S, "SoundVolume", 71, 30, -85, 0, 1, 0, 1},
      {W, "Music", 702, 70, -149, 0, 0, 0, 0},
      {S, "MusicVolume", 712, 30, -184, 0, 1, 0, 1}}},
    {9,
     "Lightmap",
     10,
     {{S, "Home/End:Lightmap Noise Level", 60, 30, -50, 0, 50, 1, 0},
      {S, "F9/F10 Vignette Size", 73, 30, -80, 0, 3, 0, 1},
      {S, "Lightmap Refresh Interval", 74, 30, -110, 0, 1, 0, 0},
      {S, "Texture X Magnification", 30, 30, -155, 0, 20, 0, 0},
      {S, "Texture Y Magnification", 31, 30, -185, 0, 20, 0, 0},
      {S, "Lightmaps: None/Vignette/Noise/Grating Combinations", 61, 30, -235, 0, 63.9f, 1, 1},
      {W, "Film Noise", 21, 70, -285, 0, 0, 0, 0},
      {W, "TV Line Noise", 22, 70, -320, 0, 0, 0, 0},
      {W, "Z Pixel Noise", 23, 70, -355, 0, 0, 0, 0},
      {W, "X Grating", 25, 70, -390, 0, 0, 0, 0},
      {W, "Y Grating", 26, 70, -425, 0, 0, 0, 0},
      {W, "Vignette", 24, 70, -460, 0, 0, 0, 0}}},
    {10,
     "Randoms",
     10,
     {{W, "User Mode Master Control (User vs. Computer control)", 30, 110, -70, 0, 0, 0, 0},
      {W, "Screen Splinter Effect", 210, 110, -130, 0, 0, 0, 0},
      {W, "Show Splinter AND Main Render", 212, 110, -175, 0, 0, 0, 0},
      {S, "Minimum Splinter Interval Secs", 211, 70, -215, 5, 100, 0, 0},
      {W, "FullScreen LightMaps", 220, 110, -279, 0, 0, 0, 0},
      {S, "Minimum LightMap Interval Secs", 221, 70, -319, 2, 100, 0, 0},
      {W, "Horizontal/Vertical Skip", 230, 110, -383, 0, 0, 0, 0},
      {S, "Minimum Skip Interval Secs", 231, 70, -423, 2, 100, 0, 0}}},
};

} // namespace

class DialogDefinitions : public DialogTest {};

TEST_F(DialogDefinitions, StartingHeightIsSevenTenthsTruncated) {
    EXPECT_EQ(dialogStartY(600), 420);
    EXPECT_EQ(dialogStartY(450), 315);
    // 601 * 0.7 is 420.7, so this case tells truncation from rounding, which would give 421.
    EXPECT_EQ(dialogStartY(601), 420);
}

TEST_F(DialogDefinitions, EveryDialogsItemTableAtTwoWindowHeights) {
    for (const auto& [height, y0] : {std::pair{600, 420}, std::pair{450, 315}}) {
        // The height must be set before buildDialog, which lays the items out from it. "PageUp/Dn:
        // Main Speed" lands at 420 - 50 = 370 for 600 pixels and at 315 - 50 = 265 for 450.
        screen.height = height;
        for (const ExpectedDialog& d : expectedDialogs) {
            SCOPED_TRACE(::testing::Message() << "dialog " << d.id << " height " << height);
            buildDialog(d.id, 1);
            DialogManager& m = dialogManager;
            ASSERT_EQ(m.dialogId, d.id);
            // Asserted rather than expected, because the loop below indexes m.items by the table's
            // length and would read unfilled slots if the dialog came out shorter.
            ASSERT_EQ(m.itemCount, 2 + static_cast<int>(d.items.size()));
            EXPECT_EQ(m.look.textSize, d.textSize);
            EXPECT_EQ(dialogLabel.tiltOn, d.textSize == 20 ? 1 : 0);
            EXPECT_EQ(dialogLabel.alphaTestOn, d.textSize == 20 ? 1 : 0);

            const DialogItem* title = m.items[0];
            EXPECT_EQ(title->kind, TitleBarKind);
            EXPECT_STREQ(title->label, d.title);
            EXPECT_EQ(title->id, 0);
            EXPECT_EQ(title->left, 30.0f);
            EXPECT_EQ(title->bottom, static_cast<float>(y0));
            EXPECT_EQ(title->top, static_cast<float>(y0 + 30));
            const DialogItem* close = m.items[1];
            EXPECT_EQ(close->kind, CloseBoxKind);
            EXPECT_EQ(close->id, 93);
            EXPECT_STREQ(close->label, "");
            // The close box shares the title bar's bottom and has the same left edge in all nine
            // dialogs, whatever the items below it.
            EXPECT_EQ(close->left, 240.0f);
            EXPECT_EQ(close->bottom, static_cast<float>(y0));
            EXPECT_EQ(close->width, 30.0f);

            for (size_t i = 0; i < d.items.size(); ++i) {
                const Expected& e = d.items[i];
                const DialogItem* item = m.items[i + 2];
                SCOPED_TRACE(e.label);
                EXPECT_EQ(item->index, static_cast<int>(i + 2));
                EXPECT_EQ(item->kind, e.kind);
                EXPECT_STREQ(item->label, e.label);
                EXPECT_EQ(item->id, e.id);
                EXPECT_EQ(item->left, static_cast<float>(e.x));
                EXPECT_EQ(item->bottom, static_cast<float>(y0 + e.y));
                // Sliders have a 140 by 24 track, and the other kinds in the table a 30 by 30 box.
                EXPECT_EQ(item->width, e.kind == S ? 140.0f : 30.0f);
                EXPECT_EQ(item->height, e.kind == S ? 24.0f : 30.0f);
                if (e.kind == S) {
                    // The cast is unchecked, so it has to stay behind the kind test: a button or
                    // switch has no slider fields to read.
                    const auto* s = static_cast<const SliderItem*>(item);
                    EXPECT_FLOAT_EQ(s->minValue, e.minValue);
                    EXPECT_FLOAT_EQ(s->maxValue, e.maxValue);
                    // The range is derived during setup, for example 4 - 0.1 = 3.9 for the first
                    // slider, and has to agree with the two limits.
                    EXPECT_FLOAT_EQ(s->range, e.maxValue - e.minValue);
                    EXPECT_EQ(s->integer, e.integer);
                    EXPECT_EQ(s->linear, e.linear);
                }
            }
        }
    }
}

TEST_F(DialogDefinitions, MainMenuAtSixHundredPixels) {
    screen.height = 600;
    buildDialog(1, 1);
    EXPECT_EQ(dialogManager.items[0]->bottom, 420.0f);
    EXPECT_EQ(dialogManager.items[0]->top, 450.0f);
    // "Quit" is the lowest item of the main menu: 420 - 305 = 115.
    EXPECT_EQ(itemById(99)->bottom, 115.0f);
}

TEST_F(DialogDefinitions, UnusedIdsBuildAnEmptyDialog) {
    // Both gaps in the numbering, one id past the end and a negative one. The id is still
    // recorded, but not even a title bar or close box is added.
    for (int id : {6, 7, 11, -1}) {
        buildDialog(id, 1);
        EXPECT_EQ(dialogManager.dialogId, id);
        EXPECT_EQ(dialogManager.itemCount, 0);
    }
}

TEST_F(DialogDefinitions, ItemsOpenWithTheCurrentSettings) {
    prefs.imageCount = 25;
    prefs.colorRed = 0.3f;
    buildDialog(0, 1);
    const auto* tess = static_cast<const SliderItem*>(itemById(50));
    EXPECT_FLOAT_EQ(tess->value, 25.0f);
    // On a linear track the knob sits at the value's share of the range: (25 - 1) / 29.9 * 140 is
    // about 112.4 pixels. The divisor is 30.9 - 1, not the 30 that the caption's whole numbers
    // might suggest.
    EXPECT_FLOAT_EQ(tess->knobOffset(), (25.0f - 1) / 29.9f * 140);
    char text[16];
    tess->valueText(text, sizeof(text));
    // Whole numbers are padded on the left to five characters, so the leading spaces are part of
    // the expected text.
    EXPECT_STREQ(text, "   25");
    EXPECT_FLOAT_EQ(static_cast<const SliderItem*>(itemById(20))->value, 0.3f);

    camera.cameraX = 1.5f;
    camera.cameraY = -0.5f;
    prefs.paused = 1;
    // Another fresh build replaces the items of dialog 0, so pointers taken from the earlier
    // dialog, such as tess, are not used past this point.
    buildDialog(5, 1);
    EXPECT_FLOAT_EQ(static_cast<const SliderItem*>(itemById(5211))->value, 1.5f);
    EXPECT_FLOAT_EQ(static_cast<const SliderItem*>(itemById(521))->value, -0.5f);
    EXPECT_EQ(itemById(97)->state, 1);
    EXPECT_EQ(itemById(96)->state, 0);

    soundSystem.soundsOn = 1;
    soundSystem.volume = 0.25f;
    soundSystem.musicVolume = 0.75f;
    buildDialog(8, 1);
    EXPECT_EQ(itemById(70)->state, 1);
    EXPECT_EQ(itemById(702)->state, 0);
    EXPECT_FLOAT_EQ(static_cast<const SliderItem*>(itemById(71))->value, 0.25f);
    EXPECT_FLOAT_EQ(static_cast<const SliderItem*>(itemById(712))->value, 0.75f);

    basicsShown = 1;
    buildDialog(1, 1);
    EXPECT_EQ(itemById(80)->state, 1);

    prefs.userMode = 1;
    prefs.randomSkip = 0;
    buildDialog(10, 1);
    EXPECT_EQ(itemById(30)->state, 1);
    EXPECT_EQ(itemById(230)->state, 0);
    EXPECT_FLOAT_EQ(static_cast<const SliderItem*>(itemById(231))->value, prefs.skipMinInterval);
}

TEST_F(DialogDefinitions, LightmapSwitchesFollowTheBitsOnARebuildInPlace) {
    // The flags add up to 9, which holds bit 1 for id 21 and bit 8 for id 24 but not bit 2 for id
    // 22. The states are tested against zero and not against 1, because a switch may hold any
    // whole non-zero number when it is on.
    prefs.lightmapFlags = 1 + 8;
    buildDialog(9, 1);
    EXPECT_NE(itemById(21)->state, 0);
    EXPECT_NE(itemById(24)->state, 0);
    EXPECT_EQ(itemById(22)->state, 0);
    prefs.lightmapFlags = 2 + 32;
    // An in-place rebuild has to clear switches as well as set them: ids 21 and 24 were on and go
    // off, while 22 and 26 come on for 2 + 32.
    buildDialog(9, 0);
    const int expectedOn[] = {0, 1, 0, 0, 0, 1}; // ids 21..26: bits 1, 2, 4, 8, 16, 32
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(itemById(21 + i)->state != 0, expectedOn[i] != 0) << 21 + i;
    // The slider and the six switches are two views of the same number, so the combination slider
    // shows the plain sum, 34.
    EXPECT_FLOAT_EQ(static_cast<const SliderItem*>(itemById(61))->value, 34.0f);
    prefs.lightmapFlags = -24; // switched off by "L": the slider still shows the combination
    buildDialog(9, 0);
    // The sign is dropped for display: -24 gives 24, which is still the combination 8 + 16.
    EXPECT_FLOAT_EQ(static_cast<const SliderItem*>(itemById(61))->value, 24.0f);
}

TEST_F(DialogDefinitions, RebuildInPlaceKeepsFocusAndOffsetAndFollowsAResize) {
    screen.height = 600;
    buildDialog(5, 1);
    DialogManager& m = dialogManager;
    DialogItem* before[DialogManager::MaxItems];
    // Copies the whole pointer table, unused slots included, so the later memcmp also notices an
    // item added past the end or an object swapped for a new one.
    std::memcpy(before, m.items, sizeof(before));
    m.focus = 7;
    m.offsetX = 40;
    m.offsetY = -20;
    // Set by hand to see that the build itself clears the request. Were it left standing, the test
    // for 0 below would fail.
    m.rebuildRequest = 1;
    // Puts stale values into two items. The rebuild must replace the slider's 2 with the 4 in
    // prefs.letterbox and lift the pressed state of the button.
    static_cast<SliderItem*>(itemById(59))->value = 2;
    itemById(98)->state = 1;
    prefs.letterbox = 4;
    screen.height = 450;

    buildDialog(m.dialogId, 0);
    EXPECT_EQ(m.rebuildRequest, 0);
    EXPECT_EQ(m.dialogId, 5);
    EXPECT_EQ(m.itemCount, 12);
    EXPECT_EQ(m.focus, 7);
    EXPECT_EQ(m.offsetX, 40.0f);
    EXPECT_EQ(m.offsetY, -20.0f);
    EXPECT_EQ(std::memcmp(before, m.items, sizeof(before)), 0); // the same items, set up anew
    EXPECT_EQ(m.items[0]->bottom, 315.0f);
    // The new height applies to the items too: 450 pixels start at 315, and 315 - 185 = 130.
    EXPECT_EQ(itemById(59)->bottom, 315.0f - 185);
    EXPECT_FLOAT_EQ(static_cast<SliderItem*>(itemById(59))->value, 4.0f);
    EXPECT_EQ(itemById(98)->state, 0);
}

TEST_F(DialogDefinitions, DialogInitIsLoggedOnTheFirstBuildOnly) {
    // Makes the message due again, whatever earlier builds in the same process have logged. Three
    // builds follow, one in place and one of another dialog, and a single line is expected from
    // them.
    dialogInitLogged = 0;
    buildDialog(1, 1);
    buildDialog(1, 0);
    buildDialog(2, 1);
    EXPECT_EQ(countLogLines("Dialog Init..."), 1);
}
