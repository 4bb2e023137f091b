// The blend-factor tables, their messages, and the polygon-mode table.
#pragma once
#include <GL/gl.h>

class Prefs;
class TextLabel;

struct BlendFactor {
    GLenum factor;
    const char* message;
};

constexpr int SourceFactorCount = 9;
constexpr int DestinationFactorCount = 8;
extern const BlendFactor sourceFactors[SourceFactorCount];
extern const BlendFactor destinationFactors[DestinationFactorCount];
extern const GLenum polygonModes[3];

// Indices are clamped into their tables.
void setBlend(int src, int dst);
// Out-of-range indices show nothing.
void showBlendName(int side, int index, TextLabel& label);
void applyPolygonMode(const Prefs& prefs);
