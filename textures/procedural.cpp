// Procedural textures generated at start-up: the pixel fills and their uploads.
// Kinds the program never requests leave the picture transparent black.
#include "textures/procedural.h"

#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "core/random.h"
#include "textures/texture.h"

namespace {
// Each generator's picture lives only during its call; static so start-up needs no
// large stack frame or heap.
uint8_t pixels[Procedural256 * Procedural256 * 4];
float accumulator[Procedural128 * Procedural128];

float frand(double x) {
    return static_cast<float>(random(x));
}

// Limited to at most 1; a NaN (zero radius at the centre) counts as the limit too.
float atMostOne(float s) {
    return s < 1.0f ? s : 1.0f;
}

// Alpha gets the same value as the colour, so dark parts are also transparent.
void setGrey(uint8_t* px, int channels, float v) {
    const uint8_t b = storeChannel(v);
    for (int c = 0; c < channels; ++c)
        px[c] = b;
}

// Adds up 64 overlapping cones, each 1 at its centre and falling evenly to 0 at 16 pixels (0.5 at
// 8 pixels), then scales the total to bytes.
void fillSmoke(uint8_t* out) {
    const float r = 16.0f;
    float max = -1;
    for (int i = 0; i < 64; ++i) {
        // The square-rooted factor is drawn before the span it scales.
        float f = std::sqrt(frand(1));
        const int cx = static_cast<int>(r + frand(128 - 2 * r) * f);
        f = std::sqrt(frand(1));
        const int cy = static_cast<int>(r + frand(128 - 2 * r) * f);
        for (int y = 0; y < Procedural128; ++y) {
            for (int x = 0; x < Procedural128; ++x) {
                float& a = accumulator[y * Procedural128 + x];
                // The first cone's pass clears what an earlier call left in the shared
                // accumulator.
                if (i == 0) a = 0;
                const float dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy);
                const float d = atMostOne(std::sqrt(dx * dx + dy * dy) / r);
                a += 1 - d;
                if (a > max) max = a;
            }
        }
    }
    // Known only once all cones are in: it maps the brightest pixel to about 255, however many
    // cones overlap there.
    const float scale = 255 / max;
    for (int k = 0; k < Procedural128 * Procedural128; ++k)
        setGrey(out + k * 4, 4, scale * accumulator[k]);
}

void fillSoft(uint8_t* out) {
    for (int y = 0; y < Procedural128; ++y) {
        for (int x = 0; x < Procedural128; ++x) {
            // The offset makes a flat core: up to 21 pixels from the centre ax is negative and
            // becomes 0. At x 96 on the middle row ax is 0.25, so w is 0.75 and the stored value
            // 190.
            float ax = std::abs(x - 64) / 64.0f * 1.5f - 0.5f;
            float ay = std::abs(y - 64) / 64.0f * 1.5f - 0.5f;
            if (ax < 0) ax = 0;
            if (ay < 0) ay = 0;
            float w = 1 - std::sqrt(ax * ax + ay * ay);
            if (w < 0) w = 0;
            setGrey(out + (y * Procedural128 + x) * 4, 4, w * 254);
        }
    }
}

// Binding comes first because the GL calls act on the bound texture. The same format serves as
// internal format and as layout of the data.
void upload2D(Texture& t, int mipmapped, GLint format, int size, const uint8_t* data) {
    t.bind();
    Texture::setFilters(mipmapped);
    glTexImage2D(GL_TEXTURE_2D, 0, format, size, size, 0, format, GL_UNSIGNED_BYTE, data);
    // Replaces level 0 as well as building the smaller ones, and asks for four components even
    // when the data is luminance and alpha.
    if (mipmapped) gluBuild2DMipmaps(GL_TEXTURE_2D, 4, size, size, format, GL_UNSIGNED_BYTE, data);
}
} // namespace

uint8_t storeChannel(float v) {
    // Written so that a NaN fails it too; converting a value outside int's range would be
    // undefined.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    // Drops the fraction and wraps rather than clamps: 254.9 gives 254, but 300 gives 44 and -1
    // gives 255. Callers wanting saturation must limit the value themselves.
    return static_cast<uint8_t>(static_cast<int>(v) & 0xFF);
}

void fillRgba128(unsigned kind, float, int, uint8_t* out) {
    if (kind == 6)
        fillSmoke(out);
    else if (kind == 14)
        fillSoft(out);
    else
        std::memset(out, 0, Procedural128 * Procedural128 * 4);
}

// A round spot of radius p pixels with noise of span n, two bytes a pixel. With p 64 and n 20, a
// pixel 32 from the centre has s 0.5 and gets three quarters of 234 plus noise.
void fillLuminance128(unsigned kind, float p, int n, uint8_t* out) {
    if (kind != 0) {
        std::memset(out, 0, Procedural128 * Procedural128 * 2);
        return;
    }
    for (int y = 0; y < Procedural128; ++y) {
        for (int x = 0; x < Procedural128; ++x) {
            const float dx = static_cast<float>(x - 64), dy = static_cast<float>(y - 64);
            const float s = atMostOne(std::sqrt(dx * dx + dy * dy) / p);
            // The noise is inside the product, so it fades with the spot and is gone from radius p
            // outwards. A number is drawn for every pixel, even there.
            const float v = (frand(n) + static_cast<float>(254 - n)) * (1 - s * s);
            setGrey(out + (y * Procedural128 + x) * 2, 2, v);
        }
    }
}

void fillRgba256(unsigned kind, float, int, uint8_t* out) {
    if (kind != 0) {
        std::memset(out, 0, Procedural256 * Procedural256 * 4);
        return;
    }
    for (int y = 0; y < Procedural256; ++y) {
        for (int x = 0; x < Procedural256; ++x) {
            const float dx = static_cast<float>(x - 128), dy = static_cast<float>(y - 128);
            const float s = atMostOne(std::sqrt(dx * dx + dy * dy) / 128);
            // Here the noise is added after the falloff, so the corners beyond radius 128 keep it
            // instead of turning black.
            const float v = (1 - s * s) * 234 + frand(20);
            setGrey(out + (y * Procedural256 + x) * 4, 4, v);
        }
    }
}

// The one-dimensional counterpart of the luminance spot, four bytes a pixel. With p 64, u runs
// from -1 at the first pixel to 63/64 at the last, so the strip peaks at pixel 64 and fades to
// both ends.
void fill1D(unsigned kind, float p, int n, uint8_t* out) {
    if (kind != 0) {
        std::memset(out, 0, Procedural128 * 4);
        return;
    }
    for (int i = 0; i < Procedural128; ++i) {
        // Only an upper limit: below the centre u runs down to -64 / p.
        const float u = atMostOne((i - 64) / p);
        const float v = (frand(n) + static_cast<float>(254 - n)) * (1 - u * u);
        setGrey(out + i * 4, 4, v);
    }
}

void Texture::generateRgba128(unsigned kind, int mipmapped, float p, int n) {
    // The pixel buffer is shared by all four generators, so they must not overlap in time. GL
    // copies the data during the upload, which leaves the buffer free for the next call.
    fillRgba128(kind, p, n, pixels);
    upload2D(*this, mipmapped, GL_RGBA, Procedural128, pixels);
}

void Texture::generateLuminance128(unsigned kind, int mipmapped, float p, int n) {
    fillLuminance128(kind, p, n, pixels);
    upload2D(*this, mipmapped, GL_LUMINANCE_ALPHA, Procedural128, pixels);
}

void Texture::generateRgba256(unsigned kind, int mipmapped, float p, int n) {
    fillRgba256(kind, p, n, pixels);
    upload2D(*this, mipmapped, GL_RGBA, Procedural256, pixels);
}

void Texture::generate1D(unsigned kind, int mipmapped, float p, int n) {
    fill1D(kind, p, n, pixels);
    // One-dimensional textures have a binding of their own, so upload2D cannot serve here; the
    // bind must still precede the upload.
    bind1D();
    setFilters1D(mipmapped);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, Procedural128, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (mipmapped)
        gluBuild1DMipmaps(GL_TEXTURE_1D, 4, Procedural128, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}
