// The spot light's circle: radius worldSize / 2 in the screen plane for the first scene
// styles, a horizontal circle at height 0.4 x worldSize from style 2 on.
#include <gtest/gtest.h>

#include <cmath>

#include "support/wired_world.h"

namespace {
class SpotLightCircle : public ::testing::Test {
  protected:
    void SetUp() override {
        wireWorld();
        prefs.spotLights = 0; // no GL state in this tier
        stepIndex = -1;       // nothing drawn before the first step
        frameClock.delta = 0.05f;
        prefs.lightSpeed = 40.0f; // let the light travel far in a few frames
    }
};
} // namespace

TEST_F(SpotLightCircle, RadiusIsHalfTheWorldInTheScreenPlane) {
    const int styles[] = {0, 1};
    for (int style : styles) {
        prefs.sceneStyle = style;
        float minX = 1, maxX = -1;
        for (int frame = 0; frame < 2000; ++frame) {
            sceneDraw();
            const float* p = spotLights.position;
            ASSERT_EQ(p[2], 0.0f);
            ASSERT_NEAR(p[0] * p[0] + p[1] * p[1], 0.98f * 0.98f, 1e-4f);
            minX = std::fmin(minX, p[0]);
            maxX = std::fmax(maxX, p[0]);
        }
        EXPECT_LT(minX, -0.9f);
        EXPECT_GT(maxX, 0.9f);
    }
}

TEST_F(SpotLightCircle, FromStyleTwoTheCircleIsHorizontalAtHeight0784) {
    const int styles[] = {2, 3, 7};
    for (int style : styles) {
        prefs.sceneStyle = style;
        for (int frame = 0; frame < 500; ++frame) {
            sceneDraw();
            const float* p = spotLights.position;
            ASSERT_FLOAT_EQ(p[1], 0.784f);
            ASSERT_NEAR(p[0] * p[0] + p[2] * p[2], 0.98f * 0.98f, 1e-4f);
        }
    }
}

TEST_F(SpotLightCircle, LightStandsWhileTheSplinterIsDrawnAlone) {
    captureState = SplinterShowing;
    prefs.splinterAndMain = 0;
    const float before = lightBank.phase[1];
    sceneDraw();
    EXPECT_EQ(lightBank.phase[1], before);
    prefs.splinterAndMain = 1;
    exitStartTime = 3; // exiting: the splinter is drawn alone as well
    sceneDraw();
    EXPECT_EQ(lightBank.phase[1], before);
    exitStartTime = 0;
    sceneDraw(); // splinter and main: the light moves on
    EXPECT_NE(lightBank.phase[1], before);
}
