// Flashes of the real show, offscreen at 1280 x 720 and 60 frames a second from a fixed seed:
// the automatic show from its first frame (its first minute and a half here, which holds the
// intro, its shatter, the first automatic lightmap changes and shatters; VELLUMORA_FLASH_SECONDS
// sets a longer span, scripts/flashes runs ten minutes), and each effect a key starts, with
// the automatic changes off. A screensaver runs unattended in front of anyone: none may flash
// more than three times a second over a tenth of the screen.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/input_state.h"
#include "support/flash_meter.h"
#include "support/gl_context.h"
#include "support/show_start.h"

namespace fs = std::filesystem;

namespace {
constexpr int W = 1280, H = 720, Rate = 60;

class ShowFlashes : public ::testing::Test {
  protected:
    static void TearDownTestSuite() { fs::remove_all(linkedDataFolder()); }

    void SetUp() override {
        OffscreenGl::open(W, H);
        OffscreenGl::resetState();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target_);
        pixels_.resize(static_cast<size_t>(W) * H * 4);
    }
    void TearDown() override {
        pictureBuffer.release();
        pictureBuffer.window = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
    }

    // The program's start-up with its data files, its frames shown in the test's target.
    void start(bool intro) {
        startUpWithData(W, H);
        if (!intro) skipFirstIntro();
        pictureBuffer.release();
        pictureBuffer.window = static_cast<GLuint>(target_);
        pictureBuffer.start(W, H, true);
        handleReshape(W, H);
        frame_ = 0;
        startMillis_ = testPlatform.millis;
    }
    // Runs frames at 60 a second, each counted by the meter; before(frame) acts first.
    void run(FlashMeter& meter, int frames, const std::function<void(int)>& before = {}) {
        for (int f = 0; f < frames; ++f, ++frame_) {
            testPlatform.millis = startMillis_ + static_cast<int>(frame_ * 1000LL / Rate);
            if (before) before(f);
            handleDisplay();
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
            glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
            pictureBuffer.bind();
            meter.frame(pixels_.data());
        }
    }
    static void report(const char* what, const FlashFigures& f) {
        std::printf("%s: %d frames; general flashes at most %.1f a second (frame %d), %.2f s "
                    "over 3; red flashes at most %.1f a second (frame %d), %.2f s over 3\n",
                    what, f.frames, f.mostGeneral, f.mostGeneralFrame, f.generalOver, f.mostRed,
                    f.mostRedFrame, f.redOver);
    }

    GLint target_ = 0;
    std::vector<uint8_t> pixels_;
    long frame_ = 0;
    int startMillis_ = 0;
};

int spanSeconds() {
    const char* text = std::getenv("VELLUMORA_FLASH_SECONDS");
    const int s = text ? std::atoi(text) : 0;
    return s > 0 ? s : 90;
}

TEST_F(ShowFlashes, TheAutomaticShowFlashesAtMostThreeTimesASecond) {
    start(true);
    FlashMeter meter(W, H, Rate);
    run(meter, spanSeconds() * Rate);
    const FlashFigures f = meter.figures();
    report("automatic show", f);
    EXPECT_LE(f.mostGeneral, FlashMeter::MostFlashesASecond);
    EXPECT_LE(f.mostRed, FlashMeter::MostFlashesASecond);
}

// An effect a key starts: what is done on which frame after a second of the show.
struct KeyEffect {
    const char* name;
    int seconds; // measured from the start of the show
    std::function<void(int frame)> act;
};
void PrintTo(const KeyEffect& e, std::ostream* os) {
    *os << e.name;
}

void key(unsigned char k, int modifiers = 0) {
    testPlatform.modifiers = modifiers;
    handleKey(k, 0, 0);
    testPlatform.modifiers = 0;
}
void special(int k) {
    handleSpecialKey(k, 0, 0);
    handleSpecialKeyUp(k, 0, 0);
}
// A skip as the automatic changes start one (no key starts it alone).
void skip(float phase) {
    skipDirection = 1;
    skipPhase = phase;
    captureState = CaptureRequested;
    splinterEnd = frameClock.now + 3.3f;
}
constexpr int S = Rate; // frames in a second

const KeyEffect keyEffects[] = {
    {"ShatterEndedByTheKey", 8,
     [](int f) {
         if (f == S || f == 5 * S) key('x');
     }},
    {"ShatterToItsEnd", 11,
     [](int f) {
         if (f == S) key('x');
     }},
    {"SkipHorizontal", 6,
     [](int f) {
         if (f == S) skip(1.01f);
     }},
    {"SkipVertical", 6,
     [](int f) {
         if (f == S) skip(0.01f);
     }},
    // Alt+L through every combination of lightmaps, two a second.
    {"LightmapSwitching", 33,
     [](int f) {
         if (f >= S && f % (S / 2) == 0) key('L', ModAlt);
     }},
    // "L" off and on once a second over the darkest combination, both gratings.
    {"LightmapOffAndOn", 8,
     [](int f) {
         if (f == S / 2) prefs.lightmapFlags = 48;
         if (f >= S && f % S == 0) key('L');
     }},
    // Each noise lightmap, its noise raised with Home ten times a second, then lowered with End.
    {"NoiseKeys", 13,
     [](int f) {
         if (f == S) prefs.lightmapFlags = 1 | 2 | 4;
         if (f > S && f <= 7 * S && f % 6 == 0) special(KeyHome);
         if (f > 7 * S && f <= 13 * S && f % 6 == 0) special(KeyEnd);
     }},
    {"TrailsOnAndOff", 9,
     [](int f) {
         if (f == S || f == 4 * S || f == 7 * S) key(' ');
     }},
};

class KeyEffectFlashes : public ShowFlashes, public ::testing::WithParamInterface<KeyEffect> {};

TEST_P(KeyEffectFlashes, FlashAtMostThreeTimesASecond) {
    const KeyEffect& e = GetParam();
    start(false);
    // Only the key's effect: no automatic shatters, skips or lightmap changes.
    prefs.randomSplinter = prefs.randomSkip = prefs.randomLightmaps = 0;
    FlashMeter meter(W, H, Rate);
    run(meter, e.seconds * Rate, e.act);
    const FlashFigures f = meter.figures();
    report(e.name, f);
    EXPECT_LE(f.mostGeneral, FlashMeter::MostFlashesASecond);
    EXPECT_LE(f.mostRed, FlashMeter::MostFlashesASecond);
}

INSTANTIATE_TEST_SUITE_P(ShowFlashes, KeyEffectFlashes, ::testing::ValuesIn(keyEffects),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
