// The user's own pictures in the real program: --images in its own window and hosted, and,
// hosted without it, the image folder of XScreenSaver's resource file. The pictures are pure
// green, so a swarm made of them is green and nothing else.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "tools/picture_writer.h"

namespace {

constexpr Rgba8 Green{0, 255, 0, 255};

// A folder of three green pictures in three formats and one file cut short.
std::string greenPictures(const std::string& dir) {
    std::system(("mkdir -p '" + dir + "/more'").c_str());
    const RgbaImage green = quadrantImage(128, 96, Green, Green, Green, Green);
    writeBytes(dir + "/one.png", encodePng(green));
    writeBytes(dir + "/more/two.jpg", encodeJpeg(green, 95, 6));
    writeBytes(dir + "/three.webp", encodeWebp(green));
    const std::vector<uint8_t> whole = encodeJpeg(photoImage(200, 150, 1));
    writeBytes(dir + "/cut.jpg",
               std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 3));
    return dir;
}

// Of the lit pixels below the status strip, the share that is green alone.
double greenShare(const Picture& p, int w, int h) {
    long lit = 0, green = 0;
    for (int y = StatusStrip; y < std::min(h, p.height); ++y)
        for (int x = 0; x < std::min(w, p.width); ++x) {
            const uint8_t* c = p.at(x, y);
            if (std::max({c[0], c[1], c[2]}) < 40) continue;
            ++lit;
            if (c[1] >= 3 * std::max(c[0], c[2])) ++green;
        }
    return lit ? static_cast<double>(green) / lit : 0;
}

std::string makeTemp(const char* name) {
    std::string pattern = std::string("/tmp/vellumora-") + name + "-XXXXXX";
    return mkdtemp(&pattern[0]);
}

void expectPicturesFrom(ProgramRun& run, const std::string& dir) {
    EXPECT_TRUE(run.waitForLogLine("Pictures from " + dir, 20)) << run.log();
    EXPECT_TRUE(run.waitForLogLine("Pictures: 4 files in " + dir, 20)) << run.log();
    EXPECT_TRUE(
        run.waitForLogLine("Picture skipped (damaged or cut short): " + dir + "/cut.jpg", 20))
        << run.log();
    EXPECT_TRUE(run.waitForLogLine("Pictures: the first one shows", 20)) << run.log();
}

} // namespace

TEST(OwnPictures, InItsOwnWindowTheSwarmShowsThem) {
    const std::string dir = greenPictures(makeTemp("own-pictures"));
    RunOptions o;
    o.args = {"--images", dir, "--window", "--count", "30", "--user-mode"};
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    expectPicturesFrom(run, dir);
    ASSERT_TRUE(run.waitForIntroEnd()) << run.stdoutText();
    ProgramRun::pause(2);
    const Picture shot = run.screenshot();
    int w = shot.width, h = shot.height;
    run.windowSize(w, h);
    shot.savePng(run.folder() + "/own-pictures.png");
    EXPECT_GT(shot.mean(0, StatusStrip, w, h), 2.0) << run.folder();
    EXPECT_GT(greenShare(shot, w, h), 0.9) << run.folder();
    EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
    expectClosingLines(run);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(OwnPictures, HostedTheOptionWinsOverXScreenSaversFolder) {
    const std::string home = makeTemp("own-pictures-home");
    const std::string given = greenPictures(home + "/given");
    std::ofstream(home + "/.xscreensaver") << "chooseRandomImages:\tTrue\n"
                                              "imageDirectory:\t~/elsewhere\n";
    RunOptions o;
    o.env = {"HOME=" + home};
    o.args = {"--root", "--images", given};
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    expectPicturesFrom(run, given);
    EXPECT_EQ(run.log().find("elsewhere"), std::string::npos) << run.log();
    run.signal(SIGTERM);
    EXPECT_EQ(run.waitExit(10), 0);
    std::system(("rm -rf '" + home + "'").c_str());
}

TEST(OwnPictures, HostedWithoutTheOptionTheResourceFileDecides) {
    const std::string home = makeTemp("own-pictures-home");
    const std::string pictures = greenPictures(home + "/Pictures");
    struct Case {
        const char* resources;
        bool shown;
    };
    for (const Case& c : {Case{"chooseRandomImages:\tTrue\nimageDirectory:\t~/Pictures\n", true},
                          Case{"chooseRandomImages:\tFalse\nimageDirectory:\t~/Pictures\n", false},
                          Case{"# nothing set\n", false}}) {
        std::ofstream(home + "/.xscreensaver") << c.resources;
        RunOptions o;
        o.env = {"HOME=" + home};
        o.args = {"--root"};
        ProgramRun run(o);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.log();
        if (c.shown) {
            expectPicturesFrom(run, pictures);
        } else {
            // A few frames on, nothing has been read.
            ProgramRun::pause(1);
            EXPECT_EQ(run.log().find("Pictures"), std::string::npos) << run.log();
        }
        run.signal(SIGTERM);
        EXPECT_EQ(run.waitExit(10), 0) << c.resources;
    }
    std::system(("rm -rf '" + home + "'").c_str());
}
