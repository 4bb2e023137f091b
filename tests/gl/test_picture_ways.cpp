// The same frames drawn every way the picture can live: the way it was first drawn (smooth
// shading, a picture with a depth buffer), the picture buffer without depth, straight into a
// window that keeps its pixels, and at half the window's size scaled up. A fixed sequence of
// frames (intro, its shatter, the main step with trails, a shatter, each lightmap, the help
// screen, a dialog) is run through the whole frame as the display callback runs it.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/gl_context.h"
#include "support/show_start.h"
#include "support/test_platform.h"
#include "textures/lightmap.h"

namespace fs = std::filesystem;

namespace {
constexpr int W = 400;
constexpr int H = 300;

struct Way {
    const char* name;
    bool smooth;        // colours interpolated across every primitive
    bool depthInWindow; // the window carries a depth buffer
    bool windowKeeps;   // frames may draw straight into the window
    float scale;
    bool stretchOnCpu = true; // below scale 1, the copy into the window stretched on the CPU
};

const Way firstWay = {"SmoothWithDepth", true, true, true, 1};
const Way bufferWay = {"PictureBuffer", false, false, false, 1};
const Way windowWay = {"IntoTheWindow", false, false, true, 1};
const Way halfWay = {"HalfScale", false, false, false, 0.5f};
const Way halfByTheRenderer = {"HalfScaleRenderersStretch", false, false, false, 0.5f, false};

struct Snapshot {
    const char* what;
    std::vector<Rgba> pixels;
};

// What a frame number does and, when it has a name, the picture it is read at.
struct Beat {
    int frame;
    const char* snapshot;
};
const Beat beats[] = {
    {25, "intro under the first fade pulse"},
    {120, "intro title"},
    {215, "intro title shattering"},
    {320, "main step with trails"},
    {340, "shatter"},
    {365, "vignette lightmap"},
    {375, "film noise lightmap"},
    {385, "TV line noise lightmap"},
    {395, "Z pixel noise lightmap"},
    {405, "X grating lightmap"},
    {415, "Y grating lightmap"},
    {432, "help screen"},
    {480, "dialog"},
};

class PictureWays : public ::testing::Test {
  protected:
    static void TearDownTestSuite() { fs::remove_all(linkedDataFolder()); }
    // Whether the last run still stretched on the CPU at its end (it gives up where it cannot).
    static inline bool stretchedOnCpu = false;

    // Runs the sequence the given way and returns the window's pixels at every snapshot.
    static std::vector<Snapshot> run(const Way& way) {
        OffscreenGl::open(W, H);
        OffscreenGl::resetState();
        GLint helperTarget = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &helperTarget);
        // The window without depth: a framebuffer of colour alone, in the byte order of an X
        // window's buffers (blue first), which lets Mesa take its fast paths as it does there.
        GLuint plainWindow = 0, colour = 0;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &plainWindow);
        glBindFramebuffer(GL_FRAMEBUFFER, plainWindow);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        const GLuint window = way.depthInWindow ? static_cast<GLuint>(helperTarget) : plainWindow;
        glBindFramebuffer(GL_FRAMEBUFFER, window);
        // Whatever the window held before the program starts.
        glClearColor(0.3f, 0.6f, 0.9f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);

        startUpWithData(W, H);
        if (way.smooth) glShadeModel(GL_SMOOTH);
        pictureBuffer.release();
        pictureBuffer.copies = 0;
        pictureBuffer.window = window;
        pictureBuffer.setRenderScale(way.scale);
        pictureBuffer.start(W, H, way.windowKeeps);
        pictureBuffer.stretchOnCpu = way.stretchOnCpu;
        handleReshape(W, H);

        std::vector<Snapshot> shots;
        size_t next = 0;
        for (int frame = 0; frame <= beats[std::size(beats) - 1].frame; ++frame) {
            testPlatform.millis += 40;
            if (frame == 300) {
                prefs.userMode = 1; // no automatic changes from here on
                prefs.screenClear = 0;
                prefs.fade = 0.05f;
            }
            if (frame == 330 || frame == 350) handleKey('x', 0, 0);
            if (frame >= 360 && frame < 420 && frame % 10 == 0)
                prefs.lightmapFlags = 1 << ((frame - 360) / 10);
            if (frame == 420) {
                prefs.lightmapFlags = 0;
                prefs.screenClear = 1; // text on a clean picture: at scale 1 it would smear
            }
            if (frame == 430 || frame == 434) handleKey('?', 0, 0);
            if (frame == 440) handleKey('`', 0, 0);
            if (frame == 470) handleMouseMove(W / 5, H / 2);
            handleDisplay();
            if (next < std::size(beats) && beats[next].frame == frame) {
                glBindFramebuffer(GL_FRAMEBUFFER, window);
                shots.push_back({beats[next].snapshot, OffscreenGl::readAll()});
                pictureBuffer.bind();
                ++next;
            }
        }
        stretchedOnCpu = pictureBuffer.stretchOnCpu;
        pictureBuffer.release();
        pictureBuffer.window = 0;
        pictureBuffer.setRenderScale(1);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(helperTarget));
        glDeleteFramebuffers(1, &plainWindow);
        glDeleteTextures(1, &colour);
        return shots;
    }
};

int channelDifference(const Rgba& a, const Rgba& b) {
    return std::max(
        {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// The window read back can hold more than the picture: beyond every snapshot being the same
// frame, the pictures must not be all one colour, or nothing was compared.
int distinctColours(const std::vector<Rgba>& pixels) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < pixels.size(); i += 97)
        seen.push_back(pixels[i].r << 16 | pixels[i].g << 8 | pixels[i].b);
    std::sort(seen.begin(), seen.end());
    return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

class SameFrames : public PictureWays, public ::testing::WithParamInterface<Way> {};

// Rounding may differ by one where two ways compute a colour differently. Beyond that only a
// few single pixels may differ: into a target of the window's byte order without depth, Mesa
// rasterizes polygons that cross the window's edge unclipped, so the inner edges of the
// swarm's big quads fall on slightly different pixels than where it clips them (the first
// way); measured: at most 4 such pixels a picture, none in the intro.
constexpr int StrayPixels = 12; // 0.01 % of the picture

// Every snapshot the same picture as the reference's, within rounding and StrayPixels.
void expectSameFrames(const std::vector<Snapshot>& reference, const std::vector<Snapshot>& shots) {
    ASSERT_EQ(shots.size(), std::size(beats));
    ASSERT_EQ(reference.size(), std::size(beats));
    for (size_t s = 0; s < shots.size(); ++s) {
        SCOPED_TRACE(shots[s].what);
        int off = 0, worst = 0;
        for (size_t i = 0; i < shots[s].pixels.size(); ++i) {
            const int d = channelDifference(shots[s].pixels[i], reference[s].pixels[i]);
            worst = std::max(worst, d);
            if (d > 1) ++off;
        }
        EXPECT_LE(off, StrayPixels) << "pixels off by more than 1 (worst " << worst << ")";
        EXPECT_GT(distinctColours(reference[s].pixels), 3);
    }
}

TEST_P(SameFrames, AsTheFirstWayPixelForPixel) {
    static const std::vector<Snapshot> first = run(firstWay);
    expectSameFrames(first, run(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Ways, SameFrames, ::testing::Values(bufferWay, windowWay),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name);
                         });

// Averages 2 x 2 blocks: one pixel of the half-size picture against the four it stands for.
std::vector<float> halved(const std::vector<Rgba>& pixels, int channel) {
    std::vector<float> out;
    for (int y = 0; y + 1 < H; y += 2)
        for (int x = 0; x + 1 < W; x += 2) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                const Rgba& p = pixels[(y + k / 2) * W + x + k % 2];
                sum += channel == 0 ? p.r : channel == 1 ? p.g : p.b;
            }
            out.push_back(sum / 4);
        }
    return out;
}

// Below scale 1 on a software renderer the copy into the window is stretched on the CPU: the
// frames are the ones the renderer's own stretch shows.
TEST_F(PictureWays, TheStretchOnTheCpuShowsTheFramesTheRenderersStretchShows) {
    const std::vector<Snapshot> renderers = run(halfByTheRenderer);
    const std::vector<Snapshot> cpu = run(halfWay);
    EXPECT_TRUE(stretchedOnCpu);
    expectSameFrames(renderers, cpu);
}

TEST_F(PictureWays, HalfScaleAgreesWithFullScaleAfterScaling) {
    const std::vector<Snapshot> full = run(bufferWay);
    const std::vector<Snapshot> half = run(halfWay);
    ASSERT_EQ(full.size(), half.size());
    for (size_t s = 0; s < full.size(); ++s) {
        SCOPED_TRACE(full[s].what);
        double sum = 0;
        int count = 0, far = 0;
        for (int c = 0; c < 3; ++c) {
            const std::vector<float> a = halved(full[s].pixels, c), b = halved(half[s].pixels, c);
            for (size_t i = 0; i < a.size(); ++i) {
                const float d = std::fabs(a[i] - b[i]);
                sum += d;
                if (d > 48) ++far;
                ++count;
            }
        }
        const double mean = sum / count;
        // Detail finer than two window pixels differs: quad edges (a half-size pixel is in
        // or out), the finest texels, the intro's lines and the gratings. Everything else must
        // agree on average within 3 % of the range, and no more than one value in fifty may
        // be off by more than a fifth of it.
        EXPECT_LT(mean, 8.0) << "mean difference per channel";
        EXPECT_LT(far, count / 50) << "values more than 48 apart of " << count;
    }
}
} // namespace

namespace {
// A window stand-in for the probe: the helper's RGBA8 target, whose swap the test chooses.
int swapsSeen = 0;
void keepingSwap() {
    ++swapsSeen;
}
// A swap that exchanges buffers: the new back buffer holds what the other one had.
void exchangingSwap() {
    ++swapsSeen;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}
// Exchanges whose other buffer happens to hold the first mark: only the second mark tells.
void staleSwap() {
    ++swapsSeen;
    glClearColor(0, 0, 0, 85 / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

class PictureHome : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        pictureBuffer.release();
        pictureBuffer.window = static_cast<unsigned>(target);
        screen = Screen{};
        screen.width = 256;
        screen.height = 256;
        swapsSeen = 0;
    }
    void TearDown() override {
        pictureBuffer.release();
        pictureBuffer.window = 0;
        pictureBuffer.setRenderScale(1);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    }
    static void fill(float r, float g, float b, float a) {
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    GLint target = 0;
};
} // namespace

TEST_F(PictureHome, ProbeTrustsOnlyAWindowThatKeepsBothMarks) {
    EXPECT_TRUE(pictureBuffer.probeWindow(keepingSwap));
    EXPECT_EQ(swapsSeen, 2);
    EXPECT_FALSE(pictureBuffer.probeWindow(exchangingSwap));
    EXPECT_FALSE(pictureBuffer.probeWindow(staleSwap));
}

TEST_F(PictureHome, ProbeRefusesAWindowWithoutAlpha) {
    GLuint fbo = 0, colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, 256, 256);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    pictureBuffer.window = fbo;
    EXPECT_FALSE(pictureBuffer.probeWindow(keepingSwap));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
}

// Drawing into the window, the window is the picture: black without alpha at the first
// frame and after a resize, kept as it is between frames of one size.
TEST_F(PictureHome, IntoTheWindowStartsBlackAndKeepsItsPixelsUntilAResize) {
    fill(0.3f, 0.6f, 0.9f, 0.5f);
    ASSERT_EQ(pictureBuffer.start(256, 256, true), 0);
    EXPECT_TRUE(pictureBuffer.drawsIntoWindow());
    EXPECT_FALSE(pictureBuffer.ready());
    pictureBuffer.beginFrame(screen);
    Rgba p = OffscreenGl::pixel(128, 128);
    EXPECT_EQ(p.r + p.g + p.b + p.a, 0);
    fill(1, 0, 0, 1);
    pictureBuffer.endFrame();
    pictureBuffer.beginFrame(screen);
    EXPECT_EQ(OffscreenGl::pixel(3, 3).r, 255) << "the last frame's picture is kept";
    EXPECT_EQ(screen.targetWidth, 0);
    screen.height = 200;
    pictureBuffer.beginFrame(screen);
    p = OffscreenGl::pixel(3, 3);
    EXPECT_EQ(p.r + p.a, 0) << "a new size starts black again";
    // At the new size the picture is kept again from frame to frame.
    fill(0, 1, 0, 1);
    pictureBuffer.endFrame();
    pictureBuffer.beginFrame(screen);
    EXPECT_EQ(OffscreenGl::pixel(3, 3).g, 255) << "a resized picture is kept";
    EXPECT_EQ(pictureBuffer.windowWidth, 256);
    EXPECT_EQ(pictureBuffer.windowHeight, 200);
    // A smaller scale set later takes the picture off the window at the next frame.
    pictureBuffer.setRenderScale(0.5f);
    pictureBuffer.beginFrame(screen);
    EXPECT_FALSE(pictureBuffer.drawsIntoWindow());
    EXPECT_EQ(pictureBuffer.width, 128);
    EXPECT_EQ(pictureBuffer.height, 100);
    EXPECT_EQ(screen.targetHeight, 100);
}

// Below scale 1 the window cannot hold the picture, whatever the probe said; the buffer is
// that share of the window, rounded, and the screen maps window pixels onto it.
TEST_F(PictureHome, RenderScaleSizesThePictureAndItsViewport) {
    struct Case {
        float scale;
        int w, h;
    };
    // Both ends of 0.25 to 1 and a step past each (taken as the nearest end); not a number is 1.
    const Case cases[] = {{0.5f, 128, 128}, {0.75f, 192, 192}, {0.1f, 64, 64},
                          {3, 256, 256},    {0.25f, 64, 64},   {0.24f, 64, 64},
                          {1, 256, 256},    {1.01f, 256, 256}, {std::nanf(""), 256, 256},
                          {0.4f, 102, 102}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        pictureBuffer.setRenderScale(c.scale);
        ASSERT_EQ(pictureBuffer.start(256, 256, true), 0);
        EXPECT_EQ(pictureBuffer.drawsIntoWindow(), c.w == 256);
        if (c.w == 256) continue;
        pictureBuffer.beginFrame(screen);
        EXPECT_EQ(pictureBuffer.width, c.w);
        EXPECT_EQ(pictureBuffer.height, c.h);
        screen.setLetterbox(6); // 30 % of 256 off each end: 76 to 179 in window pixels
        screen.applyViewport();
        GLint v[4] = {};
        glGetIntegerv(GL_VIEWPORT, v);
        EXPECT_EQ(v[2], c.w);
        EXPECT_NEAR(v[1], 76.0 * c.h / 256, 0.5);
        EXPECT_NEAR(v[1] + v[3], 179.0 * c.h / 256, 0.5);
        screen.setLetterbox(0);
        pictureBuffer.release();
    }
}

// Below scale 1 the picture goes to the window, scaled up, before the text; a fade over the
// whole frame then darkens the window and the picture alike.
TEST_F(PictureHome, WindowLayerShowsThePictureScaledAndFadesBoth) {
    pictureBuffer.setRenderScale(0.5f);
    ASSERT_EQ(pictureBuffer.start(256, 256, false), 0);
    pictureBuffer.beginFrame(screen);
    screen.setLetterbox(0);
    screen.applyViewport();
    screen.setOrtho();
    glDisable(GL_BLEND);
    glColor4f(0, 1, 0, 1);
    glRectf(0, 0, 128, 256); // the left half of the window, in window pixels
    pictureBuffer.beginWindowLayer(screen);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, target);
    EXPECT_EQ(OffscreenGl::pixel(60, 128).g, 255);
    EXPECT_EQ(OffscreenGl::pixel(200, 128).g, 0);
    // Linear filtering: the edge's two window pixels fall between the picture's two colours.
    EXPECT_GT(OffscreenGl::pixel(127, 128).g, 0);
    EXPECT_LT(OffscreenGl::pixel(127, 128).g, 255);
    pictureBuffer.fadePicture(screen, 0.5f);
    pictureBuffer.endFrame();
    EXPECT_EQ(OffscreenGl::pixel(60, 128).g, 255) << "the fade of the window is its own draw";
    glBindFramebuffer(GL_FRAMEBUFFER, pictureBuffer.framebuffer);
    EXPECT_NEAR(OffscreenGl::pixel(30, 64).g, 128, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

// A new render scale for the same window carries the picture over, scaled, whichever home it
// moves between: buffer to buffer, the window to a buffer, and back into a window that keeps
// its picture (a window that does not keep the buffer at scale 1).
TEST_F(PictureHome, NewScaleCarriesThePictureOver) {
    // Left half green and opaque, right half red at half alpha, in the picture's own pixels.
    auto paint = [&] {
        pictureBuffer.beginFrame(screen);
        const int w = pictureBuffer.width, h = pictureBuffer.height;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, w / 2, h);
        fill(0, 1, 0, 1);
        glScissor(w / 2, 0, w - w / 2, h);
        fill(1, 0, 0, 0.5f);
        glDisable(GL_SCISSOR_TEST);
        pictureBuffer.endFrame();
    };
    // What the picture holds now, read where it lives, at a quarter and three quarters across.
    auto expectPainted = [&](const char* where) {
        SCOPED_TRACE(where);
        glBindFramebuffer(GL_FRAMEBUFFER, pictureBuffer.ready() ? pictureBuffer.framebuffer
                                                                : static_cast<GLuint>(target));
        const int w = pictureBuffer.width, h = pictureBuffer.height;
        const Rgba left = OffscreenGl::pixel(w / 4, h / 2),
                   right = OffscreenGl::pixel(3 * w / 4, h / 2);
        EXPECT_EQ(left.g, 255);
        EXPECT_EQ(left.a, 255);
        EXPECT_EQ(right.r, 255);
        EXPECT_NEAR(right.a, 128, 1);
        EXPECT_EQ(right.g, 0);
    };
    struct Step {
        float scale;
        bool intoWindow;
        int side;
    };
    struct Run {
        bool windowKeeps;
        Step steps[3];
    };
    const Run runs[] = {
        {false, {{0.5f, false, 128}, {0.75f, false, 192}, {1, false, 256}}},
        {true, {{0.5f, false, 128}, {0.35f, false, 90}, {1, true, 256}}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.windowKeeps);
        pictureBuffer.setRenderScale(1);
        ASSERT_EQ(pictureBuffer.start(256, 256, run.windowKeeps), 0);
        paint();
        for (const Step& step : run.steps) {
            SCOPED_TRACE(step.scale);
            pictureBuffer.setRenderScale(step.scale);
            pictureBuffer.beginFrame(screen);
            EXPECT_EQ(pictureBuffer.drawsIntoWindow(), step.intoWindow);
            EXPECT_EQ(pictureBuffer.ready(), !step.intoWindow);
            EXPECT_EQ(pictureBuffer.width, step.side);
            expectPainted("carried over");
            pictureBuffer.endFrame();
            // What else the window shows on top (text) is not the picture.
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
            fill(0, 0, 1, 1);
        }
        pictureBuffer.release();
    }
}

// The same stretch at any ratio of sizes, at the edges and with the window's alpha or without,
// on the hardest picture there is: every texel unlike its neighbours in every channel. The
// stretch rounds twice (each row, then between rows), the renderer once, so a few values may
// be two steps apart here; smooth pictures stay within one (above).
TEST_F(PictureHome, TheStretchOnTheCpuShowsWhatTheRenderersStretchShows) {
    struct Case {
        int w, h;
        float scale;
        GLenum windowFormat;
    };
    const Case cases[] = {
        {256, 256, 0.35f, GL_RGBA8}, {300, 200, 0.7f, GL_RGBA8}, {257, 131, 0.5f, GL_RGBA8},
        {640, 360, 0.85f, GL_RGB8},  {203, 97, 0.36f, GL_RGB8},  {400, 2, 0.5f, GL_RGBA8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.scale
                                        << (c.windowFormat == GL_RGB8 ? " without alpha" : ""));
        GLuint window = 0, colour = 0;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, c.windowFormat, c.w, c.h);
        glGenFramebuffers(1, &window);
        glBindFramebuffer(GL_FRAMEBUFFER, window);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        pictureBuffer.window = window;
        pictureBuffer.setRenderScale(c.scale);
        ASSERT_EQ(pictureBuffer.start(c.w, c.h, false), 0);
        const int pw = pictureBuffer.width, ph = pictureBuffer.height;
        ASSERT_LT(pw * ph, c.w * c.h);
        // Texels that change from one to the next in every channel, alpha too.
        std::vector<uint8_t> texels(static_cast<size_t>(pw) * ph * 4);
        uint32_t seed = 12345;
        for (uint8_t& t : texels) {
            seed = seed * 1664525u + 1013904223u;
            t = static_cast<uint8_t>(seed >> 24);
        }
        glBindTexture(GL_TEXTURE_2D, pictureBuffer.colourTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);

        auto shown = [&](bool onCpu) {
            pictureBuffer.stretchOnCpu = onCpu;
            glBindFramebuffer(GL_FRAMEBUFFER, window);
            glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
            glClear(GL_COLOR_BUFFER_BIT);
            pictureBuffer.present(window);
            std::vector<Rgba> out(static_cast<size_t>(c.w) * c.h);
            glBindFramebuffer(GL_FRAMEBUFFER, window);
            glReadPixels(0, 0, c.w, c.h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
            return out;
        };
        shown(false); // the first copy is drawn as a quad; the stretches come after it
        const std::vector<Rgba> renderers = shown(false);
        const std::vector<Rgba> cpu = shown(true);
        EXPECT_TRUE(pictureBuffer.stretchOnCpu) << "the stretch on the CPU was given up";
        int off = 0, worst = 0;
        for (size_t i = 0; i < cpu.size(); ++i) {
            const int d = channelDifference(cpu[i], renderers[i]);
            worst = std::max(worst, d);
            if (d > 1) ++off;
        }
        EXPECT_LE(worst, 2);
        EXPECT_LE(off, static_cast<int>(cpu.size() / 100)) << "pixels off by 2";
        EXPECT_GT(distinctColours(cpu), 3);

        pictureBuffer.release();
        pictureBuffer.stretchOnCpu = false;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glDeleteFramebuffers(1, &window);
        glDeleteRenderbuffers(1, &colour);
    }
}
