// Keyboard and mouse state: held-arrow bits, the per-frame button cycle, pointer
// positions per camera mode, and the cursor and warp choices.
#include <gtest/gtest.h>

#include <vector>

#include "app/program.h"
#include "support/wired_world.h"

namespace {
class InputState : public ::testing::Test {
  protected:
    void SetUp() override { wireWorld(); }
};

// One special-key event: press or release of code with the modifier bits GLUT reports.
struct KeyEvent {
    int code;
    bool press;
    int modifiers;
};

struct ArrowCase {
    const char* name;
    std::vector<KeyEvent> events;
    int arrows;
};

const ArrowCase arrowCases[] = {
    {"right replaces left", {{KeyLeft, true, 0}, {KeyRight, true, 0}}, ArrowRight},
    {"left released after right clears nothing set",
     {{KeyLeft, true, 0}, {KeyRight, true, 0}, {KeyLeft, false, 0}},
     ArrowRight},
    {"ctrl+down keeps only horizontal bits and 32",
     {{KeyLeft, true, 0}, {KeyUp, true, 0}, {KeyDown, true, ModCtrl}},
     ArrowLeft | ArrowCtrlDown},
    {"ctrl recorded by ctrl+left: up release clears 16, bit 4 stays",
     {{KeyUp, true, 0}, {KeyLeft, true, ModCtrl}, {KeyUp, false, 0}},
     ArrowUp | ArrowLeft},
    {"up release with ctrl clear after a plain press clears 4",
     {{KeyUp, true, 0}, {KeyLeft, true, ModCtrl}, {KeyRight, true, 0}, {KeyUp, false, 0}},
     ArrowRight},
    {"plain down replaces ctrl+up", {{KeyUp, true, ModCtrl}, {KeyDown, true, 0}}, ArrowDown},
    {"ctrl+up then ctrl release clears 16", {{KeyUp, true, ModCtrl}, {KeyUp, false, 0}}, 0},
    {"up pressed twice", {{KeyUp, true, 0}, {KeyUp, true, 0}}, ArrowUp},
    {"ctrl+down then up keeps only 4", {{KeyDown, true, ModCtrl}, {KeyUp, true, 0}}, ArrowUp},
    {"other special keys leave the arrows",
     {{KeyLeft, true, 0}, {KeyF1, true, 0}, {KeyPageUp, false, 0}},
     ArrowLeft},
    {"right released", {{KeyRight, true, 0}, {KeyDown, true, 0}, {KeyRight, false, 0}}, ArrowDown},
};
} // namespace

TEST_F(InputState, ArrowBitsFollowPressesAndReleases) {
    for (const ArrowCase& c : arrowCases) {
        keyState = KeyState{};
        wireContext();
        for (const KeyEvent& e : c.events) {
            testPlatform.modifiers = e.modifiers;
            if (e.press)
                keyState.onSpecialKey(e.code);
            else
                keyState.onSpecialKeyUp(e.code);
        }
        EXPECT_EQ(keyState.arrows, c.arrows) << c.name;
    }
}

// The program's own release callback, the one every backend calls, is what lets a held arrow
// go: the camera stops when the key comes up.
TEST_F(InputState, TheProgramsReleaseCallbackLetsTheArrowGo) {
    for (int code : {KeyLeft, KeyRight, KeyUp, KeyDown}) {
        keyState = KeyState{};
        wireContext();
        testPlatform.modifiers = 0;
        keyState.onSpecialKey(code);
        ASSERT_NE(keyState.arrows, 0) << code;
        handleSpecialKeyUp(code, 0, 0);
        EXPECT_EQ(keyState.arrows, 0) << code;
    }
}

TEST_F(InputState, KeysRecordLowByteAndModifiers) {
    testPlatform.modifiers = ModAlt | ModShift;
    keyState.onKey(0x141);
    EXPECT_EQ(keyState.key, 0x41);
    EXPECT_NE(keyState.alt, 0);
    EXPECT_NE(keyState.shift, 0);
    EXPECT_EQ(keyState.ctrl, 0);
    testPlatform.modifiers = ModCtrl;
    keyState.onSpecialKey(KeyF5);
    EXPECT_EQ(keyState.specialKey, KeyF5);
    EXPECT_EQ(keyState.alt, 0);
    EXPECT_NE(keyState.ctrl, 0);
}

namespace {
// Steps: 'D' button down, 'U' button up, 'E' end of frame; the expected phase after each.
struct ButtonCase {
    const char* steps;
    const char* phases;
};

const ButtonCase buttonCases[] = {
    {"DEEEUE", "122230"}, // press, hold, release, up
    {"DUEEUE", "113000"}, // press and release between two frames read as press, then release
    {"DUUE", "1113"},     // a second release changes nothing
    {"DUDE", "1112"},     // a press after the quick release takes it back: held
    {"DUDUE", "11113"},   // press, release, press, release: one click
    {"U", "0"},           // a release while up is ignored
    {"DD", "11"},         // a second press before the frame changes nothing
    {"DEUDE", "12330"},   // a press while just released is ignored
    {"DEDE", "1222"},     // a press while held is ignored
};
} // namespace

TEST_F(InputState, ButtonCycleRunsPressHoldReleaseUp) {
    for (const ButtonCase& c : buttonCases) {
        for (int button = 0; button < 3; ++button) {
            mouseState = MouseState{};
            wireContext();
            std::string seen;
            for (const char* s = c.steps; *s; ++s) {
                if (*s == 'D') mouseState.onButton(button, ButtonDown);
                if (*s == 'U') mouseState.onButton(button, ButtonUp);
                if (*s == 'E') mouseState.endFrame();
                seen += static_cast<char>('0' + mouseState.buttons[button]);
            }
            EXPECT_EQ(seen, c.phases) << c.steps << " on button " << button;
            for (int other = 0; other < 3; ++other) {
                if (other != button) {
                    EXPECT_EQ(mouseState.buttons[other], 0);
                }
            }
        }
    }
}

TEST_F(InputState, ButtonsOutsideTheThreeAreIgnored) {
    mouseState.onButton(3, ButtonDown);
    mouseState.onButton(-1, ButtonDown);
    EXPECT_EQ(mouseState.buttons[0] + mouseState.buttons[1] + mouseState.buttons[2], 0);
}

TEST_F(InputState, MotionIsOffsetFromWarpInModeOneAndFlippedOtherwise) {
    screen.height = 600;
    struct Case {
        unsigned mode;
        float x, y;
    } const cases[] = {{1, 10 - 450, 500 - 450},
                       {0, 10, 600 - 500 - 1},
                       {2, 10, 99},
                       {3, 10, 99},
                       {4, -7, -8}}; // out of range: position stays
    for (const Case& c : cases) {
        mouseState = MouseState{};
        wireContext();
        mouseState.position[0] = -7;
        mouseState.position[1] = -8;
        prefs.cameraMode = c.mode;
        mouseState.onMotion(10, 500);
        EXPECT_FLOAT_EQ(mouseState.position[0], c.x) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(mouseState.position[1], c.y) << "mode " << c.mode;
        EXPECT_EQ(mouseState.moved, 1);
    }
}

TEST_F(InputState, WarpPointIsFourFiftyOrTheCentreOfASmallerWindow) {
    struct Case {
        int width, height, warpX, warpY;
    } const cases[] = {
        {1280, 720, 450, 450}, {1920, 1080, 450, 450}, {450, 450, 225, 225},
        {452, 451, 450, 225},  {300, 900, 150, 450},   {451, 1000, 225, 450},
    };
    for (const Case& c : cases) {
        mouseState.fitWarpPoint(c.width, c.height);
        EXPECT_EQ(mouseState.warpX, c.warpX) << c.width << " x " << c.height;
        EXPECT_EQ(mouseState.warpY, c.warpY) << c.width << " x " << c.height;
    }
}

// In a 450 x 450 window the manual camera gets offsets of both signs on both axes, and the
// pointer is warped to where it can move every way.
TEST_F(InputState, ModeOneOffsetsTakeBothSignsInASmallWindow) {
    screen.width = screen.height = 450;
    mouseState.fitWarpPoint(450, 450);
    prefs.cameraMode = 1;
    mouseState.onMotion(0, 449);
    EXPECT_FLOAT_EQ(mouseState.position[0], -225);
    EXPECT_FLOAT_EQ(mouseState.position[1], 224);
    mouseState.onMotion(449, 0);
    EXPECT_FLOAT_EQ(mouseState.position[0], 224);
    EXPECT_FLOAT_EQ(mouseState.position[1], -225);
    mouseState.updateCursor(0);
    EXPECT_EQ(testPlatform.warpX, 225);
    EXPECT_EQ(testPlatform.warpY, 225);
}

TEST_F(InputState, CursorShowsArrowForDialogsAndInWindowedModeZero) {
    struct Case {
        int dialogOpen, fullScreen;
        unsigned mode;
        int cursor, warps;
    } const cases[] = {
        {1, 1, 1, CursorArrow, 0}, {0, 1, 0, CursorNone, 1},  {0, 0, 2, CursorNone, 1},
        {0, 0, 0, CursorArrow, 0}, {1, 0, 0, CursorArrow, 0},
    };
    for (const Case& c : cases) {
        useTestPlatform();
        prefs.fullScreen = c.fullScreen;
        prefs.cameraMode = c.mode;
        mouseState.updateCursor(c.dialogOpen);
        EXPECT_EQ(testPlatform.cursor, c.cursor);
        EXPECT_EQ(testPlatform.warpCount, c.warps);
        if (c.warps) {
            EXPECT_EQ(testPlatform.warpX, 450);
            EXPECT_EQ(testPlatform.warpY, 450);
        }
    }
}
