// The camera without GL: mouse turning and its wrap, the balance of manual flight against
// damping, the speed limits, the brake, the orbit's reach and turning while paused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/wired_world.h"

namespace {
float length(const float v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Each test gets a fresh fixture, but the camera, preferences, mouse and keys are globals, so
// SetUp puts them into a known state before each test. Mode 1 is chosen because manualFlight moves
// and damps the camera in that mode and leaves it alone in modes 0, 2 and 3.
class ViewCamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wireWorld();
        prefs.cameraMode = 1;
        introDone = 1;
        frameClock.delta = 0.01f;
        // Axes of an unturned camera: looking down -z.
        const float f[3] = {0, 0, -1}, r[3] = {1, 0, 0}, u[3] = {0, 1, 0};
        std::memcpy(camera.forward, f, sizeof f);
        std::memcpy(camera.right, r, sizeof r);
        std::memcpy(camera.up, u, sizeof u);
    }
    // Runs the flight part of the update for a number of seconds of the test clock.
    void fly(float seconds) {
        // The number of calls is seconds over delta, so 20 seconds at 0.01 makes about 2000
        // frames. The delta must be above zero, or the loop would not end.
        for (float t = 0; t < seconds; t += frameClock.delta)
            camera.manualFlight();
    }
};
} // namespace

TEST_F(ViewCamTest, MouseTurnWrapsIntoWholeTurns) {
    struct Case {
        // The vertical mouse distance turns the pitch and the horizontal one the heading, each by
        // 0.1 degree per unit times the sensitivity. In the last row the pitch goes from 10 to 10
        // + 40 x 0.1 x 0.5 = 12 and the heading from 20 to 20 + 30 x 0.1 x 0.5 = 21.5.
        float pitch, heading, dx, dy, sensitivity, pitchAfter, headingAfter;
    } const cases[] = {
        {355, 0, 0, 100, 1, 5, 0},        // 365 - 360
        {5, 10, -150, -100, 1, 355, 355}, // -5 + 360, -5 + 360
        {360, 0, 0, 0, 1, 360, 0},        // only above 360 is wrapped
        {10, 20, 30, 40, 0.5f, 12, 21.5f},
    };
    for (const Case& c : cases) {
        camera.rotation[0] = c.pitch;
        camera.rotation[1] = c.heading;
        prefs.mouseSensitivity = c.sensitivity;
        mouseState.position[0] = c.dx;
        mouseState.position[1] = c.dy;
        mouseState.moved = 1;
        // The warp count is expected to be exactly 1 in every round, so the recording has to begin
        // anew for each case.
        useTestPlatform();
        camera.followMode();
        EXPECT_FLOAT_EQ(camera.rotation[0], c.pitchAfter);
        EXPECT_FLOAT_EQ(camera.rotation[1], c.headingAfter);
        EXPECT_FLOAT_EQ(camera.spin[0], c.dy * 0.1f * c.sensitivity);
        EXPECT_FLOAT_EQ(camera.spin[1], c.dx * 0.1f * c.sensitivity);
        // The flag is used up by the turn; if it stayed set, the next followMode would turn the
        // view again by the same distance.
        EXPECT_EQ(mouseState.moved, 0);
        EXPECT_EQ(testPlatform.warpCount, 1);
        EXPECT_EQ(testPlatform.warpX, 450);
        EXPECT_EQ(testPlatform.warpY, 450);
    }
}

TEST_F(ViewCamTest, IntegrationOfTheSameFrameAddsTheMouseSpin) {
    camera.rotation[0] = 355;
    mouseState.position[1] = 100;
    mouseState.moved = 1;
    frameClock.delta = 0.02f;
    // followMode has to come first: it turns 355 to 365, wraps that to 5 and leaves a spin of 10.
    // manualFlight then adds 10 x 0.02 = 0.2 in the same frame, which gives 5.2.
    camera.followMode();
    camera.manualFlight();
    EXPECT_NEAR(camera.rotation[0], 5 + 10 * 0.02f, 1e-5);
}

TEST_F(ViewCamTest, UnmovedMouseLeavesTheAnglesAndWarpsNothing) {
    camera.rotation[0] = 123;
    camera.followMode();
    EXPECT_FLOAT_EQ(camera.rotation[0], 123);
    EXPECT_EQ(testPlatform.warpCount, 0);
}

TEST_F(ViewCamTest, HugeSensitivityFromAFileStillEndsTheWrap) {
    // With 1e30 the turn is 100 x 0.1 x 1e30 = 1e31. Neighbouring floats of that size lie much
    // further apart than 360, so taking off 360 at a time would change nothing and never end. For
    // infinity only the return is checked, not the angle.
    const float sensitivities[] = {1e30f, INFINITY};
    for (float s : sensitivities) {
        prefs.mouseSensitivity = s;
        camera.rotation[0] = 10;
        mouseState.position[1] = 100;
        mouseState.moved = 1;
        camera.followMode(); // must return
        if (std::isfinite(s)) {
            EXPECT_GE(camera.rotation[0], 0);
            EXPECT_LE(camera.rotation[0], 360);
        }
    }
}

namespace {
struct FlightCase {
    const char* name;
    int arrows;
    int alt;
    int leftButton;
    // A frame adds 2.1 x delta and damping takes off 1.5 x delta of the speed, so the two cancel
    // at 2.1 / 1.5 = 1.4. Alt makes the acceleration ten times as large, hence 14.
    float speed; // where acceleration and damp(1.5) balance
};

const FlightCase flightCases[] = {
    {"up arrow", ArrowUp, 0, 0, 1.4f},
    {"up arrow with alt", ArrowUp, 1, 0, 14.0f},
    {"left button thrust", 0, 0, ButtonHeld, 1.4f},
    {"left arrow", ArrowLeft, 0, 0, 1.4f},
};
} // namespace

TEST_F(ViewCamTest, AccelerationSettlesAgainstDamping) {
    for (const FlightCase& c : flightCases) {
        camera.velocity[0] = camera.velocity[1] = camera.velocity[2] = 0;
        keyState.arrows = c.arrows;
        keyState.alt = c.alt;
        mouseState.buttons[ButtonLeft] = c.leftButton;
        // After 20 seconds the damping has shrunk any difference from the balance by about e^-30,
        // so the speed read is the settled one.
        fly(20);
        // The discrete balance lies 1.5 x delta below the continuous one.
        EXPECT_NEAR(length(camera.velocity), c.speed, c.speed * 0.03f) << c.name;
    }
    EXPECT_STREQ(statusLabel.text, "Thrust");
}

TEST_F(ViewCamTest, FlightFollowsTheCameraAxes) {
    const struct {
        int arrows;
        // The index into velocity and the sign follow from the axes set in SetUp: forward is -z,
        // so the up arrow gives axis 2 and -1, while the Ctrl arrows move along the camera's up
        // axis, y.
        int axis;
        float sign;
    } cases[] = {{ArrowUp, 2, -1},   {ArrowDown, 2, 1},   {ArrowLeft, 0, -1},
                 {ArrowRight, 0, 1}, {ArrowCtrlUp, 1, 1}, {ArrowCtrlDown, 1, -1}};
    for (const auto& c : cases) {
        camera.velocity[0] = camera.velocity[1] = camera.velocity[2] = 0;
        keyState.arrows = c.arrows;
        // flyKeys is called without the rest of the update, so no damping mixes in and the
        // velocity is exactly one frame's acceleration: 0.021, or 0.063 for the vertical keys.
        camera.flyKeys();
        const float a = 2.1f * 0.01f * ((c.arrows & (ArrowCtrlUp | ArrowCtrlDown)) ? 3 : 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(camera.velocity[i], i == c.axis ? c.sign * a : 0) << c.arrows;
    }
}

TEST_F(ViewCamTest, SpeedLimitsOfKeysAltAndThrust) {
    prefs.moveSensitivity = 1e4f; // enough to pass any limit in one frame
    const struct {
        int alt;
        bool thrust;
        float limit;
    } cases[] = {{0, false, 7}, {1, false, 70}, {0, true, 14}};
    for (const auto& c : cases) {
        camera.velocity[0] = camera.velocity[1] = camera.velocity[2] = 0;
        // Two arrows at once show that the limit holds for the length of the velocity. Clamping
        // each axis to 7 would let the diagonal reach about 9.9.
        keyState.arrows = ArrowUp | ArrowRight;
        keyState.alt = c.alt;
        if (c.thrust)
            camera.thrustForward();
        else
            camera.flyKeys();
        EXPECT_NEAR(length(camera.velocity), c.limit, c.limit * 1e-5f);
    }
}

TEST_F(ViewCamTest, ClampLengthScalesOnlyLongVectors) {
    // The vector 3, 4, 0 has length 5: a limit of 2.5 halves it, a limit equal to the length
    // leaves it as it is, and a larger one must not stretch it.
    const struct { float limit, scale; } cases[] = {{2.5f, 0.5f}, {5, 1}, {6, 1}};
    for (const auto& c : cases) {
        float v[3] = {3, 4, 0};
        ViewCam::clampLength(v, c.limit);
        EXPECT_FLOAT_EQ(v[0], 3 * c.scale);
        EXPECT_FLOAT_EQ(v[1], 4 * c.scale);
        EXPECT_FLOAT_EQ(v[2], 0);
    }
}

TEST_F(ViewCamTest, MiddleButtonBrakesOnlyWithoutArrows) {
    frameClock.delta = 0.02f;
    mouseState.buttons[ButtonMiddle] = ButtonHeld;
    camera.velocity[0] = 5;
    camera.manualFlight();
    // The brake takes the place of the usual damping and is not added to it: 5 x 0.8 = 4 exactly.
    EXPECT_FLOAT_EQ(camera.velocity[0], 5 * (1 - 10 * 0.02f));
    EXPECT_STREQ(statusLabel.text, "Brake");

    statusLabel.text[0] = '\0';
    keyState.arrows = ArrowDown;
    // The down arrow accelerates along z only, so x shows the damping alone: 5 x 0.97 = 4.85 where
    // the brake would give 4.
    camera.velocity[0] = 5;
    camera.manualFlight();
    EXPECT_NEAR(camera.velocity[0], 5 * (1 - 1.5f * 0.02f), 1e-5);
    EXPECT_STREQ(statusLabel.text, "");
}

TEST_F(ViewCamTest, NoKeyFlightDuringTheIntroOrWithADialogOpen) {
    keyState.arrows = ArrowUp;
    introDone = 0;
    camera.manualFlight();
    EXPECT_FLOAT_EQ(length(camera.velocity), 0);
    introDone = 1;
    dialogsOpen = 1;
    camera.manualFlight();
    EXPECT_FLOAT_EQ(length(camera.velocity), 0);
    // The left button's thrust is not held back by the intro.
    introDone = 0;
    dialogsOpen = 0;
    // The up arrow is still held, but the intro blocks key flight, so any speed here comes from
    // the button. A button just pressed must thrust as well as one held.
    mouseState.buttons[ButtonLeft] = ButtonJustPressed;
    camera.manualFlight();
    EXPECT_GT(length(camera.velocity), 0);
}

TEST_F(ViewCamTest, OtherModesNeitherFlyNorDamp) {
    const unsigned modes[] = {0, 2, 3};
    for (unsigned m : modes) {
        prefs.cameraMode = m;
        keyState.arrows = ArrowUp;
        mouseState.buttons[ButtonLeft] = ButtonHeld;
        // A starting speed along x exposes damping in velocity[0] and movement in position[0],
        // while thrust along the view would show in velocity[2].
        camera.velocity[0] = 1;
        camera.position[0] = 0;
        camera.manualFlight();
        EXPECT_FLOAT_EQ(camera.velocity[0], 1) << m;
        EXPECT_FLOAT_EQ(camera.velocity[2], 0) << m;
        EXPECT_FLOAT_EQ(camera.position[0], 0) << m;
    }
}

TEST_F(ViewCamTest, PausedModeZeroFreezesTheWanderButKeepsTurningWithSpins) {
    prefs.cameraMode = 0;
    camera.steer(); // not paused: the read-out sets position and angles
    const float start[3] = {camera.position[0], camera.position[1], camera.position[2]};
    const float pitch = camera.rotation[0], heading = camera.rotation[1];
    prefs.paused = 1;
    prefs.spinHeading = 2;
    prefs.spinPitch = -1;
    for (int i = 0; i < 5; ++i) {
        wanderBank.advance(0.5f, 1); // even a moving bank is not read while paused
        orbitBank.advance(0.5f, 1);
        camera.steer();
    }
    // Five calls at 2 degrees make 10: the spins count per call of steer and are not scaled by the
    // frame time.
    EXPECT_FLOAT_EQ(camera.rotation[1], heading + 10);
    EXPECT_FLOAT_EQ(camera.rotation[0], pitch - 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(camera.position[i], start[i]);
}

// The spins turn the view in mode 0 alone: the manual camera, the hold and the orbit keep
// their angles whatever the spins hold, paused or not, and so does mode 0 behind the popup.
TEST_F(ViewCamTest, SpinsTurnOnlyModeZero) {
    prefs.spinHeading = 2;
    prefs.spinPitch = -1;
    for (const unsigned m : {1u, 2u, 3u, 0u}) {
        for (const int paused : {0, 1}) {
            const bool popup = m == 0;
            dialogsOpen = popup ? 1 : 0;
            prefs.cameraMode = m;
            prefs.paused = paused;
            camera.rotation[0] = 10;
            camera.rotation[1] = 20;
            // Three calls would make a turn plain, taking the angles from 10 and 20 to 7 and 26.
            for (int i = 0; i < 3; ++i)
                camera.steer();
            EXPECT_FLOAT_EQ(camera.rotation[0], 10)
                << "mode " << m << (popup ? " behind the popup" : "");
            EXPECT_FLOAT_EQ(camera.rotation[1], 20)
                << "mode " << m << (popup ? " behind the popup" : "");
        }
    }
    // The last rounds, those of mode 0, leave this global at 1.
    dialogsOpen = 0;
}

TEST_F(ViewCamTest, UnpausedSpinsAreFixedOffsetsOfTheWander) {
    prefs.cameraMode = 0;
    prefs.spinHeading = 3;
    camera.steer();
    const float once = camera.rotation[1];
    // The bank stands still between the two calls, so a spin that added up would make the second
    // heading 3 degrees larger.
    camera.steer();
    EXPECT_FLOAT_EQ(camera.rotation[1], once);
    EXPECT_FLOAT_EQ(once, orbitBank.value(1, 1.5f, 720, -360) + 3);
    EXPECT_LE(std::fabs(camera.rotation[0]), 360);
}

TEST_F(ViewCamTest, ModeZeroAddsTheUserOffsetsToTheWander) {
    prefs.cameraMode = 0;
    camera.steer();
    const float x = camera.position[0], y = camera.position[1], z = camera.position[2];
    camera.cameraX = 0.25f;
    camera.cameraY = -0.5f;
    camera.steer();
    EXPECT_FLOAT_EQ(camera.position[0], x + 0.25f);
    EXPECT_FLOAT_EQ(camera.position[1], y - 0.5f);
    EXPECT_FLOAT_EQ(camera.position[2], z);
    EXPECT_LE(std::fabs(z), 0.98f);
}

TEST_F(ViewCamTest, OrbitEyeStaysWithinHalfTheWorldPerAxis) {
    // Both start outside the permitted range of 0.98, so the first coordinate read replaces them.
    float lowest = 1, highest = -1;
    for (int frame = 0; frame < 20000; ++frame) {
        orbitBank.advance(0.05f, 20.0f);
        float eye[3];
        camera.orbitEye(eye);
        for (float e : eye) {
            ASSERT_LE(std::fabs(e), 0.98f);
            lowest = std::fmin(lowest, e);
            highest = std::fmax(highest, e);
        }
    }
    // The orbit reaches out to near both ends, not a small patch around the origin.
    EXPECT_LT(lowest, -0.9f);
    EXPECT_GT(highest, 0.9f);
}
