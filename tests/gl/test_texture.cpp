// Texture objects on real GL: the bind shortcut, 1D and 2D binds, copies, and what the
// BMP readers upload.
#include <GL/gl.h>

#include <vector>

#include "support/bmp_files.h"
#include "support/gl_context.h"
#include "textures/texture.h"

namespace {

// Starting from -1 matters: if the query fails, GL leaves v untouched, and -1 equals neither a
// texture name nor the 0 of an empty binding.
GLint boundName(GLenum binding) {
    GLint v = -1;
    glGetIntegerv(binding, &v);
    return v;
}

// Reads level 0 of whatever 2D texture is bound, so the caller binds first. GL writes the whole
// level whatever the vector's size, so w, h and bytesPerPixel must match the real level and format
// or the write runs past the end.
std::vector<uint8_t> texImage(GLenum format, int bytesPerPixel, int w, int h) {
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * bytesPerPixel);
    // With GL's default pack alignment of 4, rows whose length is not a multiple of 4 would be
    // padded: one luminance-alpha pixel, 2 bytes, would take 4, more than the vector reserves for
    // it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// Draws the bound 2D texture over the whole target.
void drawFullScreen() {
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    // Texture row t = 0 goes to y = -1, the bottom edge, so the row uploaded first shows at the
    // bottom. The corners span -1 to 1 and fill the target only while the matrices leave those
    // coordinates alone.
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

class TextureGl : public GlTest {
  protected:
    // Lives as long as the fixture, so the files written by a test stay readable until its body
    // has ended.
    ScratchFolder folder;
};

} // namespace

TEST_F(TextureGl, SecondBindOfTheSameTextureIsSkipped) {
    Texture a, b;
    a.bind();
    // Checked after the bind, because a name of 0 would make the comparisons below pass on the
    // empty binding.
    ASSERT_NE(a.name, 0u);
    EXPECT_EQ(boundName(GL_TEXTURE_BINDING_2D), static_cast<GLint>(a.name));

    // Bind something else behind the shortcut's back: a repeated bind must not rebind.
    GLuint raw = 0;
    glGenTextures(1, &raw);
    glBindTexture(GL_TEXTURE_2D, raw);
    a.bind();
    // The raw name still being bound is the proof that a.bind() made no GL call for the target:
    // the shortcut compares with its own record, not with GL's state. Code that calls
    // glBindTexture directly therefore has to reset lastBoundTextureName before relying on bind().
    EXPECT_EQ(boundName(GL_TEXTURE_BINDING_2D), static_cast<GLint>(raw));

    // Another texture in between makes the next bind of the first real again.
    b.bind();
    EXPECT_EQ(boundName(GL_TEXTURE_BINDING_2D), static_cast<GLint>(b.name));
    a.bind();
    EXPECT_EQ(boundName(GL_TEXTURE_BINDING_2D), static_cast<GLint>(a.name));
    EXPECT_EQ(lastBoundTextureName, a.name);
    // By now a is bound, so deleting raw does not disturb the current binding.
    glDeleteTextures(1, &raw);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// GL keeps separate bindings for the 1D and 2D targets, so both names must be in place at once,
// while the single lastBoundTextureName records just the later bind, here picture.
TEST_F(TextureGl, OneAndTwoDimensionalBindsOfDifferentTexturesBothBind) {
    Texture line, picture;
    line.bind1D();
    picture.bind();
    EXPECT_EQ(boundName(GL_TEXTURE_BINDING_1D), static_cast<GLint>(line.name));
    EXPECT_EQ(boundName(GL_TEXTURE_BINDING_2D), static_cast<GLint>(picture.name));
    EXPECT_EQ(lastBoundTextureName, picture.name);

    GLint wrapS = 0, wrapT = 0, wrap1D = 0, env = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, &wrap1D);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(wrapS, GL_REPEAT);
    EXPECT_EQ(wrapT, GL_REPEAT);
    EXPECT_EQ(wrap1D, GL_REPEAT);
    EXPECT_EQ(env, GL_MODULATE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureGl, ZeroModesLeaveWrapAndEnvironmentAlone) {
    Texture t;
    t.wrapMode = 0;
    t.envMode = 0;
    // GL_REPLACE differs from GL's initial GL_MODULATE, so a bind that wrote the usual environment
    // mode despite the zero would show up.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    t.bind();
    GLint wrapS = 0, env = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(wrapS, GL_REPEAT); // GL's own default, not set by the bind
    EXPECT_EQ(env, GL_REPLACE);
    // The environment mode belongs to the texture unit, not to the texture object, so it would
    // outlive t and colour later drawing in the same context.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

TEST_F(TextureGl, UploadsRowsInFileOrderAsRgba) {
    // Three pixels make 9 bytes, which makeBmp pads to 12 with 0xAB, so a reader that failed to
    // skip the padding would spoil the second row. The six pixels differ, which also exposes
    // swapped rows or channels.
    const std::vector<Bgr> px = {{0, 0, 200},  {0, 100, 0},     {50, 0, 0},
                                 {30, 60, 90}, {255, 255, 255}, {0, 0, 0}};
    Texture t;
    ASSERT_EQ(t.loadBmp(folder.write("a.bmp", makeBmp({3, 2}, px)).c_str(), -1, 0, 0), 0);
    ASSERT_NE(t.name, 0u);
    EXPECT_EQ(boundName(GL_TEXTURE_BINDING_2D), static_cast<GLint>(t.name));
    GLint w = 0, h = 0, format = 0, minFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(format, GL_RGBA);
    EXPECT_EQ(minFilter, GL_LINEAR);
    // The readback needs no bind of its own, since the load leaves its texture bound.
    // Blue-green-red becomes red-green-blue, and alpha is the whole-number mean of the three: {0,
    // 0, 200} gives 200, 0, 0 and 200 / 3 = 66, while {30, 60, 90} gives alpha 180 / 3 = 60.
    const std::vector<uint8_t> got = texImage(GL_RGBA, 4, 3, 2);
    const std::vector<uint8_t> expected = {200, 0,  0,  66, 0,   100, 0,   33,  0, 0, 50, 16,
                                           90,  60, 30, 60, 255, 255, 255, 255, 0, 0, 0,  0};
    EXPECT_EQ(got, expected);
}

TEST_F(TextureGl, FirstFileRowIsTheBottomOnScreen) {
    // 1 x 2: the first row red, the second blue.
    Texture t;
    ASSERT_EQ(
        t.loadBmp(folder.write("rows.bmp", makeBmp({1, 2}, {{0, 0, 255}, {255, 0, 0}})).c_str(), -1,
                  0, 0),
        0);
    drawFullScreen();
    // The two samples lie well away from the border between the rows, and the checks use bounds
    // instead of exact values, which leaves room for filtering to blend the two colours a little.
    const Rgba bottom = OffscreenGl::pixel(128, 64);
    const Rgba top = OffscreenGl::pixel(128, 191);
    EXPECT_GT(bottom.r, 200);
    EXPECT_LT(bottom.b, 50);
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.r, 50);
}

// Luminance follows the red byte and alpha the whole-number mean of the three channels. Pure blue
// 255 therefore gives 0 and 85, and pure red 120 gives 120 and 40.
TEST_F(TextureGl, LuminanceReaderUploadsLuminanceAlpha) {
    Texture t;
    ASSERT_EQ(
        t.loadBmpLuminance(
            folder.write("l.bmp", makeBmp({2, 1}, {{255, 0, 0}, {0, 0, 120}})).c_str(), -1, 0, 0),
        0);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_LUMINANCE_ALPHA);
    const std::vector<uint8_t> got = texImage(GL_LUMINANCE_ALPHA, 2, 2, 1);
    EXPECT_EQ(got, (std::vector<uint8_t>{0, 85, 120, 40}));
}

// The last argument of 1 asks for mipmaps, where the other loads pass 0. Each level halves the one
// before: 16, 8, 4, 2, 1, so level 1 is 8 wide and level 4, the last, is 1 wide. A level that was
// never defined would report a width of 0.
TEST_F(TextureGl, MipmappedLoadBuildsTheLevels) {
    std::vector<Bgr> px(16 * 16, Bgr{10, 20, 30});
    Texture t;
    ASSERT_EQ(t.loadBmp(folder.write("m.bmp", makeBmp({16, 16}, px)).c_str(), -1, 0, 1), 0);
    GLint minFilter = 0, level1 = 0, level4 = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH, &level4);
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(level1, 8);
    EXPECT_EQ(level4, 1);
}

// A failed load must return its own code and keep both the name and the pixels. The good pixel {1,
// 2, 3} reads back as 3, 2, 1 with alpha 6 / 3 = 2, and that is checked again after each bad file.
TEST_F(TextureGl, FailedLoadsLeaveTheTextureAsItWas) {
    Texture t;
    const std::string good = folder.write("good.bmp", makeBmp({1, 1}, {{1, 2, 3}}));
    ASSERT_EQ(t.loadBmp(good.c_str(), -1, 0, 0), 0);
    const GLuint name = t.name;

    // Just the header says 32 bits; makeBmp still writes three bytes per pixel. That is enough
    // here, as the expected code 3 concerns the declared format.
    BmpShape deep;
    deep.width = 2;
    deep.height = 2;
    deep.bitCount = 32;
    BmpShape rle;
    rle.compression = 1;
    BmpShape huge;
    huge.width = 65535;
    huge.height = 65535;
    // Cutting at 54 bytes keeps just the headers, and makeBmp then adds no pixel rows at all. The
    // header still claims 65535 rows of 196608 bytes, about 12.9 GB and beyond 32 bits, so the
    // reader has to answer 2 for data that is not there.
    huge.truncateTo = 54;
    struct Bad {
        std::string path;
        int expected;
    };
    const Bad bad[] = {{folder.missing(), 1},
                       {folder.write("empty.bmp", {}), 2},
                       {folder.write("huge.bmp", makeBmp(huge, {})), 2},
                       {folder.write("deep.bmp", makeBmp(deep, {})), 3},
                       {folder.write("rle.bmp", makeBmp(rle, {})), 3}};
    for (const Bad& b : bad) {
        EXPECT_EQ(t.loadBmp(b.path.c_str(), -1, 0, 0), b.expected) << b.path;
        EXPECT_EQ(t.name, name);
        t.bind();
        EXPECT_EQ(texImage(GL_RGBA, 4, 1, 1), (std::vector<uint8_t>{3, 2, 1, 2})) << b.path;
    }
}

TEST_F(TextureGl, CopySharesTheNameAndSeesReloads) {
    Texture source, copy;
    const std::string red = folder.write("red.bmp", makeBmp({}, {{0, 0, 255}}));
    const std::string green = folder.write("green.bmp", makeBmp({}, {{0, 255, 0}}));
    ASSERT_EQ(source.loadBmp(red.c_str(), -1, 0, 0), 0);
    copy.copyFrom(source);
    EXPECT_EQ(copy.name, source.name);
    EXPECT_EQ(copy.wrapMode, source.wrapMode);
    EXPECT_EQ(copy.envMode, source.envMode);

    ASSERT_EQ(source.loadBmp(green.c_str(), -1, 0, 0), 0);
    // The reload must go into the existing name. If it generated a new one, the copy would be left
    // with the old picture or a deleted name.
    EXPECT_EQ(copy.name, source.name);
    // Clearing the shortcut forces copy.bind() to reach GL, so the draw below depends on the
    // copy's own name and not on what the reload left bound.
    lastBoundTextureName = 0;
    copy.bind();
    drawFullScreen();
    const Rgba p = OffscreenGl::pixel(128, 128);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.g, 255);
    // Both release the shared name at exit; the second delete is harmless.
    copy.name = 0;
}

TEST_F(TextureGl, DeletingTheBoundTextureClearsTheShortcut) {
    // GL may hand a freed name out again; the shortcut must then not skip its bind.
    Texture kept;
    kept.bind();
    {
        // Leaving this block destroys gone while it is bound. GL then resets the binding to 0 by
        // itself, and the shortcut has to follow.
        Texture gone;
        gone.bind();
        ASSERT_EQ(lastBoundTextureName, gone.name);
    }
    EXPECT_EQ(lastBoundTextureName, 0u);
    EXPECT_EQ(boundName(GL_TEXTURE_BINDING_2D), 0);
    {
        // The opposite case: other dies while kept is the one bound, so the shortcut must stay.
        // Clearing happens just for the name being deleted.
        Texture other;
        other.bind();
        kept.bind();
    }
    EXPECT_EQ(lastBoundTextureName, kept.name);
}
