// The splinter's drawing: the batched shatter matches one matrix per piece, and the skip
// slides the wrapped picture.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/random.h"
#include "effects/splinter_effect.h"
#include "support/gl_context.h"
#include "support/splinter_reference.h"

namespace {
constexpr int W = 320, H = 200;

// A picture with a colour per 8 x 8 block, so misplaced pieces show.
void uploadBlocks(Texture& t) {
    // The red and green steps encode the block's column and row, and blue flips like a chessboard.
    // Texel (20, 9) lies in block (2, 1), so it gets red 16, green 8 and, as 2 + 1 is odd, blue
    // 255.
    std::vector<uint8_t> px(256 * 256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &px[(y * 256 + x) * 4];
            p[0] = static_cast<uint8_t>((x / 8) * 8);
            p[1] = static_cast<uint8_t>((y / 8) * 8);
            p[2] = static_cast<uint8_t>(((x / 8 + y / 8) & 1) * 255);
            p[3] = 255;
        }
    }
    // The filter call and the upload take no texture argument and act on whatever is bound, so the
    // bind has to come first.
    t.bind();
    Texture::setFilters(0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
}

// Row 0 of the upload is t = 0, so the red half is the bottom one when vertical is set and the
// left one otherwise. Red and blue add up to 255 in every texel, which the skip test relies on.
void uploadHalves(Texture& t, bool vertical) {
    std::vector<uint8_t> px(256 * 256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const bool first = (vertical ? y : x) < 128;
            uint8_t* p = &px[(y * 256 + x) * 4];
            p[0] = first ? 255 : 0;
            p[1] = 0;
            p[2] = first ? 0 : 255;
            p[3] = 255;
        }
    }
    t.bind();
    Texture::setFilters(0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
}

// The camera the frame sets up for the splinter.
void splinterCamera() {
    // A 90 degree view from z = 0.5 sees 0.5 * tan(45) = 0.5 up and down at z = 0, so the visible
    // plane there is 1 high and 320 / 200 = 1.6 wide.
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90, static_cast<double>(W) / H, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 0.5, 0, 0, 0, 0, 1, 0);
}

class SplinterDraw : public ::testing::Test {
  protected:
    // The clock is replaced before its delta is set, or the assignment would wipe the step. With a
    // fixed 0.05 s a frame, motion does not depend on the speed of the machine.
    void SetUp() override {
        resetShellState();
        prefs.applyDefaults();
        OffscreenGl::open(W, H);
        OffscreenGl::resetState();
        screen.width = W;
        screen.height = H;
        frameClock = FrameClock();
        frameClock.delta = 0.05f;
    }
    Texture picture;
};

// The largest difference over red, green and blue, with alpha left out: (10, 20, 30) against (12,
// 15, 30) gives 5.
int channelDiff(const Rgba& a, const Rgba& b) {
    const int d[3] = {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)};
    return std::max(d[0], std::max(d[1], d[2]));
}
} // namespace

TEST_F(SplinterDraw, BatchedShatterMatchesOneMatrixPerPiece) {
    uploadBlocks(picture);
    // A seed that lays out the 60 x 60 grid.
    uint32_t seed = 1;
    // Tries seeds until the first draw falls in [0.3, 0.5), the range that gives this grid. The
    // asserts on columns and rows below catch a change to that range or to the order of the draws.
    for (;; seed += 7919) {
        seedRandom(seed);
        const double r = random(1);
        if (r >= 0.3 && r < 0.5) break;
    }
    // The trial draw used up the first number, so the generator is seeded again to hand
    // runSplinter the same one.
    seedRandom(seed);
    CaptureState state = CaptureNow;
    float phase = 0;
    runSplinter(0, picture, screen, frameClock, prefs, state, phase, 1);
    ASSERT_EQ(splinterEffect.columns, 60);
    ASSERT_EQ(splinterEffect.rows, 60);
    // Every motion but the shrink, so every piece has moved, turned and tilted.
    splinterEffect.motionFlags = 4095;
    splinterCamera();
    // Four steps of 0.05 s move the pieces through 0.2 s. Clearing each time leaves only the last
    // frame in the picture that is read back.
    for (int frame = 0; frame < 4; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        runSplinter(1, picture, screen, frameClock, prefs, state, phase, 1);
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    const std::vector<Rgba> batched = OffscreenGl::readAll();

    glClear(GL_COLOR_BUFFER_BIT);
    // Draws from the effect's state as the fourth frame left it and under the same camera, so both
    // pictures show the same moment.
    drawShatterOneMatrixPerPiece(splinterEffect, picture);
    const std::vector<Rgba> reference = OffscreenGl::readAll();

    // The covered count keeps two blank pictures from passing as equal: over 21333 of the 64000
    // pixels must be lit. Fewer than 128 may differ by more than 8. A piece one block off sideways
    // changes red by only 8 but blue by 255, so it is counted.
    int covered = 0, differing = 0;
    for (size_t k = 0; k < batched.size(); ++k) {
        if (reference[k].r || reference[k].g || reference[k].b) ++covered;
        if (channelDiff(batched[k], reference[k]) > 8) ++differing;
    }
    EXPECT_GT(covered, W * H / 3);
    // Rounding may move an edge pixel here and there, nothing more.
    EXPECT_LT(differing, W * H / 500) << differing;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SplinterDraw, AFreshCardShowsTheWholePicture) {
    uploadHalves(picture, true);
    uint32_t seed = 1;
    // Here the first draw must be below 0.3, which gives a single column.
    for (;; seed += 7919) {
        seedRandom(seed);
        if (random(1) < 0.3) break;
    }
    seedRandom(seed);
    CaptureState state = CaptureNow;
    float phase = 0;
    runSplinter(0, picture, screen, frameClock, prefs, state, phase, 1);
    ASSERT_EQ(splinterEffect.columns, 1);
    splinterCamera();
    // No time passes in the drawing call, so the card is seen where it starts.
    frameClock.delta = 0;
    runSplinter(1, picture, screen, frameClock, prefs, state, phase, 1);
    // The camera shows the card exactly filling the window: lower half red, upper blue.
    EXPECT_EQ(OffscreenGl::pixel(5, 5).r, 255);
    // Rows 95 and 105 lie on either side of the middle row, 100, so the colour edge must fall
    // between them.
    EXPECT_EQ(OffscreenGl::pixel(W - 5, H / 2 - 5).r, 255);
    EXPECT_EQ(OffscreenGl::pixel(5, H - 5).b, 255);
    EXPECT_EQ(OffscreenGl::pixel(W - 5, H / 2 + 5).b, 255);
}

TEST_F(SplinterDraw, SkipSlidesTheWrappedPicture) {
    // Bottom (or left) half red, the other half blue; shift 0.26 either way.
    const struct {
        // At f = 0.1 and 0.3, direction 1 samples 0.36 (red) and 0.56 (blue). Direction -1 samples
        // -0.16, which wraps to 0.84 (blue), and 0.04 (red).
        float phase, direction;
        bool vertical;
        bool redAtTenth, redAtThreeTenths;
    } cases[] = {{0.26f, 1, true, true, false},
                 {0.26f, -1, true, false, true},
                 {1.26f, 1, false, true, false},
                 {1.26f, -1, false, false, true}};
    for (const auto& c : cases) {
        // The split must run across the direction of the slide, so each case uploads its own
        // picture.
        uploadHalves(picture, c.vertical);
        splinterCamera();
        // With no time passing, the phase stays at the case's value and the shift can be worked
        // out by hand.
        frameClock.delta = 0;
        CaptureState state = SplinterShowing;
        float phase = c.phase;
        glClear(GL_COLOR_BUFFER_BIT);
        runSplinter(1, picture, screen, frameClock, prefs, state, phase, c.direction);
        EXPECT_EQ(state, SplinterShowing);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        // Horizontal shift 1.26 (one whole repeat plus 0.26), so t = f + 0.26 or f - 0.26.
        const int at1 = c.vertical ? H / 10 : W / 10, at3 = c.vertical ? 3 * H / 10 : 3 * W / 10;
        const Rgba p1 =
            c.vertical ? OffscreenGl::pixel(W / 2, at1) : OffscreenGl::pixel(at1, H / 2);
        const Rgba p3 =
            c.vertical ? OffscreenGl::pixel(W / 2, at3) : OffscreenGl::pixel(at3, H / 2);
        EXPECT_EQ(p1.r == 255, c.redAtTenth) << c.phase << " " << c.direction;
        EXPECT_EQ(p3.r == 255, c.redAtThreeTenths) << c.phase << " " << c.direction;
        // Any texel of the picture gives 255 here, while a pixel left black gives 0 and would
        // otherwise pass for "not red".
        EXPECT_EQ(p1.r + p1.b, 255);
    }
}
