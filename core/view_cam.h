// The viewer: a scene object whose position is the eye, flown in one of four camera modes
// (0 wander, 1 manual, 2 hold, 3 orbit the origin).
#pragma once

#include "core/scene_object.h"

class OscillatorBank;
class Prefs;
class FrameClock;
class MouseState;
class KeyState;
class TextLabel;
struct Platform;

class ViewCam : public SceneObject {
  public:
    void followMode();
    void readMatrix();
    void flyKeys();
    void thrustForward();
    static void clampLength(float v[3], float limit);
    // The per-frame camera update; leaves the modelview set for the scene.
    void update();

    // The parts of the update that touch no GL state, in the update's order:
    // the mode's steering with the spin offsets of mode 0, then thrust, keys,
    // integration and damping of manual flight.
    void steer();
    void manualFlight();
    // The mode-3 eye, before the shift back by cameraZ.
    void orbitEye(float eye[3]) const;
    // The mode the camera acts in: cameraMode, except that the camera holds (mode 2) while
    // the popup is open, so the mouse and its buttons belong to the dialogs.
    int modeInForce() const;

    OscillatorBank* wanderBank = nullptr;
    OscillatorBank* orbitBank = nullptr;
    float fov = 90;
    float maxSpeed = 7.0f;
    float thrust = 2.1f;
    float forward[3] = {0, 0, 0};
    float right[3] = {0, 0, 0};
    float up[3] = {0, 0, 0};
    float eyeTranslation[3] = {0, 0, 0};
    float modelview[16] = {};
    float wanderFreq = 8.0f;
    float turnFreq = 1.5f;
    float wanderAmp[3] = {1.96f, 1.96f, 1.96f};
    float turnAmp[2] = {720, 720};
    float cameraX = 0, cameraY = 0;
    Prefs* prefs = nullptr;
    FrameClock* clock = nullptr;
    MouseState* mouse = nullptr;
    KeyState* keys = nullptr;

    // Links to the shell, made at start-up: the scene scale, the status line for
    // "Thrust" and "Brake", and the flags for "intro over" and "a dialog is open".
    float worldSize = 1.96f;
    TextLabel* status = nullptr;
    const int* introDone = nullptr;
    const int* dialogsOpen = nullptr;
    // The manual camera puts the pointer back through the window backend, handed at start-up.
    const Platform* windowSystem = nullptr;
};
