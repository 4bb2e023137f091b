// Start-up: the fixed GL state, the log lines in order, the wiring of the context and
// the links, the banks and the random draws, the labels and the lightmap quad, and which
// image file each image slot shows.
#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/dialog_item.h"
#include "support/bmp_files.h"
#include "support/gl_context.h"
#include "support/wired_world.h"
#include "text/app_log.h"

namespace fs = std::filesystem;

namespace {
// Runs start-up in a fresh empty folder (no data files), as the program would.
class StartUp : public GlTest {
  protected:
    // The order matters: the folder is entered before the log is reset and the data files are
    // written, and both come before startProgram. A failed assert here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        GlTest::SetUp();
        wireWorld();
        // Cleared again after wireWorld, so the links the tests find in the context, camera and
        // mouse are start-up's own work.
        context = nullptr;
        camera = ViewCam{};
        mouseState = MouseState{};
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vellumora_startup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Saved before the change of folder, because TearDown has to go back to it.
        previous_ = fs::current_path();
        fs::current_path(folder_);
        resetLogForTest();
        placeDataFiles();
        // An empty Options and a window of 640 x 480; the positions and sizes the tests expect
        // follow from these numbers.
        ASSERT_EQ(startProgram(testPlatformTable(), Options{}, 640, 480), 0);
    }
    // The folder is empty unless a test's fixture puts data files there first.
    virtual void placeDataFiles() {}
    // Leaves the folder before deleting it. Otherwise the process would stand in a folder that no
    // longer exists, and the next test's fs::current_path() would fail.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    // Reads the log back from the temporary folder, one entry a line without its newline. An empty
    // line in the log stays as an empty string.
    std::vector<std::string> logLines() const {
        std::ifstream in(folder_ / "app.log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    fs::path folder_, previous_;
};
} // namespace

TEST_F(StartUp, SetsTheFixedGlState) {
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint face = 0, parameter = 0, localViewer = 0, shade = 0, src = 0, dst = 0, alphaFunc = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &parameter);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &localViewer);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
    // The reference value starts at -1 because 0 is the expected answer, and a query that wrote
    // nothing must not pass.
    float alphaRef = -1, shininess = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(face, GL_FRONT_AND_BACK);
    EXPECT_EQ(parameter, GL_AMBIENT_AND_DIFFUSE);
    EXPECT_EQ(localViewer, 1);
    EXPECT_EQ(shade, GL_FLAT);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    // Together with the reference value 0, this drops only fragments whose alpha is 0 while the
    // alpha test is on.
    EXPECT_EQ(alphaFunc, GL_GREATER);
    EXPECT_EQ(alphaRef, 0);
    EXPECT_EQ(shininess, 50);
    // GL enables dithering by default, so it has to be turned off explicitly.
    EXPECT_FALSE(glIsEnabled(GL_DITHER));
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_EQ(testPlatform.cursor, CursorNone);
    EXPECT_FLOAT_EQ(screen.nearZ, 0.01f);
    EXPECT_FLOAT_EQ(screen.farZ, 7.0f);
}

TEST_F(StartUp, LogsTheRendererThenInitOnceThenInitVarsThenReady) {
    std::vector<std::string> lines = logLines();
    // "Ready...\n" ends the start with an empty line.
    ASSERT_GE(lines.size(), 4u);
    // getline gives no extra entry for one closing newline, so an empty last entry means that the
    // log ends in two.
    EXPECT_EQ(lines.back(), "");
    lines.pop_back();
    EXPECT_EQ(lines.back(), "Ready...");
    lines.pop_back();
    // First the renderer, where the picture lives and its scale, known before start-up.
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 can match only at the start of the string, which makes it a prefix
    // test.
    EXPECT_EQ(lines.front().rfind("Renderer: ", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("; picture: "), std::string::npos) << lines.front();
    lines.erase(lines.begin());
    // With two entries or more, front and back are different lines, and the loop below can start
    // at 1 and stop before the last.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Init Once...");
    EXPECT_EQ(lines.back(), "Init Vars...");
    // Between them only the dialogs' line, and the sound system's own failure line on a
    // machine without a sound device.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        if (lines[i].rfind("Snd: ", 0) != 0) {
            EXPECT_EQ(lines[i], "Dialog Init...");
        }
}

TEST_F(StartUp, WiresTheContextAndTheLinks) {
    // An assert and not an expect, because the lines below go through this pointer, which SetUp
    // left null.
    ASSERT_EQ(context, &appContext);
    EXPECT_EQ(context->camera(), &camera);
    EXPECT_EQ(context->sceneBank(), &sceneBank);
    EXPECT_EQ(context->keys(), &keyState);
    EXPECT_EQ(context->mouse(), &mouseState);
    EXPECT_EQ(context->prefs(), &prefs);
    EXPECT_EQ(context->sound(), &soundSystem);
    EXPECT_EQ(context->screen(), &screen);
    EXPECT_EQ(context->label(), &helpLabel);
    EXPECT_EQ(context->clock(), &frameClock);
    // These checks compare addresses: a link must lead to the one shared object, and an equal copy
    // would fail.
    EXPECT_EQ(screen.prefs, &prefs);
    EXPECT_EQ(screen.camera, &camera);
    EXPECT_EQ(camera.prefs, &prefs);
    EXPECT_EQ(camera.clock, &frameClock);
    EXPECT_EQ(camera.mouse, &mouseState);
    EXPECT_EQ(camera.wanderBank, &wanderBank);
    EXPECT_EQ(camera.orbitBank, &orbitBank);
    EXPECT_EQ(camera.status, &statusLabel);
    EXPECT_EQ(camera.introDone, &introDone);
    EXPECT_EQ(camera.dialogsOpen, &dialogsOpen);
    EXPECT_EQ(mouseState.dialogsOpen, &dialogsOpen);
    EXPECT_EQ(soundSystem.context, &appContext);
    EXPECT_FLOAT_EQ(soundSystem.distanceScale, 1.96f);
    EXPECT_EQ(dialogManager.keys, &keyState);
    EXPECT_EQ(dialogManager.mouse, &mouseState);
    EXPECT_EQ(dialogManager.label, &dialogLabel);
    EXPECT_EQ(dialogManager.clock, &frameClock);
    EXPECT_EQ(dialogManager.look.controls, &controlsTexture);
    EXPECT_EQ(dialogManager.look.label, &dialogLabel);
    EXPECT_EQ(textWiring.font, &fontTexture);
    EXPECT_EQ(textWiring.clock, &frameClock);
    EXPECT_EQ(textWiring.bank, &textBank);
    EXPECT_EQ(textWiring.screen, &screen);
    const TextLabel* labels[] = {&statusLabel, &titleLabel, &helpLabel,
                                 &dialogLabel, &errorLabel, &fpsClock};
    // The labels share one wiring, so the font, clock, bank and screen checked above serve all
    // six.
    for (const TextLabel* label : labels)
        EXPECT_EQ(label->wiring, &textWiring);
    // The list holds the addresses of the four members, so *wired reads the pointer stored in each
    // object.
    for (const auto* wired : {&frameClock.windowSystem, &keyState.windowSystem,
                              &mouseState.windowSystem, &camera.windowSystem})
        EXPECT_EQ(*wired, &platform);
}

TEST_F(StartUp, CameraStartsAtRestWithItsValues) {
    EXPECT_FLOAT_EQ(worldSize, 1.96f);
    EXPECT_FLOAT_EQ(camera.maxSpeed, 7.0f);
    EXPECT_FLOAT_EQ(camera.thrust, 2.1f);
    EXPECT_FLOAT_EQ(camera.wanderFreq, 8.0f);
    EXPECT_FLOAT_EQ(camera.turnFreq, 1.5f);
    // Each axis wanders by 1.96, the same number as worldSize.
    for (float a : camera.wanderAmp)
        EXPECT_FLOAT_EQ(a, 1.96f);
    EXPECT_FLOAT_EQ(camera.turnAmp[0], 720);
    EXPECT_FLOAT_EQ(camera.turnAmp[1], 720);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(camera.velocity[i], 0);
        EXPECT_EQ(camera.rotation[i], 0);
    }
    EXPECT_EQ(dialogsOpen, 0);
    EXPECT_EQ(exitStartTime, 0);
    EXPECT_EQ(captureState, CaptureIdle);
}

// initVars seeds with the clock's millis (0 before any frame) and then sizes the scene,
// wander and orbit banks in that order; nothing after them draws.
TEST_F(StartUp, BanksAreSizedAndTheLastDrawsComeFromSeedZero) {
    // The text and light banks are checked for size only. They are not in the replay below, so any
    // draws they make must come before the seeding.
    EXPECT_EQ(sceneBank.count, 9);
    EXPECT_EQ(wanderBank.count, 6);
    EXPECT_EQ(orbitBank.count, 3);
    EXPECT_EQ(lightBank.count, 4);
    EXPECT_EQ(textBank.count, 8);
    // Taken before the next line seeds the generator again, which would lose the state start-up
    // left.
    const uint32_t endOfStartUp = randomState();
    seedRandom(0);
    // Replays the three sizings on fresh banks. Each init takes its numbers from the same
    // sequence, so another order or another count would change the phases.
    OscillatorBank scene, wander, orbit;
    scene.init(9);
    wander.init(6);
    orbit.init(3);
    // Equal end states show that start-up drew exactly as many numbers after seeding as the replay
    // did. One more draw at the end of start-up would fail here even with every phase right.
    EXPECT_EQ(endOfStartUp, randomState());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(sceneBank.phase[i], scene.phase[i]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(wanderBank.phase[i], wander.phase[i]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(orbitBank.phase[i], orbit.phase[i]);
}

TEST_F(StartUp, ScreenLabelsAndLightmapQuadFollowTheWindowSize) {
    EXPECT_EQ(screen.width, 640);
    EXPECT_EQ(screen.height, 480);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL returns x, y, width and height, so the size is in entries 2 and 3.
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_FLOAT_EQ(statusLabel.position[0], 20);
    // 460 is 20 short of the window's height of 480, matching the 20 from the left edge.
    EXPECT_FLOAT_EQ(statusLabel.position[1], 460);
    EXPECT_FLOAT_EQ(statusLabel.textSize, 10);
    EXPECT_EQ(statusLabel.alphaTestOn, 0);
    EXPECT_EQ(statusLabel.blendOn, 0);
    EXPECT_FLOAT_EQ(statusLabel.alphaRef, 0.1f);
    EXPECT_FLOAT_EQ(errorLabel.position[0], 256);
    EXPECT_FLOAT_EQ(errorLabel.position[1], 460);
    EXPECT_FLOAT_EQ(errorLabel.color[2], 0);
    EXPECT_FLOAT_EQ(errorLabel.color[0], 1);
    EXPECT_FLOAT_EQ(titleLabel.color[0], 0);
    EXPECT_FLOAT_EQ(titleLabel.color[1], 1);
    EXPECT_EQ(titleLabel.alphaTestOn, 1);
    EXPECT_EQ(titleLabel.driftOn, 1);
    EXPECT_EQ(titleLabel.waveOn, 1);
    EXPECT_FLOAT_EQ(dialogLabel.position[0], 0);
    EXPECT_FLOAT_EQ(dialogLabel.position[1], 0);
    EXPECT_EQ(dialogLabel.blendOn, 0);
    EXPECT_FLOAT_EQ(dialogLabel.alphaRef, 0.05f);
    // The centre is half the window, and the size below holds half extents: 320 - 320 to 320 + 320
    // covers the full 640, and 240 - 240 to 240 + 240 the full 480.
    EXPECT_FLOAT_EQ(overlayQuad.position[0], 320);
    EXPECT_FLOAT_EQ(overlayQuad.position[1], 240);
    EXPECT_FLOAT_EQ(overlayQuad.position[2], 1);
    EXPECT_FLOAT_EQ(overlayQuad.size[0], 320);
    EXPECT_FLOAT_EQ(overlayQuad.size[1], 240);
    EXPECT_EQ(overlayQuad.texture, &lightmapTexture);
    EXPECT_EQ(overlayQuad.blend, 1);
    EXPECT_EQ(overlayQuad.blendSrc, 6);
    EXPECT_EQ(overlayQuad.blendDst, 0);
    EXPECT_EQ(overlayQuad.alphaTest, 0);
    EXPECT_EQ(overlayQuad.depthTest, 0);
    EXPECT_EQ(overlayQuad.depthWrite, 0);
    EXPECT_EQ(overlayQuad.billboard, 0);
}

TEST_F(StartUp, ImageSlotsFourToSixShareTheirSourceTextures) {
    // GL never hands out the name 0, so 0 means the texture was not made and there is nothing to
    // compare.
    if (softTexture.name == 0 || smokeTexture.name == 0) GTEST_SKIP() << "no generated textures";
    // Two different names are needed first, or the checks of slots 5 and 6 could not tell a swap.
    EXPECT_NE(softTexture.name, smokeTexture.name);
    // Equal names mean one GL texture and not a copy, so a change made through either object shows
    // in both.
    EXPECT_EQ(imageTextures[4].name, sunTexture.name);
    EXPECT_EQ(imageTextures[5].name, softTexture.name);
    EXPECT_EQ(imageTextures[6].name, smokeTexture.name);
}

// Each image file in one colour of its own: every slot shows the file its option names.
struct SlotFile {
    int slot;
    const char* fileName;
    Bgr colour;
};
// Slots 5 and 6 have no file, as they share the soft and smoke textures. All 27 channel values
// differ, so a swapped file shows, and so does a swapped channel.
const SlotFile slotFiles[] = {
    {0, "external.bmp", {10, 20, 30}},        {1, "metalplate128.bmp", {40, 50, 60}},
    {2, "brasstarnish128.bmp", {70, 80, 90}}, {3, "cloudbw2128.bmp", {100, 110, 120}},
    {4, "sun_128.bmp", {130, 140, 150}},      {7, "lava128.bmp", {160, 170, 180}},
    {8, "water128.bmp", {190, 200, 210}},     {9, "nuclear128.bmp", {220, 230, 240}},
    {10, "bump_128.bmp", {250, 5, 15}},
};

class StartUpWithImages : public StartUp {
  protected:
    // SetUp calls this with the temporary folder as the current one, so the bare file names land
    // where start-up will look for them.
    void placeDataFiles() override {
        BmpShape shape;
        shape.width = shape.height = 4;
        for (const SlotFile& f : slotFiles) {
            // The 16 colours must match the shape's 4 x 4 pixels.
            const std::vector<uint8_t> bytes = makeBmp(shape, std::vector<Bgr>(16, f.colour));
            // The stream is a temporary that closes at the end of the statement, so the bytes are
            // on file before start-up reads them.
            std::ofstream(f.fileName, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
};

TEST_F(StartUpWithImages, EachImageSlotShowsItsFile) {
    for (const SlotFile& f : slotFiles) {
        SCOPED_TRACE(f.fileName);
        // Name 0 would bind GL's default texture and the test would read the wrong image, so it
        // stops here.
        ASSERT_NE(imageTextures[f.slot].name, 0u);
        glBindTexture(GL_TEXTURE_2D, imageTextures[f.slot].name);
        // glGetTexImage writes the whole level and knows nothing of the array's size. These 64
        // bytes are enough only while the slot keeps the file's 4 x 4 pixels at 4 bytes each.
        unsigned char rgb[4 * 4 * 4] = {};
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgb);
        // The file is one flat colour, so the first texel stands for all of them.
        EXPECT_EQ(rgb[0], f.colour.r);
        EXPECT_EQ(rgb[1], f.colour.g);
        EXPECT_EQ(rgb[2], f.colour.b);
    }
    // Leaves no slot's texture bound for whatever runs next.
    glBindTexture(GL_TEXTURE_2D, 0);
}
