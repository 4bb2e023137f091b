// The frame on real GL: the picture buffer keeps what a frame drew (trails), the trail fade
// and the two-frame clear act on real pixels, the swarm's destination-alpha blend shows in
// the picture, reshape, the error poll, the exit fade, the capture states, the random
// screen-clear flip and what a pause holds still.
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/frame_pipeline.h"
#include "app/program.h"
#include "effects/blend_modes.h"
#include "shell_gl_fixture.h"

namespace {
class FrameGl : public ShellGlTest {
  protected:
    void SetUp() override {
        ShellGlTest::SetUp();
        ASSERT_EQ(pictureBuffer.create(256, 256), 0);
        pictureBuffer.bind();
        frameClock.delta = 0.02f;
    }
    // One frame's picture preparation, as the scene pass starts it.
    void frame() {
        pictureBuffer.bind();
        preparePicture();
    }
    static void drawRedSquare() {
        glDisable(GL_BLEND);
        drawRect(100, 100, 150, 150, 1, 0, 0);
    }
};
} // namespace

TEST_F(FrameGl, NewPictureStartsBlackWithoutAlpha) {
    Rgba p = OffscreenGl::pixel(5, 5);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
    EXPECT_EQ(p.a, 0);
    // Reallocated at another size: black again, at the new size.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(pictureBuffer.ensure(300, 200), 0);
    pictureBuffer.bind();
    EXPECT_EQ(pictureBuffer.width, 300);
    EXPECT_EQ(pictureBuffer.height, 200);
    p = OffscreenGl::pixel(299, 199);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.a, 0);
    GLint bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &bits);
    EXPECT_EQ(bits, 8);
}

// The window receives every pixel of the picture unchanged, whatever state the frame left
// behind, and that state is all still in place afterwards.
TEST_F(FrameGl, PresentCopiesThePictureExactlyAndLeavesTheFrameStateAlone) {
    for (int copies : {0, 1}) { // the first copy of a run is drawn, the later ones blitted
        SCOPED_TRACE(copies);
        pictureBuffer.copies = copies;
        pictureBuffer.bind();
        OffscreenGl::resetState();
        std::vector<uint8_t> pattern(256 * 256 * 4);
        for (size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        glWindowPos2i(0, 0);
        glDrawPixels(256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());

        GLuint other = 0;
        glGenTextures(1, &other);
        glBindTexture(GL_TEXTURE_2D, other);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_ZERO);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_1D);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 10, 10);
        glViewport(3, 4, 50, 60);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.25f, 0, 0);

        pictureBuffer.present(static_cast<unsigned>(target));
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), pictureBuffer.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        const std::vector<Rgba> shownPixels = OffscreenGl::readAll();
        pictureBuffer.bind();
        int wrong = 0;
        for (size_t i = 0; i < shownPixels.size(); ++i) {
            const Rgba& p = shownPixels[i];
            if (p.r != pattern[i * 4] || p.g != pattern[i * 4 + 1] || p.b != pattern[i * 4 + 2])
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "pixels that differ from the picture";

        GLint polygon[2] = {}, texture = 0, viewport[4] = {}, blendSrc = 0;
        glGetIntegerv(GL_POLYGON_MODE, polygon);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_BLEND_SRC, &blendSrc);
        GLfloat modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        EXPECT_EQ(polygon[0], GL_LINE);
        EXPECT_EQ(static_cast<GLuint>(texture), other);
        EXPECT_EQ(viewport[0], 3);
        EXPECT_EQ(viewport[3], 60);
        EXPECT_EQ(blendSrc, GL_ZERO);
        EXPECT_FLOAT_EQ(modelview[12], 0.25f);
        const GLenum stillOn[] = {GL_BLEND, GL_LIGHTING, GL_TEXTURE_GEN_S, GL_TEXTURE_1D,
                                  GL_SCISSOR_TEST};
        for (GLenum cap : stillOn)
            EXPECT_TRUE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, 256, 256);
        glDeleteTextures(1, &other);
    }
}

namespace {
// GL names among the first few thousand that are textures and framebuffers now.
int livingGlObjects() {
    int n = 0;
    for (GLuint name = 1; name < 4096; ++name)
        n += (glIsTexture(name) ? 1 : 0) + (glIsFramebuffer(name) ? 1 : 0);
    return n;
}
} // namespace

// The warm-up before the first frame of an automatic scale changes nothing a frame sees: the
// picture, the framebuffer and texture bound, the scissor, and which copy comes first; and the
// small buffer it copies through is gone after it.
TEST_F(FrameGl, WarmUpOfTheScaledCopyLeavesThePictureAndTheStateAlone) {
    pictureBuffer.window = static_cast<unsigned>(target);
    pictureBuffer.copies = 0;
    std::vector<uint8_t> pattern(256 * 256 * 4);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>((i * 2654435761u) >> 11);
    pictureBuffer.bind();
    OffscreenGl::resetState();
    glWindowPos2i(0, 0);
    glDrawPixels(256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    const int objects = livingGlObjects();

    pictureBuffer.warmUpScaledCopy();

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(livingGlObjects(), objects) << "the warm-up left a texture or framebuffer behind";
    GLint bound = 0, texture = 0, scissor[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(static_cast<GLuint>(bound), pictureBuffer.framebuffer);
    EXPECT_EQ(static_cast<GLuint>(texture), other);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(scissor[2], 10);
    EXPECT_EQ(pictureBuffer.copies, 0);
    glDisable(GL_SCISSOR_TEST);
    const std::vector<Rgba> picture = OffscreenGl::readAll();
    int wrong = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        const Rgba& p = picture[i];
        if (p.r != pattern[i * 4] || p.g != pattern[i * 4 + 1] || p.b != pattern[i * 4 + 2] ||
            p.a != pattern[i * 4 + 3])
            ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "picture pixels the warm-up changed";
    glDeleteTextures(1, &other);
    pictureBuffer.window = 0;
}

TEST_F(FrameGl, TrailsPersistFromFrameToFrameWithScreenClearOff) {
    frame();
    drawRedSquare();
    EXPECT_EQ(shown(125, 125).r, 255);
    for (int i = 0; i < 3; ++i)
        frame(); // fade 0: nothing darkens, nothing clears
    const Rgba p = shown(125, 125);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(shown(10, 10).r, 0);
}

TEST_F(FrameGl, TrailFadeDarkensEachFrameByFadeTimesDeltaTimesForty) {
    frame();
    drawRedSquare();
    prefs.fade = 0.05f; // alpha 0.05 * 0.02 * 40 = 0.04 a frame
    frame();
    EXPECT_NEAR(shown(125, 125).r, 255 * 0.96, 1.5);
    for (int i = 0; i < 9; ++i)
        frame();
    EXPECT_NEAR(shown(125, 125).r, 255 * std::pow(0.96, 10), 3);
    prefs.fade = 1; // a fade of 1 or more draws no rectangle
    const int before = shown(125, 125).r;
    frame();
    EXPECT_EQ(shown(125, 125).r, before);
}

TEST_F(FrameGl, ScreenClearOnWipesEveryFrame) {
    frame();
    drawRedSquare();
    prefs.screenClear = 1;
    frame();
    EXPECT_EQ(shown(125, 125).r, 0);
}

TEST_F(FrameGl, ClearRequestWipesExactlyTwoFrames) {
    int black[4];
    screen.clearCount = 1;
    for (int f = 0; f < 4; ++f) {
        frame();
        black[f] = OffscreenGl::pixel(125, 125).r == 0;
        drawRedSquare(); // each frame draws on what the clear left
    }
    EXPECT_TRUE(black[0]);
    EXPECT_TRUE(black[1]);
    EXPECT_FALSE(black[2]);
    EXPECT_FALSE(black[3]);
    EXPECT_EQ(screen.clearCount, 0);
}

TEST_F(FrameGl, LetterboxBarsAreDrawnEachFrame) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    prefs.letterbox = 4; // bars of 51 pixels
    frame();
    EXPECT_EQ(OffscreenGl::pixel(10, 20).r, 0);
    EXPECT_EQ(OffscreenGl::pixel(10, 240).r, 0);
    EXPECT_EQ(OffscreenGl::pixel(10, 128).r, 255);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[1], 51);
    EXPECT_EQ(vp[3], 153);
    // A hand-edited letterbox is taken as the largest, never a turned-over area.
    prefs.letterbox = 1000;
    frame();
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[1], 76);
    EXPECT_EQ(vp[3], 103);
}

// The main step draws the swarm with (GL_ONE_MINUS_DST_ALPHA, GL_ONE): it shows only where
// the picture's alpha is low. The picture buffer has alpha planes and starts at alpha 0.
TEST_F(FrameGl, SwarmBlendShowsOnThePicture) {
    prefs.fade = 0.05f;
    frame();
    glEnable(GL_BLEND);
    setBlend(5, 1);
    drawRect(60, 60, 120, 120, 1, 1, 1, 1);
    glDisable(GL_BLEND);
    EXPECT_GT(shown(90, 90).r, 200);
}

// A picture that starts opaque (the alpha a window without alpha planes reports) shows the
// swarm only after the trail fade has lowered its alpha, frame by frame.
TEST_F(FrameGl, TrailFadeLetsTheSwarmIntoAnOpaquePicture) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    prefs.fade = 0.05f;
    frame();
    glEnable(GL_BLEND);
    setBlend(5, 1);
    drawRect(60, 60, 120, 120, 1, 1, 1, 0.1f);
    glDisable(GL_BLEND);
    const int first = shown(90, 90).r;
    EXPECT_LT(first, 30);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < 200; ++i)
        frame();
    glEnable(GL_BLEND);
    setBlend(5, 1);
    drawRect(60, 60, 120, 120, 1, 1, 1, 0.1f);
    glDisable(GL_BLEND);
    EXPECT_GT(shown(90, 90).r, 200);
}

TEST_F(FrameGl, ReshapeStoresTheSizeOnlyWhileWindowed) {
    prefs.fullScreen = 0;
    prefs.letterbox = 1;
    prefs.windowWidth = prefs.windowHeight = 450;
    handleReshape(320, 200);
    EXPECT_EQ(prefs.windowWidth, 320);
    EXPECT_EQ(prefs.windowHeight, 200);
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 200);
    EXPECT_EQ(screen.viewBottom, 10);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[1], 10);
    EXPECT_EQ(vp[2], 320);
    EXPECT_EQ(vp[3], 180);
    EXPECT_EQ(pictureBuffer.width, 320);
    EXPECT_EQ(pictureBuffer.height, 200);
    // The pointer's warp point moves into the smaller window, to its centre.
    EXPECT_EQ(mouseState.warpX, 160);
    EXPECT_EQ(mouseState.warpY, 100);

    prefs.fullScreen = 1;
    handleReshape(256, 256);
    EXPECT_EQ(prefs.windowWidth, 320);
    EXPECT_EQ(prefs.windowHeight, 200);
    EXPECT_EQ(screen.width, 256);
    EXPECT_EQ(pictureBuffer.width, 256);
    handleReshape(1280, 720);
    EXPECT_EQ(mouseState.warpX, 450);
    EXPECT_EQ(mouseState.warpY, 450);
}

TEST_F(FrameGl, ErrorPollCountsAndNamesOneErrorPerFrame) {
    pollGlError();
    EXPECT_EQ(glErrorCount, 0);
    glEnable(0x7FFF); // not a capability
    pollGlError();
    EXPECT_EQ(glErrorCount, 1);
    EXPECT_STREQ(errorLabel.text, "OpenGL Error: invalid enumerant");
    pollGlError();
    EXPECT_EQ(glErrorCount, 1);
}

TEST_F(FrameGl, CaptureStatesAdvanceThroughAFrame) {
    struct Case {
        CaptureState before, after;
    };
    for (const Case c :
         {Case{CaptureIdle, CaptureIdle}, Case{CaptureRequested, SplinterShowing},
          Case{CaptureNow, SplinterShowing}, Case{SplinterShowing, SplinterShowing}}) {
        captureState = c.before;
        testPlatform.millis += 16;
        runFrame();
        EXPECT_EQ(captureState, c.after) << c.before;
    }
}

TEST_F(FrameGl, FadePulseIsDarkestAtOneSecond) {
    // A scene step that lasts the whole test, so the sequencer leaves the next pulse alone.
    stepIndex = 0;
    stepEnd = 1000;
    testPlatform.millis = 1000;
    pulseStart = 0;
    nextPulseStart = 50;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    runFrame();
    EXPECT_EQ(OffscreenGl::pixel(3, 3).r, 0);
    EXPECT_EQ(pulseStart, 0);
    // Past its end the next pulse takes over.
    testPlatform.millis = 2500;
    runFrame();
    EXPECT_EQ(pulseStart, 50);
}

TEST_F(FrameGl, ExitFadeEndsTheProcessAfterTwoSecondsWithItsLogLines) {
    const std::string folder = enterTempFolder();
    ASSERT_FALSE(folder.empty());
    windowId = 7;
    testPlatform.millis = 3000;
    runFrame(); // first frame: now is about 0.05
    exitStartTime = frameClock.now;
    for (int ms = 3016; ms < 3016 + 1900; ms += 16) {
        testPlatform.millis = ms;
        runFrame();
        ASSERT_EQ(testPlatform.exitCode, -1) << "ended early at " << ms;
    }
    for (int ms = 4916; ms < 5300 && testPlatform.exitCode == -1; ms += 16) {
        testPlatform.millis = ms;
        runFrame();
    }
    EXPECT_EQ(testPlatform.exitCode, 0);
    EXPECT_EQ(testPlatform.destroyedWindow, 7);
    FILE* f = std::fopen("app.log", "r");
    ASSERT_NE(f, nullptr);
    char buf[512] = {};
    const size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "\nShutting down...\nDestroying window...\nFin\n\n");
    leaveTempFolder();
}

TEST_F(FrameGl, SecondExitPressEndsOnTheNextFrame) {
    const std::string folder = enterTempFolder();
    testPlatform.millis = 3000;
    runFrame();
    exitStartTime = frameClock.now - 5;
    testPlatform.millis = 3016;
    runFrame();
    EXPECT_EQ(testPlatform.exitCode, 0);
    leaveTempFolder();
}

// Frames 0.1 s apart make 10 x delta 1, so every 2-second check of the flip draws below it
// and asks for trails; the flip still switches the clear off at most once in 20 s.
TEST_F(FrameGl, RandomScreenClearFlipsAtMostOnceInTwentySeconds) {
    stepIndex = 0;
    stepEnd = 1000; // the sequencer stays on this step
    prefs.randomScreenClear = 1;
    prefs.screenClear = 1;
    std::vector<float> offAt;
    for (int ms = 100; ms <= 45000; ms += 100) {
        testPlatform.millis = ms;
        runFrame();
        if (prefs.screenClear == 0) {
            offAt.push_back(frameClock.now);
            prefs.screenClear = 1; // the user turns it back on at once
        }
    }
    ASSERT_EQ(offAt.size(), 2u);
    // The first check past 20 s acts, then none until 20 s after it; checks are 2 s apart.
    EXPECT_GT(offAt[0], 20.0f);
    EXPECT_LE(offAt[0], 22.2f);
    EXPECT_GT(offAt[1] - offAt[0], 20.0f);
    EXPECT_LE(offAt[1] - offAt[0], 22.2f);
}

// A pause holds the camera's wander; the orbit and the text effects go on.
TEST_F(FrameGl, PauseHoldsTheWanderBankButNotTheOrbitAndTextBanks) {
    stepIndex = 0;
    stepEnd = 1000;
    wanderBank.init(6);
    orbitBank.init(3);
    textBank.init(8);
    for (const int paused : {1, 0}) {
        SCOPED_TRACE(paused);
        prefs.paused = paused;
        const float wander = wanderBank.phase[0], orbit = orbitBank.phase[0],
                    text = textBank.phase[0];
        for (int f = 0; f < 5; ++f) {
            testPlatform.millis += 50;
            runFrame();
        }
        EXPECT_EQ(wanderBank.phase[0] == wander, paused == 1);
        EXPECT_NE(orbitBank.phase[0], orbit);
        EXPECT_NE(textBank.phase[0], text);
    }
}
