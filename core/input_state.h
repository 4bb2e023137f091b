// Keyboard and mouse state recorded by the input callbacks and polled by the frame.
#pragma once

#include "core/scene_object.h"

struct Platform;

// GLUT's codes for the special keys the program reads.
enum SpecialKeyCode {
    KeyF1 = 1,
    KeyF2,
    KeyF3,
    KeyF4,
    KeyF5,
    KeyF6,
    KeyF7,
    KeyF8,
    KeyF9,
    KeyF10,
    KeyF11,
    KeyF12,
    KeyLeft = 100,
    KeyUp = 101,
    KeyRight = 102,
    KeyDown = 103,
    KeyPageUp = 104,
    KeyPageDown = 105,
    KeyHome = 106,
    KeyEnd = 107,
    KeyInsert = 108
};

enum ArrowBit {
    ArrowLeft = 1,
    ArrowRight = 2,
    ArrowUp = 4,
    ArrowDown = 8,
    ArrowCtrlUp = 16,
    ArrowCtrlDown = 32
};

// GLUT's button and state codes.
enum MouseButtonCode { ButtonLeft = 0, ButtonMiddle = 1, ButtonRight = 2 };
enum MouseButtonEvent { ButtonDown = 0, ButtonUp = 1 };
// The per-frame cycle of each button.
enum ButtonPhase { ButtonIsUp = 0, ButtonJustPressed = 1, ButtonHeld = 2, ButtonJustReleased = 3 };

class KeyState {
  public:
    virtual ~KeyState() = default;
    void onKey(int ch);
    void onSpecialKey(int code);
    void onSpecialKeyUp(int code);

    int key = 0;
    int specialKey = 0;
    int alt = 0, ctrl = 0, shift = 0;
    int arrows = 0;
    // The modifiers come from the window backend's table, handed at start-up.
    const Platform* windowSystem = nullptr;
};

class MouseState : public SceneObject {
  public:
    void onMotion(int x, int y);
    void onButton(int button, int state);
    void endFrame();
    void updateCursor(int dialogOpen);
    // The warp point for a window of this size: (450, 450), or the window's centre along
    // an axis where 450 would leave the pointer no room to move both ways.
    void fitWarpPoint(int width, int height);

    int warpX = 450, warpY = 450;
    // The shell's "popup open" flag, linked at start-up: while it is set the pointer is read
    // as in the hold mode, as the dialogs need it.
    const int* dialogsOpen = nullptr;
    int moved = 0;
    int buttons[3] = {0, 0, 0};
    // A release that came while the button was still just pressed, for the frame's end.
    int releaseNoted[3] = {0, 0, 0};
    // The cursor and the pointer's warp go through the window backend's table, handed at
    // start-up.
    const Platform* windowSystem = nullptr;
};
