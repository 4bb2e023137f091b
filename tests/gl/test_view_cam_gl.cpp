// The modelview that the camera leaves for each mode, and the axes read back from it.
#include <GL/gl.h>

#include <cmath>

#include "support/gl_context.h"
#include "support/wired_world.h"

namespace {
// m (column-major) times (p, 1).
void transform(const float m[16], const float p[3], float out[3]) {
    // Yields x, y and z without dividing by w, which suits modelviews but not projections. The
    // output must not be the same array as p, because p is read again for each row.
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

// The world point that a rigid modelview takes to the origin of the eye space.
void worldEye(const float m[16], float e[3]) {
    // Computes minus the transposed rotation times the translation, which undoes the matrix only
    // if it has no scale or shear. With no rotation and a translation of (0, 0, -5), the eye is at
    // (0, 0, 5).
    for (int i = 0; i < 3; ++i)
        e[i] = -(m[i * 4] * m[12] + m[i * 4 + 1] * m[13] + m[i * 4 + 2] * m[14]);
}

void expectVec(const float v[3], float x, float y, float z, const char* what) {
    EXPECT_NEAR(v[0], x, 1e-5) << what;
    EXPECT_NEAR(v[1], y, 1e-5) << what;
    EXPECT_NEAR(v[2], z, 1e-5) << what;
}

class CameraGl : public GlTest {
  protected:
    void SetUp() override {
        // The base fixture goes first, then the wiring, then the pointers and the mode. Tests that
        // do not choose a mode run in mode 2.
        GlTest::SetUp();
        wireWorld();
        screen.prefs = &prefs;
        screen.camera = &camera;
        prefs.cameraMode = 2;
    }
    // What the scene pass does: the scene perspective, then the camera update.
    void frame() {
        // The order matters: outside orbit mode the camera builds on the look-at that
        // setPerspective leaves in the modelview, so calling update() alone would work on whatever
        // matrix was there.
        screen.setPerspective(1.0f);
        camera.update();
    }
};
} // namespace

TEST_F(CameraGl, ReadMatrixTakesTheAxesFromTheModelview) {
    float m[16];
    // The values 1 to 16 form no real rotation, but each is unique, so a wrong index shows at
    // once. The axes are rows of the column-major matrix: right is elements 0, 4, 8, and forward
    // is the third row negated, as the eye looks down -z.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i + 1);
    glLoadMatrixf(m);
    camera.readMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(camera.modelview[i], m[i]);
    expectVec(camera.right, 1, 5, 9, "right");
    expectVec(camera.up, 2, 6, 10, "up");
    expectVec(camera.forward, -3, -7, -11, "forward");
    expectVec(camera.eyeTranslation, 13, 14, 15, "eye translation");
}

TEST_F(CameraGl, PitchAndHeadingTurnTheAxes) {
    // This is the cosine of 30 degrees. In the last case the view turns to +x and then dips 30
    // degrees, giving forward (0.866, -0.5, 0) and up (0.5, 0.866, 0). It is the one case with
    // both angles set, and so the one that can reveal a wrong order of rotation.
    const float h = std::sqrt(3.0f) / 2;
    const struct {
        float pitch, heading;
        float forward[3], right[3], up[3];
    } cases[] = {
        {0, 0, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {0, 90, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},         // heading turns to the right
        {90, 0, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},       // positive pitch looks down
        {30, 90, {h, -0.5f, 0}, {0, 0, 1}, {0.5f, h, 0}}, // heading first, then pitch
    };
    for (const auto& c : cases) {
        camera.rotation[0] = c.pitch;
        camera.rotation[1] = c.heading;
        frame();
        expectVec(camera.forward, c.forward[0], c.forward[1], c.forward[2], "forward");
        expectVec(camera.right, c.right[0], c.right[1], c.right[2], "right");
        expectVec(camera.up, c.up[0], c.up[1], c.up[2], "up");
    }
}

TEST_F(CameraGl, HoldAndManualPutTheEyeAtPositionPlusOffsets) {
    const unsigned modes[] = {1, 2};
    for (unsigned mode : modes) {
        prefs.cameraMode = mode;
        prefs.cameraZ = 0.4f;
        camera.position[0] = 0.1f, camera.position[1] = 0.2f, camera.position[2] = 1.5f;
        camera.rotation[0] = 30, camera.rotation[1] = 40;
        camera.cameraX = 0.05f, camera.cameraY = -0.1f;
        frame();
        // Position plus offsets: 0.1 + 0.05 = 0.15 and 0.2 - 0.1 = 0.1, while z has no offset and
        // stays 1.5. The view turns about this point, so the rotation of 30 and 40 must not change
        // where it lands.
        const float eye[3] = {0.15f, 0.1f, 1.5f};
        float seen[3];
        transform(camera.modelview, eye, seen);
        // The scene perspective's look-at leaves the eye cameraZ in front of the viewer.
        expectVec(seen, 0, 0, -0.4f, "eye in view space");
    }
}

// Comparing two frames makes the starting eye irrelevant and leaves just the effect of the
// offsets: 0.3 moves the eye by 0.6 and -0.2 by -0.4, with z unchanged.
TEST_F(CameraGl, ModeZeroCountsTheOffsetsTwice) {
    prefs.cameraMode = 0;
    frame();
    float plain[3];
    worldEye(camera.modelview, plain);
    camera.cameraX = 0.3f;
    camera.cameraY = -0.2f;
    frame();
    float shifted[3];
    worldEye(camera.modelview, shifted);
    expectVec(shifted, plain[0] + 0.6f, plain[1] - 0.4f, plain[2], "world eye");
}

TEST_F(CameraGl, OrbitLooksAtTheOriginFromTheOrbitEye) {
    prefs.cameraMode = 3;
    prefs.cameraZ = 0.5f;
    camera.position[0] = camera.position[1] = camera.position[2] = 5; // ignored
    camera.cameraX = 1, camera.cameraY = 1;                           // ignored
    for (int frameNo = 0; frameNo < 50; ++frameNo) {
        orbitBank.advance(0.5f, 10.0f);
        frame();
        float eye[3];
        // Asked after the frame with no advance in between, so it returns the same eye that the
        // update used.
        camera.orbitEye(eye);
        for (float e : eye)
            ASSERT_LE(std::fabs(e), 0.98f);
        float seenEye[3], seenOrigin[3];
        transform(camera.modelview, eye, seenEye);
        const float origin[3] = {0, 0, 0};
        transform(camera.modelview, origin, seenOrigin);
        // The origin must lie on the view axis at this distance plus the cameraZ shift: an eye 0.8
        // away puts it at z = -1.3. With x and y at 0, the camera is aimed exactly at the origin.
        const float distance = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
        expectVec(seenEye, 0, 0, -0.5f, "eye shifted back by cameraZ");
        expectVec(seenOrigin, 0, 0, -0.5f - distance, "origin straight ahead");
    }
}

TEST_F(CameraGl, OrbitReplacesWhateverModelviewItFinds) {
    prefs.cameraMode = 3;
    frame();
    float first[16];
    for (int i = 0; i < 16; ++i)
        first[i] = camera.modelview[i];
    // An arbitrary matrix takes the place of the one from setPerspective, and update() is called
    // directly so that nothing resets it. The orbit bank is not advanced, so both updates should
    // give the same matrix.
    glLoadIdentity();
    glRotatef(33, 1, 2, 3);
    glTranslatef(4, 5, 6);
    camera.update();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(camera.modelview[i], first[i], 1e-6);
}

TEST_F(CameraGl, ManualFlightMovesTheEyeAlongTheView) {
    prefs.cameraMode = 1;
    introDone = 1;
    camera.rotation[1] = 90; // looking along +x
    keyState.arrows = ArrowUp;
    frameClock.delta = 0.02f;
    for (int i = 0; i < 100; ++i)
        frame();
    // A lower bound leaves the speed free to change: 100 frames of 0.02 add up to 2 on the clock,
    // which must carry the camera more than 1 unit. The near-zero y and z show that the flight
    // follows the heading.
    EXPECT_GT(camera.position[0], 1.0f);
    EXPECT_NEAR(camera.position[1], 0, 1e-4);
    EXPECT_NEAR(camera.position[2], 0, 1e-4);
    float eye[3];
    // The eye must match the position after the last frame, so the move has to come before the
    // matrix within one update, or the view would trail by a step. It also needs cameraZ at 0,
    // because another value shifts the eye off the position.
    worldEye(camera.modelview, eye);
    expectVec(eye, camera.position[0], 0, 0, "world eye follows the position");
}
