// The registry through which the object classes reach the shared singletons.
#pragma once

// Holds nine plain pointers to the singletons that the object classes share and hands them out
// through const getters. A call to wire sets them all together; until then every getter returns
// null, so code that can run before wiring has to check. Forward declarations are enough because
// only pointers are stored, so including this header does not pull in the headers of those
// classes.
class ViewCam;
class OscillatorBank;
class KeyState;
class MouseState;
class Prefs;
class SoundSystem;
class Screen;
class TextLabel;
class FrameClock;

class AppContext {
  public:
    virtual ~AppContext() = default;

    ViewCam* camera() const { return camera_; }
    OscillatorBank* sceneBank() const { return sceneBank_; }
    KeyState* keys() const { return keys_; }
    MouseState* mouse() const { return mouse_; }
    Prefs* prefs() const { return prefs_; }
    SoundSystem* sound() const { return sound_; }
    Screen* screen() const { return screen_; }
    TextLabel* label() const { return label_; }
    FrameClock* clock() const { return clock_; }

    // Fills the nine slots in slot order.
    void wire(ViewCam* camera, OscillatorBank* sceneBank, KeyState* keys, MouseState* mouse,
              Prefs* prefs, SoundSystem* sound, Screen* screen, TextLabel* label,
              FrameClock* clock) {
        camera_ = camera;
        sceneBank_ = sceneBank;
        keys_ = keys;
        mouse_ = mouse;
        prefs_ = prefs;
        sound_ = sound;
        screen_ = screen;
        label_ = label;
        clock_ = clock;
    }

  private:
    // Borrowed pointers: the defaulted destructor deletes none of them, so the objects must
    // outlive their use through the registry.
    ViewCam* camera_ = nullptr;
    OscillatorBank* sceneBank_ = nullptr;
    KeyState* keys_ = nullptr;
    MouseState* mouse_ = nullptr;
    Prefs* prefs_ = nullptr;
    SoundSystem* sound_ = nullptr;
    Screen* screen_ = nullptr;
    TextLabel* label_ = nullptr;
    FrameClock* clock_ = nullptr;
};

// Null until start-up wires the registry; start-up is the only writer.
extern AppContext* context;
