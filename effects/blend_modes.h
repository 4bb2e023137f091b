// The blend-factor tables, their messages, and the polygon-mode table.
#pragma once
#include <GL/gl.h>

#include "core/setting_limits.h"

class Prefs;
class TextLabel;

struct BlendFactor {
    GLenum factor;
    const char* message;
};

// The settings store blend factors as indices into these tables (blendFunc0, blendFunc1).
enum SourceFactorIndex {
    SourceZero = 0,
    SourceOne = 1,
    SourceSrcAlpha = 2,
    SourceOneMinusSrcAlpha = 3,
    SourceDstAlpha = 4,
    SourceOneMinusDstAlpha = 5,
    SourceDstColour = 6,
    SourceOneMinusDstColour = 7,
    SourceSrcAlphaSaturate = 8,
};
enum DestinationFactorIndex {
    DestinationZero = 0,
    DestinationOne = 1,
    DestinationSrcAlpha = 2,
    DestinationOneMinusSrcAlpha = 3,
    DestinationDstAlpha = 4,
    DestinationOneMinusDstAlpha = 5,
    DestinationSrcColour = 6,
    DestinationOneMinusSrcColour = 7,
};

constexpr int SourceFactorCount = limits::blendSource.hi + 1;
constexpr int DestinationFactorCount = limits::blendDestination.hi + 1;
extern const BlendFactor sourceFactors[SourceFactorCount];
extern const BlendFactor destinationFactors[DestinationFactorCount];
extern const GLenum polygonModes[3];

// Indices are clamped into their tables.
void setBlend(int src, int dst);
// Out-of-range indices show nothing.
void showBlendName(int side, int index, TextLabel& label);
void applyPolygonMode(const Prefs& prefs);
