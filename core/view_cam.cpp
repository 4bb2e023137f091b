// Camera modes and the per-frame camera update: steering, the modelview for the mode,
// manual flight with thrust and brake, and the eye translation.
#include "core/view_cam.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "core/frame_clock.h"
#include "core/input_state.h"
#include "core/oscillator_bank.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "text/text_label.h"

namespace {
// Brings an angle into 0..360 by whole turns. A settings file can hold any sensitivity,
// so a huge (or infinite) step is first reduced in one go instead of turn by turn.
float wrapDegrees(float a) {
    if (!(std::fabs(a) <= 36000.0f)) a = std::fmod(a, 360.0f);
    while (a > 360)
        a -= 360;
    while (a < 0)
        a += 360;
    return a;
}

bool buttonDown(const MouseState& m, int button) {
    const int b = m.buttons[button];
    return b == ButtonJustPressed || b == ButtonHeld;
}

void addScaled(float v[3], float a, const float axis[3]) {
    for (int i = 0; i < 3; ++i)
        v[i] += a * axis[i];
}
} // namespace

int ViewCam::modeInForce() const {
    if (dialogsOpen && *dialogsOpen) return 2;
    return prefs ? clampedCameraMode(*prefs) : 0;
}

void ViewCam::followMode() {
    if (!prefs || !mouse) return;
    switch (modeInForce()) {
    case 0:
        mouse->moved = 0;
        if (!prefs->paused && orbitBank && wanderBank) {
            rotation[0] = orbitBank->value(0, turnFreq, turnAmp[0], -turnAmp[0] / 2);
            rotation[1] = orbitBank->value(1, turnFreq, turnAmp[1], -turnAmp[1] / 2);
            const float offset[3] = {cameraX, cameraY, 0};
            for (int i = 0; i < 3; ++i)
                position[i] =
                    wanderBank->value(i, wanderFreq, wanderAmp[i], -wanderAmp[i] / 2) + offset[i];
        }
        break;
    case 1:
        if (mouse->moved) {
            const float dp = mouse->position[1] * 0.1f * prefs->mouseSensitivity;
            const float dh = mouse->position[0] * 0.1f * prefs->mouseSensitivity;
            spin[0] = dp;
            spin[1] = dh;
            rotation[0] = wrapDegrees(rotation[0] + dp);
            rotation[1] = wrapDegrees(rotation[1] + dh);
            windowSystem->warpPointer(mouse->warpX, mouse->warpY);
            mouse->moved = 0;
        }
        break;
    case 2:
        mouse->moved = 0;
        break;
    default:
        break;
    }
}

void ViewCam::readMatrix() {
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const float* m = modelview;
    right[0] = m[0], right[1] = m[4], right[2] = m[8];
    up[0] = m[1], up[1] = m[5], up[2] = m[9];
    forward[0] = -m[2], forward[1] = -m[6], forward[2] = -m[10];
    eyeTranslation[0] = m[12], eyeTranslation[1] = m[13], eyeTranslation[2] = m[14];
}

// Several arrows may act in one frame, in the order of the bits.
void ViewCam::flyKeys() {
    if (!keys || !prefs || !clock) return;
    float a = thrust * clock->delta * prefs->moveSensitivity;
    if (keys->alt) a *= 10;
    const int arrows = keys->arrows;
    if (arrows & ArrowLeft) addScaled(velocity, -a, right);
    if (arrows & ArrowRight) addScaled(velocity, a, right);
    if (arrows & ArrowUp) addScaled(velocity, a, forward);
    if (arrows & ArrowDown) addScaled(velocity, -a, forward);
    if (arrows & ArrowCtrlUp) addScaled(velocity, 3 * a, up);
    if (arrows & ArrowCtrlDown) addScaled(velocity, -3 * a, up);
    clampLength(velocity, keys->alt ? 10 * maxSpeed : maxSpeed);
}

void ViewCam::thrustForward() {
    if (!prefs || !clock) return;
    addScaled(velocity, thrust * clock->delta * prefs->moveSensitivity, forward);
    clampLength(velocity, 2 * maxSpeed);
}

void ViewCam::clampLength(float v[3], float limit) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > limit) {
        const float s = limit / length;
        for (int i = 0; i < 3; ++i)
            v[i] *= s;
    }
}

void ViewCam::steer() {
    followMode();
    if (prefs && modeInForce() == 0) {
        // While not paused the wander read-out replaces the angles every frame, so the
        // spins are fixed offsets; while paused they turn the view steadily.
        rotation[1] += static_cast<float>(prefs->spinHeading);
        rotation[0] += static_cast<float>(prefs->spinPitch);
    }
}

void ViewCam::manualFlight() {
    thrust = 2.1f;
    if (!prefs || !mouse) return;
    if (modeInForce() != 1) return;
    if (buttonDown(*mouse, ButtonLeft)) {
        thrustForward();
        if (status) status->setText("Thrust");
    }
    if (!introDone || !*introDone) return;
    const int arrows = keys ? keys->arrows : 0;
    if (arrows && !(dialogsOpen && *dialogsOpen)) flyKeys();
    if (!prefs->paused) integrate();
    if (!arrows && buttonDown(*mouse, ButtonMiddle)) {
        damp(10);
        if (status) status->setText("Brake");
    } else {
        damp(1.5f);
    }
}

void ViewCam::orbitEye(float eye[3]) const {
    for (int i = 0; i < 3; ++i)
        eye[i] = orbitBank ? orbitBank->value(i, 10, worldSize, -worldSize / 2) : 0.0f;
}

void ViewCam::update() {
    if (!prefs) return;
    steer();
    const int m = modeInForce();
    if (m == 3) {
        float eye[3];
        orbitEye(eye);
        glLoadIdentity();
        glTranslatef(0, 0, -prefs->cameraZ);
        gluLookAt(eye[0], eye[1], eye[2], 0, 0, 0, 0, 1, 0);
    } else {
        glRotatef(rotation[2], 0, 0, 1);
        glRotatef(rotation[0], 1, 0, 0);
        glRotatef(rotation[1], 0, 1, 0);
    }
    readMatrix();
    manualFlight();
    if (m != 3) {
        // In mode 0 the position already holds the offsets, so they count twice there.
        glTranslatef(-(position[0] + cameraX), -(position[1] + cameraY), -position[2]);
        readMatrix();
    }
}
