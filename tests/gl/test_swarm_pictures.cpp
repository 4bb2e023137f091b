// The user's pictures in the swarm on real GL, from a folder the test writes: the swarm's
// quads show each good picture the right way up, the broken files are skipped, and frames go
// on while pictures load, never waiting for a decode.
#include <GL/gl.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/singletons.h"
#include "core/random.h"
#include "effects/swarm_pictures.h"
#include "support/gl_context.h"
#include "support/wired_world.h"
#include "text/app_log.h"
#include "textures/picture_decoder.h"
#include "tools/picture_writer.h"

namespace {

constexpr float Pi = 3.14159265f;
// Phases that put sin(10 * phase) at its top (1) or middle (0).
constexpr float PhaseTop = Pi / 20;
constexpr float PhaseMiddle = 0;

constexpr Rgba8 Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255},
    White{255, 255, 255, 255};

using Clock = std::chrono::steady_clock;

struct Folder {
    std::string dir;
    Folder() {
        char pattern[] = "/tmp/vellumora-swarm-pictures-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~Folder() { std::system(("rm -rf '" + dir + "'").c_str()); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        ASSERT_EQ(writeBytes(dir + "/" + name, bytes), 0);
    }
};

// What one image showed: the colours at the centres of the four quadrants of its quad.
struct Shown {
    Rgba tl, tr, bl, br;
};

bool is(Rgba p, Rgba8 c) {
    return std::abs(p.r - c.r) < 40 && std::abs(p.g - c.g) < 40 && std::abs(p.b - c.b) < 40;
}

std::string describe(const Shown& s) {
    auto one = [](Rgba p) {
        return is(p, Red)     ? "red"
               : is(p, Green) ? "green"
               : is(p, Blue)  ? "blue"
               : is(p, White) ? "white"
                              : "other";
    };
    return std::string(one(s.tl)) + " " + one(s.tr) + " / " + one(s.bl) + " " + one(s.br);
}

class SwarmPicturesGl : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        saved_ = context;
        wireContext();
        prefs.applyDefaults();
        screen.width = 256;
        screen.height = 256;
        seedRandom(5);
        field.initBanks();
        field.musicStarted = 1;
        // The quads' colours as the pictures give them, fully opaque; the last drawn wins.
        prefs.blendFunc0 = 1;
        prefs.blendFunc1 = 0;
        prefs.colorAlpha = 1;
        prefs.colorRed = prefs.colorGreen = prefs.colorBlue = 1;
        prefs.objectSize = 1;
        prefs.imageOption = 0;
        glMatrixMode(GL_PROJECTION);
        glOrtho(-4, 4, -4, 4, -2, 2);
        glMatrixMode(GL_MODELVIEW);
        // Every image centred, 2.98 units a side from the centre (95 pixels), colour 1.
        for (int i = 0; i < 30; ++i) {
            for (int k = 0; k < 3; ++k) {
                field.placeBank.phase[3 * i + k] = PhaseMiddle;
                field.shapeBank.phase[3 * i + k] = PhaseTop;
                field.colorBank.phase[3 * i + k] = PhaseTop;
            }
        }
        field.pictures = &pictures;
    }
    void TearDown() override {
        pictures.stop();
        context = saved_;
    }

    // What image n - 1 shows: drawn last of n, over the others.
    Shown drawImage(int n) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        prefs.imageCount = n;
        field.draw();
        // The quad spans 128 +- 95 pixels (2.98 of 4 units to the edge); sample its quarters.
        return {OffscreenGl::pixel(80, 176), OffscreenGl::pixel(176, 176),
                OffscreenGl::pixel(80, 80), OffscreenGl::pixel(176, 80)};
    }

    ImageField field;
    SwarmPictures pictures;
    AppContext* saved_ = nullptr;
};

} // namespace

TEST_F(SwarmPicturesGl, EachGoodPictureShowsUprightAndTheBrokenOnesAreSkipped) {
    Folder f;
    f.write("red.png", encodePng(quadrantImage(64, 64, Red, Red, Red, Red)));
    f.write("green.jpg", encodeJpeg(quadrantImage(64, 64, Green, Green, Green, Green)));
    f.write("blue.gif", encodeGif(quadrantImage(64, 64, Blue, Blue, Blue, Blue)));
    // Stored on its side (red green / blue white) with the camera's note to turn it a quarter
    // clockwise: upright it is blue red / white green.
    f.write("sideways.jpg", encodeJpeg(quadrantImage(96, 64, Red, Green, Blue, White), 95, 6));
    const std::vector<uint8_t> whole = encodeJpeg(quadrantImage(64, 64, White, White, Red, Red));
    f.write("cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    f.write("huge.png", hugeByHeader(PictureKind::Png, 12000, 9000));
    resetLogForTest();

    pictures.start(f.dir, 42);
    const auto end = Clock::now() + std::chrono::seconds(20);
    float seconds = 0;
    while (!(pictures.loader.finished() && pictures.pictureCount() == 4) && Clock::now() < end) {
        pictures.frame(seconds += 0.02f, 0, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(pictures.pictureCount(), 4);
    EXPECT_EQ(pictures.loader.skipped(), 2);
    EXPECT_TRUE(pictures.showing());

    // Four images: each shows one of the four good pictures, each picture once.
    std::multiset<std::string> seen;
    for (int n = 1; n <= 4; ++n)
        seen.insert(describe(drawImage(n)));
    EXPECT_EQ(seen,
              (std::multiset<std::string>{"red red / red red", "green green / green green",
                                          "blue blue / blue blue", "blue red / white green"}));
    // A fifth image shares the first image's picture.
    EXPECT_EQ(describe(drawImage(5)), describe(drawImage(1)));
}

TEST_F(SwarmPicturesGl, WithoutPicturesTheSwarmDrawsItsTextureAsBefore) {
    Texture white;
    white.bind();
    const uint8_t texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    Texture::setFilters(0);
    Folder empty;
    pictures.start(empty.dir, 1);
    for (int i = 0; i < 20 && !pictures.loader.finished(); ++i) {
        pictures.frame(0.02f * i, 0, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(pictures.showing());
    white.bind();
    EXPECT_EQ(describe(drawImage(3)), "white white / white white");
}

TEST_F(SwarmPicturesGl, FramesGoOnWhilePicturesLoadAndNeverWaitForADecode) {
    // Photo-sized JPEGs: each takes the loader a while, far longer than a frame's share.
    Folder f;
    constexpr int Photos = 6;
    for (int i = 0; i < Photos; ++i)
        f.write("photo" + std::to_string(i) + ".jpg",
                encodeJpeg(photoImage(3000, 2000, static_cast<unsigned>(i)), 90));
    // How long one decode takes here, now: the fastest of two.
    double decodeMs = 1e9;
    for (int k = 0; k < 2; ++k) {
        DecodedPicture p;
        const auto t0 = Clock::now();
        ASSERT_EQ(loadPictureFile(f.dir + "/photo0.jpg", PictureLimits(), p), PictureDecoded);
        decodeMs = std::min(decodeMs,
                            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }

    // The renderer builds its drawing code on the first frames: that is not loading.
    prefs.imageCount = 30;
    for (int i = 0; i < 5; ++i) {
        field.draw();
        glFinish();
    }
    pictures.start(f.dir, 3);
    int frames = 0, framesBeforeFirst = 0;
    // The pictures' share of each frame: taking, uploading, logging. (The drawing around it
    // is the renderer's and varies with what else the machine runs.)
    double longestShareMs = 0;
    float seconds = 0;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (pictures.pictureCount() < Photos && Clock::now() < end) {
        const auto t0 = Clock::now();
        pictures.frame(seconds += 0.016f, 0, true);
        longestShareMs = std::max(
            longestShareMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        field.draw();
        glFinish();
        ++frames;
        if (!pictures.showing()) ++framesBeforeFirst;
    }
    ASSERT_EQ(pictures.pictureCount(), Photos);
    // The first frames ran while the first picture was still being decoded...
    EXPECT_GT(framesBeforeFirst, 0);
    // ... and no frame took anything like a decode's time: a frame only ever uploads a slice.
    EXPECT_LT(longestShareMs, decodeMs / 4)
        << frames << " frames; a decode takes " << decodeMs << " ms";
}

TEST_F(SwarmPicturesGl, ThirtyDifferentPicturesThenTheFaintestImageChangesEveryFourSeconds) {
    // 32 pictures, each one flat colour of its own: more than the swarm keeps at once.
    Folder f;
    auto colourOf = [](int i) {
        return Rgba8{static_cast<uint8_t>(40 + 6 * i), static_cast<uint8_t>(250 - 7 * i),
                     static_cast<uint8_t>(i % 2 ? 200 : 60), 255};
    };
    for (int i = 0; i < 32; ++i) {
        const Rgba8 c = colourOf(i);
        f.write("p" + std::to_string(i) + ".png", encodePng(quadrantImage(16, 16, c, c, c, c)));
    }
    // Which picture an image shows, by its colour at the centre.
    auto pictureShown = [&](int n) {
        const Rgba p = drawImage(n).tl;
        for (int i = 0; i < 32; ++i) {
            const Rgba8 c = colourOf(i);
            if (std::abs(p.r - c.r) <= 2 && std::abs(p.g - c.g) <= 2 && std::abs(p.b - c.b) <= 2)
                return i;
        }
        return -1;
    };
    pictures.start(f.dir, 9);
    float seconds = 0;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (pictures.pictureCount() < SwarmPictures::MaxPictures && Clock::now() < end) {
        pictures.frame(seconds += 0.01f, 0, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(pictures.pictureCount(), 30);
    std::vector<int> before;
    for (int n = 1; n <= 30; ++n)
        before.push_back(pictureShown(n));
    EXPECT_EQ(std::set<int>(before.begin(), before.end()).size(), 30u);
    EXPECT_EQ(std::count(before.begin(), before.end(), -1), 0);

    // Under 4 s after the last picture came in, nothing changes, whichever image is faintest;
    // a paused swarm keeps its pictures however long it waits.
    const float filledAt = seconds;
    for (int k = 0; k < 200; ++k)
        pictures.frame(filledAt + 3.9f * k / 200, 7, true);
    for (int k = 0; k < 200; ++k)
        pictures.frame(filledAt + 10 + k, 7, false);
    for (int n = 1; n <= 30; ++n)
        EXPECT_EQ(pictureShown(n), before[n - 1]) << "image " << n - 1;

    // After 4 s the faintest image (7) takes a new picture, a slice a frame; the rest stay.
    const auto until = Clock::now() + std::chrono::seconds(20);
    float t = filledAt + 30;
    while (pictureShown(8) == before[7] && Clock::now() < until) {
        pictures.frame(t += 0.01f, 7, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int changed = pictureShown(8);
    EXPECT_NE(changed, before[7]);
    EXPECT_GE(changed, 0);
    for (int n = 1; n <= 30; ++n) {
        if (n == 8) continue;
        EXPECT_EQ(pictureShown(n), before[n - 1]) << "image " << n - 1;
    }
}
