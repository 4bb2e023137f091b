// The blend-factor tables, their messages, and the polygon-mode table.
#include "effects/blend_modes.h"

#include "core/prefs.h"
#include "text/text_label.h"

// Turns the blend and polygon-mode indices held in the settings into OpenGL state, and shows a
// blend factor's name on a label. A row's position is the stored index and matches the enums in
// the header, so reordering rows would change what existing settings mean.
const BlendFactor sourceFactors[SourceFactorCount] = {
    {GL_ZERO, "0:0-GL_ZERO"},
    {GL_ONE, "0:1-GL_ONE"},
    {GL_SRC_ALPHA, "0:2-GL_SRC_ALPHA"},
    {GL_ONE_MINUS_SRC_ALPHA, "0:3-GL_ONE_MINUS_SRC_ALPHA"},
    {GL_DST_ALPHA, "0:4-GL_DST_ALPHA"},
    {GL_ONE_MINUS_DST_ALPHA, "0:5-GL_ONE_MINUS_DST_ALPHA"},
    {GL_DST_COLOR, "0:6-GL_DST_COLOR"},
    {GL_ONE_MINUS_DST_COLOR, "0:7-GL_ONE_MINUS_DST_COLOR"},
    {GL_SRC_ALPHA_SATURATE, "0:8-GL_SRC_ALPHA_SATURATE"},
};

// Not interchangeable with the source table: index 6 is GL_DST_COLOR there but GL_SRC_COLOR here,
// and there is no saturate row.
const BlendFactor destinationFactors[DestinationFactorCount] = {
    {GL_ZERO, "1:0-GL_ZERO"},           {GL_ONE, "1:1-GL_ONE"},
    {GL_SRC_ALPHA, "1:2-GL_SRC_ALPHA"}, {GL_ONE_MINUS_SRC_ALPHA, "1:3-GL_ONE_MINUS_SRC_ALPHA"},
    {GL_DST_ALPHA, "1:4-GL_DST_ALPHA"}, {GL_ONE_MINUS_DST_ALPHA, "1:5-GL_ONE_MINUS_DST_ALPHA"},
    {GL_SRC_COLOR, "1:6-GL_SRC_COLOR"}, {GL_ONE_MINUS_SRC_COLOR, "1:7-GL_ONE_MINUS_SRC_COLOR"},
};

const GLenum polygonModes[3] = {GL_FILL, GL_LINE, GL_POINT};

// Sets the factors only; the caller must enable GL_BLEND, as ImageField::draw does.
void setBlend(int src, int dst) {
    glBlendFunc(sourceFactors[clampInt(src, 0, SourceFactorCount - 1)].factor,
                destinationFactors[clampInt(dst, 0, DestinationFactorCount - 1)].factor);
}

void showBlendName(int side, int index, TextLabel& label) {
    if (side == 0 && index >= 0 && index < SourceFactorCount)
        label.setText(sourceFactors[index].message);
    else if (side == 1 && index >= 0 && index < DestinationFactorCount)
        label.setText(destinationFactors[index].message);
}

// Affects everything drawn afterwards; drawTileQuad overrides it for its own quads.
void applyPolygonMode(const Prefs& prefs) {
    glPolygonMode(GL_FRONT_AND_BACK, polygonModes[clampedPolygonMode(prefs)]);
}
