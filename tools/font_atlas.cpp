// Font atlas built with FreeType: each glyph centred on its advance box in its cell, on a
// common baseline chosen so that ascenders and descenders both fit.
#include "font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

constexpr int CellWidth = 16;
constexpr int CellHeight = 32;
constexpr int Columns = 16;
constexpr int FirstCode = 32;
constexpr int LastCode = 126;
// 22 pixels per em makes the widest glyphs of a monospaced bold face fit 16 texels with a
// texel of margin, so linear filtering never pulls in a neighbour's ink.
constexpr int PixelSize = 22;

// Copies the glyph's coverage into the atlas, clipped to its own cell.
void blitGlyph(const FT_Bitmap& bitmap, int cellX, int cellY, int left, int top, Image& atlas) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = left + static_cast<int>(col);
            const int y = top + static_cast<int>(row);
            if (x < 0 || y < 0 || x >= CellWidth || y >= CellHeight) continue;
            const float v = bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
            Rgb& p = atlas.at(cellX + x, cellY + y);
            p.r = p.g = p.b = std::max(p.r, v);
        }
    }
}

} // namespace

int buildFontAtlas(const std::string& fontPath, Image& atlas) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return 1;
    FT_Face face;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, PixelSize);

    // Centre the line box (ascender to descender) vertically in the cell.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    const int baseline = (CellHeight - (ascender + descender)) / 2 + ascender;

    int result = 0;
    for (int code = FirstCode; code <= LastCode; ++code) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code),
                         FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) {
            result = 1;
            continue;
        }
        const FT_GlyphSlot g = face->glyph;
        const int cell = code - FirstCode;
        const int cellX = (cell % Columns) * CellWidth;
        const int cellY = (cell / Columns) * CellHeight;
        const int advance = static_cast<int>(g->advance.x >> 6);
        int left = (CellWidth - advance) / 2 + g->bitmap_left;
        const int width = static_cast<int>(g->bitmap.width);
        left = std::clamp(left, 1, std::max(1, CellWidth - 1 - width));
        blitGlyph(g->bitmap, cellX, cellY, left, baseline - g->bitmap_top, atlas);
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return result;
}
