// The full-screen lightmap as a pure pixel fill (no GL), so its noises, vignette and
// gratings can be checked byte for byte; buildLightmap uploads what this computes.
#pragma once
#include <cstdint>

constexpr int LightmapSize = 128;

enum LightmapBit {
    LightmapFilmNoise = 1,
    LightmapTvLineNoise = 2,
    LightmapPixelNoise = 4,
    LightmapVignette = 8,
    LightmapXGrating = 16,
    LightmapYGrating = 32,
};

// 128 x 128 luminance-alpha pairs, rows from y = 0 upward; noise level n, vignette radius r.
void fillLightmap(int noise, int radius, int flags, uint8_t* out);

// Fills and uploads the lightmap into the texture named textureName.
void buildLightmap(unsigned textureName, int noise, int radius, int flags);

// trunc toward zero, held inside the int range (settings are loaded unchecked).
int truncatedSetting(float v);
