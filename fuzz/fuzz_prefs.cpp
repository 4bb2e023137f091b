// Fuzz target: a settings file of any bytes, loaded over the defaults, then every reader of
// the record's table indices that a frame runs without GL, and key presses that step those
// indices, interleaved by the bytes after the record. Nothing may index outside its table.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/prefs.h"
#include "core/screen.h"
#include "effects/blend_modes.h"
#include "effects/image_field.h"
#include "fuzz/fuzz_world.h"

namespace {

// Character keys whose handling touches no GL: the index cycles, the letterbox, the camera,
// the popup toggle and the settings that feed the readers ('w' and 'r' are left out: one
// sets the polygon mode in GL, the other runs the scene sequencer).
const char characterKeys[] = "bBiIlnNvVmMLoO<>{}[],.-=_+cCpPtTsSU x/?`@!qQfF";
constexpr int CharacterKeyCount = sizeof(characterKeys) - 1;

const int specialKeys[] = {KeyLeft, KeyRight, KeyUp,  KeyDown, KeyPageUp, KeyPageDown,
                           KeyHome, KeyEnd,   KeyF1,  KeyF2,   KeyF3,     KeyF4,
                           KeyF9,   KeyF10,   KeyF11, KeyF12};
constexpr int SpecialKeyCount = sizeof(specialKeys) / sizeof(specialKeys[0]);

void checkReaders() {
    const Prefs& p = prefs;
    volatile unsigned sink = 0;
    sink = sink + sourceFactors[clampedBlendSrc(p)].factor;
    sink = sink + destinationFactors[clampedBlendDst(p)].factor;
    sink = sink + polygonModes[clampedPolygonMode(p)];
    const int option = clampedImageOption(p);
    const int count = clampedImageCount(p);
    if (option < 0 || option >= ImageColorRowCount || count < 1 || count > 30) __builtin_trap();
    volatile float red = imageColorRows[option].red;
    (void)red;
    const int mode = clampedCameraMode(p);
    const int line = clampedDiagnosticLine(p);
    if (mode < 0 || mode > 3 || line < 0 || line > 14) __builtin_trap();

    // The letterbox both through its helper and raw: the screen clamps on its own.
    for (int n : {clampedLetterbox(p), static_cast<int>(p.letterbox)}) {
        screen.setLetterbox(n);
        if (screen.viewBottom < 0 || screen.viewTop > screen.height || screen.viewHeight < 0)
            __builtin_trap();
    }
    showDiagnosticLine();
    showImageOptionLabel();
    showLightmapLabel();
    showBlendName(0, p.blendFunc0, statusLabel);
    showBlendName(1, p.blendFunc1, statusLabel);
}

// One camera frame: pointer offset, buttons and arrows from the input, then the steering
// and manual flight the camera's update runs around its GL calls.
void cameraFrame(FuzzInput& in) {
    mouseState.position[0] = static_cast<float>(in.signedByte() * 8);
    mouseState.position[1] = static_cast<float>(in.signedByte() * 8);
    mouseState.moved = 1;
    const int buttons = in.byte();
    for (int b = 0; b < 3; ++b)
        mouseState.buttons[b] = (buttons >> (2 * b)) & 3;
    keyState.arrows = in.byte() & 63;
    keyState.alt = keyState.arrows & 1;
    frameClock.delta = static_cast<float>(in.byte()) / 1000.0f;
    frameClock.now += frameClock.delta;
    camera.steer();
    camera.manualFlight();
    float eye[3];
    camera.orbitEye(eye);
    screen.takeClearRequest();
    mouseState.endFrame();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterScratchFolder("prefs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wireFuzzWorld();
    const size_t record = size < Prefs::FileSize ? size : Prefs::FileSize;
    prefsFromBytes(prefs, data, static_cast<int>(record));
    mendWindowSize(prefs);
    camera.fov = prefs.fov;
    checkReaders();

    FuzzInput in(data + record, size - record);
    for (int step = 0; in.more() && step < 64; ++step) {
        switch (in.byte() % 5) {
        case 0:
            handleKey(static_cast<unsigned char>(characterKeys[in.byte() % CharacterKeyCount]), 0,
                      0);
            break;
        case 1:
            handleSpecialKey(specialKeys[in.byte() % SpecialKeyCount], 0, 0);
            break;
        case 2:
            cameraFrame(in);
            break;
        case 3:
            frameClock.now += static_cast<float>(in.byte());
            imageField.update();
            break;
        default:
            screen.height = in.byte() * 8;
            break;
        }
        checkReaders();
        keyState.key = keyState.specialKey = 0;
    }
    return 0;
}
