// Dialog actions: the colour arithmetic, the fade slider, lightmap bits, the echo messages,
// sub-dialogs and the close box, save and load, the randoms, sounds, info and quit.
#include <cstring>

#include "app/dialog_actions.h"
#include "app/dialog_definitions.h"
#include "dialog_fixture.h"
#include "sound/sound_system.h"
#include "test_sound_support.h"

namespace {

// Runs the action of item id in dialog dialogId with value v, as the manager does.
void act(int dialogId, int id, float v) {
    // The dialog is built only when another one is current. Consecutive calls for the same dialog
    // therefore act on its live state, and a sub-dialog opened by one call is still in place for
    // the next.
    if (dialogManager.dialogId != dialogId) buildDialog(dialogId, 1);
    dialogManager.activatedId = id;
    dialogManager.activatedValue = v;
    dialogAction();
}

// Returning a std::string makes the comparisons check the characters and not the addresses.
std::string status() {
    return statusLabel.text;
}

} // namespace

class DialogActions : public DialogTest {};

// Each colour is multiplied by the new scale over the previous one and clamped to 1. Scale 2 turns
// 0.2, 0.6, 0.8 into 0.4, 1, 1. Going back to 1 halves those to 0.2, 0.5, 0.5, so what the clamp
// cut off is not recovered.
TEST_F(DialogActions, ColourScaleActsRelativeToItsLastValue) {
    prefs.colorRed = 0.2f;
    prefs.colorGreen = 0.6f;
    prefs.colorBlue = 0.8f;
    act(0, 24, 2.0f);
    EXPECT_FLOAT_EQ(prefs.colorRed, 0.4f);
    EXPECT_FLOAT_EQ(prefs.colorGreen, 1.0f);
    EXPECT_FLOAT_EQ(prefs.colorBlue, 1.0f);
    EXPECT_FLOAT_EQ(prefs.colorScale, 2.0f);
    EXPECT_EQ(dialogManager.rebuildRequest, 1);
    act(0, 24, 1.0f);
    EXPECT_FLOAT_EQ(prefs.colorRed, 0.2f);
    EXPECT_FLOAT_EQ(prefs.colorGreen, 0.5f);
    EXPECT_FLOAT_EQ(prefs.colorBlue, 0.5f);
    EXPECT_FLOAT_EQ(previousScale, 1.0f);
}

// The shift is the new offset minus the previous one, which starts at 1. An offset of 0.5 moves
// the colours by -0.5, and red stops at 0. Going on to 1.5 moves them by +1, and they stop at 1.
TEST_F(DialogActions, ColourOffsetShiftsAndClampsBothWays) {
    prefs.colorRed = 0.2f;
    prefs.colorGreen = 0.6f;
    prefs.colorBlue = 0.8f;
    act(0, 25, 0.5f);
    EXPECT_FLOAT_EQ(prefs.colorRed, 0.0f);
    // The difference 0.6 - 0.5 keeps the rounding error of the larger number, so an absolute
    // tolerance is used.
    EXPECT_NEAR(prefs.colorGreen, 0.1f, 1e-6);
    EXPECT_NEAR(prefs.colorBlue, 0.3f, 1e-6);
    EXPECT_EQ(dialogManager.rebuildRequest, 1);
    act(0, 25, 1.5f);
    EXPECT_FLOAT_EQ(prefs.colorRed, 1.0f);
    EXPECT_FLOAT_EQ(prefs.colorGreen, 1.0f);
    EXPECT_FLOAT_EQ(previousOffset, 1.5f);
}

// The same slider id works in dialogs 5 and 0. The full value keeps screen clearing on and asks
// for one clear. Lower values switch clearing off, and one as small as 0.015 is stored as exactly
// 0.
TEST_F(DialogActions, FadeSliderTopClearsAndBottomStopsFading) {
    const struct {
        int dialog;
        float v, fade;
        int screenClear;
        const char* message;
    } cases[] = {{5, 1.0f, 1.0f, 1, "Fade: 1.00"},
                 {5, 0.015f, 0.0f, 0, "Fade: 0.00"},
                 {0, 0.5f, 0.5f, 0, "Fade: 0.50"}};
    for (const auto& c : cases) {
        // Both values are set again for each case: screenClear starts at 1 so that switching it
        // off shows, and clearCount at 0 so that a requested clear shows.
        prefs.screenClear = 1;
        screen.clearCount = 0;
        act(c.dialog, 55, c.v);
        EXPECT_FLOAT_EQ(prefs.fade, c.fade) << c.v;
        EXPECT_EQ(prefs.screenClear, c.screenClear) << c.v;
        EXPECT_EQ(status(), c.message);
        EXPECT_EQ(screen.clearCount, c.screenClear ? 1.0f : 0.0f);
    }
}

TEST_F(DialogActions, LightmapBitsClearAboveTheSixAndRequestARebuild) {
    // Ids 21 to 26 stand for bits 1, 2, 4, 8, 16 and 32. From 73, switching off bit 1 also drops
    // 64, which lies outside the six, and leaves 8. Adding 32 gives 40, and removing 8 gives 32.
    prefs.lightmapFlags = 1 + 8 + 64;
    act(9, 21, 0.0f); // "Film Noise" off
    EXPECT_EQ(prefs.lightmapFlags, 8);
    EXPECT_EQ(dialogManager.rebuildRequest, 1);
    // Cleared so that the check further down proves that later changes ask for a rebuild again.
    dialogManager.rebuildRequest = 0;
    act(9, 26, 1.0f); // "Y Grating" on
    EXPECT_EQ(prefs.lightmapFlags, 40);
    act(9, 24, 0.0f); // "Vignette" is bit 8
    EXPECT_EQ(prefs.lightmapFlags, 32);
    EXPECT_EQ(dialogManager.rebuildRequest, 1);
    // This slider replaces the whole combination with its truncated value, 24, whatever bits were
    // set before.
    act(9, 61, 24.9f);
    EXPECT_EQ(prefs.lightmapFlags, 24);
}

// "L" left the combination 8 + 16 (vignette, X grating) switched off as -24: the switches
// show that combination, and a click changes one bit of it while the overlay stays off.
TEST_F(DialogActions, LightmapSwitchesClickedWhileTheOverlayIsOff) {
    // The magnitude holds the bits and the minus sign means off. Clicking "Film Noise" adds 1 to
    // 24 and gives -25, while clicking "Vignette" takes 8 away and gives -16.
    const struct {
        const char* name;
        int id;
        int shownOn;
        int after;
    } switches[] = {
        {"Film Noise", 21, 0, -25}, {"TV Line Noise", 22, 0, -26}, {"Z Pixel Noise", 23, 0, -28},
        {"Vignette", 24, 1, -16},   {"X Grating", 25, 1, -8},      {"Y Grating", 26, 0, -56},
    };
    for (const auto& c : switches) {
        SCOPED_TRACE(c.name);
        prefs.lightmapFlags = -24;
        // The switches take their state from prefs when the dialog is built, so the flags have to
        // be set first.
        buildDialog(9, 1);
        for (const auto& shown : switches)
            EXPECT_EQ(itemById(shown.id)->state != 0, shown.shownOn != 0) << shown.name;
        // A real click takes two frames, one with the button down and one after its release. This
        // runs the pointer handling as well, which act() skips.
        pointAt(itemById(c.id));
        press();
        interactiveFrame();
        release();
        interactiveFrame();
        EXPECT_EQ(prefs.lightmapFlags, c.after);
        EXPECT_EQ(dialogManager.rebuildRequest, 1);
        // Builds the dialog afresh, so the state checked next comes from the stored flags and not
        // from the click itself.
        buildDialog(9, 0);
        EXPECT_EQ(itemById(c.id)->state != 0, c.shownOn == 0) << "the switch shows its new bit";
    }
}

TEST_F(DialogActions, SlidersStoreTheirValueAndEchoIt) {
    // The targets are addresses of the live settings, so the table can be filled before the
    // actions run. The values are stored unrounded; only the messages round them, to one or two
    // decimals.
    const struct {
        int dialog, id;
        float v;
        const float* target;
        const char* message;
    } cases[] = {
        {0, 20, 0.25f, &prefs.colorRed, "Red: 0.25"},
        {0, 23, 0.75f, &prefs.colorAlpha, "Alpha: 0.75"},
        {0, 54, 2.5f, &prefs.mainSpeed, "<PageUp/Down> Main Height: 2.50"},
        {5, 51, 90.7f, &prefs.fov, "Fov: 90.70 Degrees"},
        {5, 5211, -1.25f, &camera.cameraX, "CameraX: -1.25"},
        {5, 521, 0.5f, &camera.cameraY, "CameraY: 0.50"},
        {9, 60, 12.3f, &prefs.lightmapNoise, "Home: 12.30"},
        {9, 73, 1.3f, &prefs.vignetteSize, "F9/F10: Vignette Size   1.3"},
        {9, 74, 0.5f, &prefs.lightmapRefresh, "Lightmap Refresh Interval:  0.5 secs"},
        {10, 211, 30.0f, &prefs.splinterMinInterval, "Splinter Min Interval Secs: 30.00"},
        {10, 231, 9.5f, &prefs.skipMinInterval, "Skip Min Interval Secs: 9.50"},
    };
    for (const auto& c : cases) {
        act(c.dialog, c.id, c.v);
        EXPECT_FLOAT_EQ(*c.target, c.v) << c.id;
        EXPECT_EQ(status(), c.message);
    }
}

TEST_F(DialogActions, IntegerSettingsTakeTheTruncatedValue) {
    // The fraction is dropped, not rounded: 12.9 gives 12.
    act(0, 50, 12.9f);
    EXPECT_EQ(prefs.imageCount, 12);
    EXPECT_EQ(status(), "Tesselation:: 12");
    act(5, 59, 4.8f);
    EXPECT_EQ(prefs.letterbox, 4);
    EXPECT_EQ(status(), "Letterbox: 4");
    act(5, 58, 1.5f);
    EXPECT_EQ(prefs.polygonMode, 1);
    EXPECT_EQ(status(), "Lines");
    // The polygon slider names each of its modes, and nothing past them.
    const struct {
        float v;
        int mode;
        const char* said;
    } polygonCases[] = {{0.0f, 0, "Polygons"}, {2.9f, 2, "Points"}, {3.2f, 3, ""}};
    for (const auto& c : polygonCases) {
        // Emptied first, so that the blank expected for mode 3 proves that nothing was written and
        // no older message is left. The mode itself is still stored as 3.
        statusLabel.text[0] = '\0';
        act(5, 58, c.v);
        EXPECT_EQ(prefs.polygonMode, c.mode) << c.v;
        EXPECT_EQ(status(), c.said) << c.v;
    }
    act(0, 40, 3.2f);
    EXPECT_EQ(prefs.imageOption, 3);
    act(0, 31, 4.9f);
    EXPECT_EQ(prefs.blendFunc0, 4);
}

// Switching on sets both blend factors and asks for a clear. Switching off puts the first factor
// back to 5, leaves clearCount at 0 and writes no message.
TEST_F(DialogActions, ScreenClearSetsTheBlendAndAClear) {
    act(5, 96, 1.0f);
    EXPECT_EQ(prefs.screenClear, 1);
    EXPECT_EQ(prefs.blendFunc0, 3);
    EXPECT_EQ(prefs.blendFunc1, 1);
    EXPECT_EQ(screen.clearCount, 1.0f);
    EXPECT_EQ(status(), "Set blend to GL_ONE_MINUS_SRC_ALPHA,GL_ONE");
    statusLabel.text[0] = '\0';
    act(5, 96, 0.0f);
    EXPECT_EQ(prefs.blendFunc0, 5);
    EXPECT_EQ(screen.clearCount, 0.0f);
    EXPECT_EQ(status(), "");
}

TEST_F(DialogActions, RandomsSwitchesToggleTheSettingThemselves) {
    prefs.randomSplinter = 1;
    // A value of 1 turns the setting off here because it was on. Storing the value instead would
    // have left it at 1.
    act(10, 210, 1.0f); // the switch's value is not used
    EXPECT_EQ(prefs.randomSplinter, 0);
    EXPECT_EQ(status(), "Splinter Disabled");
    prefs.userMode = 0;
    act(10, 30, 0.0f);
    EXPECT_EQ(prefs.userMode, 1);
    EXPECT_EQ(status(), "User Mode On, NO computer-controlled random changes");
    act(10, 212, 0.0f);
    EXPECT_EQ(prefs.splinterAndMain, 0);
    EXPECT_EQ(status(), "Splinter Effect OR Main Render");
}

TEST_F(DialogActions, ButtonsOpenSubDialogsAndTheCloseBoxReturns) {
    buildDialog(1, 1);
    // Offsets unlike the defaults of a fresh dialog show that closing the sub-dialogs brings back
    // the main menu's own position.
    dialogManager.offsetX = 40;
    dialogManager.offsetY = -20;
    act(1, 3, 0); // "Options..."
    EXPECT_EQ(dialogManager.dialogId, 2);
    EXPECT_EQ(dialogManager.stackDepth, 1);
    // The sub-dialog is already current, so act() does not build it again and the stack of parent
    // dialogs stays intact. Each close box then goes back one level: 5 to 2, then 2 to 1.
    act(2, 5, 0); // "General..."
    EXPECT_EQ(dialogManager.dialogId, 5);
    act(5, 93, 0);
    EXPECT_EQ(dialogManager.dialogId, 2);
    act(2, 93, 0);
    EXPECT_EQ(dialogManager.dialogId, 1);
    EXPECT_EQ(dialogManager.stackDepth, 0);
    EXPECT_EQ(dialogManager.offsetX, 40.0f);
    EXPECT_EQ(dialogManager.offsetY, -20.0f);
    // Each pair is an item id in dialog 2 and the dialog it opens.
    const int opens[][2] = {{1, 0}, {3, 8}, {4, 9}, {5, 5}, {6, 10}};
    for (const auto& o : opens) {
        buildDialog(2, 1);
        act(2, o[0], 0);
        EXPECT_EQ(dialogManager.dialogId, o[1]) << o[0];
    }
}

TEST_F(DialogActions, AnIdTheDialogDoesNotListDoesNothing) {
    // The whole struct is compared afterwards, so a change to any setting would be noticed, not
    // just one to the colour that id 20 sets in dialog 0.
    const Prefs before = prefs;
    act(8, 20, 0.9f); // "Red" belongs to dialog 0
    act(3, 2, 0.0f);
    EXPECT_EQ(std::memcmp(&before, &prefs, sizeof(Prefs)), 0);
    EXPECT_EQ(dialogManager.dialogId, 3);
}

TEST_F(DialogActions, SaveThenLoadThroughTheDialogHoldsTheCamera) {
    prefs.fov = 77;
    prefs.cameraMode = 1;
    act(3, 1, 0);
    EXPECT_EQ(status(), "Saved Prefs");
    EXPECT_EQ(readFileSize("Vellumora.pref"), 348);

    // These values differ from the saved ones, so the checks can tell loaded settings from
    // leftovers. The camera has three candidates: 1 in the file, 3 as the mode to return to, and 2
    // while the popup is open.
    prefs.fov = 10;
    prefs.cameraMode = 3;
    prefs.paused = 1;
    dialogManager.savedCameraMode = 3;
    act(4, 1, 0);
    EXPECT_EQ(status(), "Loaded Prefs");
    EXPECT_EQ(prefs.fov, 77.0f);
    EXPECT_EQ(prefs.cameraMode, 2u); // held until the popup closes
    EXPECT_EQ(prefs.paused, 0);
    EXPECT_EQ(screen.clearCount, 1.0f);
    // The load leaves the remembered mode alone, so closing the popup still returns the camera to
    // 3 and not to the 1 in the file.
    EXPECT_EQ(dialogManager.savedCameraMode, 3);
}

TEST_F(DialogActions, LoadWithoutAFileSaysSoAndStillUnpauses) {
    prefs.paused = 1;
    prefs.cameraMode = 1;
    act(4, 1, 0);
    EXPECT_EQ(status(), "Could NOT Load Prefs");
    EXPECT_EQ(prefs.paused, 0);
    // The camera is put into mode 2 only when a load succeeds; after a failure it keeps its mode.
    EXPECT_EQ(prefs.cameraMode, 1u);
}

TEST_F(DialogActions, QuitStartsTheExitAndLeavesThePopupShown) {
    buildDialog(1, 1);
    frameClock.now = 42.5f;
    dialogsOpen = 1;
    dialogManager.openTarget = 1;
    dialogManager.savedCameraMode = 3;
    prefs.cameraMode = 2;
    act(1, 99, 0);
    EXPECT_EQ(exitStartTime, 42.5f);
    EXPECT_EQ(dialogsOpen, 0);
    EXPECT_EQ(captureState, CaptureRequested);
    // Unlike the commands that close the popup, quitting leaves openTarget at 1 and does not give
    // the camera its remembered mode 3. Only dialogsOpen is cleared.
    EXPECT_EQ(dialogManager.openTarget, 1.0f);
    EXPECT_EQ(prefs.cameraMode, 2u);
}

TEST_F(DialogActions, InfoShowsTheBasicsAndHidesHelp) {
    helpShown = 1;
    act(1, 80, 0.0f);
    EXPECT_EQ(basicsShown, 1);
    EXPECT_EQ(helpShown, 0);
    // Shown again by hand, so that the second action can be seen to hide the basics without
    // touching the help.
    helpShown = 1;
    act(1, 80, 1.0f);
    EXPECT_EQ(basicsShown, 0);
    EXPECT_EQ(helpShown, 1);
}

TEST_F(DialogActions, SoundSwitchesAndTheCricketLimit) {
    act(8, 70, 1.0f);
    EXPECT_EQ(soundSystem.soundsOn, 1);
    act(8, 70, 0.0f);
    EXPECT_EQ(soundSystem.soundsOn, 0);
    act(8, 702, 1.0f);
    EXPECT_EQ(soundSystem.musicOn, 1);
    frameClock.now = 10;
    act(8, 71, 0.5f);
    EXPECT_EQ(lastCricketTime, 10.0f);
    // A try 0.3 s after the last cricket is refused and leaves the time at 10.0. The next, at
    // 10.6, is accepted because it is 0.6 s after the last accepted cricket; a refused try does
    // not restart the wait.
    frameClock.now = 10.3f;
    act(8, 71, 0.6f);
    EXPECT_EQ(lastCricketTime, 10.0f);
    frameClock.now = 10.6f;
    act(8, 71, 0.7f);
    EXPECT_EQ(lastCricketTime, 10.6f);
}

// The commands that end the popup close it as the toggle key does: the fade-out starts and
// the camera gets back the mode it had when the popup opened.
TEST_F(DialogActions, CloseBoxResetAndReplayIntroCloseThePopup) {
    const struct {
        const char* item;
        int dialog, id;
    } cases[] = {
        {"main menu's close box", 1, 93}, {"Reset/Randomize", 5, 98}, {"Replay Intro", 1, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Built before the popup state is set, so act() finds the dialog current and goes straight
        // to the action.
        buildDialog(c.dialog, 1);
        dialogsOpen = 1;
        dialogManager.openTarget = 1;
        dialogManager.savedCameraMode = 3;
        prefs.cameraMode = 2;
        act(c.dialog, c.id, 0);
        EXPECT_EQ(dialogsOpen, 0);
        EXPECT_EQ(dialogManager.openTarget, 0.0f);
        EXPECT_EQ(prefs.cameraMode, 3u);
    }
}

// A tone of 0.8 s and the endlessly looping song, cut a quarter of a second in by
// "Replay Intro": the mix holds one short stretch of sound.
TEST_F(DialogActions, ReplayIntroStopsTheSoundsAndTheSong) {
    using namespace soundtest;
    SOUND_IN_FRESH_PROCESS([this] {
        Checks c;
        {
            // The capture lives in an inner block, so it is destroyed before TearDown() runs.
            WaveCapture cap;
            c.expect(writeTone(cap.file("tone.wav"), 0.8), "tone written");
            c.expect(writeLoopingXm(cap.file("loop.xm")), "module written");
            c.expect(soundSystem.init() == 0, "init");
            soundSystem.use3D = 0;
            soundSystem.music = soundSystem.loadSong(cap.file("loop.xm").c_str());
            soundSystem.playSong(soundSystem.music);
            soundSystem.playByName(cap.file("tone.wav").c_str());
            // Stands in for the main loop: it updates the sound system every 0.05 s, about five
            // times for the first 0.25 s.
            const auto frames = [](double seconds) {
                for (double t = 0; t < seconds; t += 0.05) {
                    soundSystem.updateListener();
                    sleepSeconds(0.05);
                }
            };
            frames(0.25);
            act(1, 300, 0);
            // Together with the first 0.25 s this makes 0.85 s, longer than the 0.8 s tone. A tone
            // or song left playing would therefore give a stretch well over the 0.6 s limit below.
            frames(0.6);
            soundSystem.freeSong(soundSystem.music);
            soundSystem.release();
            Mix mix;
            // The captured mix is read only after the sound system has been released.
            readMix(cap.wav(), mix);
            const auto found = bursts(mix);
            // No stretch at all would mean that nothing had played, and a second one that a sound
            // had come back after the cut.
            c.expect(found.size() == 1, "one sound, found " + std::to_string(found.size()));
            if (!found.empty())
                c.expect(found[0].end - found[0].start < 0.6,
                         "cut short, lasted " + std::to_string(found[0].end - found[0].start));
        }
        // The fresh process ends without the fixture's tear-down: leave no folder behind.
        TearDown();
        return c;
    });
}

// The value itself decides here, unlike the switches of the randoms dialog, which flip their
// setting whatever the value.
TEST_F(DialogActions, PauseFollowsTheSwitch) {
    act(5, 97, 1.0f);
    EXPECT_EQ(prefs.paused, 1);
    act(5, 97, 0.0f);
    EXPECT_EQ(prefs.paused, 0);
}

TEST_F(DialogActions, AClickedButtonRunsItsActionInTheSameFrame) {
    buildDialog(1, 1);
    const DialogItem* options = itemById(3);
    pointAt(options);
    press();
    interactiveFrame();
    release();
    // The release completes the click, and this one frame already has to open the sub-dialog. The
    // parent's id, 1, is then at the bottom of the stack, where the close box finds its way back.
    interactiveFrame();
    EXPECT_EQ(dialogManager.dialogId, 2);
    EXPECT_EQ(dialogManager.stack[0], 1);
}
