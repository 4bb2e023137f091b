// Bitmap-font text: one textured quad per character, cut from the 16 x 8 cell font image,
// with the optional keystone tilt, string drift and travelling size wave.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "core/frame_clock.h"
#include "core/oscillator_bank.h"
#include "text/text_label.h"
#include "textures/texture.h"

GlyphCell glyphCell(unsigned char byte) {
    const int c = (byte - 32) & 0xFF;
    const int column = c % 16;
    const int row = c / 16;
    GlyphCell cell;
    cell.s0 = column * 0.0625f;
    cell.s1 = cell.s0 + 0.0625f;
    cell.t0 = 0.875f - row * 0.125f;
    cell.t1 = cell.t0 + 0.125f;
    return cell;
}

namespace {
// A sine of oscillator k's phase in -1..1 (amplitude 2, offset -1).
float swing(const OscillatorBank* bank, int k, float freq) {
    return bank ? bank->value(k, freq, 2, -1) : 0.0f;
}

// A shifted sine of oscillator k's phase in 0.75..2.25.
float swell(const OscillatorBank* bank, int k, float freq, float shift) {
    if (bank) return bank->valueShifted(k, freq, shift, 1.5f, 0.75f);
    return (std::sin(shift) * 0.5f + 0.5f) * 1.5f + 0.75f;
}
} // namespace

void TextLabel::drawText(const char* s, float x, float y, float size) {
    if (s != text) std::snprintf(text, sizeof(text), "%s", s);
    position[0] = x;
    position[1] = y;
    textSize = size;

    const OscillatorBank* bank = wiring ? wiring->bank : nullptr;
    // Tilt and drift are shared by the whole string; the wave is per glyph.
    float a = 0, b = 0;
    if (tiltOn) {
        a = swing(bank, 1, tiltSpeedX * 100) * size * tiltAmountX * 0.2f;
        b = swing(bank, 2, tiltSpeedY * 100) * size * tiltAmountY * 0.2f;
    }
    float dx = 0, dy = 0;
    if (driftOn) {
        dx = swing(bank, 3, driftSpeedX * 100) * size * driftAmountX * 0.5f;
        dy = swing(bank, 4, driftSpeedY * 100) * size * driftAmountY * 0.5f;
    }
    float penX = x + dx;
    const float lineY = y + dy;
    const float now = clockNow();

    if (alphaTestOn) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, alphaRef);
    }
    if (blendOn) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    if (wiring && wiring->font) wiring->font->bind();
    glColor4f(color[0] * brightness, color[1] * brightness, color[2] * brightness, color[3]);
    // Text stays solid while the scene is drawn as lines or points.
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    glBegin(GL_QUADS);
    for (int i = 0; text[i] != '\0'; ++i) {
        float sx = 1, sy = 1;
        if (waveOn) {
            const float p = (i - 5 * now) * waveSpacing;
            sx = swell(bank, 5, waveSpeedX * 25, p) * waveAmountX * 0.5f;
            sy = swell(bank, 6, waveSpeedY * 25, p) * waveAmountY * 0.5f;
        }
        const float hw = size * 0.5f * sx;
        const float h = size * sy;
        const GlyphCell cell = glyphCell(static_cast<unsigned char>(text[i]));
        glTexCoord2f(cell.s0, cell.t0);
        glVertex2f(penX - hw + a, lineY - h - b);
        glTexCoord2f(cell.s1, cell.t0);
        glVertex2f(penX + hw - a, lineY - h + b);
        glTexCoord2f(cell.s1, cell.t1);
        glVertex2f(penX + hw + slant + a, lineY + h - b);
        glTexCoord2f(cell.s0, cell.t1);
        glVertex2f(penX - hw + slant - a, lineY + h + b);
        penX += size * advance;
    }
    glEnd();

    glPopAttrib();
    if (alphaTestOn) {
        glDisable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0);
    }
    if (blendOn) {
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
}
