// The textured quad with a texture window: stretch on the far edges, shift on all four.
#include "effects/tess_quad.h"

#include <GL/gl.h>

void TessQuad::drawQuad(const float c0[3], const float c1[3], const float c2[3],
                        const float c3[3]) const {
    const float left = texWindow[0] + texOffsetU;
    const float bottom = texWindow[1] + texOffsetV;
    const float right = texWindow[2] * texScaleU + texOffsetU;
    const float top = texWindow[3] * texScaleV + texOffsetV;
    glBegin(GL_QUADS);
    glTexCoord2f(left, bottom);
    glVertex3fv(c0);
    glTexCoord2f(right, bottom);
    glVertex3fv(c1);
    glTexCoord2f(right, top);
    glVertex3fv(c2);
    glTexCoord2f(left, top);
    glVertex3fv(c3);
    glEnd();
}
