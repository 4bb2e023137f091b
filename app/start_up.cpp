// Start-up: the fixed OpenGL state, the seed, everything built once for the whole run
// (textures, wiring, dialogs, labels, banks, sound, swarm) and the variables a reset restores.
#include <GL/gl.h>

#include "app/dialog_actions.h"
#include "app/dialog_definitions.h"
#include "app/options.h"
#include "app/program.h"
#include "app/shell.h"
#include "app/singletons.h"
#include "core/platform.h"
#include "core/random.h"
#include "dialogs/dialog_item.h"
#include "effects/blend_modes.h"
#include "text/app_log.h"

namespace {
// Images read from the working folder, in the order they are filled. Every loaded image
// gets its alpha from its brightness (alpha -1, threshold 0); a missing file leaves its
// texture empty and start-up goes on.
struct ImageFile {
    Texture* texture;
    const char* fileName;
    int mipmapped;
};

const ImageFile interfaceImages[] = {
    {&controlsTexture, "controls_128.bmp", 1},   {&sunTexture, "sun_128.bmp", 0},
    {&reflectionTexture, "refl.bmp", 0},         {&imageTextures[0], "external.bmp", 0},
    {&imageTextures[1], "metalplate128.bmp", 0}, {&imageTextures[2], "brasstarnish128.bmp", 0},
    {&imageTextures[3], "cloudbw2128.bmp", 0},
};

const ImageFile laterImages[] = {
    {&imageTextures[7], "lava128.bmp", 0},
    {&imageTextures[8], "water128.bmp", 0},
    {&imageTextures[9], "nuclear128.bmp", 0},
    {&imageTextures[10], "bump_128.bmp", 0},
};

void loadImages(const ImageFile* files, int count) {
    for (int i = 0; i < count; ++i)
        files[i].texture->loadBmp(dataPath(filePlaces, files[i].fileName).c_str(), -1, 0,
                                  files[i].mipmapped);
}

// The generated textures draw from the random sequence in this order, so start-up (seed 0)
// makes the same pictures on every run.
void loadTextures() {
    fontTexture.loadBmpLuminance(dataPath(filePlaces, "font_256.bmp").c_str(), -1, 0, 0);
    lightmapTexture.generateLuminance128(0, 0, 64.0f, 200);
    splinterTexture.generateRgba256(0, 0, 0.25f, 6);
    smokeTexture.generateRgba128(6, 0, 0.25f, 6);
    softTexture.generateRgba128(14, 0, 0.25f, 6);
    gradientTexture1D.generate1D(0, 0, 64.0f, 0);
    loadImages(interfaceImages, sizeof interfaceImages / sizeof interfaceImages[0]);
    imageTextures[4].copyFrom(sunTexture);
    imageTextures[5].copyFrom(softTexture);
    imageTextures[6].copyFrom(smokeTexture);
    loadImages(laterImages, sizeof laterImages / sizeof laterImages[0]);
}

void setUpLabels() {
    statusLabel.position[0] = 20;
    statusLabel.position[1] = static_cast<float>(screen.height - 20);
    statusLabel.textSize = 10;
    statusLabel.alphaTestOn = 0;
    statusLabel.alphaRef = 0.1f;
    statusLabel.blendOn = 0;

    errorLabel.position[0] = 0.4f * static_cast<float>(screen.width);
    errorLabel.position[1] = static_cast<float>(screen.height - 20);
    errorLabel.setColour(1, 1, 0);

    titleLabel.setColour(0, 1, 1);
    titleLabel.alphaTestOn = 1;
    titleLabel.driftOn = 1;
    titleLabel.waveOn = 1;
    titleLabel.waveAmountX = 1.0f;
    titleLabel.waveAmountY = 1.0f;
}

void setUpCamera() {
    camera.fov = 90;
    camera.maxSpeed = 7.0f;
    camera.thrust = 2.1f;
    camera.wanderFreq = 8.0f;
    camera.turnFreq = 1.5f;
    for (float& a : camera.wanderAmp)
        a = worldSize;
    camera.turnAmp[0] = camera.turnAmp[1] = 720;
    camera.cameraX = camera.cameraY = 0;
    camera.worldSize = worldSize;
    wanderBank.init(6);
    orbitBank.init(3);
}

void setUpSound() {
    soundSystem.distanceScale = worldSize;
    // A screensaver is quiet unless asked: the host's screen may be a locked, shared one.
    if (runOptions().hosted && !runOptions().sound) return;
    if (soundSystem.init() != 0) return; // no device: the program runs silently
    soundSystem.cricketSample = soundSystem.loadSample("cricket2.wav");
    soundSystem.setMasterVolume(1.0f);
    soundSystem.setVolume(1.0f);
}
} // namespace

// The screen-sized quad that multiplies the lightmap into the picture.
void setUpOverlayQuad() {
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    overlayQuad.setPosition(w / 2, h / 2, 1);
    overlayQuad.size[0] = w / 2;
    overlayQuad.size[1] = h / 2;
    overlayQuad.texture = &lightmapTexture;
    overlayQuad.blend = 1;
    overlayQuad.blendSrc = SourceDstColour;
    overlayQuad.blendDst = DestinationZero;
    overlayQuad.alphaTest = 0;
    overlayQuad.depthTest = 0;
    overlayQuad.depthWrite = 0;
    overlayQuad.billboard = 0;
}

void startUp() {
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    // No draw gives the corners of one primitive different colours (lighting stays off), so
    // flat shading draws the same picture without interpolating colours.
    glShadeModel(GL_FLAT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0);
    glDisable(GL_DITHER);
    glEnable(GL_POINT_SMOOTH);
    screen.nearZ = 0.01f;
    screen.farZ = 7.0f;
    // The clock has not run yet: the seed is 0 on every start.
    seedRandom(static_cast<uint32_t>(frameClock.rawMillis));
    for (int i = 0; i < 100; ++i)
        random(1);
    initOnce();
    initVars();
    platform.setCursor(CursorNone);
}

void initOnce() {
    logLine("Init Once...");
    worldSize = 1.96f;
    // The program's start has set the screen to the window's size.
    screen.setLetterbox(clampedLetterbox(prefs));
    screen.applyViewport();

    loadTextures();

    dialogLabel.position[0] = 0;
    dialogLabel.position[1] = 0;
    dialogLabel.blendOn = 0;
    dialogLabel.alphaRef = 0.05f;
    buildDialog(1, 1); // the main menu, built fresh

    setUpLabels();
    setUpCamera();
    lightBank.init(4);
    textBank.init(8);
    setUpOverlayQuad();

    screen.setClearColor(0, 0, 0);

    setUpSound();
    imageField.initBanks();
}

void initVars() {
    logLine("Init Vars...");
    seedRandom(static_cast<uint32_t>(frameClock.rawMillis));
    dialogsOpen = 0;
    exitStartTime = 0;
    captureState = CaptureIdle;
    for (int i = 0; i < 3; ++i) {
        camera.position[i] = 0;
        camera.velocity[i] = 0;
        camera.rotation[i] = 0;
    }
    sceneBank.init(9);
    wanderBank.init(6);
    orbitBank.init(3);
    screen.farZ = 7.0f;
    mouseState.updateCursor(dialogsOpen);
    sceneSequencer(1); // apply the current step; the very first call starts step 0
}
