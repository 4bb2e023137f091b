// Green pictures written by the real encoders, and the measures of a swarm made of them.
#include "support/own_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tools/picture_writer.h"

// Writes a small folder of picture files, checks a run's log for the lines they lead to, and
// measures how green a screenshot is. The names and the number of files written here are repeated
// in the lines that expectPicturesFromLog looks for, so both must change together.
std::string greenPictures(const std::string& dir) {
    std::system(("mkdir -p '" + dir + "/more'").c_str());
    const Rgba8 green{0, 255, 0, 255};
    const RgbaImage image = quadrantImage(128, 96, green, green, green, green);
    writeBytes(dir + "/one.png", encodePng(image));
    writeBytes(dir + "/more/two.jpg", encodeJpeg(image, 95, 6));
    writeBytes(dir + "/three.webp", encodeWebp(image));
    const std::vector<uint8_t> whole = encodeJpeg(photoImage(200, 150, 1));
    writeBytes(dir + "/cut.jpg",
               std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 3));
    return dir;
}

void expectPicturesFromLog(const std::string& log, const std::string& dir) {
    // The newline on each side makes a match cover a whole line, so a longer line that only
    // contains the text does not pass.
    for (const std::string& line : {"Pictures from " + dir, "Pictures: 4 files in " + dir,
                                    "Picture skipped (damaged or cut short): " + dir + "/cut.jpg",
                                    std::string("Pictures: the first one shows")})
        EXPECT_NE(log.find("\n" + line + "\n"), std::string::npos) << line << "\n" << log;
}

void expectPicturesFrom(ProgramRun& run, const std::string& dir) {
    // The last of the lines comes once the first picture is whole in its texture.
    EXPECT_TRUE(run.waitForLogLine("Pictures: the first one shows", 30)) << run.log();
    expectPicturesFromLog(run.log(), dir);
}

double greenShare(const Picture& p, int w, int h) {
    long lit = 0, green = 0;
    for (int y = StatusStrip; y < std::min(h, p.height); ++y)
        for (int x = 0; x < std::min(w, p.width); ++x) {
            const uint8_t* c = p.at(x, y);
            // Dark pixels count neither as lit nor as green. Of the lit ones, (10, 90, 30) is
            // green since 90 >= 3 * 30, while (10, 89, 30) is not.
            if (std::max({c[0], c[1], c[2]}) < 40) continue;
            ++lit;
            if (c[1] >= 3 * std::max(c[0], c[2])) ++green;
        }
    return lit ? static_cast<double>(green) / lit : 0;
}
