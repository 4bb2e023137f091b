// The image swarm: nine oscillator signals per image, the user's colours and blend on top,
// the automatic texture change and the start of the music.
#include "effects/image_field.h"

#include <GL/gl.h>

#include "core/app_context.h"
#include "core/frame_clock.h"
#include "core/prefs.h"
#include "core/random.h"
#include "core/screen.h"
#include "effects/blend_modes.h"
#include "effects/swarm_pictures.h"
#include "sound/sound_system.h"

// red, green, blue factors and alpha test, by imageOption
// clang-format off
const ImageColorRow imageColorRows[ImageColorRowCount] = {
    {1, 1, 1, 0},
    {1, 1, 1, 0},
    {1, 1, 1, 0},
    {1, 1, 1, 0},
    {1, 1, 1, 1},
    {1, 1, 1, 1},
    {1, 1, 1, 1},
    {1, 1, 1, 0},
    {1, 1, 1, 0},
    {0.75f, 1, 2, 0},
    {1, 1, 1, 1},
};
// clang-format on

ImageField::ImageField() = default;

// Image i reads signals 3i to 3i+2 in each bank, so image 4 reads 12, 13 and 14. BankSize must
// therefore cover three signals for each image drawn.
void ImageField::initBanks() {
    colorBank.init(BankSize);
    placeBank.init(BankSize);
    shapeBank.init(BankSize);
}

int ImageField::faintestImage() const {
    const int n = context ? clampedImageCount(*context->prefs()) : 1;
    int faintest = 0;
    float lowest = 2;
    for (int i = 0; i < n; ++i) {
        // The same signal and arguments as the alpha in draw; change both together, or the result
        // no longer matches what is on screen. The user's colorAlpha is left out because it scales
        // all images alike.
        const float a = shapeBank.value(3 * i + 2, 10, 0.95f, 0.05f);
        if (a < lowest) {
            lowest = a;
            faintest = i;
        }
    }
    return faintest;
}

// Returns 1 only on the frame that picks a new imageOption. Pausing stops the signals but not the
// texture timer.
int ImageField::update() {
    if (!context) return 0;
    Prefs& p = *context->prefs();
    const FrameClock& clock = *context->clock();
    if (!p.paused) {
        colorBank.advance(clock.delta, p.mainSpeed);
        placeBank.advance(clock.delta, p.mainSpeed);
        shapeBank.advance(clock.delta, p.mainSpeed);
    }
    // The timer is not restarted while userMode is nonzero, so a change that fell due meanwhile
    // happens as soon as it returns to 0.
    if (clock.now - lastTextureChange > TextureChangeSeconds && p.userMode == 0) {
        // The clamp keeps the index inside the table even if random returns its upper bound.
        p.imageOption =
            clampInt(static_cast<int>(random(ImageColorRowCount)), 0, ImageColorRowCount - 1);
        lastTextureChange = clock.now;
        return 1;
    }
    return 0;
}

void ImageField::draw() {
    if (!context) return;
    const Prefs& p = *context->prefs();
    // The song starts with the first draw, and again on the next draw after musicStarted is
    // cleared.
    if (!musicStarted) {
        musicStarted = 1;
        SoundSystem& sound = *context->sound();
        // A replayed intro loads the song again; the stopped one would otherwise be lost.
        sound.freeSong(sound.music);
        sound.music = sound.loadSong("ctstoast.xm");
        sound.setMusicVolume(sound.music, 1.0f);
        sound.playSong(sound.music);
    }

    const float boost = p.lightmapFlags != 0 ? 1.1f : 1.0f;
    const Screen& screen = *context->screen();
    const float aspect = screen.aspect();
    const float s = p.objectSize;
    const int n = clampedImageCount(p);
    quad.texScaleU = p.texMagX;
    quad.texScaleV = p.texMagY;

    const ImageColorRow& row = imageColorRows[clampedImageOption(p)];
    if (row.alphaTest) {
        glAlphaFunc(GL_GREATER, 0);
        glEnable(GL_ALPHA_TEST);
    }
    glEnable(GL_BLEND);
    // Without depth writes, overlapping translucent images do not hide one another.
    glDepthMask(GL_FALSE);
    setBlend(clampedBlendSrc(p), clampedBlendDst(p));
    glEnable(GL_TEXTURE_2D);

    const bool ownPictures = pictures && pictures->showing();
    // With the user's colours at 1, row 9 and the lightmap boost give red 0.825, green 1.1 and
    // blue 2.2, before each image's own colour signals are multiplied in.
    const float red = p.colorRed * row.red * boost;
    const float green = p.colorGreen * row.green * boost;
    const float blue = p.colorBlue * row.blue * boost;
    for (int i = 0; i < n; ++i) {
        const int k = 3 * i;
        // Only the position is widened by the aspect, not w, so a wider window spreads the images
        // out without stretching them.
        const float x = placeBank.value(k, 10, 2, -1) * aspect;
        const float y = placeBank.value(k + 1, 10, 2, -1);
        const float z = placeBank.value(k + 2, 10, 1, -0.5f);
        const float w = shapeBank.value(k, 10, 3, -0.02f);
        const float h = shapeBank.value(k + 1, 10, 3, -0.02f);
        const float a = shapeBank.value(k + 2, 10, 0.95f, 0.05f);
        const float r = colorBank.value(k, 10, 0.9f, 0.1f);
        const float g = colorBank.value(k + 1, 10, 0.9f, 0.1f);
        const float b = colorBank.value(k + 2, 10, 0.9f, 0.1f);
        if (ownPictures) pictures->bindFor(i);
        glColor4f(r * red, g * green, b * blue, a * p.colorAlpha);
        // objectSize scales place and size together but not depth: x 0.5, w 0.2 and s 2 put the
        // edges at 0.6 and 1.4.
        const float c0[3] = {(x - w) * s, (y - h) * s, z};
        const float c1[3] = {(x + w) * s, (y - h) * s, z};
        const float c2[3] = {(x + w) * s, (y + h) * s, z};
        const float c3[3] = {(x - w) * s, (y + h) * s, z};
        quad.drawQuad(c0, c1, c2, c3);
    }

    // The switches are turned back off, but the blend factors stay as setBlend left them.
    if (row.alphaTest) glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
}
