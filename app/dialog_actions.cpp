// What the dialogs' items do: tables of the alike rows (sliders that set and echo a value,
// buttons that open a sub-dialog, toggles, lightmap bits) and the commands that differ.
#include <cstdint>
#include <initializer_list>

#include "app/dialog_actions.h"
#include "app/shell.h"
#include "app/show_commands.h"
#include "app/singletons.h"
#include "core/prefs_overrides.h"
#include "core/setting_limits.h"
#include "dialogs/dialog_item.h"
#include "dialogs/dialog_manager.h"
#include "effects/blend_modes.h"

namespace {

constexpr int CloseBoxId = 93;
constexpr int QuitId = 99;
constexpr int MainMenu = 1;

// A slider that stores its value and echoes it on the status line.
struct SliderEcho {
    int dialog;
    int id;
    float* target;
    const char* format;
};

const SliderEcho sliderEchoes[] = {
    {0, 20, &prefs.colorRed, "Red: %4.2f"},
    {0, 21, &prefs.colorGreen, "Green: %4.2f"},
    {0, 22, &prefs.colorBlue, "Blue: %4.2f"},
    {0, 23, &prefs.colorAlpha, "Alpha: %4.2f"},
    {0, 26, &prefs.texMagX, "Texture X Magnification: %4.2f"},
    {0, 27, &prefs.texMagY, "Texture Y Magnification: %4.2f"},
    {0, 53, &prefs.objectSize, "Size: %4.2f"},
    {0, 54, &prefs.mainSpeed, "<PageUp/Down> Main Height: %4.2f"},
    {5, 51, &prefs.fov, "Fov: %4.2f Degrees"},
    {5, 5211, &camera.cameraX, "CameraX: %4.2f"},
    {5, 521, &camera.cameraY, "CameraY: %4.2f"},
    {5, 52, &prefs.cameraZ, "CameraZ: %4.2f"},
    {9, 30, &prefs.lightmapMagX, "Texture X Magnification: %4.2f"},
    {9, 31, &prefs.lightmapMagY, "Texture Y Magnification: %4.2f"},
    {9, 60, &prefs.lightmapNoise, "Home: %4.2f"},
    {9, 73, &prefs.vignetteSize, "F9/F10: Vignette Size %5.1f"},
    {9, 74, &prefs.lightmapRefresh, "Lightmap Refresh Interval:%5.1f secs"},
    {10, 211, &prefs.splinterMinInterval, "Splinter Min Interval Secs: %4.2f"},
    {10, 221, &prefs.lightmapMinInterval, "LightMap Min Interval Secs: %4.2f"},
    {10, 231, &prefs.skipMinInterval, "Skip Min Interval Secs: %4.2f"},
};

// A button that opens a sub-dialog, remembering the current one.
struct SubDialog {
    int dialog;
    int id;
    int opens;
};

const SubDialog subDialogs[] = {
    {1, 3, 2}, {1, 1, 3}, {1, 2, 4},                        // Main Menu
    {2, 1, 0}, {2, 3, 8}, {2, 4, 9}, {2, 5, 5}, {2, 6, 10}, // Options
};

// A "Randoms" switch toggles its setting itself; the switch's value is not used.
struct RandomToggle {
    int id;
    int32_t* flag;
    const char* onMessage;
    const char* offMessage;
};

const RandomToggle randomToggles[] = {
    {30, &prefs.userMode, "User Mode On, NO computer-controlled random changes",
     "User Off, computer-controlled random changes allowed"},
    {210, &prefs.randomSplinter, "Splinter Enabled", "Splinter Disabled"},
    {220, &prefs.randomLightmaps, "Lightmaps Enabled", "Lightmaps Disabled"},
    {230, &prefs.randomSkip, "Skip is Enabled", "Skip is Disabled"},
};
constexpr int RandomsDialog = 10;

// A "Lightmap" switch and the bit of lightmapFlags it stands for.
struct LightmapBit {
    int id;
    int bit;
};

const LightmapBit lightmapBits[] = {{21, 1}, {22, 2}, {23, 4}, {24, 8}, {25, 16}, {26, 32}};
constexpr int LightmapDialog = 9;

float clockNow(const DialogManager& m) {
    return m.clock ? m.clock->now : frameClock.now;
}

void toggle(int32_t& flag) {
    flag = flag == 0 ? 1 : 0;
}

// The top of the fade slider switches to full clearing; its bottom part means no fading.
void fadeAction(DialogManager&, float v) {
    prefs.fade = v;
    prefs.screenClear = 0;
    if (v >= 1) {
        prefs.fade = 1.0f;
        prefs.screenClear = 1;
        screen.clearCount = 1.0f;
    } else if (v < 0.02f) {
        prefs.fade = 0;
    }
    statusLabel.setTextFloat("Fade: %4.2f", prefs.fade);
}

// Scale and offset act relative to their last setting in this run.
void colourScale(DialogManager& m, float v) {
    prefs.colorScale = v;
    for (float* c : {&prefs.colorRed, &prefs.colorGreen, &prefs.colorBlue}) {
        *c = v / previousScale * *c;
        if (*c > 1) *c = 1.0f;
    }
    previousScale = v;
    m.rebuildRequest = 1;
}

void colourOffset(DialogManager& m, float v) {
    prefs.colorOffset = v;
    for (float* c : {&prefs.colorRed, &prefs.colorGreen, &prefs.colorBlue}) {
        *c += v - previousOffset;
        if (*c > 1) *c = 1.0f;
        if (*c < 0) *c = 0;
    }
    previousOffset = v;
    m.rebuildRequest = 1;
}

void blendSource(DialogManager&, float v) {
    prefs.blendFunc0 = truncatedInt(v);
    showBlendName(0, prefs.blendFunc0, statusLabel);
}

void blendDestination(DialogManager&, float v) {
    prefs.blendFunc1 = truncatedInt(v);
    showBlendName(1, prefs.blendFunc1, statusLabel);
}

void imageOptionAction(DialogManager&, float v) {
    prefs.imageOption = truncatedInt(v);
    showImageOptionLabel();
}

void imageCountAction(DialogManager&, float v) {
    prefs.imageCount = truncatedInt(v);
    statusLabel.setTextInt("Tesselation:: %d", truncatedInt(v));
}

void infoAction(DialogManager&, float) {
    basicsShown = basicsShown == 0 ? 1 : 0;
    if (basicsShown == 1) helpShown = 0;
}

void replayIntroAction(DialogManager&, float) {
    replayIntro();
    closePopup();
}

void savePrefs(DialogManager&, float) {
    savePrefsCommand();
}

// The camera holds still until the popup closes and restores the mode it saved.
void loadPrefs(DialogManager&, float) {
    if (!loadPrefsCommand()) return;
    prefs.cameraMode = 2;
    screen.clearCount = 1.0f;
}

const char* const polygonModeNames[] = {"Polygons", "Lines", "Points"};

void polygonModeAction(DialogManager&, float v) {
    prefs.polygonMode = truncatedInt(v);
    if (prefs.polygonMode >= limits::polygonMode.lo && prefs.polygonMode <= limits::polygonMode.hi)
        statusLabel.setText(polygonModeNames[prefs.polygonMode]);
}

void letterboxAction(DialogManager&, float v) {
    prefs.letterbox = truncatedInt(v);
    statusLabel.setTextInt("Letterbox: %1d", truncatedInt(v));
}

void screenClearAction(DialogManager&, float v) {
    prefs.screenClear = truncatedInt(v);
    screen.clearCount = static_cast<float>(prefs.screenClear);
    applyScreenClearBlend();
}

void pauseAction(DialogManager&, float v) {
    prefs.paused = truncatedInt(v);
}

// Unlike the "r" key, the camera comes back in the mode the popup saved when it opened.
void resetAction(DialogManager&, float) {
    resetShow();
    closePopup();
}

// Switched off, the playing sounds stop first and further plays are refused.
void soundsAction(DialogManager&, float v) {
    const int on = truncatedInt(v);
    if (on != 0) {
        soundSystem.soundsOn = on;
        soundSystem.playByName("cricket2.wav");
    } else {
        soundSystem.stopAll();
        soundSystem.soundsOn = 0;
    }
}

// While the slider is dragged the cricket chirps at most twice a second at the new volume.
void soundVolumeAction(DialogManager& m, float v) {
    soundSystem.setMasterVolume(v);
    const float now = clockNow(m);
    if (now - lastCricketTime > 0.5f) {
        soundSystem.playByName("cricket2.wav");
        lastCricketTime = now;
    }
}

void musicAction(DialogManager&, float v) {
    soundSystem.musicOn = truncatedInt(v);
    if (soundSystem.musicOn == 1) soundSystem.playSong(soundSystem.music);
    if (soundSystem.musicOn == 0) soundSystem.stopSong(soundSystem.music);
}

void musicVolumeAction(DialogManager&, float v) {
    soundSystem.setMusicVolume(soundSystem.music, v);
}

void lightmapCombination(DialogManager& m, float v) {
    prefs.lightmapFlags = truncatedInt(v);
    showLightmapLabel();
    m.rebuildRequest = 1;
}

void splinterAndMainAction(DialogManager&, float v) {
    prefs.splinterAndMain = truncatedInt(v);
    statusLabel.setText(prefs.splinterAndMain != 0 ? "Splinter Effect AND Main Render"
                                                   : "Splinter Effect OR Main Render");
}

struct Command {
    int dialog;
    int id;
    void (*run)(DialogManager& m, float v);
};

const Command commands[] = {
    {0, 24, colourScale},
    {0, 25, colourOffset},
    {0, 31, blendSource},
    {0, 32, blendDestination},
    {0, 40, imageOptionAction},
    {0, 50, imageCountAction},
    {0, 55, fadeAction},
    {1, 80, infoAction},
    {1, 300, replayIntroAction},
    {3, 1, savePrefs},
    {4, 1, loadPrefs},
    {5, 55, fadeAction},
    {5, 58, polygonModeAction},
    {5, 59, letterboxAction},
    {5, 96, screenClearAction},
    {5, 97, pauseAction},
    {5, 98, resetAction},
    {8, 70, soundsAction},
    {8, 71, soundVolumeAction},
    {8, 702, musicAction},
    {8, 712, musicVolumeAction},
    {9, 61, lightmapCombination},
    {10, 212, splinterAndMainAction},
};

// Closing any dialog but the main menu returns one level, standing where this one stood.
void closeBox(DialogManager& m) {
    if (m.dialogId == MainMenu) {
        closePopup();
        return;
    }
    const float x = m.offsetX, y = m.offsetY;
    m.pop();
    m.offsetX = x;
    m.offsetY = y;
}

// The exit fade starts and the last picture shatters; the popup is left as it stands and
// takes no more input.
void quit(DialogManager& m) {
    exitStartTime = clockNow(m);
    dialogsOpen = 0;
    captureState = CaptureRequested;
}

} // namespace

void dialogAction() {
    dialogAction(dialogManager);
}

void dialogAction(DialogManager& m) {
    const int id = m.activatedId;
    const float v = m.activatedValue;
    if (id == CloseBoxId) return closeBox(m);
    if (id == QuitId) return quit(m);

    for (const SliderEcho& row : sliderEchoes) {
        if (row.dialog == m.dialogId && row.id == id) {
            *row.target = v;
            statusLabel.setTextFloat(row.format, v);
            return;
        }
    }
    for (const SubDialog& row : subDialogs) {
        if (row.dialog == m.dialogId && row.id == id) {
            m.openDialog(row.opens, 1);
            return;
        }
    }
    if (m.dialogId == RandomsDialog) {
        for (const RandomToggle& row : randomToggles) {
            if (row.id == id) {
                toggle(*row.flag);
                statusLabel.setText(*row.flag ? row.onMessage : row.offMessage);
                return;
            }
        }
    }
    if (m.dialogId == LightmapDialog) {
        // The switch changes its bit of the combination and leaves the overlay on or off as
        // "L" left it (off is the negated combination). Clearing also drops every bit above
        // the six lightmap bits.
        for (const LightmapBit& row : lightmapBits) {
            if (row.id == id) {
                const uint32_t bit = static_cast<uint32_t>(row.bit);
                uint32_t bits = lightmapCombinationBits(prefs);
                bits = v == 0 ? bits & (63u - bit) : bits | bit;
                // Only a hand-edited lowest value can leave no room to negate: keep its
                // lightmap bits.
                if (bits > static_cast<uint32_t>(INT32_MAX)) bits &= 63u;
                const int32_t combination = static_cast<int32_t>(bits);
                prefs.lightmapFlags = prefs.lightmapFlags < 0 ? -combination : combination;
                m.rebuildRequest = 1;
                return;
            }
        }
    }
    for (const Command& row : commands) {
        if (row.dialog == m.dialogId && row.id == id) {
            row.run(m, v);
            return;
        }
    }
}
