// One intro frame on real pixels: a blue frame at the edges, bright logo lines in the middle,
// and the state the intro leaves behind.
#include <GL/gl.h>
#include <GL/glu.h>

#include "app/shell.h"
#include "app/singletons.h"
#include "core/random.h"
#include "support/gl_context.h"

namespace {
// Renders the intro title into a 320 by 180 offscreen target, then judges it by pixels read back
// and by GL state queries. The fixture opens the target and resets GL before it loads the camera
// matrices, because a later reset could undo them. One test draws nothing and drives the texture
// generation switch directly.
class IntroFrame : public GlTest {
  protected:
    void SetUp() override {
        OffscreenGl::open(320, 180);
        OffscreenGl::resetState();
        resetShellState();
        prefs.applyDefaults();
        prefs.lightmapNoise = 1;
        seedRandom(3);
        sceneBank.init(9);
        // The intro step's camera: 50 degrees, held at (0, 0, 1.5) looking down -z.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(50, 320.0 / 180.0, 0.01, 7.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Moving the world by -1.5 puts the eye at z 1.5, so the plane z = 0 shows about 0.70 up
        // and down and 1.24 to each side.
        glTranslatef(0, 0, -1.5f);
    }
};

// Splits the picture into an outer band, a quarter of each side deep, and the rest; edges picks
// which is counted. At 320 by 180 the inner part is x 80 to 239, y 45 to 134. The low red and
// green limits keep white logo pixels out of the count.
int countBlueFramePixels(const std::vector<Rgba>& px, int w, int h, bool edges) {
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The frame sits about two thirds of the way out from the centre.
            const bool outer = x < w / 4 || x >= w - w / 4 || y < h / 4 || y >= h - h / 4;
            if (outer != edges) continue;
            const Rgba& p = px[static_cast<size_t>(y) * w + x];
            if (p.b > 120 && p.r < 60 && p.g < 60) ++n;
        }
    return n;
}
} // namespace

TEST_F(IntroFrame, DrawsBlueFrameNearEdgesAndBrightLogoInTheMiddle) {
    introTitle();
    const auto px = OffscreenGl::readAll();
    EXPECT_GT(countBlueFramePixels(px, 320, 180, true), 200);
    EXPECT_EQ(countBlueFramePixels(px, 320, 180, false), 0);
    int bright = 0;
    for (int y = 60; y < 120; ++y)
        for (int x = 100; x < 220; ++x) {
            const Rgba& p = px[static_cast<size_t>(y) * 320 + x];
            // All three channels must be high, so pure blue never counts.
            if (p.r > 150 && p.g > 150 && p.b > 150) ++bright;
        }
    EXPECT_GT(bright, 300);
}

TEST_F(IntroFrame, LeavesTexGenOffTexturingOffAndLineWidthEight) {
    introTitle();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 8.0f);
    EXPECT_EQ(introSoundStarted, 1);
}

TEST_F(IntroFrame, TexGenOnUsesSphereMapAndOffClearsAllThree) {
    setTexGen(1);
    GLint mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    // Switched on by hand so that the check after setTexGen(0) has something to clear.
    glEnable(GL_TEXTURE_GEN_Q);
    setTexGen(0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
}
