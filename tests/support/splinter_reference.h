// The straightforward way to draw the shatter, kept as the reference the batched drawing is
// checked and timed against: every piece under its own matrix, in its own begin/end.
#pragma once

#include <GL/gl.h>

#include "effects/splinter_effect.h"
#include "textures/texture.h"

inline void drawShatterOneMatrixPerPiece(const SplinterEffect& fx, Texture& texture) {
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    texture.bind();
    const float hw = fx.cellWidth / 2 * fx.shrink, hh = fx.cellHeight / 2 * fx.shrink;
    for (int i = 0; i < fx.columns; ++i) {
        for (int j = 0; j < fx.rows; ++j) {
            const float* p = fx.piecePos[i][j];
            const float* a = fx.pieceAngle[i][j];
            const float u = static_cast<float>(i) / fx.columns, v = static_cast<float>(j) / fx.rows;
            const float du = 1.0f / fx.columns, dv = 1.0f / fx.rows;
            glPushMatrix();
            glTranslatef(p[0], p[1], p[2]);
            glRotatef(a[0], 1, 0, 0);
            glRotatef(a[1], 0, 1, 0);
            glRotatef(a[2], 0, 0, 1);
            glBegin(GL_QUADS);
            glTexCoord2f(u, v);
            glVertex2f(-hw, -hh);
            glTexCoord2f(u + du, v);
            glVertex2f(hw, -hh);
            glTexCoord2f(u + du, v + dv);
            glVertex2f(hw, hh);
            glTexCoord2f(u, v + dv);
            glVertex2f(-hw, hh);
            glEnd();
            glPopMatrix();
        }
    }
    glDisable(GL_TEXTURE_2D);
}
