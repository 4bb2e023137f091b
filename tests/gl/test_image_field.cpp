// The image swarm and its textured quad on real GL: how many quads it draws, the colour
// rows and the lightmap boost in pixel values, the alpha-test rows, texture repeat, and
// the state it leaves.
#include <GL/gl.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/singletons.h"
#include "core/random.h"
#include "quad_feedback.h"
#include "support/gl_context.h"
#include "support/param_name.h"
#include "support/wired_world.h"

namespace {

constexpr float Pi = 3.14159265f;
// Phases that put sin(10 * phase) at its top (1) or middle (0).
constexpr float PhaseTop = Pi / 20;
constexpr float PhaseMiddle = 0;

bool on(GLenum cap) {
    return glIsEnabled(cap) == GL_TRUE;
}

void setTexture(Texture& t, const std::vector<uint8_t>& rgba, int w, int h, GLint filter) {
    t.bind();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

class SwarmGl : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        saved_ = context;
        wireContext();
        prefs.applyDefaults();
        // A scene step's lightmap (left by an earlier test) would boost every colour.
        prefs.lightmapFlags = 0;
        screen.width = 256;
        screen.height = 256;
        seedRandom(11);
        field.initBanks();
        field.musicStarted = 1;
        // Colours as given and fully opaque, whatever the factors are in the table.
        prefs.blendFunc0 = 1; // GL_ONE
        prefs.blendFunc1 = 0; // GL_ZERO
        prefs.colorAlpha = 1;
        setTexture(white, {255, 255, 255, 255}, 1, 1, GL_NEAREST);
    }
    void TearDown() override { context = saved_; }

    // Every image centred and covering the whole target, colour and alpha signals at 1.
    void fillTheTarget() {
        for (int i = 0; i < 30; ++i) {
            field.placeBank.phase[3 * i] = PhaseMiddle;
            field.placeBank.phase[3 * i + 1] = PhaseMiddle;
            field.placeBank.phase[3 * i + 2] = PhaseMiddle;
            field.shapeBank.phase[3 * i] = PhaseTop;
            field.shapeBank.phase[3 * i + 1] = PhaseTop;
            field.shapeBank.phase[3 * i + 2] = PhaseTop;
            for (int k = 0; k < 3; ++k)
                field.colorBank.phase[3 * i + k] = PhaseTop;
        }
    }

    ImageField field;
    Texture white;
    AppContext* saved_ = nullptr;
};

} // namespace

struct CountCase {
    int imageCount;
    int quads;
};

std::string nameOf(const CountCase& c) {
    return "Count" + namePart(c.imageCount);
}
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class SwarmCount : public SwarmGl, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SwarmCount, DrawsOneQuadPerImage) {
    const CountCase c = GetParam();
    // Everything the swarm can reach lies inside this volume, so nothing is clipped away.
    glMatrixMode(GL_PROJECTION);
    glOrtho(-8, 8, -8, 8, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 30; ++i) {
        // Sizes well away from zero, so that no quad degenerates.
        field.shapeBank.phase[3 * i] = PhaseTop;
        field.shapeBank.phase[3 * i + 1] = PhaseTop;
    }
    prefs.imageCount = c.imageCount;
    // Feedback may return a quad whole or as two triangles; the capture puts them back together.
    EXPECT_EQ(captureQuads([this] { field.draw(); }).size(), static_cast<size_t>(c.quads));
}

INSTANTIATE_TEST_SUITE_P(Counts, SwarmCount,
                         ::testing::Values(CountCase{1, 1}, CountCase{30, 30}, CountCase{7, 7},
                                           CountCase{0, 1}, CountCase{-4, 1}, CountCase{31, 30},
                                           CountCase{1000, 30}),
                         CaseName());

struct ColourCase {
    int imageOption;
    int lightmapFlags;
    float red, green, blue;
    int expectR, expectG, expectB;
};

std::string nameOf(const ColourCase& c) {
    return "Option" + namePart(c.imageOption) + "_Lightmap" + namePart(c.lightmapFlags) + "_Rgb" +
           namePart(c.red) + "_" + namePart(c.green) + "_" + namePart(c.blue);
}
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class SwarmColour : public SwarmGl, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(SwarmColour, RowFactorsAndBoostInPixels) {
    const ColourCase c = GetParam();
    fillTheTarget();
    prefs.imageCount = 1;
    prefs.imageOption = c.imageOption;
    prefs.lightmapFlags = c.lightmapFlags;
    prefs.colorRed = c.red;
    prefs.colorGreen = c.green;
    prefs.colorBlue = c.blue;
    white.bind();
    field.draw();
    const Rgba p = OffscreenGl::pixel(128, 128);
    EXPECT_NEAR(p.r, c.expectR, 1);
    EXPECT_NEAR(p.g, c.expectG, 1);
    EXPECT_NEAR(p.b, c.expectB, 1);
    EXPECT_EQ(p.a, 255);
}

// 0.4 of 255 is 102; row 9 scales by 0.75, 1 and 2; a lightmap (on, or off but
// remembered as negative) adds 10 per cent; OpenGL clamps at 255.
INSTANTIATE_TEST_SUITE_P(
    Rows, SwarmColour,
    ::testing::Values(ColourCase{0, 0, 0.4f, 0.4f, 0.4f, 102, 102, 102},
                      ColourCase{9, 0, 0.4f, 0.4f, 0.4f, 77, 102, 204},
                      ColourCase{9, 3, 0.4f, 0.4f, 0.4f, 84, 112, 224},
                      ColourCase{9, -2, 0.4f, 0.4f, 0.4f, 84, 112, 224},
                      ColourCase{0, 1, 0.4f, 0.4f, 0.4f, 112, 112, 112},
                      ColourCase{9, 0, 0.2f, 0.2f, 0.6f, 38, 51, 255},
                      ColourCase{21, 0, 0.4f, 0.4f, 0.4f, 102, 102, 102},  // clamped to 10
                      ColourCase{-3, 0, 0.4f, 0.4f, 0.4f, 102, 102, 102}), // clamped to 0
    CaseName());

TEST_F(SwarmGl, AlphaTestRowsDropTransparentTexels) {
    // A texture that is white but fully transparent: only the rows without an alpha test
    // write it (the blend copies the source as it is).
    Texture clear;
    setTexture(clear, {255, 255, 255, 0}, 1, 1, GL_NEAREST);
    fillTheTarget();
    prefs.imageCount = 1;
    prefs.colorRed = prefs.colorGreen = prefs.colorBlue = 1;
    for (int option = 0; option <= 10; ++option) {
        glClear(GL_COLOR_BUFFER_BIT);
        prefs.imageOption = option;
        clear.bind();
        field.draw();
        const bool tested = option == 4 || option == 5 || option == 6 || option == 10;
        EXPECT_EQ(OffscreenGl::pixel(128, 128).g, tested ? 0 : 255) << option;
        EXPECT_FALSE(on(GL_ALPHA_TEST)) << option;
    }
}

TEST_F(SwarmGl, LeavesBlendTextureAndAlphaTestOffAndDepthWritesOn) {
    prefs.imageOption = 10;
    glDepthMask(GL_FALSE);
    field.draw();
    EXPECT_FALSE(on(GL_BLEND));
    EXPECT_FALSE(on(GL_TEXTURE_2D));
    EXPECT_FALSE(on(GL_ALPHA_TEST));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ZERO);
}

TEST_F(SwarmGl, DepthIsNotWrittenWhileTheSwarmDraws) {
    fillTheTarget();
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    field.draw();
    float depth = 0;
    glReadPixels(128, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
    EXPECT_GT(OffscreenGl::pixel(128, 128).r, 0);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(SwarmGl, ObjectSizeScalesTheSwarmAboutTheCentre) {
    // One image centred, half-size 1.48 (the middle of its range): objectSize 0.5 puts its
    // edge at 0.74 of the half-width of the target.
    fillTheTarget();
    field.shapeBank.phase[0] = PhaseMiddle;
    field.shapeBank.phase[1] = PhaseMiddle;
    prefs.imageCount = 1;
    prefs.objectSize = 0.5f;
    prefs.colorRed = 1;
    field.draw();
    const int edge = static_cast<int>(128 + 0.74f * 128);
    EXPECT_GT(OffscreenGl::pixel(edge - 3, 128).r, 0);
    EXPECT_EQ(OffscreenGl::pixel(edge + 3, 128).r, 0);
    EXPECT_EQ(OffscreenGl::pixel(128, edge + 3).r, 0);
}

TEST_F(SwarmGl, WideScreenSpreadsXAndColoursKeepTheirFloor) {
    // A screen twice as wide as high, every signal a quarter or three quarters of the way
    // up its range (sin at -0.5 or 0.5), where the read-outs' constants show.
    constexpr float PhaseQuarter = -Pi / 60, PhaseThreeQuarters = Pi / 60;
    screen.width = 512;
    screen.height = 256;
    glMatrixMode(GL_PROJECTION);
    glOrtho(-8, 8, -8, 8, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    field.placeBank.phase[0] = PhaseThreeQuarters;
    field.placeBank.phase[1] = PhaseThreeQuarters;
    field.placeBank.phase[2] = PhaseThreeQuarters;
    field.shapeBank.phase[0] = PhaseQuarter;
    field.shapeBank.phase[1] = PhaseQuarter;
    field.shapeBank.phase[2] = PhaseQuarter;
    // Each colour at its own place in its range and with its own factor, so that no two
    // channels can trade places unseen.
    field.colorBank.phase[0] = PhaseQuarter;
    field.colorBank.phase[1] = PhaseThreeQuarters;
    field.colorBank.phase[2] = PhaseMiddle;
    prefs.imageCount = 1;
    prefs.objectSize = 1;
    prefs.colorRed = 1;
    prefs.colorGreen = 0.8f;
    prefs.colorBlue = 0.6f;
    prefs.colorAlpha = 0.5f;
    const std::vector<Quad> quads = captureQuads([this] { field.draw(); });
    ASSERT_EQ(quads.size(), 1u);
    const Quad& q = quads[0];
    // x = 0.5 times the aspect 2, y = 0.5; the ortho view puts world 0 at pixel 128, 16 a side.
    EXPECT_NEAR((q[0].x + q[2].x) / 2, 128 + 1.0f * 16, 0.05f);
    EXPECT_NEAR((q[0].y + q[2].y) / 2, 128 + 0.5f * 16, 0.05f);
    // Half-sizes 0.25 of 3, less 0.02: 0.73 units a side.
    EXPECT_NEAR(q[2].x - q[0].x, 2 * 0.73f * 16, 0.05f);
    EXPECT_NEAR(q[2].y - q[0].y, 2 * 0.73f * 16, 0.05f);
    // Colours from 0.1 to 1.0: red a quarter of the way (0.325), green three quarters
    // (0.775 of 0.8), blue half way (0.55 of 0.6). Alpha a quarter of the way from 0.05 to 1
    // (0.2875), of 0.5. The depth 0.75 of the way from -0.5 to 0.5 (0.25), which the ortho
    // view's -2 to 2 puts at 0.4375 of the depth range.
    for (const Vertex& v : q) {
        EXPECT_NEAR(v.r, 0.325f, 0.002f);
        EXPECT_NEAR(v.g, 0.775f * 0.8f, 0.002f);
        EXPECT_NEAR(v.b, 0.55f * 0.6f, 0.002f);
        EXPECT_NEAR(v.a, 0.2875f * 0.5f, 0.002f);
        EXPECT_NEAR(v.z, 0.4375f, 0.001f);
    }
}

TEST_F(SwarmGl, FirstDrawStartsTheMusicOnce) {
    field.musicStarted = 0;
    field.draw();
    EXPECT_EQ(field.musicStarted, 1);
}

struct RepeatCase {
    float scaleU, offsetU;
    // Texel colour (0 red, 1 blue) at x = 32, 96, 160, 224.
    int expected[4];
};

std::string nameOf(const RepeatCase& c) {
    return "Scale" + namePart(c.scaleU) + "_Offset" + namePart(c.offsetU);
}
void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class TessQuadRepeat : public GlTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(TessQuadRepeat, TextureWindowStretchesAndShifts) {
    const RepeatCase c = GetParam();
    Texture stripes;
    setTexture(stripes, {255, 0, 0, 255, 0, 0, 255, 255}, 2, 1, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    TessQuad quad;
    quad.texScaleU = c.scaleU;
    quad.texOffsetU = c.offsetU;
    const float c0[3] = {-1, -1, 0}, c1[3] = {1, -1, 0}, c2[3] = {1, 1, 0}, c3[3] = {-1, 1, 0};
    quad.drawQuad(c0, c1, c2, c3);
    glDisable(GL_TEXTURE_2D);
    const int xs[4] = {32, 96, 160, 224};
    for (int k = 0; k < 4; ++k) {
        const Rgba p = OffscreenGl::pixel(xs[k], 128);
        EXPECT_EQ(p.r, c.expected[k] == 0 ? 255 : 0) << xs[k];
        EXPECT_EQ(p.b, c.expected[k] == 1 ? 255 : 0) << xs[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TessQuadRepeat,
                         ::testing::Values(RepeatCase{1, 0, {0, 0, 1, 1}},
                                           RepeatCase{2, 0, {0, 1, 0, 1}},    // tiles twice
                                           RepeatCase{0, 0, {0, 0, 0, 0}},    // left column
                                           RepeatCase{1, 0.5f, {1, 1, 0, 0}}, // shifted
                                           RepeatCase{0.5f, 0.5f, {1, 1, 1, 1}}),
                         CaseName());

TEST_F(GlTest, TessQuadStretchesOnlyTheFarEdges) {
    // A 2 x 2 texture: red, green on the bottom row, blue, white on the top.
    Texture checker;
    setTexture(checker, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, 2, 2,
               GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    TessQuad quad;
    quad.texScaleV = 2;
    quad.texWindow[0] = 0.5f;
    quad.texWindow[1] = 0.5f;
    const float c0[3] = {-1, -1, 0}, c1[3] = {1, -1, 0}, c2[3] = {1, 1, 0}, c3[3] = {-1, 1, 0};
    quad.drawQuad(c0, c1, c2, c3);
    glDisable(GL_TEXTURE_2D);
    // s runs 0.5..1 (the second column); t runs 0.5..2, the bottom edge unstretched:
    // the top row, then the bottom row, then the top row again.
    const int ys[3] = {32, 128, 200};
    const bool white[3] = {true, false, true};
    for (int k = 0; k < 3; ++k) {
        const Rgba p = OffscreenGl::pixel(128, ys[k]);
        EXPECT_EQ(p.g, 255) << ys[k];
        EXPECT_EQ(p.r, white[k] ? 255 : 0) << ys[k];
        EXPECT_EQ(p.b, white[k] ? 255 : 0) << ys[k];
    }
}
