// The application shell: process-wide state and the free functions of the frame, the
// start-up, the keys, the scene and overlay passes, the intro and the sequencer.
#pragma once

#include "app/shell_state.h"
#include "core/prefs.h"

// ---- Entry, window and callbacks (start-up, the frame and the end are in app/program.h)
void handleIdle();
void handleMouseMove(int x, int y);
void handleSpecialKeyUp(int key, int x, int y);
void pollGlError();
// Whether the current window has alpha planes and keeps its back buffer through a swap, so
// that frames can draw straight into it (logged; false wherever that is not certain).
bool windowKeepsPicture();
// Whether the window's alpha would show the desktop through it (a 32-bit visual under a
// compositing manager), or cannot be told.
bool windowAlphaShowsThrough();
// Whether a window with alpha planes may be asked for: the desktop has 8 bits a colour (elsewhere
// it would give a deeper window than the desktop and hide the colour-depth warning) and no
// compositing manager runs (which could show the window's alpha as see-through). A null display
// name is the one DISPLAY names.
bool desktopTakesAlphaWindow(const char* displayName);

// ---- Frame pipeline and capture states
void runFrame();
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
void handleKey(unsigned char key, int x, int y);
void handleSpecialKey(int key, int x, int y);
void keyTail(int key);
void handleMouseButton(int button, int state, int x, int y);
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
