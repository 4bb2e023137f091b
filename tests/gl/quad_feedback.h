// Captures the quads a drawing routine sends, as GL's feedback mode reports them in window
// pixels, with their texture coordinates and colours.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

struct Vertex {
    float x, y, s, t;
    float r, g, b;
    float a = 0; // the colour's alpha
    float z = 0; // window depth, 0 to 1 over the depth range
};
using Quad = std::vector<Vertex>;

// The corners of every quad, in drawing order. Quads must lie wholly inside the viewport.
inline std::vector<Quad> captureQuads(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    // Each vertex: x, y, z, colour (4), texture coordinate (4).
    std::vector<Vertex> vertices;
    std::vector<int> polygonSizes;
    for (GLint k = 0; k < used;) {
        const int token = static_cast<int>(buffer[k++]);
        EXPECT_EQ(token, GL_POLYGON_TOKEN);
        if (token != GL_POLYGON_TOKEN) break;
        const int n = static_cast<int>(buffer[k++]);
        polygonSizes.push_back(n);
        for (int v = 0; v < n; ++v, k += 11) {
            const float q = buffer[k + 10];
            vertices.push_back({buffer[k], buffer[k + 1], buffer[k + 7] / q, buffer[k + 8] / q,
                                buffer[k + 3], buffer[k + 4], buffer[k + 5], buffer[k + 6],
                                buffer[k + 2]});
        }
    }
    // GL may hand a quad back whole or as two triangles; either way its four corners are
    // told apart by their texture coordinates, and put in drawing order:
    // (s0, t0), (s1, t0), (s1, t1), (s0, t1).
    std::vector<Quad> quads;
    size_t at = 0;
    for (size_t p = 0; p < polygonSizes.size(); ++p) {
        const bool split = polygonSizes[p] == 3 && p + 1 < polygonSizes.size();
        const size_t count = split ? 6 : static_cast<size_t>(polygonSizes[p]);
        Quad corners;
        for (size_t v = at; v < at + count; ++v) {
            const Vertex& c = vertices[v];
            const bool known = std::any_of(corners.begin(), corners.end(), [&](const Vertex& e) {
                return e.x == c.x && e.y == c.y;
            });
            if (!known) corners.push_back(c);
        }
        at += count;
        if (split) ++p;
        EXPECT_EQ(corners.size(), 4u);
        if (corners.size() != 4) continue;
        float sMid = 0, tMid = 0;
        for (const Vertex& c : corners) {
            sMid += c.s / 4;
            tMid += c.t / 4;
        }
        Quad q(4);
        for (const Vertex& c : corners) {
            const bool right = c.s > sMid, top = c.t > tMid;
            q[top ? (right ? 2 : 3) : (right ? 1 : 0)] = c;
        }
        quads.push_back(q);
    }
    return quads;
}

// The character whose font cell a glyph quad shows (16 x 8 cells from code 32, row 0 at the
// top of the image).
inline char glyphOf(const Quad& q) {
    const int column = static_cast<int>(std::lround(q[0].s / 0.0625f));
    const int row = static_cast<int>(std::lround((0.875f - q[0].t) / 0.125f));
    return static_cast<char>(row * 16 + column + 32);
}
