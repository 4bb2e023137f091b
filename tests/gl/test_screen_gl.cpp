// Screen on real GL: the fade rectangle on pixels, the bars, the clear, and the viewport and
// projections it sets.
#include <cmath>

#include "shell_gl_fixture.h"

namespace {
// Drives Screen through its letterbox, viewport and projection calls, then reads pixels, the
// viewport and matrices back from a 256 x 256 target. The order of calls matters: setLetterbox
// chooses the picture area, while applyViewport and setOrtho turn the area current at that moment
// into GL state. Tests that look at the bars therefore set up the viewport and projection at
// letterbox 0 and choose the bar size afterwards, which keeps the bar rows drawable and
// coordinates equal to pixels.
void matrix(GLenum which, GLfloat m[16]) {
    glGetFloatv(which, m);
}

class ScreenGl : public ShellGlTest {};
} // namespace

TEST_F(ScreenGl, FadeDarkensThePictureAreaByItsAlpha) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    screen.setLetterbox(0);
    screen.setOrtho();
    screen.drawFade(0.25f);
    const Rgba p = OffscreenGl::pixel(128, 128);
    // Black at alpha 0.25 over white leaves 0.75 x 255 = 191.
    EXPECT_NEAR(p.r, 191, 2);
    EXPECT_NEAR(p.g, 191, 2);
    EXPECT_NEAR(p.b, 191, 2);
    // It leaves blending off, depth writes on and polygons filled.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
}

TEST_F(ScreenGl, FadeCoversOnlyTheAreaBetweenTheBars) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    screen.setLetterbox(0);
    screen.applyViewport();
    screen.setOrtho();
    screen.setLetterbox(6); // picture area 76..179 of 256
    screen.drawFade(1);
    EXPECT_EQ(OffscreenGl::pixel(128, 128).r, 0);
    // Rows 20 and 240 lie in the lower and upper bar, outside 76..179, so they keep the white of
    // the clear.
    EXPECT_EQ(OffscreenGl::pixel(128, 20).r, 255);
    EXPECT_EQ(OffscreenGl::pixel(128, 240).r, 255);
}

TEST_F(ScreenGl, BarsFillAboveAndBelowThePictureArea) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    screen.setLetterbox(0);
    screen.applyViewport();
    screen.setOrtho();
    screen.setLetterbox(3); // 38 .. 217
    screen.drawBars();
    EXPECT_EQ(OffscreenGl::pixel(10, 10).r, 0);
    // Rows 37 and 39 straddle the lower edge at 38, and rows 216 and 218 the upper edge at 217.
    EXPECT_EQ(OffscreenGl::pixel(10, 37).r, 0);
    EXPECT_EQ(OffscreenGl::pixel(10, 39).r, 255);
    EXPECT_EQ(OffscreenGl::pixel(10, 216).r, 255);
    EXPECT_EQ(OffscreenGl::pixel(10, 218).r, 0);
}

TEST_F(ScreenGl, ViewportAndPixelProjectionFollowTheLetterbox) {
    screen.width = 256;
    screen.height = 256;
    // The areas quoted for sizes 2, 3 and 6 fit a twentieth of the height per step at either end,
    // cut to whole pixels: 2 x 12.8 = 25.6 gives 25, and 256 - 25.6 = 230.4 gives 230.
    screen.setLetterbox(2); // 25 .. 230
    screen.applyViewport();
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 25);
    EXPECT_EQ(vp[2], 256);
    // The top edge is exclusive: 230 - 25 = 205 rows.
    EXPECT_EQ(vp[3], 205);
    screen.setOrtho();
    GLfloat m[16];
    matrix(GL_PROJECTION_MATRIX, m);
    // glOrtho(0, 256, 25, 230, -1, 1): x scale 2/256, y scale 2/205, y shift -(230+25)/205.
    EXPECT_FLOAT_EQ(m[0], 2.0f / 256);
    EXPECT_FLOAT_EQ(m[5], 2.0f / 205);
    // GL matrices are stored by column, so m[12] and m[13] hold the x and y shift; here x is -(256
    // + 0) / 256.
    EXPECT_FLOAT_EQ(m[12], -1.0f);
    EXPECT_NEAR(m[13], -255.0f / 205, 1e-6);
    matrix(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 1);
    EXPECT_FLOAT_EQ(m[12], 0);
}

TEST_F(ScreenGl, PerspectiveNarrowsWithTheLetterboxAndLooksFromCameraZ) {
    struct Case {
        int letterbox;
        float fov;
    };
    // The fov in a case is the angle expected after narrowing from 90. The loss is not linear in
    // the size: 11 degrees at size 3, 44 at size 6.
    for (const Case c : {Case{0, 90}, Case{6, 46}, Case{3, 79}}) {
        SCOPED_TRACE(c.letterbox);
        camera.fov = 90;
        prefs.cameraZ = 0.5f;
        screen.setLetterbox(c.letterbox);
        screen.setPerspective(2.0f);
        GLfloat m[16];
        matrix(GL_PROJECTION_MATRIX, m);
        // f is the cotangent of half the angle: 1 for 90 degrees, about 2.36 for 46. The x scale
        // is f divided by the aspect ratio of 2.
        const double f = 1 / std::tan(c.fov / 2 * M_PI / 180);
        EXPECT_NEAR(m[5], f, 1e-4);
        EXPECT_NEAR(m[0], f / 2.0, 1e-4);
        // The far distance grows with cameraZ: from an eye at z = 0.5, 7.5 units reach z = -7.
        const double n = 0.01, fz = 7.0 + 0.5;
        EXPECT_NEAR(m[10], (fz + n) / (n - fz), 1e-5);
        EXPECT_NEAR(m[14], 2 * fz * n / (n - fz), 1e-5);
        matrix(GL_MODELVIEW_MATRIX, m);
        EXPECT_NEAR(m[14], -0.5, 1e-6); // eye at z = cameraZ, looking down -z
        EXPECT_NEAR(m[0], 1, 1e-6);
    }
}

// Size 6 takes 44 degrees off: a field of view of 20 or 1 must still give an upright picture,
// seen through the smallest angle of 1 degree.
TEST_F(ScreenGl, LetterboxNeverFlipsANarrowFieldOfView) {
    // Plain subtraction would give 20 - 44 = -24 and 1 - 44 = -43 degrees. A negative angle has a
    // negative cotangent, which would turn the picture over in both directions, and an angle of 0
    // would not give a finite scale.
    for (const float fov : {20.0f, 1.0f}) {
        SCOPED_TRACE(fov);
        camera.fov = fov;
        prefs.cameraZ = 0;
        screen.setLetterbox(6);
        screen.setPerspective(2.0f);
        GLfloat m[16];
        matrix(GL_PROJECTION_MATRIX, m);
        for (const GLfloat v : m)
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_GT(m[5], 0) << "upright";
        EXPECT_GT(m[0], 0) << "not mirrored left to right";
        const double f = 1 / std::tan(0.5 * M_PI / 180);
        // f is about 114.6 at 1 degree, so the tolerance is relative to it.
        EXPECT_NEAR(m[5], f, f * 1e-5);
        EXPECT_NEAR(m[0], f / 2.0, f * 1e-5);
    }
}

TEST_F(ScreenGl, ClearWipesColourOnlyWhenScreenClearIsOn) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    screen.setLetterbox(0);
    screen.setOrtho();
    prefs.screenClear = 0;
    screen.clear();
    EXPECT_EQ(OffscreenGl::pixel(128, 128).r, 255);
    prefs.screenClear = 1;
    screen.clear();
    EXPECT_EQ(OffscreenGl::pixel(128, 128).r, 0);
}

TEST_F(ScreenGl, ClearWithLetterboxKeepsTheBars) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    prefs.screenClear = 1;
    // The setting and the screen's own area are given the same size, so they agree when clear()
    // runs.
    prefs.letterbox = 6;
    screen.setLetterbox(6);
    screen.applyViewport();
    screen.setOrtho();
    screen.clear();
    screen.setLetterbox(0);
    screen.applyViewport();
    // Pixels are read in window coordinates whatever the viewport: row 128 is inside the picture
    // area 76..179, row 10 in the lower bar.
    EXPECT_EQ(OffscreenGl::pixel(128, 128).r, 0);
    EXPECT_EQ(OffscreenGl::pixel(128, 10).r, 255); // bar area untouched by the fade
}
