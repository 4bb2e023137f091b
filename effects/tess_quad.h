// A textured quad from four explicit corners with a stretchable, shiftable texture window.
#pragma once

#include "core/scene_object.h"

class TessQuad : public SceneObject {
  public:
    ~TessQuad() override = default;
    // One GL_QUADS primitive through the corners in the order given; only the right and
    // top texture edges are stretched, so the texture needs GL_REPEAT to tile.
    void drawQuad(const float c0[3], const float c1[3], const float c2[3], const float c3[3]) const;

    float texScaleU = 1, texScaleV = 1;
    float texOffsetU = 0, texOffsetV = 0;
    float texWindow[4] = {0, 0, 1, 1}; // left, bottom, right, top
};
