// Whole frames of the program on the test clock, from start-up in an empty folder: the popup
// over the manual camera, the exit fade wherever it starts in the first intro, and a start
// without the intro.
#include <GL/gl.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dialogs/dialog_item.h"
#include "dialogs/dialog_manager.h"
#include "support/gl_context.h"
#include "support/wired_world.h"

namespace fs = std::filesystem;

namespace {
constexpr int Width = 800, Height = 600;
constexpr int FrameMillis = 40;
constexpr int EscapeKey = 27;
constexpr int InfoSwitchId = 80; // the main menu's "Info" switch

class ProgramFrames : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        char pattern[] = "/tmp/vellumora_frames_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(folder_);
        startProgram(Width, Height, options());
    }
    virtual Options options() const { return Options{}; }
    void TearDown() override {
        pictureBuffer.release();
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    static void frame() {
        testPlatform.millis += FrameMillis;
        pictureBuffer.bind();
        runFrame();
    }
    static void framesUntil(int millis) {
        while (testPlatform.millis + FrameMillis <= millis)
            frame();
    }
    static const DialogItem* itemById(int id) {
        for (int i = 0; i < dialogManager.itemCount; ++i)
            if (dialogManager.items[i]->id == id) return dialogManager.items[i];
        return nullptr;
    }

    fs::path folder_, previous_;
};
} // namespace

// The popup holds the camera in every mode and at every render scale: pointing at an item
// (in window pixels) and clicking it works the item, and the view stays where it was (no turn,
// no wander or orbit, no warp, no thrust). Closing the popup gives the camera back its mode,
// which moves the view again.
struct HoldCase {
    int mode;
    float scale;
};
void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << "camera mode " << c.mode << " at scale " << c.scale;
}

class PopupHold : public ProgramFrames, public ::testing::WithParamInterface<HoldCase> {
  protected:
    Options options() const override {
        Options o;
        o.scaleMode = ScaleMode::Fixed;
        o.renderScale = GetParam().scale;
        return o;
    }
};

TEST_P(PopupHold, TheMouseWorksTheDialogsAndTheViewStaysPut) {
    const int mode = GetParam().mode;
    ASSERT_EQ(pictureBuffer.renderScale, GetParam().scale);
    framesUntil(10600);
    ASSERT_EQ(introDone, 1);
    ASSERT_EQ(captureState, CaptureIdle);
    prefs.cameraMode = static_cast<uint32_t>(mode);
    camera.velocity[0] = 0.25f;
    frame();
    handleKey('`', 0, 0);
    ASSERT_EQ(dialogsOpen, 1);
    for (int i = 0; i < 25; ++i) // the popup fades in over about a second
        frame();
    ASSERT_EQ(dialogManager.dialogId, 1) << "the main menu is open";
    const DialogItem* info = itemById(InfoSwitchId);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(basicsShown, 0);

    const float pitch = camera.rotation[0], heading = camera.rotation[1];
    float velocity[3], view[16];
    std::memcpy(velocity, camera.velocity, sizeof velocity);
    std::memcpy(view, camera.modelview, sizeof view);
    const int warps = testPlatform.warpCount;
    // GLUT's pointer y counts down from the top; the dialogs' y counts up.
    const int x = static_cast<int>(dialogManager.offsetX + info->left + info->width / 2);
    const int yUp = static_cast<int>(dialogManager.offsetY + info->bottom + info->height / 2);
    const int y = Height - 1 - yUp;
    handleMouseMove(x, y);
    frame();
    handleMouseButton(ButtonLeft, ButtonDown, x, y);
    frame();
    handleMouseButton(ButtonLeft, ButtonUp, x, y);
    frame();
    frame();

    EXPECT_EQ(basicsShown, 1) << "the click did not reach the \"Info\" switch";
    EXPECT_EQ(camera.rotation[0], pitch);
    EXPECT_EQ(camera.rotation[1], heading);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(camera.velocity[i], velocity[i]) << "velocity " << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(camera.modelview[i], view[i]) << "the view moved, matrix element " << i;
    EXPECT_EQ(testPlatform.warpCount, warps) << "the pointer was warped";
    EXPECT_STRNE(statusLabel.text, "Thrust");

    handleKey('`', 0, 0);
    EXPECT_EQ(dialogsOpen, 0);
    EXPECT_EQ(prefs.cameraMode, static_cast<uint32_t>(mode));
    frame();
    frame();
    if (mode == 1) {
        EXPECT_NE(camera.velocity[0], velocity[0]) << "manual flight goes on once it closes";
    }
    if (mode == 0 || mode == 3) {
        EXPECT_NE(std::memcmp(camera.modelview, view, sizeof view), 0)
            << "the view moves again once the popup closes";
    }
}

INSTANTIATE_TEST_SUITE_P(CameraModes, PopupHold,
                         ::testing::Values(HoldCase{0, 1}, HoldCase{1, 1}, HoldCase{2, 1},
                                           HoldCase{3, 1}, HoldCase{0, 0.5f}, HoldCase{1, 0.5f},
                                           HoldCase{2, 0.5f}, HoldCase{3, 0.5f}),
                         [](const auto& info) {
                             return "Mode" + std::to_string(info.param.mode) +
                                    (info.param.scale < 1 ? "HalfScale" : "");
                         });

// The exit fade is 2 s of the time the user sees, whether ESC comes early in the first intro
// or late enough for the intro's step back of the clock to fall inside the fade; its alpha
// only ever rises, and the intro's end applies no look of the main step over it. At the end
// the window the backend started the program with is the one it is asked to destroy.
TEST_F(ProgramFrames, ExitFadeLastsTwoSecondsWhereverItStartsInTheFirstIntro) {
    for (const int escapeAt : {5000, 9520}) {
        SCOPED_TRACE(escapeAt);
        const int window = escapeAt / 1000;
        testPlatform.destroyedWindow = -1;
        startProgram(Width, Height, Options{}, window);
        framesUntil(escapeAt);
        handleKey(EscapeKey, 0, 0);
        ASSERT_NE(exitStartTime, 0);
        float lastAlpha = 0;
        bool alphaFell = false, lookApplied = false;
        while (testPlatform.exitCode == -1 && testPlatform.millis < escapeAt + 10000) {
            frame();
            if (testPlatform.exitCode != -1) break;
            const float alpha = exitFadeAlpha();
            alphaFell = alphaFell || alpha < lastAlpha;
            lastAlpha = alpha;
            // The exit key's frozen, unfaded picture: no fade, no clear.
            lookApplied = lookApplied || prefs.fade != 0 || prefs.screenClear != 0;
        }
        EXPECT_EQ(testPlatform.exitCode, 0);
        EXPECT_EQ(testPlatform.destroyedWindow, window);
        EXPECT_FALSE(alphaFell);
        EXPECT_FALSE(lookApplied);
        EXPECT_GT(lastAlpha, 0.9f);
        EXPECT_NEAR(testPlatform.millis - escapeAt, 2000, 2 * FrameMillis);
    }
}

// Started with --no-intro, the first frames are those a normal run draws once its intro has
// had its ten seconds: the main step with its look, the clock stepped back by 5 s (so the
// automatic changes' timers start where they do after the intro), the step's end 9999 s on.
// The intro itself never draws: no intro sound, no timed shatter.
TEST_F(ProgramFrames, WithoutTheIntroTheShowStartsAsItDoesAfterTheIntro) {
    struct State {
        float raw, now, stepEnd, pulse;
        int step, done, capture;
        float fov, lightmapMagX;
        int screenClear, lightmapFlags;
    };
    const auto state = [] {
        return State{frameClock.rawSeconds, frameClock.now,     stepEnd,
                     nextPulseStart,        stepIndex,          introDone,
                     captureState,          prefs.fov,          prefs.lightmapMagX,
                     prefs.screenClear,     prefs.lightmapFlags};
    };
    // The normal run, two frames into the main step.
    framesUntil(10000);
    ASSERT_EQ(stepIndex, 0);
    framesUntil(10000 + 2 * FrameMillis);
    const State after = state();
    ASSERT_EQ(after.step, 1);
    EXPECT_NEAR(after.now, after.raw - 5, 0.001f);

    pictureBuffer.release();
    Options noIntro;
    noIntro.intro = false;
    startProgram(Width, Height, noIntro);
    frame();
    EXPECT_EQ(stepIndex, 1) << "the first frame is the main step's";
    EXPECT_EQ(introDone, 1);
    EXPECT_EQ(prefs.fov, 110) << "the main step's look";
    frame();
    const State skipped = state();
    EXPECT_FLOAT_EQ(skipped.raw, after.raw);
    EXPECT_FLOAT_EQ(skipped.now, after.now);
    EXPECT_NEAR(skipped.stepEnd, 10.04f + 9999, 0.01f);
    EXPECT_FLOAT_EQ(skipped.stepEnd, after.stepEnd);
    EXPECT_FLOAT_EQ(skipped.pulse, after.pulse);
    EXPECT_EQ(skipped.capture, CaptureIdle);
    EXPECT_EQ(skipped.capture, after.capture);
    EXPECT_EQ(skipped.fov, after.fov);
    EXPECT_EQ(skipped.lightmapMagX, after.lightmapMagX);
    EXPECT_EQ(skipped.screenClear, after.screenClear);
    EXPECT_EQ(skipped.lightmapFlags, after.lightmapFlags);
    EXPECT_EQ(introSoundStarted, 0) << "the intro drew a frame";
    // Character keys act at once, as after the intro.
    EXPECT_EQ(prefs.polygonMode, 0);
    handleKey('w', 0, 0);
    EXPECT_EQ(prefs.polygonMode, 1);
}
