// Scene objects on real GL: the draw state set and undone, visible 0, billboarding, and
// the blend-factor and polygon-mode tables.
#include <GL/gl.h>

#include <ostream>
#include <string>
#include <utility>

#include "app/singletons.h"
#include "effects/blend_modes.h"
#include "support/gl_context.h"
#include "support/param_name.h"
#include "support/wired_world.h"

namespace {

// Draws a quad into an offscreen target, then compares pixels and GL state read back from the
// context with hand-worked values. The fixture gives the quad a white texture and a colour and
// alpha of 0.5, so an expected brightness comes straight from the blend arithmetic, and a test
// changes just the fields it is about before calling draw(). State tests first put GL into a
// condition that an unwanted call would disturb. The parameterised cases at the end map setting
// indices to GL enums, with out-of-range indices among them.
bool on(GLenum cap) {
    return glIsEnabled(cap) == GL_TRUE;
}

GLint integer(GLenum what) {
    // A query that raises a GL error writes nothing, so -1 comes back, which matches none of the
    // expected enums or texture names.
    GLint v = -1;
    glGetIntegerv(what, &v);
    return v;
}

float depthAt(int x, int y) {
    float d = -1;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

// A white 1 x 1 texture, so that textured quads show their colour.
void makeWhite(Texture& t) {
    // glTexImage2D fills whichever texture is bound, so the bind has to come first.
    t.bind();
    // GL's initial minifying filter needs mipmaps, and only level 0 is uploaded below. With that
    // filter the texture would be incomplete and GL would draw as if texturing were off.
    Texture::setFilters(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

class SceneObjectGl : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // Taken before wireContext() so that TearDown can put back the pointer that was there
        // before the test.
        saved_ = context;
        wireContext();
        // Tests below change prefs.textures and the camera heading, so both start from known
        // values here.
        prefs.applyDefaults();
        camera.rotation[0] = camera.rotation[1] = camera.rotation[2] = 0;
        makeWhite(white);
        object.texture = &white;
        object.color[0] = object.color[1] = object.color[2] = 0.5f;
        object.color[3] = 0.5f;
    }
    void TearDown() override { context = saved_; }

    Texture white;
    // GoogleTest builds a new fixture for every test, so fields changed on this object do not
    // carry over to the next one.
    SceneObject object;
    AppContext* saved_ = nullptr;
};

} // namespace

// The first four flags are copied into the SceneObject; withTexture 0 sets its texture pointer to
// null instead.
struct StateCase {
    int alphaTest, blend, depthTest, depthWrite, withTexture;
};

// Joins the names of the set flags with underscores: {0, 0, 1, 1, 0} gives "DepthTest_DepthWrite".
std::string nameOf(const StateCase& c) {
    // The flags that are on.
    const std::pair<int, const char*> flags[] = {{c.alphaTest, "AlphaTest"},
                                                 {c.blend, "Blend"},
                                                 {c.depthTest, "DepthTest"},
                                                 {c.depthWrite, "DepthWrite"},
                                                 {c.withTexture, "Texture"}};
    std::string name;
    // Inside this loop "on" is the flag and hides the function on() above.
    for (const auto& [on, word] : flags)
        if (on) name += (name.empty() ? "" : "_") + std::string(word);
    return name.empty() ? "None" : name;
}
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class SceneObjectState : public SceneObjectGl, public ::testing::WithParamInterface<StateCase> {};

TEST_P(SceneObjectState, DrawLeavesWhatEndDrawStateLeaves) {
    const StateCase c = GetParam();
    object.alphaTest = c.alphaTest;
    object.blend = c.blend;
    object.depthTest = c.depthTest;
    object.depthWrite = c.depthWrite;
    if (!c.withTexture) object.texture = nullptr;
    // Depth starts at the far value 1, so a reading below 0.99 at the centre means that the quad
    // wrote it.
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    object.draw();

    EXPECT_FALSE(on(GL_ALPHA_TEST));
    EXPECT_FALSE(on(GL_BLEND));
    EXPECT_FALSE(on(GL_DEPTH_TEST));
    EXPECT_FALSE(on(GL_TEXTURE_2D));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    // The quad wrote depth only when it was allowed to (depth writes need the test on).
    const bool wroteDepth = c.depthTest && c.depthWrite;
    // StateCase{1, 0, 0, 1, 0} is the telling one: depthWrite is 1, but with the test off GL
    // writes no depth and the centre stays at 1.
    EXPECT_EQ(depthAt(128, 128) < 0.99f, wroteDepth);
    const Rgba p = OffscreenGl::pixel(128, 128);
    EXPECT_NEAR(p.r, c.blend ? 64 : 128, 2); // source alpha 0.5 over black when blended
}

INSTANTIATE_TEST_SUITE_P(Flags, SceneObjectState,
                         ::testing::Values(StateCase{1, 1, 1, 1, 1}, StateCase{1, 1, 1, 0, 1},
                                           StateCase{0, 0, 1, 1, 0}, StateCase{0, 1, 0, 0, 1},
                                           StateCase{1, 0, 0, 1, 0}),
                         CaseName());

TEST_F(SceneObjectGl, StateThatTheObjectDoesNotOwnIsLeftOn) {
    // An object without a depth test leaves the caller's depth test alone.
    object.depthTest = 0;
    object.alphaTest = 0;
    // Switched on before the draw, so a draw that disabled them regardless of the object's flags
    // would show up below.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    object.draw();
    EXPECT_TRUE(on(GL_DEPTH_TEST));
    EXPECT_TRUE(on(GL_ALPHA_TEST));
}

TEST_F(SceneObjectGl, WithTexturesOffTexturingIsNeitherEnabledNorDisabled) {
    prefs.textures = 0;
    glEnable(GL_TEXTURE_2D);
    object.draw();
    EXPECT_TRUE(on(GL_TEXTURE_2D));
    glDisable(GL_TEXTURE_2D);
    // GL never generates 0 as a texture name, so binding the white texture during the draw would
    // move this off 0.
    lastBoundTextureName = 0;
    object.draw();
    EXPECT_FALSE(on(GL_TEXTURE_2D));
    EXPECT_EQ(lastBoundTextureName, 0u); // not bound either
}

TEST_F(SceneObjectGl, InvisibleTouchesNoState) {
    object.visible = 0;
    // These values differ from GL's defaults, so a draw that set or reset any of them would be
    // noticed.
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_ONE, GL_ONE);
    glAlphaFunc(GL_LESS, 0.7f);
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    glEnable(GL_BLEND);
    lastBoundTextureName = 0;
    // The fixture left the white texture bound. The recorded name and GL's real binding are both
    // cleared, so that a bind shows in either.
    glBindTexture(GL_TEXTURE_2D, 0);
    object.draw();

    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_TRUE(on(GL_BLEND));
    EXPECT_FALSE(on(GL_ALPHA_TEST));
    EXPECT_FALSE(on(GL_DEPTH_TEST));
    EXPECT_FALSE(on(GL_TEXTURE_2D));
    EXPECT_EQ(integer(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE);
    EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_LESS);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(lastBoundTextureName, 0u);
    float colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_EQ(OffscreenGl::pixel(128, 128).r, 0);
    // The mask also governs glClear, so leaving it off would keep later clears from resetting
    // depth.
    glDepthMask(GL_TRUE);
}

TEST_F(SceneObjectGl, OverlaySetupMultipliesThePicture) {
    // The lightmap quad's factors: destination colour times source, nothing added.
    object.alphaTest = 0;
    // Source index 6 is GL_DST_COLOR and destination index 0 is GL_ZERO, so the result is picture
    // times quad colour.
    object.blendSrc = 6;
    object.blendDst = 0;
    object.depthTest = 0;
    object.depthWrite = 0;
    object.billboard = 0;
    glClearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    object.draw();
    const Rgba p = OffscreenGl::pixel(128, 128);
    // With the quad at 0.5, red is 1 x 0.5 = 128, green 0.5 x 0.5 = 64 and blue 0 x 0.5 = 0.
    EXPECT_NEAR(p.r, 128, 1);
    EXPECT_NEAR(p.g, 64, 1);
    EXPECT_EQ(p.b, 0);
}

TEST_F(SceneObjectGl, BillboardTurnsAgainstTheCamera) {
    // A camera heading of 90 degrees turns a billboarded quad edge-on to the view.
    object.blend = 0;
    camera.rotation[1] = 90;
    object.draw();
    EXPECT_EQ(OffscreenGl::pixel(128, 128).r, 0);
    // With billboarding off the heading no longer turns the quad, so it faces the view and covers
    // the centre. Blending is off, hence 128 and not 64.
    object.billboard = 0;
    object.draw();
    EXPECT_NEAR(OffscreenGl::pixel(128, 128).r, 128, 1);
}

TEST_F(SceneObjectGl, QuadSpansSizeAndTexRepeat) {
    object.blend = 0;
    object.billboard = 0;
    // Sizes are half extents: 0.5 around x = 0.5 reaches from 0 to 1.
    object.size[0] = 0.5f;
    object.size[1] = 0.25f;
    object.setPosition(0.5f, 0, 0);
    object.draw();
    // x from 0 to 1, y from -0.25 to 0.25 in clip space.
    EXPECT_GT(OffscreenGl::pixel(200, 128).r, 100);
    // Pixel n lies at about n / 128 - 1 in clip space: column 100 is at -0.22, left of the quad.
    // Row 170 is at 0.33, above its top edge of 0.25, while row 150 at 0.17 is inside.
    EXPECT_EQ(OffscreenGl::pixel(100, 128).r, 0);
    EXPECT_EQ(OffscreenGl::pixel(200, 170).r, 0);
    EXPECT_GT(OffscreenGl::pixel(200, 150).r, 100);
}

// src and dst are table indices as a setting would hold them; the two factors are the GL enums
// expected from them.
struct BlendCase {
    int src, dst;
    GLenum srcFactor, dstFactor;
};

std::string nameOf(const BlendCase& c) {
    return "Src" + namePart(c.src) + "_Dst" + namePart(c.dst);
}
void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << nameOf(c);
}

class SetBlend : public GlTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(SetBlend, IndicesClampedIntoTheTables) {
    const BlendCase c = GetParam();
    setBlend(c.src, c.dst);
    EXPECT_EQ(integer(GL_BLEND_SRC), static_cast<GLint>(c.srcFactor));
    EXPECT_EQ(integer(GL_BLEND_DST), static_cast<GLint>(c.dstFactor));
    // An invalid factor would raise an error and leave the previous blend function in place.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The two tables differ in content and length. Index 6 means GL_DST_COLOR as source but
// GL_SRC_COLOR as destination; source indices stop at 8, so 99 becomes 8, and destination indices
// stop at 7, so 8 becomes 7. Negative ones become 0.
INSTANTIATE_TEST_SUITE_P(Tables, SetBlend,
                         ::testing::Values(BlendCase{8, 1, GL_SRC_ALPHA_SATURATE, GL_ONE},
                                           BlendCase{2, 3, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                                           BlendCase{6, 6, GL_DST_COLOR, GL_SRC_COLOR},
                                           BlendCase{7, 7, GL_ONE_MINUS_DST_COLOR,
                                                     GL_ONE_MINUS_SRC_COLOR},
                                           BlendCase{4, 5, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
                                           BlendCase{99, -3, GL_SRC_ALPHA_SATURATE, GL_ZERO},
                                           BlendCase{-1, 8, GL_ZERO, GL_ONE_MINUS_SRC_COLOR}),
                         CaseName());

TEST_F(GlTest, PolygonModeFromTheSettingClamped) {
    struct Case {
        int setting;
        GLint mode;
    };
    // Neighbouring cases expect different modes, so a call that changed nothing would fail. 7 is
    // clamped to 2 and -2 to 0.
    const Case cases[] = {{1, GL_LINE}, {2, GL_POINT}, {0, GL_FILL}, {7, GL_POINT}, {-2, GL_FILL}};
    Prefs p{};
    p.applyDefaults();
    for (const Case& c : cases) {
        p.polygonMode = c.setting;
        applyPolygonMode(p);
        // GL returns two values here, the front and the back mode.
        GLint modes[2] = {};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], c.mode) << c.setting;
        EXPECT_EQ(modes[1], c.mode) << c.setting;
    }
    // Left in line or point mode, later quads would lose their filled interior.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
