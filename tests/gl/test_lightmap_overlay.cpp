// The lightmap overlay: its multiply blend darkens the picture by the lightmap's values, it
// is rebuilt on its wall-clock schedule, and a switched-off lightmap draws nothing.
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/random.h"
#include "support/gl_context.h"
#include "support/test_platform.h"
#include "support/wired_world.h"
#include "textures/lightmap.h"
#include "textures/procedural.h"

namespace {
// Paints a known picture, lets updateLightmap() draw over it, and compares the pixels read back
// with a product worked out on the CPU from fillLightmap(). The fixture puts shell state,
// preferences, clock and GL context into a fixed start state, so an overlay test sets little more
// than the flags and the time. lastLightmapTime shows whether an update rebuilt the image or
// reused the old one. The last two tests check the texture binding after an upload and the bytes
// of generated textures.
constexpr int Side = 128; // one pixel per lightmap texel

// Red and green run from 0 to 254, as 127 * 2 still fits a byte, so each pixel is unlike the
// others; blue is 200 everywhere, which lets a single-pixel check ignore the position.
Rgba picturePixel(int x, int y) {
    return Rgba{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), 200, 255};
}

void drawPicture() {
    std::vector<Rgba> px(Side * Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            px[y * Side + x] = picturePixel(x, y);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i(0, 0);
    glDrawPixels(Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

std::vector<uint8_t> expectedLightmap(int noise, int radius, int flags) {
    std::vector<uint8_t> img(LightmapSize * LightmapSize * 2);
    fillLightmap(noise, radius, flags, img.data());
    return img;
}

// Pixels whose channel is off the picture x lightmap / 255 product by more than one step.
int mismatches(const std::vector<uint8_t>& lightmap) {
    const std::vector<Rgba> got = OffscreenGl::readAll();
    int bad = 0;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            // A texel is two bytes and the first is the one used as the factor: a value of 175
            // turns blue 200 into 137.25, so 137 is wanted and 136 to 138 pass.
            const float l = lightmap[(y * Side + x) * 2] / 255.0f;
            const Rgba p = picturePixel(x, y), g = got[y * Side + x];
            const int want[3] = {static_cast<int>(std::lround(p.r * l)),
                                 static_cast<int>(std::lround(p.g * l)),
                                 static_cast<int>(std::lround(p.b * l))};
            const int have[3] = {g.r, g.g, g.b};
            for (int k = 0; k < 3; ++k)
                if (std::abs(want[k] - have[k]) > 1) ++bad;
        }
    }
    return bad;
}

class LightmapOverlay : public ::testing::Test {
  protected:
    void SetUp() override {
        resetShellState();
        useTestPlatform();
        prefs.applyDefaults();
        frameClock = FrameClock();
        wireContext();
        OffscreenGl::open(Side, Side);
        OffscreenGl::resetState();
        lightmapTexture.generateLuminance128(0, 0, 64.0f, 200);
        screen.width = Side;
        screen.height = Side;
        setUpOverlayQuad();
        screen.setLetterbox(0);
        screen.applyViewport();
        screen.setOrtho();
        // At magnification 1 a texel covers one pixel, which mismatches() relies on when it
        // indexes both images alike.
        prefs.lightmapMagX = 1;
        prefs.lightmapMagY = 1;
        prefs.lightmapNoise = 1.0f; // N = 40
        prefs.vignetteSize = 1.0f;  // R = 100
    }
};
} // namespace

TEST_F(LightmapOverlay, MultipliesThePictureByTheLightmap) {
    const int flags = LightmapVignette | LightmapXGrating | LightmapYGrating;
    prefs.lightmapFlags = flags;
    frameClock.rawSeconds = 1.0f;
    drawPicture();
    updateLightmap();
    EXPECT_EQ(lastLightmapTime, 1.0f);
    EXPECT_EQ(mismatches(expectedLightmap(40, 100, flags)), 0);
    // The centre keeps the picture; an odd/odd pixel at the centre loses 80 / 255 of it.
    EXPECT_EQ(OffscreenGl::pixel(64, 64).b, 200);
    // Each grating takes N = 40 from an odd texel, so both together leave about 175, and 200 *
    // 174.9 / 255 is about 137.
    EXPECT_NEAR(OffscreenGl::pixel(65, 65).b, 200 * (254.9f - 80) / 255, 1.5);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LightmapOverlay, RebuildsOnlyWhenTheRefreshTimeHasPassed) {
    const int vignette = LightmapVignette;
    prefs.lightmapFlags = vignette;
    frameClock.rawSeconds = 1.0f;
    drawPicture();
    updateLightmap();
    // 0.05 s later the old image is drawn again, whatever the flags now say.
    prefs.lightmapFlags = LightmapXGrating;
    frameClock.rawSeconds = 1.05f;
    // The overlay multiplies what is already there, so the picture is painted afresh before each
    // update; otherwise the darkening would add up.
    drawPicture();
    updateLightmap();
    EXPECT_EQ(lastLightmapTime, 1.0f);
    EXPECT_EQ(mismatches(expectedLightmap(40, 100, vignette)), 0);
    frameClock.rawSeconds = 1.08f;
    drawPicture();
    updateLightmap();
    EXPECT_EQ(lastLightmapTime, 1.08f);
    EXPECT_EQ(mismatches(expectedLightmap(40, 100, LightmapXGrating)), 0);
}

TEST_F(LightmapOverlay, SwitchedOffDrawsAndBuildsNothing) {
    // -9 counts as off, although as a bit mask it has every bit but 8 set.
    prefs.lightmapFlags = -9;
    frameClock.rawSeconds = 5.0f;
    drawPicture();
    // A build that drew random numbers would change this state, even if nothing reached the
    // screen.
    const uint32_t state = randomState();
    updateLightmap();
    EXPECT_EQ(lastLightmapTime, 0);
    EXPECT_EQ(randomState(), state);
    // A lightmap of 255 is the factor 1, so this compares against the untouched picture.
    std::vector<uint8_t> white(LightmapSize * LightmapSize * 2, 255);
    EXPECT_EQ(mismatches(white), 0);
}

TEST_F(LightmapOverlay, RepeatsTheImageAcrossTheWindow) {
    prefs.lightmapFlags = LightmapXGrating;
    prefs.lightmapMagX = 2;
    frameClock.rawSeconds = 1.0f;
    drawPicture();
    updateLightmap();
    // Two repeats over 128 pixels: each pixel is the mean of a texel pair, one of them odd.
    const int b = OffscreenGl::pixel(40, 40).b;
    // The odd texel is 215 and the even one 255; their mean 235 gives 200 * 235 / 255, about 184.
    EXPECT_NEAR(b, 200 * (255 - 20) / 255.0, 2);
}

TEST_F(LightmapOverlay, UploadLeavesTheBindingTheTextureRecordKnows) {
    Texture other;
    other.bind();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    buildLightmap(lightmapTexture.name, 40, 100, LightmapVignette);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // GL's binding and the program's own record are checked apart, since an upload could restore
    // one and leave the other pointing at the lightmap.
    EXPECT_EQ(static_cast<GLuint>(bound), other.name);
    EXPECT_EQ(lastBoundTextureName, other.name);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ProceduralUpload, GeneratorsUploadWhatTheyCompute) {
    OffscreenGl::open(64, 64);
    OffscreenGl::resetState();
    const struct {
        int which, size, channels;
        GLenum format;
    } cases[] = {{0, 128, 4, GL_RGBA}, {1, 128, 2, GL_LUMINANCE_ALPHA}, {2, 256, 4, GL_RGBA}};
    for (const auto& c : cases) {
        Texture t;
        std::vector<uint8_t> want(static_cast<size_t>(c.size) * c.size * c.channels);
        // The same seed before the upload and before the CPU fill gives both the same random
        // sequence, without which the bytes could differ.
        seedRandom(99);
        if (c.which == 0) t.generateRgba128(14, 0, 0.25f, 6);
        if (c.which == 1) t.generateLuminance128(0, 0, 64.0f, 200);
        if (c.which == 2) t.generateRgba256(0, 0, 0.25f, 6);
        seedRandom(99);
        if (c.which == 0) fillRgba128(14, 0.25f, 6, want.data());
        if (c.which == 1) fillLuminance128(0, 64.0f, 200, want.data());
        if (c.which == 2) fillRgba256(0, 0.25f, 6, want.data());
        std::vector<uint8_t> got(want.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reads whichever texture is bound, so this also needs the generator to leave its own
        // texture bound.
        glGetTexImage(GL_TEXTURE_2D, 0, c.format, GL_UNSIGNED_BYTE, got.data());
        EXPECT_EQ(got, want) << c.which;
        GLint w = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        EXPECT_EQ(w, c.size);
    }
    Texture hump;
    hump.generate1D(0, 0, 64.0f, 0);
    std::vector<uint8_t> got(128 * 4);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
    // Texels are four bytes: this is the red of texel 64, the next check the alpha of texel 32.
    EXPECT_EQ(got[64 * 4], 254);
    EXPECT_EQ(got[32 * 4 + 3], 190);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
