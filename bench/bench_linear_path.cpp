// Which of a main-step frame's full-window draws llvmpipe runs on its linear path (the span
// code it uses for 8-bit blue-first targets), what that path would take, and whether it
// gives the same pixels. Each draw is drawn blended over a blue-first 1280 x 720 target (the
// X window's byte order) in the way the program draws it and in a changed form:
//   fade             the trail fade: a window-sized blended rectangle, no texture
//   lightmap la      the lightmap quad as drawn: 128 x 128 luminance-alpha texture, bilinear,
//                    repeated, multiplied into the picture (GL_DST_COLOR, GL_ZERO)
//   lightmap bgra    the same texels as a blue-first RGBA texture
//   image persp      one swarm image: mipmapped RGB texture on a quad seen in perspective
//   image flat bgra  the same quad facing the camera, the texture blue-first and without
//                    mipmaps (what the linear path asks for; not the same picture)
//   copy rgba        the picture at scale 0.35 (448 x 252) copied into the window, scaled up
//                    with linear filtering, from an RGBA8 picture buffer as the program has it
//   copy bgra        the same from a blue-first picture buffer
// With LP_PERF=no_shade llvmpipe paints what its linear path draws plain red: the first line
// of output then says, per draw, whether the path took it. Without it: median ms a draw
// (glFinish around each) and the largest channel difference against the draw as the program
// does it.
//     LP_NUM_THREADS=4 build/bench/bench_linear_path
//     LP_PERF=no_shade LP_NUM_THREADS=4 build/bench/bench_linear_path
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/gl_context.h"

namespace {
constexpr int W = 1280, H = 720, Tex = 128;

GLuint target = 0, targetTexture = 0;

void makeTarget() {
    OffscreenGl::open(16, 16);
    glGenTextures(1, &targetTexture);
    glBindTexture(GL_TEXTURE_2D, targetTexture);
    std::vector<unsigned char> grey(W * H * 4, 128);
    // Blue-first data makes Mesa choose a blue-first format, the window's.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_BGRA, GL_UNSIGNED_BYTE, grey.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture, 0);
    glViewport(0, 0, W, H);
}

void fillTarget() {
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0.4f, 0.5f, 0.6f, 0.8f);
    glClear(GL_COLOR_BUFFER_BIT);
}

GLuint texture(GLenum internal, GLenum format, int bytes, bool mipmaps, GLint wrap) {
    std::vector<unsigned char> texels(Tex * Tex * 4);
    for (int i = 0; i < Tex * Tex; ++i) {
        const unsigned char l = static_cast<unsigned char>((i * 37) ^ (i >> 7) * 11);
        const unsigned char a = static_cast<unsigned char>(200 + (i % 41));
        if (bytes == 2) {
            texels[i * 2] = l;
            texels[i * 2 + 1] = a;
        } else {
            texels[i * 4] = texels[i * 4 + 1] = texels[i * 4 + 2] = l;
            texels[i * 4 + 3] = a;
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (mipmaps) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(internal), Tex, Tex, format,
                          GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), Tex, Tex, 0, format,
                     GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return name;
}

void ortho() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, 0, H, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void fade() {
    ortho();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(0, 0, 0, 10);
    glRectf(0, 0, W, H);
}

GLuint lightmapLa = 0, lightmapBgra = 0, imageMip = 0, imageBgra = 0;
GLuint pictureRgba = 0, pictureBgra = 0;
constexpr int PW = 448, PH = 252;

// A picture buffer at scale 0.35 holding a pattern, in either byte order.
GLuint pictureBuffer(GLenum format) {
    std::vector<unsigned char> texels(PW * PH * 4);
    for (int i = 0; i < PW * PH * 4; ++i)
        texels[i] = static_cast<unsigned char>((i * 29) ^ (i >> 9));
    GLuint tex = 0, fb = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGBA ? GL_RGBA8 : GL_RGBA, PW, PH, 0, format,
                 GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    return fb;
}

void copy(GLuint picture) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, PW, PH, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void lightmap(GLuint name) {
    ortho();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(W, 0);
    glTexCoord2f(1, 1);
    glVertex2f(W, H);
    glTexCoord2f(0, 1);
    glVertex2f(0, H);
    glEnd();
}

// A window-filling image, blended as the swarm's 5/1 (source alpha, one).
void image(GLuint name, bool perspective) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(110, static_cast<double>(W) / H, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -1.5f);
    if (perspective) glRotatef(20, 0, 1, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(0.6f, 0.7f, 0.8f, 0.4f);
    const float s = 2.5f;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-s * 1.8f, -s, 0);
    glTexCoord2f(1, 0);
    glVertex3f(s * 1.8f, -s, 0);
    glTexCoord2f(1, 1);
    glVertex3f(s * 1.8f, s, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-s * 1.8f, s, 0);
    glEnd();
}

struct Draw {
    const char* name;
    void (*draw)();
    int sameAs; // the draw whose pixels it should match, or -1
};

const Draw draws[] = {
    {"fade", [] { fade(); }, -1},
    {"lightmap la", [] { lightmap(lightmapLa); }, -1},
    {"lightmap bgra", [] { lightmap(lightmapBgra); }, 1},
    {"image persp", [] { image(imageMip, true); }, -1},
    {"image flat bgra", [] { image(imageBgra, false); }, -1},
    {"copy rgba", [] { copy(pictureRgba); }, -1},
    {"copy bgra", [] { copy(pictureBgra); }, -1},
};
constexpr int DrawCount = sizeof(draws) / sizeof(draws[0]);

std::vector<unsigned char> pixels() {
    std::vector<unsigned char> out(W * H * 4);
    glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    return out;
}
} // namespace

int main() {
    makeTarget();
    lightmapLa = texture(GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, 2, false, GL_REPEAT);
    lightmapBgra = texture(GL_RGBA, GL_BGRA, 4, false, GL_REPEAT);
    imageMip = texture(GL_RGB, GL_RGBA, 4, true, GL_REPEAT);
    imageBgra = texture(GL_RGBA, GL_BGRA, 4, false, GL_CLAMP_TO_EDGE);
    pictureRgba = pictureBuffer(GL_RGBA);
    pictureBgra = pictureBuffer(GL_BGRA);
    const char* perf = std::getenv("LP_PERF");
    const bool painting = perf && std::strstr(perf, "no_shade");
    std::vector<std::vector<unsigned char>> results(DrawCount);
    for (int d = 0; d < DrawCount; ++d) {
        fillTarget();
        draws[d].draw();
        glFinish();
        results[d] = pixels();
        if (painting) {
            // Blue-first: red is byte 2.
            const unsigned char* p = &results[d][(H / 2 * W + W / 2) * 4];
            std::printf("%-16s %s (centre %d %d %d)\n", draws[d].name,
                        p[2] == 255 && p[1] == 0 && p[0] == 0 ? "linear path" : "general path",
                        p[2], p[1], p[0]);
        }
    }
    if (painting) return 0;
    for (int d = 0; d < DrawCount; ++d) {
        std::vector<double> ms;
        for (int i = 0; i < 60; ++i) {
            fillTarget();
            glFinish();
            const auto t0 = std::chrono::steady_clock::now();
            draws[d].draw();
            glFinish();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
        std::sort(ms.begin(), ms.end());
        int largest = -1;
        if (draws[d].sameAs >= 0) {
            largest = 0;
            const auto& a = results[d];
            const auto& b = results[draws[d].sameAs];
            for (size_t i = 0; i < a.size(); ++i)
                largest = std::max(largest, std::abs(a[i] - b[i]));
        }
        std::printf("%-16s %6.2f ms%s", draws[d].name, ms[ms.size() / 2], largest >= 0 ? "" : "\n");
        if (largest >= 0)
            std::printf("   largest difference from %s: %d\n", draws[draws[d].sameAs].name,
                        largest);
    }
    return 0;
}
