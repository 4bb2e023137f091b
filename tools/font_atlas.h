// The bitmap font image: printable ASCII rasterised into a 16 x 8 grid of 16 x 32 cells.
#pragma once

#include "bmp_writer.h"

#include <string>

// Rasterises codes 32..126 of the TrueType font at fontPath, white on black, code 32 in the
// top-left cell; codes 127..159 stay black. Returns 0 on success, 1 when the font cannot be used.
int buildFontAtlas(const std::string& fontPath, Image& atlas);
