// Frame costs drawn offscreen on Mesa through EGL, the way the program draws a frame into its
// picture buffer: a main-step-like frame (trail fade, 30 blended textured quads, the
// multiplying lightmap quad), the same frame with the capture into the splinter texture, and
// a 60 x 60 shatter frame (fade, shatter, 30 quads), plus the slow ways they replace.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/picture_buffer.h"
#include "core/random.h"
#include "effects/blend_modes.h"
#include "effects/splinter_effect.h"
#include "support/gl_context.h"
#include "support/splinter_reference.h"
#include "support/wired_world.h"
#include "textures/lightmap.h"

namespace {
// The framebuffer the frames draw into (the offscreen target of the tests' GL helper).
GLuint fbo = 0;
int targetW = 0, targetH = 0;

// Everything a frame needs, set up once per size as start-up would.
bool prepare(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    OffscreenGl::open(w, h);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    fbo = static_cast<GLuint>(bound);
    targetW = w;
    targetH = h;
    resetShellState();
    prefs.applyDefaults();
    frameClock = FrameClock();
    frameClock.delta = 1.0f / 60;
    wireContext();
    screen.width = w;
    screen.height = h;
    screen.prefs = &prefs;
    if (lightmapTexture.name == 0) {
        seedRandom(0);
        lightmapTexture.generateLuminance128(0, 0, 64.0f, 200);
        splinterTexture.generateRgba256(0, 0, 0.25f, 6);
        softTexture.generateRgba128(14, 0, 0.25f, 6);
    }
    setUpOverlayQuad();
    prefs.lightmapFlags = LightmapVignette | LightmapPixelNoise;
    prefs.lightmapMagX = 3;
    prefs.lightmapMagY = 3;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void pixelProjection() {
    screen.setLetterbox(0);
    screen.applyViewport();
    screen.setOrtho();
}

// The swarm stand-in: 30 blended, textured quads of about a sixth of the window each.
void drawSwarm() {
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    glEnable(GL_BLEND);
    setBlend(5, 1);
    glEnable(GL_TEXTURE_2D);
    softTexture.bind();
    glBegin(GL_QUADS);
    for (int k = 0; k < 30; ++k) {
        const float cx = w * (0.2f + 0.6f * ((k * 37) % 30) / 30.0f);
        const float cy = h * (0.2f + 0.6f * ((k * 11) % 30) / 30.0f);
        const float sx = w * 0.2f, sy = h * 0.2f;
        glColor4f(0.5f + (k % 3) * 0.2f, 0.6f, 0.9f - (k % 4) * 0.1f, 0.5f);
        glTexCoord2f(0, 0);
        glVertex2f(cx - sx, cy - sy);
        glTexCoord2f(1, 0);
        glVertex2f(cx + sx, cy - sy);
        glTexCoord2f(1, 1);
        glVertex2f(cx + sx, cy + sy);
        glTexCoord2f(0, 1);
        glVertex2f(cx - sx, cy + sy);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void normalFrame() {
    frameClock.rawSeconds += 1.0f / 60;
    pixelProjection();
    screen.drawFade(0.05f * frameClock.delta * 40);
    glClear(GL_DEPTH_BUFFER_BIT);
    drawSwarm();
    updateLightmap();
}

void splinterCamera() {
    glViewport(0, 0, screen.width, screen.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90, static_cast<double>(screen.width) / screen.height, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 0.5, 0, 0, 0, 0, 1, 0);
}

// A 60 x 60 shatter with every motion but the shrink, half a second into its flight.
void startShatter() {
    for (uint32_t seed = 1;; seed += 7919) {
        seedRandom(seed);
        const double r = random(1);
        if (r >= 0.3 && r < 0.5) {
            seedRandom(seed);
            break;
        }
    }
    CaptureState state = CaptureNow;
    float phase = 0;
    runSplinter(0, splinterTexture, screen, frameClock, prefs, state, phase, 1);
    splinterEffect.motionFlags = 4095;
    for (int k = 0; k < 30; ++k)
        splinterEffect.advanceShatter(1.0f / 60);
}

template <bool batched> void shatterFrame() {
    pixelProjection();
    screen.drawFade(0.05f * frameClock.delta * 40);
    glClear(GL_DEPTH_BUFFER_BIT);
    splinterCamera();
    if (batched) {
        const float delta = frameClock.delta;
        // Draw the same flight every frame: no motion, the full per-piece work.
        frameClock.delta = 0;
        CaptureState state = SplinterShowing;
        float phase = 0;
        runSplinter(1, splinterTexture, screen, frameClock, prefs, state, phase, 1);
        frameClock.delta = delta;
    } else {
        drawShatterOneMatrixPerPiece(splinterEffect, splinterTexture);
    }
    pixelProjection();
    drawSwarm();
}

// The copy the capture replaces: one pixel at a time into the picture's lower-left corner.
void capturePixelByPixel() {
    const float sx = screen.width / 256.0f, sy = screen.height / 256.0f;
    glPixelZoom(1, 1);
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            glRasterPos2f(static_cast<float>(i), static_cast<float>(j));
            glCopyPixels(static_cast<int>(i * sx), static_cast<int>(j * sy), 1, 1, GL_COLOR);
        }
    }
    glBindTexture(GL_TEXTURE_2D, splinterTexture.name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 256, 256);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void BM_NormalFrame(benchmark::State& state) {
    if (!prepare(state)) return;
    for (auto _ : state) {
        normalFrame();
        glFinish();
    }
}

void BM_CaptureFrame(benchmark::State& state) {
    if (!prepare(state)) return;
    for (auto _ : state) {
        captureToSplinter();
        normalFrame();
        glFinish();
    }
}

void BM_CaptureAlone(benchmark::State& state) {
    if (!prepare(state)) return;
    normalFrame();
    glFinish();
    for (auto _ : state) {
        captureToSplinter();
        glFinish();
    }
}

void BM_CapturePixelByPixel(benchmark::State& state) {
    if (!prepare(state)) return;
    normalFrame();
    glFinish();
    for (auto _ : state) {
        pixelProjection();
        capturePixelByPixel();
        glFinish();
    }
}

void BM_ShatterFrame(benchmark::State& state) {
    if (!prepare(state)) return;
    startShatter();
    for (auto _ : state) {
        shatterFrame<true>();
        glFinish();
    }
}

void BM_ShatterFrameOneMatrixPerPiece(benchmark::State& state) {
    if (!prepare(state)) return;
    startShatter();
    for (auto _ : state) {
        shatterFrame<false>();
        glFinish();
    }
}

void BM_BuildLightmap(benchmark::State& state) {
    if (!prepare(state)) return;
    for (auto _ : state) {
        buildLightmap(lightmapTexture.name, 40, 100, 63);
        glFinish();
    }
}

// The three frames in turn, each timed on its own, so that their ratios come from the same
// moments of a shared, noisy machine; the counters are medians in milliseconds.
constexpr int MaxSamples = 4096;
double samples[3][MaxSamples];

double timed(void (*frame)()) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(double* v, int n) {
    std::nth_element(v, v + n / 2, v + n);
    return v[n / 2];
}

void BM_FrameRatios(benchmark::State& state) {
    if (!prepare(state)) return;
    startShatter();
    int n = 0;
    for (auto _ : state) {
        if (n == MaxSamples) break;
        samples[0][n] = timed(normalFrame);
        samples[1][n] = timed([] {
            captureToSplinter();
            normalFrame();
        });
        samples[2][n] = timed(shatterFrame<true>);
        ++n;
    }
    if (n == 0) return;
    const double normal = median(samples[0], n), capture = median(samples[1], n),
                 shatter = median(samples[2], n);
    state.counters["normal_ms"] = normal;
    state.counters["capture_ms"] = capture;
    state.counters["shatter_ms"] = shatter;
    state.counters["capture_ratio"] = capture / normal;
    state.counters["shatter_ratio"] = shatter / normal;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
}
} // namespace

// What each part of a normal frame costs on its own, and the copy of the finished picture to
// the window (here to a second framebuffer, as the blit to the back buffer does).
void BM_FramePart(benchmark::State& state, int part) {
    if (!prepare(state)) return;
    PictureBuffer picture;
    if (part == 3 && picture.create(targetW, targetH) != 0) {
        state.SkipWithError("no picture buffer");
        return;
    }
    for (auto _ : state) {
        frameClock.rawSeconds += 1.0f / 60;
        pixelProjection();
        if (part == 0) screen.drawFade(0.05f * frameClock.delta * 40);
        if (part == 1) drawSwarm();
        if (part == 2) updateLightmap();
        if (part == 3) picture.present(fbo);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    picture.release();
}

BENCHMARK(BM_FrameRatios)->Apply(sizes)->MinTime(3);
BENCHMARK_CAPTURE(BM_FramePart, trailFade, 0)->Apply(sizes);
BENCHMARK_CAPTURE(BM_FramePart, swarm, 1)->Apply(sizes);
BENCHMARK_CAPTURE(BM_FramePart, lightmap, 2)->Apply(sizes);
BENCHMARK_CAPTURE(BM_FramePart, present, 3)->Apply(sizes);
BENCHMARK(BM_NormalFrame)->Apply(sizes);
BENCHMARK(BM_CaptureFrame)->Apply(sizes);
BENCHMARK(BM_ShatterFrame)->Apply(sizes);
BENCHMARK(BM_ShatterFrameOneMatrixPerPiece)->Apply(sizes);
BENCHMARK(BM_CaptureAlone)->Apply(sizes);
BENCHMARK(BM_CapturePixelByPixel)->Apply(sizes)->Iterations(3);
BENCHMARK(BM_BuildLightmap)->Args({128, 128})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
