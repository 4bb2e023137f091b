// Tells a test without GL whether text was drawn: drawText binds the font once per call, so
// a font with a name of its own shows up as the last texture handed to glBindTexture.
#pragma once

#include "textures/texture.h"

class FontProbe {
  public:
    // A name no GL context gave out: the unit tier has no context, so nothing is bound.
    FontProbe() { font.name = 0x7E57; }
    // Forget earlier binds before the step under test.
    void arm() { lastBoundTextureName = 0; }
    bool drawn() const { return lastBoundTextureName == font.name; }

    Texture font;
};
