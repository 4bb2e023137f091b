// The intro title's geometry: the glowing frame's vertices and the logo's strokes.
#pragma once

struct GlowVertex {
    float x, y, t; // position and 1D texture coordinate (0 outer edge, 1 inner edge)
};
constexpr int GlowFrameVertexCount = 16;
// The four bars of a frame, in drawing order.
void glowFrameVertices(float x1, float y1, float x2, float y2, float w,
                       GlowVertex out[GlowFrameVertexCount]);

struct LogoSegment {
    float x1, y1, x2, y2; // logo units
};
constexpr int LogoSegmentCount = 8;
// The lower frame line, the six strokes of the word, the upper frame line.
extern const LogoSegment logoSegments[LogoSegmentCount];
// Logo units to scene units: centred on the origin.
inline float logoX(float x) {
    return 0.6f * (x - 1);
}
inline float logoY(float y) {
    return 0.6f * (y - 0.4f);
}

class OscillatorBank;
// The intro sound's swell, in [0.75, 1].
float introSwell(const OscillatorBank& bank);
// Where the intro sound plays, in the sound layer's coordinates: it wanders within half a
// unit left, right, up and down, at a depth set by the lightmap noise (0.5 at the intro's 1).
struct SoundPlace {
    float x, y, z;
};
SoundPlace introSoundPlace(const OscillatorBank& bank, float lightmapNoise);
