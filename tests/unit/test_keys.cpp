// The key tables: for every command the setting before, the key with its modifiers, the
// setting after and the status text; then the popup toggle by mouse and the option labels.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog_actions.h"
#include "app/dialog_definitions.h"
#include "app/options.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "core/prefs_overrides.h"
#include "support/test_platform.h"
#include "support/wired_world.h"

namespace {

// Text that resetGlobals puts in the status label. A case that expects it shows that the key wrote
// no status text at all.
constexpr const char* Unchanged = "(unchanged)";

// Nine significant digits tell any two single-precision values apart, so comparing these strings
// is an exact comparison. Both sides of a check must go through here: 1.8f prints as 1.79999995,
// not 1.8, while whole numbers such as 3 print without a point and can be written out by hand.
std::string f(double v) {
    char b[32];
    std::snprintf(b, sizeof(b), "%.9g", v);
    return b;
}
// Takes the widest signed type so that the ends of the int range and unsigned settings print with
// their own value.
std::string i(long long v) {
    return std::to_string(v);
}

// Resets every global the keys touch and runs each test in its own empty folder,
// since "!" and "@" write and read the settings file there.
class KeysTest : public ::testing::Test {
  protected:
    // The globals come first, then the folder. An ASSERT that fails here ends SetUp, and the body
    // of the test does not run.
    void SetUp() override {
        resetGlobals();
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vellumora-keys-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Must be read before the chdir below, because TearDown goes back to this folder.
        ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
    }
    // Leaves the temporary folder before deleting it, so the process never stands in a folder that
    // is gone, then drops the context and text wiring that the test ran with.
    void TearDown() override {
        EXPECT_EQ(chdir(previous_), 0);
        std::filesystem::remove_all(folder_);
        context = nullptr;
        textWiring = TextWiring{};
    }

    // Called by SetUp and again before each row of the table, because all rows run inside one test
    // and would otherwise inherit the settings of the row before. The defaults go in first and the
    // single values after them, so the latter win.
    static void resetGlobals() {
        resetShellState();
        useTestPlatform();
        prefs.applyDefaults();
        frameClock = FrameClock{};
        // The same time as the constant in keyCases. Expected times are worked out from it: a
        // splinter ends at 12 + 8 = 20, and a hurried exit starts at 12 - 5 = 7.
        frameClock.now = 12.0f;
        screen = Screen{};
        keyState = KeyState{};
        wireContext();
        mouseState.moved = 0;
        for (int& b : mouseState.buttons)
            b = ButtonIsUp;
        camera.fov = 90;
        dialogManager.rebuildRequest = 0;
        dialogManager.openTarget = 0;
        dialogManager.savedCameraMode = 0;
        imageField.musicStarted = 0;
        soundSystem.use3D = 0;
        statusLabel.reset();
        // Written after the label's reset, so that this marker is the text a key finds and either
        // replaces or leaves.
        std::snprintf(statusLabel.text, sizeof(statusLabel.text), "%s", Unchanged);
        // The brace keys step by a hundredth of this size: 0.01 x 1.96 = 0.0196, which the label
        // rounds to 0.02. Another value here would break both CameraZ rows.
        worldSize = 1.96f;
        // Character keys other than ESC are ignored until the intro is over, so the normal state
        // is "over". Rows about the intro set it back to 0 themselves.
        introDone = 1;
    }

    // An absolute path, so TearDown can still delete the folder after it has changed to another
    // one.
    std::string folder_;
    char previous_[4096] = {};
};

// One row of the table. The test resets the globals, runs before, presses the key, then compares
// the string from after with expected and the status label with status. Rows that check several
// effects join them into one string, so a single comparison covers them all.
struct KeyCase {
    const char* name;
    std::function<void()> before;
    int key;
    // Chooses the handler. The key field holds a character code when this is false and one of the
    // Key constants when it is true.
    bool special;
    int modifiers;
    // Runs only after the press. It may do work of its own, as the save row does when it reads the
    // file back.
    std::function<std::string()> after;
    std::string expected;
    const char* status;
};

// The handlers take no modifier argument, so the modifiers have to be in the test platform before
// the call. The mouse position passed along is 0,0 for each row.
void press(const KeyCase& c) {
    testPlatform.modifiers = c.modifiers;
    if (c.special)
        handleSpecialKey(c.key, 0, 0);
    else
        handleKey(static_cast<unsigned char>(c.key), 0, 0);
}

// The functions in the rows capture nothing and work on the globals when the test calls them, not
// while the table is built. Growing and shrinking use rounded factors that are not exact inverses:
// from 0.9, the plus key gives 0.9 x 1.111111 = 0.9999999, though the label shows 1.00.
std::vector<KeyCase> keyCases() {
    const float now = 12.0f;
    // In the field of view rows the limit is tested before the step. 178.5 is below 179, so it
    // still moves on to 179.5, and 1.5 still moves down to 0.5. The labels print whole degrees
    // with halves going to the even number, hence 180 for 179.5 and 0 for 0.5.
    std::vector<KeyCase> t = {
        // Speeds and sizes: the decimal product of the written factor, stored in single precision.
        {"minus", [] { prefs.rotateSpeed = 2; }, '-', false, 0, [] { return f(prefs.rotateSpeed); },
         f(1.8f), "Rotate Speed: 1.80"},
        {"equals", [] { prefs.rotateSpeed = 1; }, '=', false, 0,
         [] { return f(prefs.rotateSpeed); }, f(1.111111f), "Rotate Speed: 1.11"},
        {"underscore", [] { prefs.moveSpeed = 1; }, '_', false, ModShift,
         [] { return f(prefs.moveSpeed); }, f(0.9f), "Movement Speed: 0.90"},
        {"plus", [] { prefs.moveSpeed = 0.9f; }, '+', false, ModShift,
         [] { return f(prefs.moveSpeed); }, f(0.9999999f), "Movement Speed: 1.00"},
        {"brace open", [] { prefs.cameraZ = 0; }, '{', false, ModShift,
         [] { return f(prefs.cameraZ); }, f(0 - 0.01f * 1.96f), "CameraZ: -0.02"},
        {"brace close", [] { prefs.cameraZ = 1; }, '}', false, ModShift,
         [] { return f(prefs.cameraZ); }, f(1 + 0.01f * 1.96f), "CameraZ: 1.02"},
        {"bracket open", [] { prefs.objectSize = 1; }, '[', false, 0,
         [] { return f(prefs.objectSize); }, f(0.95f), "Object Size: 0.95"},
        {"bracket close", [] { prefs.objectSize = 1; }, ']', false, 0,
         [] { return f(prefs.objectSize); }, f(1.055555f), "Object Size: 1.06"},
        // Field of view: only 179 or more is held at 179, only 1 or less at 1.
        {"comma at 178.5", [] { prefs.fov = 178.5f; }, ',', false, 0, [] { return f(prefs.fov); },
         f(179.5f), "FOV: 180 Degrees"},
        {"comma at 179", [] { prefs.fov = 179; }, ',', false, 0, [] { return f(prefs.fov); },
         f(179), "FOV: 179 Degrees"},
        {"period at 1.5", [] { prefs.fov = 1.5f; }, '.', false, 0, [] { return f(prefs.fov); },
         f(0.5f), "FOV:   0 Degrees"},
        {"period at 1", [] { prefs.fov = 1; }, '.', false, 0, [] { return f(prefs.fov); }, f(1),
         "FOV:   1 Degrees"},
        {"less at 1", [] { prefs.imageCount = 1; }, '<', false, ModShift,
         [] { return i(prefs.imageCount); }, "1", "Tesselation: 1"},
        {"less at 25", [] { prefs.imageCount = 25; }, '<', false, ModShift,
         [] { return i(prefs.imageCount); }, "24", "Tesselation: 24"},
        {"greater at 29", [] { prefs.imageCount = 29; }, '>', false, ModShift,
         [] { return i(prefs.imageCount); }, "30", "Tesselation: 30"},
        {"greater at 30", [] { prefs.imageCount = 30; }, '>', false, ModShift,
         [] { return i(prefs.imageCount); }, "30", "Tesselation: 30"},
        // Toggles.
        {"c on", [] { prefs.fpsClock = 0; }, 'c', false, 0, [] { return i(prefs.fpsClock); }, "1",
         "Frame/Second Clock On"},
        {"C off", [] { prefs.fpsClock = 1; }, 'C', false, ModShift,
         [] { return i(prefs.fpsClock); }, "0", "Frame/Second Clock Off"},
        {"p pause", [] { prefs.paused = 0; }, 'p', false, 0, [] { return i(prefs.paused); }, "1",
         "Pause"},
        {"P continue", [] { prefs.paused = 1; }, 'P', false, ModShift,
         [] { return i(prefs.paused); }, "0", "Continue"},
        {"s spot lights", [] { prefs.spotLights = 0; }, 's', false, 0,
         [] { return i(prefs.spotLights); }, "1", Unchanged},
        {"t textures off", [] { prefs.textures = 1; }, 't', false, 0,
         [] { return i(prefs.textures); }, "0", "Textures Off"},
        {"T textures on", [] { prefs.textures = 0; }, 'T', false, ModShift,
         [] { return i(prefs.textures); }, "1", "Textures On"},
        {"U user on", [] { prefs.userMode = 0; }, 'U', false, ModShift,
         [] { return i(prefs.userMode); }, "1", "User On, no random changes"},
        {"U user off", [] { prefs.userMode = 1; }, 'U', false, ModShift,
         [] { return i(prefs.userMode); }, "0", "User Off, random changes allowed"},
        {"u lower case does nothing", [] { prefs.userMode = 0; }, 'u', false, 0,
         [] { return i(prefs.userMode); }, "0", Unchanged},
        // Full screen through the platform seam.
        {"f to full screen",
         [] {
             // Starts in a window, so the key has to ask the platform for full screen exactly once
             // and clear the screen once.
             prefs.fullScreen = 0;
             prefs.cameraMode = 0;
         },
         'f', false, 0,
         [] {
             return i(prefs.fullScreen) + " calls " + i(testPlatform.fullScreenCount) + " clear " +
                    f(screen.clearCount) + " cursor " + i(testPlatform.cursor);
         },
         "1 calls 1 clear 1 cursor 0", Unchanged},
        {"F to a window",
         [] {
             // The stored window size must reach the platform's reshape when full screen ends. The
             // count of full-screen calls stays 0, because this direction goes through the reshape
             // alone.
             prefs.fullScreen = 1;
             prefs.windowWidth = 640;
             prefs.windowHeight = 480;
         },
         'F', false, ModShift,
         [] {
             return i(prefs.fullScreen) + " " + i(testPlatform.reshapeW) + "x" +
                    i(testPlatform.reshapeH) + " calls " + i(testPlatform.fullScreenCount);
         },
         "0 640x480 calls 0", Unchanged},
        // Image option, option, camera mode, polygon mode.
        {"i wraps 10 to 0", [] { prefs.imageOption = 10; }, 'i', false, 0,
         [] { return i(prefs.imageOption); }, "0", "Image 0: Mona"},
        {"I at 3", [] { prefs.imageOption = 3; }, 'I', false, ModShift,
         [] { return i(prefs.imageOption); }, "4", "Option 4: Sun"},
        {"i at 9", [] { prefs.imageOption = 9; }, 'i', false, 0,
         [] { return i(prefs.imageOption); }, "10", "Option 10:Bump"},
        {"o at 1", [] { prefs.option = 1; }, 'o', false, 0, [] { return i(prefs.option); }, "0",
         "No Options"},
        {"O at -2 shows nothing", [] { prefs.option = -2; }, 'O', false, ModShift,
         [] { return i(prefs.option); }, "-1", Unchanged},
        {"v to manual",
         [] {
             // The moved flag starts at 0, so the expected 1 shows that entering manual control
             // raises it. The wrap from 3 to 0 further down starts the same way and expects it to
             // stay 0.
             prefs.cameraMode = 0;
             mouseState.moved = 0;
         },
         'v', false, 0, [] { return i(prefs.cameraMode) + " moved " + i(mouseState.moved); },
         "1 moved 1", "Camera 1: Manual Mouse/Arrow Key Control"},
        {"v to hold", [] { prefs.cameraMode = 1; }, 'v', false, 0,
         [] { return i(prefs.cameraMode); }, "2", "Camera 2: Hold"},
        {"v to centred", [] { prefs.cameraMode = 2; }, 'v', false, 0,
         [] { return i(prefs.cameraMode); }, "3",
         "Camera 3: Auto: Random Location w/Centered View"},
        {"V wraps to auto",
         [] {
             // Mode 3 is the last one, so the next press returns to 0. The flag is cleared first
             // to show that entering the automatic mode does not raise it.
             prefs.cameraMode = 3;
             mouseState.moved = 0;
         },
         'V', false, ModShift, [] { return i(prefs.cameraMode) + " moved " + i(mouseState.moved); },
         "0 moved 0", "Camera 0: Auto: Random Location and Orientation"},
        {"w to lines", [] { prefs.polygonMode = 0; }, 'w', false, 0,
         [] { return i(prefs.polygonMode); }, "1", "Lines"},
        {"w to points", [] { prefs.polygonMode = 1; }, 'w', false, 0,
         [] { return i(prefs.polygonMode); }, "2", "Points"},
        {"W wraps to polygons", [] { prefs.polygonMode = 2; }, 'W', false, ModShift,
         [] { return i(prefs.polygonMode); }, "0", "Polygons"},
        // Letterbox bounce 0..6..0, restarted from a size set elsewhere.
        {"l from 0", [] { prefs.letterbox = 0; }, 'l', false, 0,
         [] { return i(prefs.letterbox) + " phase " + i(letterboxPhase); }, "1 phase 1",
         "Letterbox: 1"},
        {"l turns at 6",
         [] {
             // The phase carries the direction in its sign and the size in its magnitude: after 6
             // comes -5, which means size 5 on the way down. Without the sign, size 5 could not
             // tell whether 6 or 4 comes next.
             prefs.letterbox = 6;
             letterboxPhase = 6;
         },
         'l', false, 0, [] { return i(prefs.letterbox) + " phase " + i(letterboxPhase); },
         "5 phase -5", "Letterbox: 5"},
        {"l on the way down",
         [] {
             // The last step down: -1 goes to 0, and from 0 the next press climbs again.
             prefs.letterbox = 1;
             letterboxPhase = -1;
         },
         'l', false, 0, [] { return i(prefs.letterbox) + " phase " + i(letterboxPhase); },
         "0 phase 0", "Letterbox: 0"},
        {"l after a dialog set 4",
         [] {
             // Size 4 does not match the magnitude of phase -2, which is how the key sees that
             // something else set the size. It then starts upward from the size, 4 to 5. Going on
             // from the phase would have given -1 and a jump to size 1.
             prefs.letterbox = 4;
             letterboxPhase = -2;
         },
         'l', false, 0, [] { return i(prefs.letterbox) + " phase " + i(letterboxPhase); },
         "5 phase 5", "Letterbox: 5"},
        // Help and popup.
        {"question shows help", [] { helpShown = 0; }, '?', false, ModShift,
         [] { return i(helpShown) + " clear " + f(screen.clearCount); }, "1 clear 0", Unchanged},
        {"slash hides help and the popup",
         [] {
             // The saved camera mode differs from the current one on purpose. The result still has
             // camera 1, so closing the popup this way does not bring the saved mode back, unlike
             // closing it with the backquote.
             helpShown = 1;
             dialogsOpen = 1;
             basicsShown = 1;
             dialogManager.openTarget = 1;
             prefs.cameraMode = 1;
             dialogManager.savedCameraMode = 0;
         },
         '/', false, 0,
         [] {
             // Hiding the help also asks for one screen clear. Showing it, in the row before, asks
             // for none.
             return i(helpShown) + " clear " + f(screen.clearCount) + " popup " + i(dialogsOpen) +
                    " basics " + i(basicsShown) + " camera " + i(prefs.cameraMode) + " target " +
                    f(dialogManager.openTarget);
         },
         "0 clear 1 popup 0 basics 0 camera 1 target 0", Unchanged},
        {"backquote opens",
         [] {
             // Mode 3 is a value that the saved mode does not hold after the reset, so "saved 3"
             // can only come from the key. Opening also hides the help, which was set to shown
             // here.
             dialogsOpen = 0;
             helpShown = 1;
             prefs.cameraMode = 3;
         },
         '`', false, 0,
         [] {
             // The open flag and the target move together: 1 and 1 when open, 0 and 0 when closed.
             // The camera mode must be saved at this moment, since closing reads it back.
             return i(dialogsOpen) + " target " + f(dialogManager.openTarget) + " saved " +
                    i(dialogManager.savedCameraMode) + " help " + i(helpShown) + " cursor " +
                    i(testPlatform.cursor);
         },
         "1 target 1 saved 3 help 0 cursor 1", Unchanged},
        {"backquote closes",
         [] {
             // A popup that is already open, with 2 saved and 0 current. The expected camera 2
             // shows that closing copies the saved mode over the current one.
             dialogsOpen = 1;
             dialogManager.openTarget = 1;
             dialogManager.savedCameraMode = 2;
             prefs.cameraMode = 0;
         },
         '`', false, 0,
         [] {
             return i(dialogsOpen) + " target " + f(dialogManager.openTarget) + " camera " +
                    i(prefs.cameraMode);
         },
         "0 target 0 camera 2", Unchanged},
        {"backquote before the intro ends",
         [] {
             // The backquote is a character key, so the intro blocks it completely: the popup
             // stays closed and no rebuild is requested either.
             introDone = 0;
             dialogsOpen = 0;
         },
         '`', false, 0,
         [] { return i(dialogsOpen) + " rebuild " + i(dialogManager.rebuildRequest); },
         "0 rebuild 0", Unchanged},
        // Space: trails off or on, with the blend modes that go with them.
        {"space clears",
         [] {
             // Both blend settings start at 0, so the expected 3 and 1 must have been set by the
             // key along with the clear.
             prefs.screenClear = 0;
             prefs.blendFunc0 = 0;
             prefs.blendFunc1 = 0;
         },
         ' ', false, 0,
         [] {
             // The status text names the same pair: 3 is GL_ONE_MINUS_SRC_ALPHA, as in the "b at
             // 2" row below, and 1 is GL_ONE.
             return i(prefs.screenClear) + " blend " + i(prefs.blendFunc0) + "," +
                    i(prefs.blendFunc1);
         },
         "1 blend 3,1", "Set blend to GL_ONE_MINUS_SRC_ALPHA,GL_ONE"},
        {"space trails", [] { prefs.screenClear = 1; }, ' ', false, 0,
         [] {
             // With the clear off, the first blend setting becomes 5 while the second is 1 again.
             // This direction leaves the status text alone; only turning the clear on reports.
             return i(prefs.screenClear) + " blend " + i(prefs.blendFunc0) + "," +
                    i(prefs.blendFunc1);
         },
         "0 blend 5,1", Unchanged},
        // The tail's own table.
        {"b wraps 8 to 0", [] { prefs.blendFunc0 = 8; }, 'b', false, 0,
         [] { return i(prefs.blendFunc0); }, "0", "0:0-GL_ZERO"},
        {"b at 2", [] { prefs.blendFunc0 = 2; }, 'b', false, 0, [] { return i(prefs.blendFunc0); },
         "3", "0:3-GL_ONE_MINUS_SRC_ALPHA"},
        {"B wraps 7 to 0", [] { prefs.blendFunc1 = 7; }, 'B', false, ModShift,
         [] { return i(prefs.blendFunc1); }, "0", "1:0-GL_ZERO"},
        {"L off keeps the combination", [] { prefs.lightmapFlags = 24; }, 'L', false, ModShift,
         [] { return i(prefs.lightmapFlags); }, "-24", "Lightmap Off"},
        {"L back on", [] { prefs.lightmapFlags = -24; }, 'L', false, ModShift,
         [] { return i(prefs.lightmapFlags); }, "24", "Lightmap On"},
        {"L at 0 stays off", [] { prefs.lightmapFlags = 0; }, 'L', false, ModShift,
         [] { return i(prefs.lightmapFlags); }, "0", "Lightmap Off"},
        {"Alt L at 63", [] { prefs.lightmapFlags = 63; }, 'L', false, ModShift | ModAlt,
         [] { return i(prefs.lightmapFlags); }, "0", "Lightmap Off"},
        {"Alt L at 5", [] { prefs.lightmapFlags = 5; }, 'L', false, ModShift | ModAlt,
         [] { return i(prefs.lightmapFlags); }, "6", "Lightmap On"},
        {"Alt L while off", [] { prefs.lightmapFlags = -5; }, 'L', false, ModShift | ModAlt,
         [] { return i(prefs.lightmapFlags); }, "-5", "Lightmap Off"},
        {"m wraps 3 to 0", [] { prefs.mapMode = 3; }, 'm', false, 0,
         [] { return i(prefs.mapMode); }, "0", "Map: Normal"},
        {"M at 0", [] { prefs.mapMode = 0; }, 'M', false, ModShift, [] { return i(prefs.mapMode); },
         "1", "Map: Sphere"},
        {"m at 2", [] { prefs.mapMode = 2; }, 'm', false, 0, [] { return i(prefs.mapMode); }, "3",
         "Map: Eye"},
        {"n wraps 14 to 0", [] { prefs.diagnosticLine = 14; }, 'n', false, 0,
         [] { return i(prefs.diagnosticLine); }, "0", "n: 0"},
        {"N wraps 0 to 14", [] { prefs.diagnosticLine = 0; }, 'N', false, ModShift,
         [] { return i(prefs.diagnosticLine); }, "14", "n: 14"},
        {"x captures", [] { captureState = CaptureIdle; }, 'x', false, 0,
         [] { return i(captureState) + " end " + f(splinterEnd); },
         i(CaptureNow) + " end " + f(now + 8), Unchanged},
        {"X ends the splinter", [] { captureState = SplinterShowing; }, 'X', false, ModShift,
         [] { return i(captureState); }, i(CaptureIdle), Unchanged},
        {"backslash replays the intro",
         [] {
             // Both flags start at 1 so that the expected zeros are the key's doing. The intro's
             // sound and the music are each marked as not started.
             introSoundStarted = 1;
             imageField.musicStarted = 1;
         },
         '\\', false, 0,
         [] { return i(introSoundStarted) + " music " + i(imageField.musicStarted); }, "0 music 0",
         Unchanged},
        // Exit.
        {"ESC starts the exit fade during the intro",
         [] {
             // Each value that the exit must switch off starts switched on: help, screen clear,
             // fade and 3D sound. The intro is still running as well, which shows that ESC is let
             // through where other characters are not.
             introDone = 0;
             helpShown = 1;
             prefs.screenClear = 1;
             prefs.fade = 0.05f;
             soundSystem.use3D = 1;
         },
         27, false, 0,
         [] {
             // The exit's start time becomes the clock's 12, and a capture is requested in the
             // same press.
             return f(exitStartTime) + " help " + i(helpShown) + " clear " + i(prefs.screenClear) +
                    " fade " + f(prefs.fade) + " capture " + i(captureState) + " 3d " +
                    i(soundSystem.use3D);
         },
         f(now) + " help 0 clear 0 fade 0 capture " + i(CaptureRequested) + " 3d 0", Unchanged},
        {"q again ends on the next frame", [] { exitStartTime = 10; }, 'q', false, 0,
         [] { return f(exitStartTime); }, f(now - 5), Unchanged},
        {"any key while fading requests a capture",
         [] {
             // An exit start of 10 means the fade began two seconds ago. The "q" row above starts
             // from the same state and moves the start back to 12 - 5 = 7. Here an ordinary key is
             // pressed instead, and the fade does not swallow it.
             exitStartTime = 10;
             captureState = SplinterShowing;
             skipPhase = 0.5f;
             prefs.rotateSpeed = 1;
         },
         '-', false, 0,
         [] {
             // Three effects of one press: the splinter state gives way to a new capture request,
             // the skip phase returns to 0, and the minus key still does its own work, 1 x 0.9.
             return i(captureState) + " skip " + f(skipPhase) + " speed " + f(prefs.rotateSpeed);
         },
         i(CaptureRequested) + " skip 0 speed " + f(0.9f), "Rotate Speed: 0.90"},
        {"characters wait for the intro",
         [] {
             // A blocked character is not even recorded: the stored key stays 0 along with the
             // unchanged speed.
             introDone = 0;
             prefs.rotateSpeed = 1;
         },
         '=', false, 0, [] { return f(prefs.rotateSpeed) + " key " + i(keyState.key); }, "1 key 0",
         Unchanged},
        // Special keys.
        {"page up", [] { prefs.mainSpeed = 1; }, KeyPageUp, true, 0,
         [] { return f(prefs.mainSpeed); }, f(1.05263f), "Page: 1.05"},
        {"page down", [] { prefs.mainSpeed = 1; }, KeyPageDown, true, 0,
         [] { return f(prefs.mainSpeed); }, f(0.95f), "Page: 0.95"},
        {"home", [] { prefs.lightmapNoise = 2; }, KeyHome, true, 0,
         [] { return f(prefs.lightmapNoise); }, f(2.10526f), "Home/End: 2.11"},
        {"end", [] { prefs.lightmapNoise = 2; }, KeyEnd, true, 0,
         [] { return f(prefs.lightmapNoise); }, f(1.9f), "Home/End: 1.90"},
        {"F1", [] { prefs.texMagX = 1; }, KeyF1, true, 0, [] { return f(prefs.texMagX); }, f(0.9f),
         "F1/F2: 0.90"},
        {"F2", [] { prefs.texMagX = 1; }, KeyF2, true, 0, [] { return f(prefs.texMagX); },
         f(1.111111f), "F1/F2: 1.11"},
        {"F3", [] { prefs.texMagY = 1; }, KeyF3, true, 0, [] { return f(prefs.texMagY); }, f(0.9f),
         "F3/F4: 0.90"},
        {"F4", [] { prefs.texMagY = 1; }, KeyF4, true, 0, [] { return f(prefs.texMagY); },
         f(1.111111f), "F3/F4: 1.11"},
        {"F5 does nothing", [] { prefs.fade = 0.5f; }, KeyF5, true, 0, [] { return f(prefs.fade); },
         f(0.5f), Unchanged},
        {"F9", [] { prefs.vignetteSize = 1; }, KeyF9, true, 0, [] { return f(prefs.vignetteSize); },
         f(0.9f), "F7/F8: 0.90"},
        {"F10", [] { prefs.vignetteSize = 1; }, KeyF10, true, 0,
         [] { return f(prefs.vignetteSize); }, f(1.111111f), "F7/F8: 1.11"},
        {"F11 at 0.96",
         [] {
             // 0.96 x 0.95 = 0.912. The result is below 1, so the clear goes from 1 to 0. The
             // label shows the fade as a percentage, 91.20.
             prefs.fade = 0.96f;
             prefs.screenClear = 1;
         },
         KeyF11, true, 0, [] { return f(prefs.fade) + " clear " + i(prefs.screenClear); },
         f(0.912f) + " clear 0", "Fade Effect: 91.20"},
        {"F12 at 0.96",
         [] {
             // 0.96 x 1.05263 is about 1.0105, which is held at 1. Reaching 1 also turns the clear
             // back on, so it starts at 0 here.
             prefs.fade = 0.96f;
             prefs.screenClear = 0;
         },
         KeyF12, true, 0, [] { return f(prefs.fade) + " clear " + i(prefs.screenClear); },
         "1 clear 1", "Fade Effect: 100.00"},
        {"F12 below 1",
         [] {
             // 0.5 x 1.05263 = 0.526315. As long as the fade stays under 1, the clear must remain
             // off.
             prefs.fade = 0.5f;
             prefs.screenClear = 0;
         },
         KeyF12, true, 0, [] { return f(prefs.fade) + " clear " + i(prefs.screenClear); },
         f(0.526315f) + " clear 0", "Fade Effect: 52.63"},
        {"F12 on the main step's fade",
         [] {
             // A small fade, where an error in single precision would show in the digits compared:
             // 0.05 x 1.05263 = 0.0526315.
             prefs.fade = 0.05f;
             prefs.screenClear = 0;
         },
         KeyF12, true, 0, [] { return f(prefs.fade) + " clear " + i(prefs.screenClear); },
         f(0.0526315f) + " clear 0", "Fade Effect: 5.26"},
        {"left arrow", [] { prefs.arrowScaleH = 1; }, KeyLeft, true, 0,
         [] { return f(prefs.arrowScaleH) + " spin " + i(prefs.spinHeading); },
         f(0.95f) + " spin -1", Unchanged},
        {"right arrow", [] { prefs.arrowScaleH = 1; }, KeyRight, true, 0,
         [] { return f(prefs.arrowScaleH) + " spin " + i(prefs.spinHeading); },
         f(1.05263f) + " spin 1", Unchanged},
        {"up arrow", [] { prefs.arrowScaleV = 1; }, KeyUp, true, 0,
         [] { return f(prefs.arrowScaleV) + " spin " + i(prefs.spinPitch); },
         f(1.05263f) + " spin -1", Unchanged},
        {"down arrow", [] { prefs.arrowScaleV = 1; }, KeyDown, true, 0,
         [] { return f(prefs.arrowScaleV) + " spin " + i(prefs.spinPitch); }, f(0.95f) + " spin 1",
         Unchanged},
        // A spin read from a file at an end of the int range stays there.
        {"left arrow at the lowest spin", [] { prefs.spinHeading = INT32_MIN; }, KeyLeft, true, 0,
         [] { return i(prefs.spinHeading); }, i(INT32_MIN), Unchanged},
        {"right arrow at the highest spin", [] { prefs.spinHeading = INT32_MAX; }, KeyRight, true,
         0, [] { return i(prefs.spinHeading); }, i(INT32_MAX), Unchanged},
        {"up arrow at the lowest spin", [] { prefs.spinPitch = INT32_MIN; }, KeyUp, true, 0,
         [] { return i(prefs.spinPitch); }, i(INT32_MIN), Unchanged},
        {"down arrow at the highest spin", [] { prefs.spinPitch = INT32_MAX; }, KeyDown, true, 0,
         [] { return i(prefs.spinPitch); }, i(INT32_MAX), Unchanged},
        {"special keys work during the intro",
         [] {
             // Special keys skip the intro's check, and the test also expects a rebuild request
             // from them in this state.
             introDone = 0;
             prefs.mainSpeed = 1;
         },
         KeyPageDown, true, 0, [] { return f(prefs.mainSpeed); }, f(0.95f), "Page: 0.95"},
        // Settings file.
        {"save", [] { prefs.rotateSpeed = 3; }, '!', false, ModShift,
         [] {
             // Reads into a record of its own, so the 3 must come from the file and not from the
             // live settings. The name is passed without its ending; the file on disk is
             // Vellumora.pref. The row after this one puts a folder of that name in the way to
             // make the save fail.
             Prefs loaded{};
             const int result = loaded.load("Vellumora");
             return i(result) + " speed " + f(loaded.rotateSpeed);
         },
         "0 speed 3", "Saved Prefs"},
        {"save refused", [] { mkdir("Vellumora.pref", 0755); }, '!', false, ModShift,
         [] { return std::string(); }, "", "Could NOT Save Prefs"},
        {"load keeps the camera mode and ends with the option label",
         [] {
             // A copy of the settings just reset, changed only in the values that matter here, so
             // the file holds a complete record. Camera mode and pause get values that must not
             // show up in the result.
             Prefs saved = prefs;
             saved.rotateSpeed = 3;
             saved.cameraMode = 0;
             saved.paused = 1;
             saved.option = 0;
             saved.fov = 70;
             // A failure here leaves only this lambda; the test still goes on to press the key and
             // will report the mismatch as well.
             ASSERT_EQ(saved.save("Vellumora"), 0);
             // The live mode differs from the saved 0, so the expected 2 proves that loading keeps
             // the current camera mode.
             prefs.cameraMode = 2;
             prefs.paused = 0;
         },
         '@', false, ModShift,
         [] {
             // The camera's own field of view was reset to 90, so 70 shows that the loaded setting
             // is passed on to the camera. Option 0 in the file explains the final status text,
             // "No Options".
             return f(prefs.rotateSpeed) + " camera " + i(prefs.cameraMode) + " paused " +
                    i(prefs.paused) + " clear " + f(screen.clearCount) + " fov " + f(camera.fov);
         },
         "3 camera 2 paused 0 clear 1 fov 70", "No Options"},
        {"load without a file",
         [] {
             // No file exists, because the test deletes it before each row. Speed and camera mode
             // must therefore stay as set here.
             prefs.rotateSpeed = 2;
             prefs.paused = 1;
             prefs.cameraMode = 1;
             prefs.fov = 70;
         },
         '@', false, ModShift,
         [] {
             // Even when the load fails, the key ends the pause, clears the screen and copies the
             // current field of view, 70, to the camera.
             return f(prefs.rotateSpeed) + " camera " + i(prefs.cameraMode) + " paused " +
                    i(prefs.paused) + " clear " + f(screen.clearCount) + " fov " + f(camera.fov);
         },
         "2 camera 1 paused 0 clear 1 fov 70", "Could NOT Load Prefs"},
        {"reset",
         [] {
             // Both values are moved away from what the reset should give: the speed returns from
             // 5 to 1 and the far distance from 20 to 7.
             prefs.rotateSpeed = 5;
             screen.farZ = 20;
         },
         'r', false, 0,
         [] {
             return f(prefs.rotateSpeed) + " clear " + f(screen.clearCount) + " far " +
                    f(screen.farZ);
         },
         "1 clear 1 far 7", "Reset w/o Prefs"},
        {"reset with the popup open",
         [] {
             // The popup's flag and its target must both drop to 0; a reset closes an open popup.
             dialogsOpen = 1;
             dialogManager.openTarget = 1;
         },
         'r', false, 0, [] { return i(dialogsOpen) + " target " + f(dialogManager.openTarget); },
         "0 target 0", "Reset w/o Prefs"},
    };
    return t;
}

// Runs all rows in one test. The checks are EXPECTs, so one failing row does not keep the others
// from running, and the trace below adds the row's name to each failure.
TEST_F(KeysTest, EveryKeyChangesItsSettingAndReports) {
    for (const KeyCase& c : keyCases()) {
        SCOPED_TRACE(c.name);
        resetGlobals();
        // remove_all and not a plain file delete, since the refused save leaves a folder of this
        // name behind. It also accepts that nothing is there. It must come before the row's own
        // setup, because one row writes the file in that step.
        std::filesystem::remove_all("Vellumora.pref");
        c.before();
        // Worked out before the press, so it describes the state that the key met. Only characters
        // wait for the intro; special keys and ESC (27) pass.
        const bool wasWaiting = !introDone && !c.special && c.key != 27;
        press(c);
        EXPECT_EQ(c.after(), c.expected);
        EXPECT_STREQ(statusLabel.text, c.status);
        // The tail asks the open dialog to show the new values, unless the key was ignored.
        EXPECT_EQ(dialogManager.rebuildRequest, wasWaiting ? 0 : 1);
    }
}

// Checks the whole path, where the table checks single steps. Six presses climb to 6 and six more
// return to 0, so the cycle takes twelve; presses 13 and 14 show that it starts upward again with
// 1 and 2.
TEST_F(KeysTest, LetterboxBouncesUpAndDownFromZero) {
    prefs.letterbox = 0;
    std::string sizes;
    for (int n = 0; n < 14; ++n) {
        handleKey('l', 0, 0);
        sizes += i(prefs.letterbox);
    }
    EXPECT_EQ(sizes, "12345654321012");
}

// Compares exactly, without a tolerance. A handler that kept more precision between the presses,
// or multiplied by 1/0.9, would end on another value.
TEST_F(KeysTest, EqualsThreeTimesCompoundsTheStoredValue) {
    prefs.rotateSpeed = 1;
    for (int n = 0; n < 3; ++n)
        handleKey('=', 0, 0);
    // 1.111111 cubed is 1.37174170; each press starts from the single-precision value the
    // last one stored, which ends one step of single precision above it.
    EXPECT_EQ(prefs.rotateSpeed, 1.3717418f);
    EXPECT_STREQ(statusLabel.text, "Rotate Speed: 1.37");
}

// Follows one button through three situations: a press during the intro, a press and release in
// separate frames, and both within one frame. endFrame marks the frame borders, so where it is
// called, or left out, is part of each situation.
TEST_F(KeysTest, RightButtonTogglesThePopupOncePerPress) {
    introDone = 0;
    handleMouseButton(ButtonRight, ButtonDown, 10, 10);
    EXPECT_EQ(dialogsOpen, 0) << "the popup waits for the intro";
    mouseState.endFrame();
    handleMouseButton(ButtonRight, ButtonUp, 10, 10);
    mouseState.endFrame();

    introDone = 1;
    prefs.cameraMode = 1;
    // A left press that is still pending when the popup opens. Opening must set the buttons back
    // to up, or the same click could act on the new popup.
    mouseState.buttons[ButtonLeft] = ButtonJustPressed;
    handleMouseButton(ButtonRight, ButtonDown, 10, 10);
    EXPECT_EQ(dialogsOpen, 1);
    EXPECT_EQ(dialogManager.savedCameraMode, 1);
    EXPECT_EQ(mouseState.buttons[ButtonLeft], ButtonIsUp);
    EXPECT_EQ(mouseState.buttons[ButtonRight], ButtonIsUp);
    // The release must not toggle a second time; the popup stays open.
    handleMouseButton(ButtonRight, ButtonUp, 10, 10);
    EXPECT_EQ(dialogsOpen, 1);
    mouseState.endFrame();

    // Changed while the popup is open, so that the 1 expected after closing can only be the mode
    // saved on opening.
    prefs.cameraMode = 0;
    // Press and release between two frames: one close, not a close and a reopen.
    handleMouseButton(ButtonRight, ButtonDown, 12, 12);
    handleMouseButton(ButtonRight, ButtonUp, 12, 12);
    // A press of another button in the same frame must not bring the popup back.
    handleMouseButton(ButtonLeft, ButtonDown, 12, 12);
    EXPECT_EQ(dialogsOpen, 0);
    EXPECT_EQ(prefs.cameraMode, 1u) << "closing restores the saved camera mode";
    EXPECT_EQ(dialogManager.openTarget, 0.0f);
}

TEST_F(KeysTest, OptionLabels) {
    // The expected texts show the bits in order: 1, 2 and 4 are X, Y and Z, 8 is the vignette, 16
    // and 32 the two gratings. So 24 = 8 + 16 and 5 = 1 + 4. The sign only marks the lightmap as
    // off, and -24 gives the same text as 24.
    const struct {
        int flags;
        const char* text;
    } lightmaps[] = {
        {24, "24/64:  Vignette  X-grating"},
        {-24, "24/64:  Vignette  X-grating"},
        {0, "0/64: "},
        {63, "63/64: X Y Z  Vignette  X-grating Y-grating"},
        {5, "5/64: X Z "},
    };
    for (const auto& c : lightmaps) {
        prefs.lightmapFlags = c.flags;
        showLightmapLabel();
        EXPECT_STREQ(statusLabel.text, c.text) << c.flags;
    }

    // Puts the marker back, since the lightmap labels have overwritten it and the next checks look
    // for an untouched text.
    std::snprintf(statusLabel.text, sizeof(statusLabel.text), "%s", Unchanged);
    // Image options run from 0 to 10, so -1 and 11 lie just outside at either end. Such a value
    // must leave the label as it was.
    for (int bad : {-1, 11, 1000}) {
        prefs.imageOption = bad;
        showImageOptionLabel();
        EXPECT_STREQ(statusLabel.text, Unchanged) << bad;
    }
    prefs.option = 1;
    showOptionLabel();
    EXPECT_STREQ(statusLabel.text, "Option 1/6: l");
}

} // namespace

// A loaded record replaces the command line's look for the rest of the run, whether "@" or
// the Load dialog's button loads it: here --no-trails, whose choice the main step would
// otherwise lay over the step's own trails again.
TEST_F(KeysTest, ALoadedRecordEndsTheCommandLinesLook) {
    // The dialog's number and the id of the button in it that loads the settings.
    constexpr int LoadDialog = 4, LoadButton = 1;
    for (const bool byDialog : {false, true}) {
        SCOPED_TRACE(byDialog ? "the dialog's Load" : "the @ key");
        // Each pass needs its own fresh start, since the first one changes the settings, the step
        // and the status text.
        resetGlobals();
        // The record asks for trails: clear off and first blend setting 5, the same pair that the
        // space key selects. This is the opposite of what the command line wants.
        Prefs saved = prefs;
        saved.screenClear = 0;
        saved.blendFunc0 = 5;
        ASSERT_EQ(saved.save("Vellumora"), 0);
        Options options;
        // Stands for --no-trails. setOverrides takes the choice over into the overrides, and apply
        // lays it on the settings, which turns the clear on.
        options.trails = 0;
        setOverrides(options, prefsOverrides);
        prefsOverrides.apply(prefs);
        // Makes sure the override really took hold. Without this, the final check for 0 could pass
        // although nothing had been overridden.
        ASSERT_EQ(prefs.screenClear, 1);
        if (byDialog) {
            // Acts out the click: the dialog is built first, then the button's id is entered as
            // the activated control, and dialogAction carries it out.
            buildDialog(LoadDialog, 1);
            dialogManager.activatedId = LoadButton;
            dialogManager.activatedValue = 0;
            dialogAction();
        } else {
            testPlatform.modifiers = ModShift;
            handleKey('@', 0, 0);
        }
        // Stops here if the load failed, because the checks below only mean something with the
        // saved record in place.
        ASSERT_STRNE(statusLabel.text, "Could NOT Load Prefs");
        stepIndex = 0;               // in the intro
        // The step from 0 to 1 is the moment when an override still in force would turn the clear
        // on again.
        sceneSequencer(FlagAdvance); // on to the main step, and its look
        EXPECT_EQ(stepIndex, 1);
        EXPECT_EQ(prefs.screenClear, 0) << "the command line's clear came back";
        EXPECT_EQ(prefs.blendFunc0, 5);
        // Clears the overrides and closes the popup, so that neither the second pass nor a later
        // test starts with them.
        prefsOverrides.clear();
        closePopup();
    }
}
