// Light 0 and material state after the spot light is applied, and the scene draw's copy
// of the lighting settings.
#include <GL/gl.h>

#include "support/gl_context.h"
#include "support/wired_world.h"

namespace {
class SpotLightsGl : public GlTest {
  protected:
    void SetUp() override {
        // The base set-up goes first, and the wiring and stepIndex are then laid over it, so each
        // test starts from the same state.
        GlTest::SetUp();
        wireWorld();
        stepIndex = -1;
    }
};

void expect4(GLenum light, GLenum what, float a, float b, float c, float d) {
    // GL leaves the array alone when it rejects a query, so the -9s make a wrong enum fail instead
    // of comparing stray memory.
    float v[4] = {-9, -9, -9, -9};
    glGetLightfv(light, what, v);
    EXPECT_NEAR(v[0], a, 1e-6) << what;
    EXPECT_NEAR(v[1], b, 1e-6) << what;
    EXPECT_NEAR(v[2], c, 1e-6) << what;
    EXPECT_NEAR(v[3], d, 1e-6) << what;
}
} // namespace

TEST_F(SpotLightsGl, PositionalLightAimsAtTheOrigin) {
    spotLights.color[0] = 1, spotLights.color[1] = 0.5f, spotLights.color[2] = 0.25f;
    spotLights.intensity = 2;
    // Each factor is multiplied by colour and intensity. For red that is 1 * 2 * 0.25 = 0.5
    // ambient, 1 diffuse and 1.5 specular, all different, so swapped terms show.
    spotLights.ambient = 0.25f, spotLights.diffuse = 0.5f, spotLights.specular = 0.75f;
    spotLights.reflective = 0.1f;
    spotLights.shininess = 10.9f;
    spotLights.exponent = 3;
    spotLights.cutoff = 45;
    spotLights.setLightPosition(1, 2, 3);
    spotLights.apply();

    float model[4];
    // The light model's ambient is expected to equal light 0's own ambient term, with alpha 1.
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model);
    EXPECT_NEAR(model[0], 0.5f, 1e-6);
    EXPECT_NEAR(model[1], 0.25f, 1e-6);
    EXPECT_NEAR(model[2], 0.125f, 1e-6);
    EXPECT_NEAR(model[3], 1, 1e-6);
    const GLenum faces[] = {GL_FRONT, GL_BACK};
    // GL answers material queries for one face at a time, so front and back are read separately.
    for (GLenum face : faces) {
        float specular[4], shininess = -1;
        glGetMaterialfv(face, GL_SPECULAR, specular);
        glGetMaterialfv(face, GL_SHININESS, &shininess);
        // The material's specular is colour * intensity * reflective: 1 * 2 * 0.1 = 0.2 for red.
        EXPECT_NEAR(specular[0], 0.2f, 1e-6);
        EXPECT_NEAR(specular[1], 0.1f, 1e-6);
        EXPECT_NEAR(specular[2], 0.05f, 1e-6);
        EXPECT_NEAR(specular[3], 1, 1e-6);
        EXPECT_EQ(shininess, 10.0f); // truncated, not rounded
    }
    expect4(GL_LIGHT0, GL_AMBIENT, 0.5f, 0.25f, 0.125f, 1);
    expect4(GL_LIGHT0, GL_DIFFUSE, 1, 0.5f, 0.25f, 1);
    // Light colours are not clamped when set, so 1.5 reads back whole.
    expect4(GL_LIGHT0, GL_SPECULAR, 1.5f, 0.75f, 0.375f, 1);
    // GL transforms a light's position by the modelview matrix when it is set. These numbers come
    // back unchanged only under an identity matrix.
    expect4(GL_LIGHT0, GL_POSITION, 1, 2, 3, 1);
    float direction[3], exponent = 0, cutoff = 0;
    glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
    glGetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &exponent);
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    // The direction is the origin minus the position and is not normalised.
    EXPECT_NEAR(direction[0], -1, 1e-6);
    EXPECT_NEAR(direction[1], -2, 1e-6);
    EXPECT_NEAR(direction[2], -3, 1e-6);
    EXPECT_EQ(exponent, 3);
    EXPECT_EQ(cutoff, 45);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SpotLightsGl, DirectionalLightShinesFromTheOppositeSide) {
    spotLights.positional = 0;
    spotLights.setLightPosition(1, 2, 3);
    spotLights.apply();
    // With w = 0, GL reads xyz as the direction towards the light, so the negated position puts it
    // on the opposite side.
    expect4(GL_LIGHT0, GL_POSITION, -1, -2, -3, 0);
    // The nines make sure the zeros below really come from GL.
    float direction[3] = {9, 9, 9};
    glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
    EXPECT_EQ(direction[0], 0);
    EXPECT_EQ(direction[1], 0);
    EXPECT_EQ(direction[2], 0);
}

TEST_F(SpotLightsGl, OutOfRangeShininessIsRejectedLikeGlWould) {
    // GL accepts shininess from 0 to 128. The first value does not even fit an int, so a plain
    // cast of it would be undefined.
    const float values[] = {1e30f, -5.0f, 200.0f};
    for (float v : values) {
        // A legal value set afresh each round. Reading 33 afterwards rules out clamping too, which
        // would give 0 or 128.
        glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 33);
        spotLights.shininess = v;
        spotLights.apply();
        float shininess = 0;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        EXPECT_EQ(shininess, 33.0f) << v;
        // Rejected calls may leave errors queued, and glGetError hands them out one at a time, so
        // they are drained before the next round.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

TEST_F(SpotLightsGl, SceneDrawCopiesTheSettingsOnlyWhileSpotLightsIsOn) {
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 77);
    prefs.spotLights = 0;
    prefs.lightShininess = 10.9f;
    sceneDraw();
    float shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 77.0f);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));

    prefs.spotLights = 1;
    // Written to prefs and not to spotLights, so the values read back can only have come through
    // the copy in sceneDraw.
    prefs.lightCutoff = 30;
    prefs.lightExponent = 2;
    prefs.lightAmbient = 0.5f;
    sceneDraw();
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    // Still from the 10.9 set in prefs before the first draw, cut to 10 on its way to GL.
    EXPECT_EQ(shininess, 10.0f);
    float cutoff = 0, exponent = 0, ambient[4];
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &exponent);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    EXPECT_EQ(cutoff, 30);
    EXPECT_EQ(exponent, 2);
    EXPECT_NEAR(ambient[0], 0.5f, 1e-6);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // The light, once applied, stays enabled after the setting is switched off.
    prefs.spotLights = 0;
    sceneDraw();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
}
