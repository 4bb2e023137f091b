// Key and mouse commands: the character-key table, the special-key table, the common tail
// with its own table, the popup toggle and the three option labels.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/shell.h"
#include "app/show_commands.h"
#include "app/singletons.h"
#include "core/platform.h"
#include "core/setting_limits.h"
#include "effects/blend_modes.h"

namespace {

constexpr int KeyEscape = 27;
constexpr int KeyBackquote = 96;
constexpr int KeyDelete = 127;

// A setting scaled by a fixed factor. The factor is the written decimal in double precision,
// so the product is the one the decimal gives, and only the stored result is single precision.
struct ScaleRow {
    int key;
    float Prefs::*member;
    double factor;
    const char* format;
};

const ScaleRow characterScales[] = {
    {'-', &Prefs::rotateSpeed, 0.9, "Rotate Speed: %4.2f"},
    {'=', &Prefs::rotateSpeed, 1.111111, "Rotate Speed: %4.2f"},
    {'_', &Prefs::moveSpeed, 0.9, "Movement Speed: %4.2f"},
    {'+', &Prefs::moveSpeed, 1.111111, "Movement Speed: %4.2f"},
    {'[', &Prefs::objectSize, 0.95, "Object Size: %4.2f"},
    {']', &Prefs::objectSize, 1.055555, "Object Size: %4.2f"},
};

const ScaleRow specialScales[] = {
    {KeyPageUp, &Prefs::mainSpeed, 1.05263, "Page: %4.2f"},
    {KeyPageDown, &Prefs::mainSpeed, 0.95, "Page: %4.2f"},
    {KeyHome, &Prefs::lightmapNoise, 1.05263, "Home/End: %4.2f"},
    {KeyEnd, &Prefs::lightmapNoise, 0.95, "Home/End: %4.2f"},
    {KeyF1, &Prefs::texMagX, 0.9, "F1/F2: %4.2f"},
    {KeyF2, &Prefs::texMagX, 1.111111, "F1/F2: %4.2f"},
    {KeyF3, &Prefs::texMagY, 0.9, "F3/F4: %4.2f"},
    {KeyF4, &Prefs::texMagY, 1.111111, "F3/F4: %4.2f"},
    {KeyF9, &Prefs::vignetteSize, 0.9, "F7/F8: %4.2f"},
    {KeyF10, &Prefs::vignetteSize, 1.111111, "F7/F8: %4.2f"},
};

// Arrow keys: a scale and a spin step each, no message.
struct ArrowRow {
    int key;
    float Prefs::*scale;
    double factor;
    int32_t Prefs::*spin;
    int step;
};

const ArrowRow arrowRows[] = {
    {KeyLeft, &Prefs::arrowScaleH, 0.95, &Prefs::spinHeading, -1},
    {KeyRight, &Prefs::arrowScaleH, 1.05263, &Prefs::spinHeading, 1},
    {KeyUp, &Prefs::arrowScaleV, 1.05263, &Prefs::spinPitch, -1},
    {KeyDown, &Prefs::arrowScaleV, 0.95, &Prefs::spinPitch, 1},
};

// On/off settings and the message for the new state (null: none).
struct ToggleRow {
    int key;
    int32_t Prefs::*member;
    const char* on;
    const char* off;
};

const ToggleRow toggleRows[] = {
    {'c', &Prefs::fpsClock, "Frame/Second Clock On", "Frame/Second Clock Off"},
    {'C', &Prefs::fpsClock, "Frame/Second Clock On", "Frame/Second Clock Off"},
    {'p', &Prefs::paused, "Pause", "Continue"},
    {'P', &Prefs::paused, "Pause", "Continue"},
    {'s', &Prefs::spotLights, nullptr, nullptr},
    {'S', &Prefs::spotLights, nullptr, nullptr},
    {'t', &Prefs::textures, "Textures On", "Textures Off"},
    {'T', &Prefs::textures, "Textures On", "Textures Off"},
    {'U', &Prefs::userMode, "User On, no random changes", "User Off, random changes allowed"},
    {' ', &Prefs::screenClear, nullptr, nullptr},
};

void showPolygonMode();
void showImage() {
    showImageOptionLabel();
}
void showSource() {
    showBlendName(0, prefs.blendFunc0, statusLabel);
}
void showDestination() {
    showBlendName(1, prefs.blendFunc1, statusLabel);
}

const char* const mapNames[] = {"Map: Normal", "Map: Sphere", "Map: Object", "Map: Eye"};

// A setting stepped through 0..last, wrapping at both ends; a value read from a hand-edited
// file that lies outside the range wraps too. The message is a name per value, a format
// of the value, or what the follow-up routine shows.
struct CycleRow {
    int key;
    int32_t Prefs::*member;
    int step;
    int last;
    const char* const* names;
    const char* format;
    void (*then)();
};

using limits::blendDestination;
using limits::blendSource;
using limits::diagnosticLine;
using limits::imageOption;
using limits::mapMode;
using limits::polygonMode;

const CycleRow firstCycles[] = {
    {'i', &Prefs::imageOption, 1, imageOption.hi, nullptr, nullptr, showImage},
    {'I', &Prefs::imageOption, 1, imageOption.hi, nullptr, nullptr, showImage},
    {'w', &Prefs::polygonMode, 1, polygonMode.hi, nullptr, nullptr, showPolygonMode},
    {'W', &Prefs::polygonMode, 1, polygonMode.hi, nullptr, nullptr, showPolygonMode},
};

const CycleRow tailCycles[] = {
    {'b', &Prefs::blendFunc0, 1, blendSource.hi, nullptr, nullptr, showSource},
    {'B', &Prefs::blendFunc1, 1, blendDestination.hi, nullptr, nullptr, showDestination},
    {'m', &Prefs::mapMode, 1, mapMode.hi, mapNames, nullptr, nullptr},
    {'M', &Prefs::mapMode, 1, mapMode.hi, mapNames, nullptr, nullptr},
    {'n', &Prefs::diagnosticLine, 1, diagnosticLine.hi, nullptr, "n: %d", nullptr},
    {'N', &Prefs::diagnosticLine, -1, diagnosticLine.hi, nullptr, "n: %d", nullptr},
};

const char* const polygonNames[] = {"Polygons", "Lines", "Points"};
static_assert(sizeof(polygonNames) / sizeof(polygonNames[0]) == polygonMode.hi + 1,
              "a name for every polygon mode");
static_assert(sizeof(mapNames) / sizeof(mapNames[0]) == mapMode.hi + 1, "a name for every map");

void showPolygonMode() {
    applyPolygonMode(prefs);
    statusLabel.setText(polygonNames[clampedPolygonMode(prefs)]);
}

const char* const cameraNames[] = {
    "Camera 0: Auto: Random Location and Orientation",
    "Camera 1: Manual Mouse/Arrow Key Control",
    "Camera 2: Hold",
    "Camera 3: Auto: Random Location w/Centered View",
};

const char* const imageOptionNames[] = {
    "Image 0: Mona",   "Option 1: Metal",   "Option 2: Brass", "Option 3: Cloud",
    "Option 4: Sun",   "Option 5: Soft",    "Option 6: Smoke", "Option 7: Lava",
    "Option 8: Water", "Option 9: Nuclear", "Option 10:Bump",
};
static_assert(sizeof(imageOptionNames) / sizeof(imageOptionNames[0]) == imageOption.hi + 1,
              "a name for every image option");
static_assert(sizeof(cameraNames) / sizeof(cameraNames[0]) == limits::cameraMode.hi + 1,
              "a name for every camera mode");

// Lightmap bits and their words, in the order the label lists them.
struct LightmapWord {
    int bit;
    const char* word;
};
const LightmapWord lightmapWords[] = {
    {1, "X "}, {2, "Y "}, {4, "Z "}, {8, " Vignette "}, {16, " X-grating"}, {32, " Y-grating"},
};

// Set by "@" when the load failed, so the tail leaves the failure on the status line.
int loadFailed = 0;

template <typename Row, size_t N> const Row* findRow(const Row (&rows)[N], int key) {
    for (const Row& r : rows)
        if (r.key == key) return &r;
    return nullptr;
}

float scaled(float v, double factor) {
    return static_cast<float>(static_cast<double>(v) * factor);
}

void applyScale(const ScaleRow& row) {
    float& v = prefs.*row.member;
    v = scaled(v, row.factor);
    statusLabel.setTextFloat(row.format, v);
}

void applyToggle(const ToggleRow& row) {
    int32_t& v = prefs.*row.member;
    v = v ? 0 : 1;
    const char* message = v ? row.on : row.off;
    if (message) statusLabel.setText(message);
}

void applyCycle(const CycleRow& row) {
    int32_t& v = prefs.*row.member;
    int next = (v >= 0 && v <= row.last) ? v + row.step : row.last + 1;
    if (next > row.last) next = 0;
    if (next < 0) next = row.last;
    v = next;
    if (row.names) statusLabel.setText(row.names[next]);
    if (row.format) statusLabel.setTextInt(row.format, next);
    if (row.then) row.then();
}

// "l": bounce through the letterbox sizes up to the largest and back down (the phase is
// negative on the way down); a size set elsewhere restarts the bounce.
void letterboxBounce() {
    const int size = prefs.letterbox;
    const int phase = letterboxPhase < 0 ? -letterboxPhase : letterboxPhase;
    if (phase != size) letterboxPhase = clampedLetterbox(prefs);
    const int largest = limits::letterbox.hi;
    letterboxPhase = letterboxPhase == largest ? -(largest - 1) : letterboxPhase + 1;
    prefs.letterbox = letterboxPhase < 0 ? -letterboxPhase : letterboxPhase;
    statusLabel.setTextInt("Letterbox: %d", prefs.letterbox);
}

void exitKey() {
    const float now = frameClock.now;
    if (exitStartTime != 0) {
        // Already fading out: the next frame ends the program.
        exitStartTime = now - 5;
        return;
    }
    exitStartTime = now;
    helpShown = 0;
    prefs.screenClear = 0;
    prefs.fade = 0;
}

void fullScreenKey() {
    prefs.fullScreen = prefs.fullScreen ? 0 : 1;
    if (prefs.fullScreen) {
        platform.fullScreen();
        screen.clearCount = 1;
    } else {
        platform.reshapeWindow(prefs.windowWidth, prefs.windowHeight);
    }
    mouseState.updateCursor(dialogsOpen);
}

void cameraKey() {
    prefs.cameraMode = (prefs.cameraMode + 1) % (limits::cameraMode.hi + 1);
    // The camera's next update consumes the pending mouse offset.
    if (prefs.cameraMode != 0) mouseState.moved = 1;
    mouseState.updateCursor(dialogsOpen);
    statusLabel.setText(cameraNames[prefs.cameraMode]);
}

void loadKey() {
    const uint32_t cameraMode = prefs.cameraMode;
    loadFailed = !loadPrefsCommand();
    if (loadFailed) return;
    prefs.cameraMode = cameraMode;
    mouseState.updateCursor(dialogsOpen);
}

void optionKey() {
    prefs.option = prefs.option >= 0 ? 0 : prefs.option + 1;
    showOptionLabel();
}

void resetKey() {
    resetShow();
    // The reset closed the popup for input; let it fade out rather than stay drawn.
    dialogManager.openTarget = 0;
    screen.clearCount = 1;
    statusLabel.setText("Reset w/o Prefs");
}

void popupKey() {
    if (!introDone) return;
    if (dialogsOpen)
        closePopup();
    else
        openPopup();
}

void helpKey() {
    helpShown = helpShown ? 0 : 1;
    if (!helpShown) screen.clearCount = 1;
}

// A setting stepped by a fixed amount that stops at an end: the step's sign says which.
template <typename T> struct StepRow {
    int key;
    T Prefs::*member;
    int step;
    int end;
    const char* format;
};

const StepRow<float> fovSteps[] = {
    {',', &Prefs::fov, limits::fovKeyStep, limits::fovKeys.hi, "FOV: %3.0f Degrees"},
    {'.', &Prefs::fov, -limits::fovKeyStep, limits::fovKeys.lo, "FOV: %3.0f Degrees"},
};

const StepRow<int32_t> imageCountSteps[] = {
    {'<', &Prefs::imageCount, -limits::imageCountKeyStep, limits::imageCount.lo, "Tesselation: %d"},
    {'>', &Prefs::imageCount, limits::imageCountKeyStep, limits::imageCount.hi, "Tesselation: %d"},
};

void showValue(const char* format, float v) {
    statusLabel.setTextFloat(format, v);
}
void showValue(const char* format, int32_t v) {
    statusLabel.setTextInt(format, v);
}

template <typename T> void applyStep(const StepRow<T>& row) {
    T& v = prefs.*row.member;
    if (row.step > 0)
        v = v < row.end ? v + row.step : row.end;
    else
        v = v > row.end ? v + row.step : row.end;
    showValue(row.format, v);
}

// "{" and "}": the camera's distance in hundredths of the scene's size, without an end.
struct CameraZRow {
    int key;
    float direction;
};
const CameraZRow cameraZSteps[] = {{'{', -1}, {'}', 1}};

void applyCameraZ(const CameraZRow& row) {
    prefs.cameraZ = prefs.cameraZ + row.direction * (0.01f * worldSize);
    statusLabel.setTextFloat("CameraZ: %4.2f", prefs.cameraZ);
}

// The character keys that run a command of their own.
struct CommandRow {
    int key;
    void (*command)();
};

const CommandRow characterCommands[] = {
    {KeyEscape, exitKey},    {'q', exitKey},         {'Q', exitKey},           {'f', fullScreenKey},
    {'F', fullScreenKey},    {'l', letterboxBounce}, {'o', optionKey},         {'O', optionKey},
    {'r', resetKey},         {'R', resetKey},        {'v', cameraKey},         {'V', cameraKey},
    {'!', savePrefsCommand}, {'@', loadKey},         {KeyBackquote, popupKey}, {'/', helpKey},
    {'?', helpKey},
};

// The first table: what a character key does on its own.
void characterKey(int key) {
    if (const ScaleRow* row = findRow(characterScales, key)) return applyScale(*row);
    if (const ToggleRow* row = findRow(toggleRows, key)) return applyToggle(*row);
    if (const CycleRow* row = findRow(firstCycles, key)) return applyCycle(*row);
    if (const StepRow<float>* row = findRow(fovSteps, key)) return applyStep(*row);
    if (const StepRow<int32_t>* row = findRow(imageCountSteps, key)) return applyStep(*row);
    if (const CameraZRow* row = findRow(cameraZSteps, key)) return applyCameraZ(*row);
    if (const CommandRow* row = findRow(characterCommands, key)) row->command();
}

// The second table: entries that run after the first, for character keys only.
void tailKey(int key) {
    if (const CycleRow* row = findRow(tailCycles, key)) return applyCycle(*row);
    switch (key) {
    case ' ':
        applyScreenClearBlend();
        break;
    case '#':
        sceneSequencer(FlagApply | FlagAdvance);
        break;
    case '/':
    case '?':
        dialogsOpen = 0;
        basicsShown = 0;
        // The popup no longer takes input, so let it fade out rather than stay drawn.
        dialogManager.openTarget = 0;
        mouseState.updateCursor(0);
        break;
    case '@':
        // A failed load keeps its message; the rest of the follow-up runs either way.
        if (!loadFailed) showOptionLabel();
        screen.clearCount = 1;
        camera.fov = prefs.fov;
        break;
    case 'L':
        if (!keyState.alt) {
            // Off and back on, keeping the combination (negation without overflow).
            prefs.lightmapFlags =
                static_cast<int32_t>(0u - static_cast<uint32_t>(prefs.lightmapFlags));
        } else if (prefs.lightmapFlags >= 0) {
            const int combinations = limits::lightmapCombination.hi + 1;
            prefs.lightmapFlags = (prefs.lightmapFlags % combinations + 1) % combinations;
        }
        statusLabel.setText(prefs.lightmapFlags > 0 ? "Lightmap On" : "Lightmap Off");
        break;
    case 'o':
        showOptionLabel();
        break;
    case 'x':
    case 'X':
        if (captureState == SplinterShowing) {
            captureState = CaptureIdle;
        } else {
            captureState = CaptureNow;
            splinterEnd = frameClock.now + 8;
        }
        break;
    case '\\':
        replayIntro();
        break;
    case KeyDelete:
        soundSystem.playSample(soundSystem.cricketSample);
        break;
    default:
        break;
    }
}

// The steps every key ends with; the table only for character keys.
void tail(int key, bool characterKey) {
    if (characterKey && key >= 32 && key <= 127) tailKey(key);
    if (key != 0) dialogManager.rebuildRequest = 1;
    if (exitStartTime != 0) {
        // Every key while fading out shatters the fading picture again.
        captureState = CaptureRequested;
        skipPhase = 0;
        soundSystem.silenceForExit();
    }
}

void fadeKey(int key) {
    if (key == KeyF11) {
        prefs.fade = scaled(prefs.fade, 0.95);
        if (prefs.fade < 0) prefs.fade = 0;
        if (prefs.fade < 1) prefs.screenClear = 0;
    } else {
        prefs.fade = scaled(prefs.fade, 1.05263);
        if (prefs.fade >= 1) {
            prefs.fade = 1;
            prefs.screenClear = 1;
        }
    }
    statusLabel.setTextFloat("Fade Effect: %4.2f", prefs.fade * 100);
}

} // namespace

void handleKey(unsigned char key, int, int) {
    // The first intro plays undisturbed; only ESC gets through.
    if (!introDone && key != KeyEscape) return;
    keyState.onKey(key);
    characterKey(key);
    keyTail(key);
}

void handleSpecialKey(int key, int, int) {
    keyState.onSpecialKey(key);
    if (const ArrowRow* row = findRow(arrowRows, key)) {
        prefs.*row->scale = scaled(prefs.*row->scale, row->factor);
        // A hand-edited file can put the spin at an end of the int range; it stays there.
        int32_t& spin = prefs.*row->spin;
        if (row->step > 0 ? spin < INT32_MAX : spin > INT32_MIN) spin += row->step;
    } else if (const ScaleRow* scale = findRow(specialScales, key)) {
        applyScale(*scale);
    } else if (key == KeyF11 || key == KeyF12) {
        fadeKey(key);
    } else if (key == KeyInsert) {
        soundSystem.playByName("hit.wav");
    }
    tail(key & 0xFF, false);
}

void handleSpecialKeyUp(int key, int, int) {
    keyState.onSpecialKeyUp(key);
}

void keyTail(int key) {
    tail(key & 0xFF, true);
}

void handleMouseMove(int x, int y) {
    mouseState.onMotion(x, y);
}

void handleMouseButton(int button, int state, int x, int y) {
    mouseState.onMotion(x, y);
    mouseState.onButton(button, state);
    // Only the press itself toggles: a release or another button later in the same frame
    // finds the right button still marked as just pressed and must not toggle again.
    if (button != ButtonRight || state != ButtonDown) return;
    if (mouseState.buttons[ButtonRight] != ButtonJustPressed || !introDone) return;
    if (dialogsOpen) {
        closePopup();
    } else {
        openPopup();
        // The opening click must not act inside the dialog.
        mouseState.buttons[ButtonLeft] = ButtonIsUp;
        mouseState.buttons[ButtonRight] = ButtonIsUp;
    }
}

void openPopup() {
    dialogManager.savedCameraMode = static_cast<int>(prefs.cameraMode);
    dialogsOpen = 1;
    dialogManager.openTarget = 1.0f;
    mouseState.updateCursor(1);
    helpShown = 0;
}

void closePopup() {
    prefs.cameraMode = static_cast<uint32_t>(dialogManager.savedCameraMode);
    dialogsOpen = 0;
    dialogManager.openTarget = 0.0f;
    mouseState.updateCursor(0);
}

void showImageOptionLabel() {
    const int v = prefs.imageOption;
    if (v >= imageOption.lo && v <= imageOption.hi) statusLabel.setText(imageOptionNames[v]);
}

void showOptionLabel() {
    if (prefs.option == 0)
        statusLabel.setText("No Options");
    else if (prefs.option == 1)
        statusLabel.setText("Option 1/6: l");
}

void showLightmapLabel() {
    const int32_t flags = prefs.lightmapFlags;
    const long long magnitude = flags < 0 ? -static_cast<long long>(flags) : flags;
    char line[TextLabel::TextCapacity];
    int used = std::snprintf(line, sizeof(line), "%lld/64: ", magnitude);
    for (const LightmapWord& w : lightmapWords) {
        if (!(magnitude & w.bit)) continue;
        used += std::snprintf(line + used, sizeof(line) - used, "%s", w.word);
    }
    statusLabel.setText(line);
}
