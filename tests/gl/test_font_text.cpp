// Bitmap-font text in real GL: the glyph quads (captured with GL's feedback mode), the cell
// each byte shows, the effects, the state drawText leaves and the brightness in pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/frame_clock.h"
#include "core/oscillator_bank.h"
#include "core/random.h"
#include "core/screen.h"
#include "quad_feedback.h"
#include "support/gl_context.h"
#include "text/text_label.h"
#include "textures/texture.h"

namespace {

// A 256 x 256 luminance-alpha font whose cells 0..127 each have their own grey
// (cell c: 255 - 2c), fully opaque; or one white everywhere.
void uploadFont(Texture& font, bool numbered) {
    // Two bytes a texel, luminance then alpha.
    std::vector<unsigned char> texels(256 * 256 * 2);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Rows run bottom-up in GL; cell row 0 is the top of the image.
            const int cell = (7 - y / 32) * 16 + x / 16;
            // A cell is 16 texels wide and 32 high, 16 to a row and 8 rows. Cell 33 is column 1 of
            // row 2, so it fills x 16 to 31 and y 160 to 191.
            unsigned char* p = &texels[(y * 256 + x) * 2];
            // Cell 127 gets 1, so the grey never wraps and each of the 128 cells keeps its own
            // value; cell 33 gets 189.
            p[0] = numbered ? static_cast<unsigned char>(255 - 2 * cell) : 255;
            p[1] = 255;
        }
    }
    // The upload and the filters act on the bound texture, so the bind comes first.
    font.bind();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, 256, 256, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, texels.data());
    // GL's default minifying filter wants mipmaps, and with only level 0 uploaded the texture
    // would be incomplete. Nearest sampling also keeps the greys of neighbouring cells from
    // mixing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

class FontTextTest : public GlTest {
  protected:
    void SetUp() override {
        // The base goes first: the GL calls below need a current context.
        GlTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        // glOrtho multiplies the current matrix, so it has to start from the identity.
        glLoadIdentity();
        glOrtho(0, 256, 0, 256, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        clock.now = 3.25f;
        bank.init(8);
        bank.advance(0.5f, 1.0f);
        // The wiring holds addresses, so a test may upload another font or change a phase
        // afterwards and its labels see it.
        wiring = TextWiring{&font, &clock, &bank, &screen};
        uploadFont(font, true);
    }

    // In feedback mode GL returns vertices and writes no pixels, so the tests that read pixels
    // call drawText directly. The vertices come back after clipping: text captured here must lie
    // inside 0 to 256 or its corners change.
    std::vector<Quad> capture(TextLabel& label, const char* s, float x, float y, float size) {
        return captureQuads([&] { label.drawText(s, x, y, size); });
    }

    Texture font;
    FrameClock clock;
    OscillatorBank bank{2.0f, 0.1f, 1.0f};
    Screen screen;
    TextWiring wiring;
};

// One texel is 1/256, about 0.004, so a cell edge off by a single texel fails the 1e-6 bound.
void expectVertex(const Vertex& v, float x, float y, float s, float t) {
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
    EXPECT_NEAR(v.s, s, 1e-6);
    EXPECT_NEAR(v.t, t, 1e-6);
}

// The position given is the first glyph's centre: at size 10 the quad spans 95 to 105 and 40 to
// 60. Corners run bottom left, bottom right, top right, top left, and the default slant shifts the
// top two 3 pixels right.
TEST_F(FontTextTest, TwoCharactersGiveTwoSlantedQuadsNinePixelsApart) {
    TextLabel label;
    label.wiring = &wiring;
    // 'A' is byte 65, and 65 - 32 = 33. Column 1 gives s from 1/16 to 2/16; row 2 from the top
    // gives t from 1 - 3/8 to 1 - 2/8.
    const std::vector<Quad> quads = capture(label, "AB", 100, 50, 10);
    ASSERT_EQ(quads.size(), 2u);
    ASSERT_EQ(quads[0].size(), 4u);
    ASSERT_EQ(quads[1].size(), 4u);
    // A: cell 33, column 1, row 2.
    expectVertex(quads[0][0], 95, 40, 0.0625f, 0.625f);
    expectVertex(quads[0][1], 105, 40, 0.125f, 0.625f);
    expectVertex(quads[0][2], 108, 60, 0.125f, 0.75f);
    expectVertex(quads[0][3], 98, 60, 0.0625f, 0.75f);
    // B: the next cell, 9 pixels further right.
    expectVertex(quads[1][0], 104, 40, 0.125f, 0.625f);
    expectVertex(quads[1][1], 114, 40, 0.1875f, 0.625f);
    expectVertex(quads[1][2], 117, 60, 0.1875f, 0.75f);
    expectVertex(quads[1][3], 107, 60, 0.125f, 0.75f);
    EXPECT_STREQ(label.text, "AB");
}

// A space is not skipped: it gives a quad like other characters. Two opposite corners are enough
// to fix the cell's ranges in s and t.
TEST_F(FontTextTest, SpaceShowsTheTopLeftCell) {
    TextLabel label;
    label.wiring = &wiring;
    const std::vector<Quad> quads = capture(label, " ", 50, 50, 10);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(quads[0].size(), 4u);
    expectVertex(quads[0][0], 45, 40, 0, 0.875f);
    expectVertex(quads[0][2], 58, 60, 0.0625f, 1.0f);
}

TEST_F(FontTextTest, EffectsOffLeaveTheGeometryAloneWhateverTheirSettings) {
    TextLabel plain;
    plain.wiring = &wiring;
    const std::vector<Quad> expected = capture(plain, "Hello", 60, 80, 12);
    TextLabel styled;
    styled.wiring = &wiring;
    // Only amounts, speeds and spacing are set; tiltOn, driftOn and waveOn keep their defaults.
    styled.tiltSpeedX = styled.tiltAmountY = 3;
    styled.driftAmountX = styled.driftSpeedY = 2.5f;
    styled.waveAmountX = styled.waveSpacing = 4;
    const std::vector<Quad> got = capture(styled, "Hello", 60, 80, 12);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t q = 0; q < got.size(); ++q)
        for (size_t v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(got[q][v].x, expected[q][v].x);
            EXPECT_FLOAT_EQ(got[q][v].y, expected[q][v].y);
        }
}

TEST_F(FontTextTest, TiltTurnsEveryGlyphTheSameWayAndKeepsItsCentre) {
    TextLabel label;
    label.wiring = &wiring;
    label.tiltOn = 1;
    label.slant = 0;
    const std::vector<Quad> quads = capture(label, "ABC", 60, 80, 20);
    ASSERT_EQ(quads.size(), 3u);
    // Without tilt each edge would be 20 wide at size 20, and each side 40 high, hence the sums of
    // 40 and 80 below.
    const float bottom = quads[0][1].x - quads[0][0].x;
    const float top = quads[0][2].x - quads[0][3].x;
    // Without a visible tilt the comparisons below would hold for untouched glyphs too.
    EXPECT_GT(std::fabs(top - bottom), 0.01f) << "the bank's phase gives a visible tilt";
    EXPECT_NEAR(top + bottom, 40, 1e-3) << "one edge narrows by what the other widens";
    for (const Quad& q : quads) {
        ASSERT_EQ(q.size(), 4u);
        EXPECT_NEAR(q[1].x - q[0].x, bottom, 1e-3);
        EXPECT_NEAR(q[2].x - q[3].x, top, 1e-3);
        const float left = q[3].y - q[0].y;
        const float right = q[2].y - q[1].y;
        EXPECT_NEAR(left + right, 80, 1e-3);
    }
}

TEST_F(FontTextTest, DriftMovesTheLineAndTiltTurnsTheGlyphByTheirShares) {
    // Oscillators 1 to 4 at sin(100 x phase) = 0.5, -0.5, 0.5, -0.5: a fifth of the size
    // times those for the tilt, half the size times them for the drift.
    constexpr float Sixth = 3.14159265f / 6;
    // The phase is multiplied by 100 before the sine, hence the division: sin(pi / 6) = 0.5. These
    // writes replace what SetUp's advance left.
    bank.phase[1] = Sixth / 100;
    bank.phase[2] = -Sixth / 100;
    bank.phase[3] = Sixth / 100;
    bank.phase[4] = -Sixth / 100;
    TextLabel label;
    label.wiring = &wiring;
    label.tiltOn = 1;
    label.driftOn = 1;
    label.slant = 0;
    const std::vector<Quad> quads = capture(label, "A", 100, 100, 20);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(quads[0].size(), 4u);
    // Drift (5, -5) puts the glyph's centre at (105, 95); tilt a = 2, b = -2 on a
    // 20 x 40 glyph.
    expectVertex(quads[0][0], 97, 77, 0.0625f, 0.625f);
    // Untilted, this corner would be at (115, 75); the tilt takes 2 from each coordinate. The
    // bottom left corner gains 2 in each, from (95, 75) to (97, 77).
    expectVertex(quads[0][1], 113, 73, 0.125f, 0.625f);
    expectVertex(quads[0][2], 117, 117, 0.125f, 0.75f);
    expectVertex(quads[0][3], 93, 113, 0.0625f, 0.75f);
}

TEST_F(FontTextTest, WaveKeepsEveryGlyphBetweenThreeEighthsAndNineEighthsWide) {
    TextLabel label;
    label.wiring = &wiring;
    label.waveOn = 1;
    label.waveAmountX = 2;
    const std::vector<Quad> quads = capture(label, "abcdefghijklmnop", 20, 128, 10);
    ASSERT_EQ(quads.size(), 16u);
    float narrowest = 1e9f, widest = 0;
    for (const Quad& q : quads) {
        // Measured along the bottom edge, so the default slant plays no part. The bounds come to
        // 7.5 and 22.5.
        const float w = q[1].x - q[0].x;
        EXPECT_GE(w, 0.375f * 2 * 10 - 1e-3f);
        EXPECT_LE(w, 1.125f * 2 * 10 + 1e-3f);
        narrowest = std::min(narrowest, w);
        widest = std::max(widest, w);
    }
    EXPECT_GT(widest - narrowest, 0.5f) << "the wave travels along the string";
}

TEST_F(FontTextTest, StateAfterDrawingIsWhatTheTextLeavesBehind) {
    // These differ from the values expected after the text, so a pass shows that drawText set
    // them.
    glAlphaFunc(GL_LESS, 0.7f);
    glBlendFunc(GL_ONE, GL_ZERO);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDepthMask(GL_TRUE);
    TextLabel label;
    label.wiring = &wiring;
    label.alphaTestOn = 1;
    label.blendOn = 1;
    // The state is not set again between the passes: the empty string must keep what "Text" left.
    for (const char* s : {"Text", ""}) {
        SCOPED_TRACE(s);
        label.drawText(s, 30, 30, 10);
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        GLint func = 0;
        // GL clamps the reference to 0 to 1, so -1 can't be mistaken for its answer.
        GLfloat ref = -1;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
        glGetFloatv(GL_ALPHA_TEST_REF, &ref);
        EXPECT_EQ(func, GL_GREATER);
        EXPECT_EQ(ref, 0.0f);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(src, GL_SRC_ALPHA);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites, GL_TRUE);
        // This query writes two values, front and back.
        GLint modes[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], GL_LINE) << "the scene's polygon mode comes back";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(FontTextTest, AlphaTestAndBlendOffLeaveTheCallersSettings) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_LESS, 0.7f);
    glEnable(GL_BLEND);
    // A source factor of GL_ONE differs from the GL_SRC_ALPHA that a label with blendOn set
    // leaves.
    glBlendFunc(GL_ONE, GL_ONE);
    TextLabel label;
    label.wiring = &wiring;
    label.drawText("Text", 30, 30, 10);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint func = 0, src = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetIntegerv(GL_BLEND_SRC, &src);
    EXPECT_EQ(func, GL_LESS);
    EXPECT_EQ(src, GL_ONE);
}

TEST_F(FontTextTest, PolygonModeLinesStillDrawsSolidGlyphs) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    uploadFont(font, false);
    TextLabel label;
    label.wiring = &wiring;
    label.slant = 0;
    label.drawText("A", 100, 100, 40);
    // The glyph spans 80 to 120 and 60 to 140, so its nearest edge is 20 pixels away and an
    // outline would not reach this pixel.
    const Rgba inside = OffscreenGl::pixel(100, 100);
    EXPECT_EQ(inside.r, 255) << "the glyph's middle is filled, not outlined";
}

TEST_F(FontTextTest, BrightnessHalvesTheColourButNotTheAlpha) {
    uploadFont(font, false);
    TextLabel label;
    label.wiring = &wiring;
    label.setColour(1, 1, 0);
    label.brightness = 0.5f;
    label.slant = 0;
    label.drawText("A", 100, 100, 40);
    const Rgba p = OffscreenGl::pixel(100, 100);
    // Half of 255 is 127.5, which may round either way.
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.g, 128, 1);
    EXPECT_EQ(p.b, 0);
    EXPECT_EQ(p.a, 255);
    // Ten pixels above the glyph's top edge at 140, where the background must stay black.
    const Rgba outside = OffscreenGl::pixel(100, 150);
    EXPECT_EQ(outside.r, 0);
}

// The grey at a glyph's middle names the cell it was cut from.
TEST_F(FontTextTest, EachByteShowsItsCellAndHighBytesRepeatTheFirstCells) {
    // The cell is the byte less 32, wrapped to 0 to 127: 200 gives 168, then 40; 5 gives -27, then
    // 101.
    const struct {
        unsigned char byte;
        int cell;
    } cases[] = {{' ', 0}, {'A', 33}, {'~', 94}, {200, 40}, {5, 101}, {255, 95}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        // Otherwise a case that drew nothing would read the glyph before it.
        glClear(GL_COLOR_BUFFER_BIT);
        TextLabel label;
        label.wiring = &wiring;
        label.slant = 0;
        // Where char is signed, 200 is stored as -56 and 255 as -1, and they must still find cells
        // 40 and 95.
        const char s[2] = {static_cast<char>(c.byte), 0};
        label.drawText(s, 128, 128, 64);
        // The exact match relies on the label's default colour and brightness leaving the texel's
        // grey as it is: 'A' reads 189.
        EXPECT_EQ(OffscreenGl::pixel(128, 128).r, 255 - 2 * c.cell);
    }
}

} // namespace
