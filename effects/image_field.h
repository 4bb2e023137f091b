// The image swarm: up to 30 translucent textured images driven by three oscillator banks.
#pragma once

#include "core/oscillator_bank.h"
#include "core/scene_object.h"
#include "core/setting_limits.h"
#include "effects/tess_quad.h"

class SwarmPictures;

// Per-image colour factors and alpha test of one imageOption value.
struct ImageColorRow {
    float red, green, blue;
    int alphaTest;
};
constexpr int ImageColorRowCount = limits::imageOption.hi + 1;
extern const ImageColorRow imageColorRows[ImageColorRowCount];

class ImageField : public SceneObject {
  public:
    static constexpr int BankSize = 98;
    // Seconds between automatic texture changes when user mode is off.
    static constexpr float TextureChangeSeconds = 20.0f;

    ImageField();
    ~ImageField() override = default;
    // Advances the banks and may pick a new imageOption; 1 when it did.
    int update();
    void draw() override;
    void initBanks();
    // The image drawn faintest now (lowest alpha signal) among the first imageCount.
    int faintestImage() const;

    OscillatorBank colorBank;
    OscillatorBank placeBank;
    OscillatorBank shapeBank;
    TessQuad quad;
    int musicStarted = 0;
    float lastTextureChange = 0;
    // The user's pictures, set at start-up when there are any: while one shows, each image
    // draws its own picture in place of the imageOption texture (colours, blend and alpha
    // test stay those of imageOption).
    SwarmPictures* pictures = nullptr;
};
