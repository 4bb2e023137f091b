// Full-screen lightmaps: the grey image of noises, vignette and gratings, its refresh at a
// wall-clock rate and the multiplying overlay quad that lays it over the picture.
#include "textures/lightmap.h"

#include <GL/gl.h>

#include <cmath>

#include "core/random.h"

namespace {
uint8_t lightmapPixels[LightmapSize * LightmapSize * 2];

float frand(double x) {
    return static_cast<float>(random(x));
}
} // namespace

int truncatedSetting(float v) {
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return 0;
    return static_cast<int>(v);
}

void fillLightmap(int noise, int radius, int flags, uint8_t* out) {
    const int half = static_cast<int>(noise * 0.5);
    const float r = static_cast<float>(radius < 1 ? 1 : radius);
    const float n = static_cast<float>(noise);
    int colNoise[LightmapSize] = {};
    if (flags & LightmapFilmNoise)
        for (int x = 0; x < LightmapSize; ++x)
            colNoise[x] = static_cast<int>(frand(noise) - half);
    for (int y = 0; y < LightmapSize; ++y) {
        int rowNoise = 0;
        if (flags & LightmapTvLineNoise) rowNoise = static_cast<int>(frand(noise) - half);
        for (int x = 0; x < LightmapSize; ++x) {
            float v = 255;
            if (flags & LightmapFilmNoise) v = static_cast<float>(colNoise[x] + 255);
            if (flags & LightmapTvLineNoise) v += static_cast<float>(rowNoise);
            if (flags & LightmapPixelNoise) v += frand(noise) - static_cast<float>(half);
            if (v < 0) v = 0;
            if (v > 255) v = 255;
            if (flags & LightmapVignette) {
                const float dx = static_cast<float>(x - 64), dy = static_cast<float>(y - 64);
                const float q = std::sqrt(dx * dx + dy * dy) / r;
                float k = 1 - q * q;
                if (k < 0) k = 0;
                v *= k;
            }
            // Row 0 and column 0 are even: the gratings leave them alone.
            if ((flags & LightmapXGrating) && (x & 1)) v -= n;
            if ((flags & LightmapYGrating) && (y & 1)) v -= n;
            if (v < 0) v = 0;
            const uint8_t b = static_cast<uint8_t>(v > 255 ? 255 : static_cast<int>(v));
            out[(y * LightmapSize + x) * 2] = b;
            out[(y * LightmapSize + x) * 2 + 1] = b;
        }
    }
}

void buildLightmap(unsigned textureName, int noise, int radius, int flags) {
    fillLightmap(noise, radius, flags, lightmapPixels);
    // Name 0 has no storage to write into; the draws above still keep the random sequence.
    if (textureName == 0) return;
    // Bound directly, so the texture record's last-bound name stays as it was; the previous
    // binding is put back so that record still tells the truth.
    GLint previous = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, LightmapSize, LightmapSize, GL_LUMINANCE_ALPHA,
                    GL_UNSIGNED_BYTE, lightmapPixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}
