// The help and basics screens in real GL: where each line lands, what it reads (decoded from
// the font cells its quads use), its colour, and the opaque glyph cells of the help screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/platform.h"
#include "quad_feedback.h"
#include "support/gl_context.h"

namespace {

// Runs the help and basics screens inside captureQuads(), which hands back the glyph quads they
// drew, and lines() folds those into text lines with a position, a colour and a string to compare.
// Each test calls open() first: it sets up the GL context, the screen size, the clock, the text
// bank and a blank font, and points textWiring at them. One test reads pixels instead, because
// opaque cells show only in the drawn picture.
struct Line {
    float x, y; // middle of the first glyph's bottom edge, line centre
    float r, g, b;
    std::string text;
};

// Glyphs that follow on one baseline, one pen step apart, make one line.
std::vector<Line> lines(const std::vector<Quad>& quads) {
    std::vector<Line> out;
    float lastX = 0;
    for (const Quad& q : quads) {
        const float y = (q[0].y + q[3].y) / 2;
        const float x = (q[0].x + q[1].x) / 2;
        // A change of height ends a line, and so does a step back to the left, which parts two
        // lines drawn at the same height. The line keeps the place and colour of its first glyph,
        // even if that is a space; later glyphs only add to the text.
        if (out.empty() || std::fabs(out.back().y - y) > 0.01f || x < lastX) {
            out.push_back({x, y, q[0].r, q[0].g, q[0].b, ""});
        }
        out.back().text += glyphOf(q);
        lastX = x;
    }
    return out;
}

class ScreensTest : public ::testing::Test {
  protected:
    // A w x h window with `margin` extra pixels above and below, so lines that leave the
    // window are not clipped (window y then reads `margin` more).
    void open(int w, int h, int margin = 0) {
        OffscreenGl::open(w, h + 2 * margin);
        OffscreenGl::resetState();
        glMatrixMode(GL_PROJECTION);
        // glOrtho multiplies the current matrix, so the projection must still be the identity
        // here. Starting at -margin puts window y = 0 on pixel row `margin`.
        glOrtho(0, w, -margin, h + margin, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        screen = Screen{};
        screen.width = w;
        screen.height = h;
        frameClock = FrameClock{};
        frameClock.now = 2.0f;
        textBank.init(8);
        textWiring = TextWiring{&font, &frameClock, &textBank, &screen};
        // An empty font: every cell black and transparent.
        std::vector<unsigned char> texels(256 * 256 * 2, 0);
        font.bind();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, 256, 256, 0, GL_LUMINANCE_ALPHA,
                     GL_UNSIGNED_BYTE, texels.data());
        // The default minifying filter needs mipmaps; with level 0 alone the texture would be
        // incomplete and the glyphs would be drawn untextured.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    // The wiring holds a pointer to this fixture's font, which goes away with the test, so it is
    // cleared first.
    void TearDown() override { textWiring = TextWiring{}; }

    Texture font;
};

TEST_F(ScreensTest, HelpScreenLinesStepDownFifteenPixelsWithAGapBeforeTheSecondSection) {
    open(800, 600);
    const std::vector<Line> got = lines(captureQuads([] { drawHelpScreen(); }));
    ASSERT_EQ(got.size(), 32u);
    EXPECT_EQ(got[0].text, "Vellumora");
    EXPECT_FLOAT_EQ(got[0].x, 20);
    EXPECT_FLOAT_EQ(got[0].y, 552); // 0.92 x 600
    const float first = 529;        // 552 - 22.5, truncated
    for (int n = 1; n <= 31; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(got[n].x, 30);
        EXPECT_FLOAT_EQ(got[n].y, first - 15 * (n - 1) - (n >= 11 ? 5 : 0));
        EXPECT_EQ(got[n].r + got[n].g + got[n].b, 3.0f) << "white";
    }
    EXPECT_FLOAT_EQ(got[1].y - got[31].y, 455);
    // Every body line as it reads; 29 and 30 are the maker's own credit and site lines.
    const char* const body[31] = {
        "Special Controls for this (32 bitcolor!!!) simulation:",
        " <PageUp/Down>  Adjust Main Speed",
        "            []  Adjust Size",
        "      shift <>  Adjust Tesselation: # of Images",
        "             i  Images: Cycle Textures",
        "<F1/F2><F3/F4>  Adjust Texture X/Y Magnification",
        "           b/B  BlendFunc0/1: Cycle Blend Modes",
        "    <Home/End>  Adjust Lightmap Noise Level",
        "             x  eXplode Screen Splinter Toggle (try with Hyper<Space>!)",
        "             \\  Replay Intro",
        "Standard Controls in most apps (where applicable):",
        "`/<RightButton> Toggle Current Popup Menu",
        "     <F11/F12>  Adjust Screen Fade Effect (0-1)",
        "  unshifted <>  Adjust Camera Magnification/FOV",
        "    shift   {}  Adjust Closeness-In/Out (Camera Z)",
        "             c  Clock: Toggle Frame-Per-Seconds",
        "             f  FullScreen/Window Toggle",
        "             l  Letterbox: Adjust Size 0-6",
        "             p  Pause: Toggle On/Off",
        "    <ESC> or q  EXIT after fade, hit twice for quick exit",
        "             r  Reset/Randomize all parameters              ",
        "             t  Textures:  Toggle On-Off",
        "       shift U  User mode: Toggle User vs. Computer Control",
        "             v  ViewCam: Cycle Control: Auto/Manual/Hold/Auto-Centered",
        "             w  Wireframe/Points/Polygon Mode Cycle",
        "     shift   !  Save Preferences",
        "     shift   @  Load Preferences",
        "   -------------------------------------------------------- ",
        nullptr,
        nullptr,
        "   <?> to return",
    };
    for (int n = 1; n <= 31; ++n) {
        // The null entries keep the index in step; those two lines are only searched for a word
        // below.
        if (!body[n - 1]) continue;
        EXPECT_EQ(got[n].text, body[n - 1]) << n;
    }
    EXPECT_NE(got[29].text.find("Vellumora"), std::string::npos);
    EXPECT_NE(got[30].text.find("README"), std::string::npos);
}

TEST_F(ScreensTest, HelpScreenInA450PixelWindow) {
    // The last line lands at 391 - 455 = -64, which the margin of 100 lifts to 36; without it the
    // line would be clipped and the count of 32 would fail.
    open(600, 450, 100);
    const std::vector<Line> got = lines(captureQuads([] { drawHelpScreen(); }));
    ASSERT_EQ(got.size(), 32u);
    EXPECT_FLOAT_EQ(got[0].y, 414 + 100);
    EXPECT_FLOAT_EQ(got[1].y, 391 + 100);
    EXPECT_FLOAT_EQ(got[31].y, 391 - 455 + 100) << "the last line falls below the window";
}

TEST_F(ScreensTest, HelpScreenDrawsEveryGlyphCellOpaque) {
    open(256, 256);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Both are switched on beforehand so that the test can tell if the screen keeps them: the
    // font's transparent texels could then let the red show through.
    helpLabel.alphaTestOn = 1;
    helpLabel.blendOn = 1;
    drawHelpScreen();
    // The title's first glyph cell, black in the empty font, covers the red.
    const int y0 = static_cast<int>(0.92 * 256);
    const Rgba cell = OffscreenGl::pixel(21, y0);
    EXPECT_EQ(cell.r, 0);
    EXPECT_EQ(OffscreenGl::pixel(5, 5).r, 255) << "left of the text the picture stays";
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(ScreensTest, BasicsScreenPlacesItsColouredLinesUnderTheTitle) {
    open(800, 600, 50);
    const std::vector<Line> got = lines(captureQuads([] { drawBasicsScreen("Vellumora"); }));
    ASSERT_EQ(got.size(), 13u);
    const float x0 = 200, y0 = 570 + 50;
    EXPECT_EQ(got[0].text, "Vellumora");
    EXPECT_NEAR(got[0].x, x0, 1e-3);
    EXPECT_NEAR(got[0].y, y0, 1e-3);
    EXPECT_EQ(got[0].r, 1.0f);
    EXPECT_EQ(got[0].g, 1.0f);
    EXPECT_EQ(got[0].b, 0.0f);
    const struct {
        int line;
        float dx, dy;
        bool heading;
        const char* text;
    } expected[] = {
        {1, 10, 48, true, "Basics:  (32 bit color please!)"},
        {2, 30, 64, false, "Prismfair - Free Style"},
        {3, 10, 110, true, "Controls:"},
        {4, 30, 126, false, "<PageUp/Down> - Adjust Main Speed"},
        {5, 30, 142, false, "           [] - Adjust Size"},
        {6, 30, 158, false, "     shift <> - Adjust Tesselation: # of Images"},
        {7, 30, 174, false, "            i - Image Options: Textures"},
        {8, 30, 190, false, "            x - eXplode Screen Splinter: Toggle Effect"},
        {9, 30, 206, false, "            \\ - Replay Intro"},
        {10, 10, 252, true, "Misc:"},
        {11, 30, 268, false, "Select Popups or 'P' to pause"},
        {12, 30, 284, false, "Press '?' for more info on keyboard controls, and read info.txt"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.text);
        const Line& l = got[e.line];
        EXPECT_EQ(l.text, e.text);
        EXPECT_NEAR(l.x, x0 + e.dx, 1e-3);
        EXPECT_NEAR(l.y, y0 - e.dy, 1e-3);
        // Headings are green and the other lines white, so green is 1 in both and red and blue
        // tell them apart.
        EXPECT_EQ(l.r, e.heading ? 0.0f : 1.0f);
        EXPECT_EQ(l.g, 1.0f);
        EXPECT_EQ(l.b, e.heading ? 0.0f : 1.0f);
    }
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(ScreensTest, BasicsTitleWavesButTheLinesDoNot) {
    open(800, 600, 50);
    // Without this step the bank stays as open() left it, the state in which the placement test
    // reads the title.
    textBank.advance(0.7f, 1.0f);
    const std::vector<Quad> quads = captureQuads([] { drawBasicsScreen("Vellumora"); });
    // Guards the indexing below: the title's nine letters are quads 0 to 8 and the lines start at
    // quad 9.
    ASSERT_GT(quads.size(), 20u);
    float narrowest = 1e9f, widest = 0;
    for (int n = 0; n < 9; ++n) {
        const float w = quads[n][1].x - quads[n][0].x;
        narrowest = std::min(narrowest, w);
        widest = std::max(widest, w);
    }
    EXPECT_GT(widest - narrowest, 0.5f);
    for (size_t n = 9; n < quads.size(); ++n)
        EXPECT_NEAR(quads[n][1].x - quads[n][0].x, 8, 1e-3);
}

} // namespace
