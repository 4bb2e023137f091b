// Keyboard and mouse state recorded by the input callbacks and polled by the frame.
#include "core/input_state.h"

#include "core/app_context.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/screen.h"

namespace {
void readModifiers(KeyState& k) {
    const int m = k.windowSystem->modifiers();
    k.shift = m & ModShift;
    k.ctrl = m & ModCtrl;
    k.alt = m & ModAlt;
}
} // namespace

void KeyState::onKey(int ch) {
    key = ch & 0xFF;
    readModifiers(*this);
}

// One horizontal and one vertical direction are held at a time; a new vertical
// press replaces the old one.
void KeyState::onSpecialKey(int code) {
    specialKey = code;
    readModifiers(*this);
    switch (code) {
    case KeyLeft:
        arrows = (arrows | ArrowLeft) & ~ArrowRight;
        break;
    case KeyRight:
        arrows = (arrows | ArrowRight) & ~ArrowLeft;
        break;
    case KeyUp:
        arrows = ctrl ? ((arrows & (ArrowLeft | ArrowRight | ArrowCtrlUp)) | ArrowCtrlUp)
                      : ((arrows & (ArrowLeft | ArrowRight | ArrowUp)) | ArrowUp);
        break;
    case KeyDown:
        arrows = ctrl ? ((arrows & (ArrowLeft | ArrowRight | ArrowCtrlDown)) | ArrowCtrlDown)
                      : ((arrows & (ArrowLeft | ArrowRight | ArrowDown)) | ArrowDown);
        break;
    default:
        break;
    }
}

// Releases use the Ctrl flag of the last press, not the state at release.
void KeyState::onSpecialKeyUp(int code) {
    switch (code) {
    case KeyLeft:
        arrows &= ~ArrowLeft;
        break;
    case KeyRight:
        arrows &= ~ArrowRight;
        break;
    case KeyUp:
        arrows &= ctrl ? ~ArrowCtrlUp : ~ArrowUp;
        break;
    case KeyDown:
        arrows &= ctrl ? ~ArrowCtrlDown : ~ArrowDown;
        break;
    default:
        break;
    }
}

void MouseState::onMotion(int x, int y) {
    const Prefs* p = context ? context->prefs() : nullptr;
    const bool popupOpen = dialogsOpen && *dialogsOpen;
    const unsigned m = popupOpen ? 2u : p ? p->cameraMode : 0u;
    if (m == 1) {
        position[0] = static_cast<float>(x - warpX);
        position[1] = static_cast<float>(y - warpY);
    } else if (m == 0 || m == 2 || m == 3) {
        const int h = context ? context->screen()->height : 0;
        position[0] = static_cast<float>(x);
        position[1] = static_cast<float>(h - y - 1);
    }
    moved = 1;
}

// Button cycle, per frame:
//   event     up(0)     pressed(1)        held(2)      released(3)
//   down      -> 1      stays 1           stays 2      stays 3
//   up        stays 0   stays 1, noted    -> 3         stays 3
//   endFrame  stays 0   -> 3 if noted,    stays 2      -> 0
//                       else -> 2
// A press and release between two frames therefore read as a press, then a release, so a
// quick click is never left held. A press after the noted release takes it back.
void MouseState::onButton(int button, int state) {
    if (button < 0 || button > 2) return;
    int& b = buttons[button];
    if (state == ButtonDown) {
        if (b == ButtonIsUp) b = ButtonJustPressed;
        releaseNoted[button] = 0;
    }
    if (state == ButtonUp) {
        if (b == ButtonHeld) b = ButtonJustReleased;
        if (b == ButtonJustPressed) releaseNoted[button] = 1;
    }
}

void MouseState::endFrame() {
    for (int i = 0; i < 3; ++i) {
        int& b = buttons[i];
        if (b == ButtonJustPressed)
            b = releaseNoted[i] ? ButtonJustReleased : ButtonHeld;
        else if (b == ButtonJustReleased)
            b = ButtonIsUp;
        releaseNoted[i] = 0;
    }
}

namespace {
constexpr int WarpPoint = 450;

// Outside the window (or on its last pixel) GLUT reports no motion on one side, and the
// manual camera could only turn one way.
int warpAlong(int size) {
    return WarpPoint < size - 1 ? WarpPoint : size / 2;
}
} // namespace

void MouseState::fitWarpPoint(int width, int height) {
    warpX = warpAlong(width);
    warpY = warpAlong(height);
}

void MouseState::updateCursor(int dialogOpen) {
    const Prefs* p = context ? context->prefs() : nullptr;
    if (dialogOpen) {
        windowSystem->setCursor(CursorArrow);
    } else if (p && (p->fullScreen || p->cameraMode != 0)) {
        windowSystem->setCursor(CursorNone);
        windowSystem->warpPointer(warpX, warpY);
    } else {
        windowSystem->setCursor(CursorArrow);
    }
}
