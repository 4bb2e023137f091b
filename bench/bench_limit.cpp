// The main step's frame against its limit: the same pixel work (the trail fade, the swarm's
// quads with their sizes, texture and blend state, the multiplying lightmap) drawn the
// cheapest way that gives the same picture: state set once, every quad in one batch from
// clip coordinates recorded off the real frame, flat shading, no depth buffer, straight into
// the window. Beside it, the program's whole frame (the display callback, on EGL offscreen)
// every way its picture can live, so each saving shows on its own: the first way (smooth
// shading, a depth buffer, the copy to the window), without the depth buffer, flat shading
// alone, both (the picture buffer), straight into the window, and at render scales 0.75
// and 0.5. Frames of every kind are timed in turn, frame by frame, and medians reported.
//   LP_NUM_THREADS=4 taskset -c 0-3 build/bench/bench_limit
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/frame_pipeline.h"
#include "app/program.h"
#include "effects/blend_modes.h"
#include "effects/image_field.h"
#include "support/gl_context.h"
#include "support/show_start.h"
#include "support/test_platform.h"
#include "textures/lightmap.h"

namespace {
// A framebuffer of RGBA8 colour, with a 24-bit depth buffer when asked.
struct Target {
    GLuint fbo = 0, colour = 0, depth = 0;
    void make(int w, int h, bool withDepth) {
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void free() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
        if (depth) glDeleteRenderbuffers(1, &depth);
    }
};

// One way of running the program's frame: where its picture lives and how it is shaded.
struct Way {
    const char* name;
    bool smooth;
    bool depth;      // the picture has a depth buffer
    bool ownCopy;    // drawn into a picture of its own that is then blitted to the window
    bool intoWindow; // otherwise the picture buffer, at the scale
    float scale;
    PictureBuffer home;
    Target picture, window;
    std::vector<double> ms;
};

// The swarm of one frame as GL saw it: clip coordinates, texture coordinates and colour of
// every vertex of every (clipped) polygon, fanned into triangles.
struct RecordedSwarm {
    std::vector<GLfloat> vertices; // x y z w, s t r q, r g b a
    double windowFulls = 0;        // the whole quads' area (off the window too) over its
};

// Seen through a projection shrunk by Shrink in x and y, no quad reaches the sides of the
// view: GL hands every quad back whole, as the rasterizer gets it in the real frame (a
// software rasterizer does not cut a quad at the window's edges, it skips what lies off them).
constexpr float Shrink = 1.0f / 16;

void recordSwarm(RecordedSwarm& out) {
    static std::vector<GLfloat> buffer(1 << 20);
    glMatrixMode(GL_PROJECTION);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glPushMatrix();
    glLoadIdentity();
    glScalef(Shrink, Shrink, 1);
    glMultMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    sceneDraw();
    const GLint used = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    out.vertices.clear();
    out.windowFulls = 0;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto area = [&](GLint a, GLint b, GLint c) {
        const double ux = buffer[b] - buffer[a], uy = buffer[b + 1] - buffer[a + 1];
        const double vx = buffer[c] - buffer[a], vy = buffer[c + 1] - buffer[a + 1];
        return std::fabs(ux * vy - uy * vx) / 2 / (double(viewport[2]) * viewport[3]) /
               (Shrink * Shrink);
    };
    auto vertexAt = [&](GLint k, GLfloat* v) {
        const float wc = buffer[k + 3];
        v[0] = ((buffer[k] - viewport[0]) / viewport[2] * 2 - 1) * wc / Shrink;
        v[1] = ((buffer[k + 1] - viewport[1]) / viewport[3] * 2 - 1) * wc / Shrink;
        v[2] = (buffer[k + 2] * 2 - 1) * wc;
        v[3] = wc;
        for (int i = 0; i < 4; ++i)
            v[4 + i] = buffer[k + 8 + i];
        for (int i = 0; i < 4; ++i)
            v[8 + i] = buffer[k + 4 + i];
    };
    for (GLint k = 0; k < used;) {
        if (static_cast<int>(buffer[k++]) != GL_POLYGON_TOKEN) break;
        const int n = static_cast<int>(buffer[k++]);
        GLfloat first[12], previous[12], current[12];
        for (int v = 2; v < n; ++v)
            out.windowFulls += area(k, k + 12 * (v - 1), k + 12 * v);
        for (int v = 0; v < n; ++v, k += 12) {
            vertexAt(k, current);
            if (v == 0) std::copy(current, current + 12, first);
            if (v >= 2) {
                out.vertices.insert(out.vertices.end(), first, first + 12);
                out.vertices.insert(out.vertices.end(), previous, previous + 12);
                out.vertices.insert(out.vertices.end(), current, current + 12);
            }
            std::copy(current, current + 12, previous);
        }
    }
}

// The limit: the recorded swarm and the frame's fills with their state set once.
void drawLimit(const RecordedSwarm& swarm, float fadeAlpha, int w, int h) {
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_FLAT);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    if (prefs.screenClear) {
        glClear(GL_COLOR_BUFFER_BIT);
    } else if (prefs.fade < 1) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(0, 0, 0, fadeAlpha);
        glRectf(0, 0, static_cast<float>(w), static_cast<float>(h));
    }

    const ImageColorRow& row = imageColorRows[clampedImageOption(prefs)];
    if (row.alphaTest) glEnable(GL_ALPHA_TEST);
    setBlend(clampedBlendSrc(prefs), clampedBlendDst(prefs));
    glEnable(GL_TEXTURE_2D);
    imageTextures[clampedImageOption(prefs)].bind();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One colour a quad, set outside the batch: GL then keeps it a constant of the draw
    // instead of a value interpolated per pixel (one batch with a colour per vertex is slower).
    const size_t perQuad = 6 * 12;
    for (size_t q = 0; q + perQuad <= swarm.vertices.size(); q += perQuad) {
        glColor4fv(&swarm.vertices[q + 8]);
        glBegin(GL_TRIANGLES);
        for (size_t i = q; i < q + perQuad; i += 12) {
            glTexCoord2fv(&swarm.vertices[i + 4]);
            glVertex4fv(&swarm.vertices[i]);
        }
        glEnd();
    }
    glOrtho(0, w, 0, h, -1, 1);
    if (row.alphaTest) glDisable(GL_ALPHA_TEST);

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // The lightmap quad is one textured quad already; the program's own draw of it.
    overlayQuad.draw();
    glDepthMask(GL_TRUE);
}

void copyPicture(GLuint from, GLuint to, int w, int h) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, from);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

template <typename F> double timed(F f) {
    glFinish();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The show in its main step, as the program runs it after 12 s, with no automatic changes.
void startShow(int w, int h) {
    OffscreenGl::open(w, h);
    OffscreenGl::resetState();
    startUpWithData(w, h);
    pictureBuffer.release();
    pictureBuffer.start(w, h, false);
    handleReshape(w, h);
    for (int frame = 0; frame < 300; ++frame) {
        testPlatform.millis += 40;
        if (frame == 250) {
            prefs.userMode = 1;
            prefs.lightmapFlags = LightmapVignette | LightmapPixelNoise;
        }
        handleDisplay();
    }
}

// One frame of the program, its clock 1/60 s on, drawn the given way.
void programFrame(Way& way, int w, int h) {
    testPlatform.millis += 16;
    std::swap(pictureBuffer, way.home);
    glShadeModel(way.smooth ? GL_SMOOTH : GL_FLAT);
    handleDisplay();
    if (way.ownCopy) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, way.picture.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, way.window.fbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    std::swap(pictureBuffer, way.home);
    glShadeModel(GL_FLAT);
}
} // namespace

void BM_FrameAgainstLimit(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    startShow(w, h);
    Way ways[] = {
        {"first_way", true, true, true, false, 1, {}, {}, {}, {}},
        {"no_depth", true, false, true, false, 1, {}, {}, {}, {}},
        {"flat", false, true, true, false, 1, {}, {}, {}, {}},
        {"buffer", false, false, false, false, 1, {}, {}, {}, {}},
        {"window", false, false, false, true, 1, {}, {}, {}, {}},
        {"scale_0.75", false, false, false, false, 0.75f, {}, {}, {}, {}},
        {"scale_0.5", false, false, false, false, 0.5f, {}, {}, {}, {}},
    };
    for (Way& way : ways) {
        way.window.make(w, h, false);
        if (way.ownCopy) way.picture.make(w, h, way.depth);
        way.home.window = way.ownCopy ? way.picture.fbo : way.window.fbo;
        way.home.setRenderScale(way.scale);
        way.home.start(w, h, way.ownCopy || way.intoWindow);
    }
    Target limitWindow;
    limitWindow.make(w, h, false);
    std::vector<double> limit;
    RecordedSwarm swarm;
    bool checked = false;
    for (auto _ : state) {
        // The recording frame: the program's own frame with its swarm seen through feedback.
        testPlatform.millis += 16;
        frameClock.update();
        pictureBuffer.beginFrame(screen);
        if (!checked) copyPicture(pictureBuffer.framebuffer, limitWindow.fbo, w, h);
        preparePicture();
        screen.setPerspective(screen.aspect());
        cameraPass();
        recordSwarm(swarm);
        const float fadeAlpha = prefs.fade * frameClock.delta * 40;
        if (!checked) {
            // Once: the program draws the recorded swarm for real, the limit draws it on the
            // same starting picture, and the two pictures are compared.
            imageTextures[clampedImageOption(prefs)].bind();
            imageField.draw();
            screen.setLetterbox(0);
            screen.applyViewport();
            screen.setOrtho();
            overlayQuad.draw();
            glBindFramebuffer(GL_FRAMEBUFFER, limitWindow.fbo);
            drawLimit(swarm, fadeAlpha, w, h);
            const std::vector<Rgba> replay = OffscreenGl::readAll();
            glBindFramebuffer(GL_FRAMEBUFFER, pictureBuffer.framebuffer);
            const std::vector<Rgba> program = OffscreenGl::readAll();
            int off = 0, worst = 0;
            for (size_t i = 0; i < program.size(); ++i) {
                const int d = std::max({std::abs(program[i].r - replay[i].r),
                                        std::abs(program[i].g - replay[i].g),
                                        std::abs(program[i].b - replay[i].b)});
                worst = std::max(worst, d);
                off += d > 1;
            }
            state.counters["check_pixels_off"] = off;
            state.counters["check_worst"] = worst;
            checked = true;
        }
        for (Way& way : ways)
            way.ms.push_back(timed([&] { programFrame(way, w, h); }));
        glBindFramebuffer(GL_FRAMEBUFFER, limitWindow.fbo);
        limit.push_back(timed([&] { drawLimit(swarm, fadeAlpha, w, h); }));
    }
    const double limitMs = median(limit);
    state.counters["limit_ms"] = limitMs;
    state.counters["triangles"] = static_cast<double>(swarm.vertices.size()) / 12 / 3;
    state.counters["trails"] = prefs.screenClear ? 0 : 1;
    state.counters["whole_quads_windows"] = swarm.windowFulls;
    for (Way& way : ways) {
        const double ms = median(way.ms);
        state.counters[std::string(way.name) + "_ms"] = ms;
        state.counters[std::string(way.name) + "_x"] = ms / limitMs;
        way.home.release();
        way.window.free();
        if (way.ownCopy) way.picture.free();
    }
    limitWindow.free();
    pictureBuffer.release();
    std::filesystem::remove_all(linkedDataFolder());
}

BENCHMARK(BM_FrameAgainstLimit)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(100);
BENCHMARK_MAIN();
