// The capture of the picture into the splinter texture: exactly the nearest-sampled texels,
// at any window size, with every binding it touches put back.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <vector>

#include "app/shell.h"
#include "app/singletons.h"
#include "support/gl_context.h"

namespace {
// A picture whose every pixel names its own position.
Rgba coded(int x, int y) {
    // Red and green hold the low 8 bits of x and y; blue holds the next bits, x in its low half
    // and y in its high half. Pixel (1000, 700) becomes red 232, green 188, blue 3 | 32 = 35.
    // Codes stay unique while both coordinates are below 4096.
    return Rgba{static_cast<uint8_t>(x & 255), static_cast<uint8_t>(y & 255),
                static_cast<uint8_t>((x >> 8) | ((y >> 8) << 4)), 255};
}

void drawCodedPicture(int w, int h) {
    std::vector<Rgba> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = coded(x, y);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The window position bypasses the matrices, so px[0] lands on the bottom-left pixel whatever
    // transform is set.
    glWindowPos2i(0, 0);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Reads level 0 back, which must be 256 x 256 to fit the buffer. It leaves texture 0 bound and the
// pack alignment at 4, so call it only after checking those states.
std::vector<Rgba> splinterTexels() {
    std::vector<Rgba> out(256 * 256);
    glBindTexture(GL_TEXTURE_2D, splinterTexture.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

class Capture : public ::testing::Test {
  protected:
    void SetUp() override {
        resetShellState();
        // Opened before the texture is generated, since GL calls need a current context.
        OffscreenGl::open(256, 256);
        OffscreenGl::resetState();
        // The start-up picture gives the texture its 256 x 256 RGBA storage.
        splinterTexture.generateRgba256(0, 0, 0.25f, 6);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Kept equal to GL's real binding, which the line above just set to 0.
        lastBoundTextureName = 0;
    }
};
} // namespace

TEST_F(Capture, TexelsAreTheNearestSampledPixels) {
    const struct {
        int w, h;
    } sizes[] = {{1280, 720}, {1920, 1080}, {256, 256}, {300, 200}, {100, 60}, {1, 1}, {257, 999}};
    for (const auto& s : sizes) {
        OffscreenGl::open(s.w, s.h);
        OffscreenGl::resetState();
        drawCodedPicture(s.w, s.h);
        screen.width = s.w;
        screen.height = s.h;
        captureToSplinter();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::vector<Rgba> t = splinterTexels();
        int wrong = 0;
        for (int j = 0; j < 256; ++j) {
            for (int i = 0; i < 256; ++i) {
                // Integer division rounds down: at 1280 x 720, texel (100, 50) expects pixel (500,
                // 140). At 1 x 1 every texel expects pixel (0, 0).
                const Rgba want = coded(i * s.w / 256, j * s.h / 256);
                const Rgba got = t[j * 256 + i];
                if (got.r != want.r || got.g != want.g || got.b != want.b) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << s.w << "x" << s.h;
    }
}

TEST_F(Capture, PutsBackEveryBindingAndStoreMode) {
    OffscreenGl::open(640, 480);
    // Drawn before the unpack buffer is bound; with one bound, glDrawPixels would take its pointer
    // as an offset into that buffer.
    drawCodedPicture(640, 480);
    screen.width = 640;
    screen.height = 480;
    GLuint other = 0, pbo = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    lastBoundTextureName = other;
    glGenBuffers(1, &pbo);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STREAM_DRAW);
    // None of these store values is GL's default, so a capture that merely reset them to defaults
    // would fail the checks below.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_PACK_ROW_LENGTH, 7);
    GLint framebufferBefore = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferBefore);

    captureToSplinter();

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint v = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    EXPECT_EQ(v, static_cast<GLint>(other));
    EXPECT_EQ(lastBoundTextureName, other);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &v);
    EXPECT_EQ(v, static_cast<GLint>(pbo));
    glGetIntegerv(GL_PACK_ALIGNMENT, &v);
    EXPECT_EQ(v, 8);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &v);
    EXPECT_EQ(v, 2);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &v);
    EXPECT_EQ(v, 7);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &v);
    EXPECT_EQ(v, framebufferBefore);

    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length must be 0 again before the read-back: glGetTexImage honours it, and 7 would
    // make the 256-texel rows overlap.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // With the unpack buffer gone the texels are the picture's (the store modes did not leak).
    const std::vector<Rgba> t = splinterTexels();
    // Texel (50, 100) comes from pixel (125, 187), 187.5 rounded down, so red is 125 and green
    // 187.
    EXPECT_EQ(t[256 * 100 + 50].r, coded(50 * 640 / 256, 100 * 480 / 256).r);
    EXPECT_EQ(t[256 * 100 + 50].g, coded(50 * 640 / 256, 100 * 480 / 256).g);
    glDeleteBuffers(1, &pbo);
    glDeleteTextures(1, &other);
}

TEST_F(Capture, LeavesThePictureAsItWas) {
    OffscreenGl::open(300, 200);
    drawCodedPicture(300, 200);
    screen.width = 300;
    screen.height = 200;
    const std::vector<Rgba> before = OffscreenGl::readAll();
    captureToSplinter();
    const std::vector<Rgba> after = OffscreenGl::readAll();
    int changed = 0;
    for (size_t k = 0; k < before.size(); ++k)
        if (before[k].r != after[k].r || before[k].g != after[k].g) ++changed;
    EXPECT_EQ(changed, 0);
}
