// The application shell: process-wide state and the free functions of the frame, the
// start-up, the keys, the scene and overlay passes, the intro and the sequencer.
#pragma once

#include "app/program.h"
#include "app/shell_state.h"
#include "core/prefs.h"

#include <string>

// ---- The settings file
// The settings file's name without ".pref" in this run's settings folder ("" when there is
// none), for the record's load and save.
std::string settingsBaseName();
// Saves the record there, unless the run is hosted: a host's screensaver reads the look saved
// in the program's own window and never writes it (the host's screen may be a locked, shared
// one, and a hack has no keys to save with). 0 when saved.
int saveSettingsFile(const Prefs& record);
// Removes what saves killed half-way left beside that file, unless the run is hosted (which
// leaves the settings folder alone); returns how many.
int removeStaleSettingsSaves();

// ---- Frame pipeline and capture states
void runFrame();
// Shows the first OpenGL error since the last poll on the error line, once a frame.
void pollGlError();
void scenePass(float aspect);
// The black exit fade's alpha this frame: 0 to 1 over 2 s of `now` from exitStartTime.
float exitFadeAlpha();
// Copies the last frame's picture, down-sampled to 256 x 256, into the splinter texture.
void captureToSplinter();

// ---- Start-up
void startUp();
void initOnce();
void initVars();
// The screen-sized quad that multiplies the lightmap into the picture, for the current size.
void setUpOverlayQuad();

// ---- Keys and mouse
void keyTail(int key);
void openPopup();
void closePopup();
void showImageOptionLabel();
void showOptionLabel();
void showLightmapLabel();

// ---- Camera pass and scene draw
void cameraPass();
void sceneDraw();

// ---- Intro title
void introTitle();
void drawGlowFrame(float x1, float y1, float x2, float y2, float w);
void setTexGen(int on);

// ---- Overlay pass and screens
void overlayPass();
// Regenerates the lightmap at its refresh rate and lays it over the picture.
void updateLightmap();
// The status line's diagnostic read-out selected by diagnosticLine (none for 0).
void showDiagnosticLine();
void drawHelpScreen();
void drawBasicsScreen(const char* title);

// ---- Scene sequencer and automatic changes
struct SceneStep {
    float duration;
    float fade;
    float fov;
    float lightmapNoise;
    float lightmapMagX;
    float lightmapMagY;
    int screenClear;
    int blendFunc0;
    int blendFunc1;
    int lightmapFlags;
    int sceneStyle;
    int cameraMode;
    float camera[3];
};
extern const SceneStep sceneSteps[2];
// The sequencer's flags: apply the current step's settings; move on to the next step.
enum SequencerFlag { FlagApply = 1, FlagAdvance = 2 };
void sceneSequencer(int flags);
// Start-up without the title: the show starts as a normal run's does when the first intro has
// run its time (the clock's step back, the main step's look and end, the automatic changes'
// timers), without the intro's frames, sound or timed shatter.
void skipFirstIntro();
void automaticChanges();
