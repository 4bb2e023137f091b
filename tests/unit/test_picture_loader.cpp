// The background loader on folders the tests write: what it delivers and skips (with one log
// line each), the bound on finished pictures waiting, the rounds, the cap and stopping.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/process_cpu.h"
#include "support/ordinary_user.h"
#include "textures/picture_loader.h"
#include "tools/picture_writer.h"

namespace {

struct Folder {
    std::string dir;
    Folder() {
        char pattern[] = "/tmp/vellumora-loader-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~Folder() { std::system(("rm -rf '" + dir + "'").c_str()); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        ASSERT_EQ(writeBytes(dir + "/" + name, bytes), 0);
    }
    // n pictures, each one flat colour whose red channel is its number.
    void pictures(int n) const {
        for (int i = 0; i < n; ++i) {
            const Rgba8 c{static_cast<uint8_t>(10 * i), 100, 200, 255};
            write("p" + std::to_string(i) + ".png", encodePng(quadrantImage(8, 8, c, c, c, c)));
        }
    }
};

// Waits (polling, up to 20 s) for a condition on the loader.
template <class Condition> bool waitFor(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string> drainLines(PictureLoader& loader) {
    std::vector<std::string> lines;
    std::string line;
    while (loader.takeLogLine(line))
        lines.push_back(line);
    return lines;
}

// Runs the loader to its end, keeping every picture and log line it gives; false if it does
// not finish. It drains once more after the end: the last picture may come between a take and
// the look at finished().
bool runToEnd(PictureLoader& loader, std::vector<DecodedPicture>& got,
              std::vector<std::string>& lines) {
    auto drain = [&] {
        DecodedPicture p;
        while (loader.take(p))
            got.push_back(std::move(p));
        for (const std::string& l : drainLines(loader))
            lines.push_back(l);
    };
    const bool finished = waitFor([&] {
        drain();
        return loader.finished();
    });
    drain();
    return finished;
}

} // namespace

TEST(PictureLoader, DeliversTheGoodPicturesOnceAndLogsEachSkippedFileOnce) {
    Folder f;
    const Rgba8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    f.write("red.png", encodePng(quadrantImage(16, 16, red, red, red, red)));
    f.write("green.jpg", encodeJpeg(quadrantImage(16, 16, green, green, green, green)));
    f.write("blue.gif", encodeGif(quadrantImage(16, 16, blue, blue, blue, blue)));
    const std::vector<uint8_t> whole = encodeJpeg(photoImage(64, 64, 1));
    f.write("cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    f.write("huge.png", hugeByHeader(PictureKind::Png, 10000, 10000));
    f.write("notes.txt", {'h', 'i'});

    PictureLoader loader;
    loader.start(f.dir, PictureLimits(), 7, 30);
    std::vector<DecodedPicture> got;
    std::vector<std::string> lines;
    ASSERT_TRUE(runToEnd(loader, got, lines));

    std::multiset<std::string> sources;
    for (const DecodedPicture& g : got)
        sources.insert(g.source.substr(f.dir.size() + 1));
    EXPECT_EQ(sources, (std::multiset<std::string>{"blue.gif", "green.jpg", "red.png"}));
    EXPECT_EQ(loader.decoded(), 3);
    EXPECT_EQ(loader.skipped(), 2);
    EXPECT_EQ(loader.listed(), 5);
    const std::multiset<std::string> logged(lines.begin(), lines.end());
    EXPECT_EQ(logged, (std::multiset<std::string>{
                          "Pictures: 5 files in " + f.dir,
                          "Picture skipped (damaged or cut short): " + f.dir + "/cut.jpg",
                          "Picture skipped (over 50 megapixels): " + f.dir + "/huge.png"}));
}

// Many files that cannot be read (here links to a file whose every read fails): the first
// three of a round get a line each, the rest one line with their number and first names.
TEST(PictureLoader, ManyUnreadableFilesCollapseIntoOneLineARound) {
    Folder f;
    f.pictures(2);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(symlink("/proc/self/mem", (f.dir + "/u" + std::to_string(i) + ".jpg").c_str()),
                  0);
    PictureLoader loader;
    loader.start(f.dir, PictureLimits(), 5, 30);
    std::vector<std::string> lines;
    ASSERT_TRUE(waitFor([&] {
        DecodedPicture p;
        while (loader.take(p)) {
        }
        for (const std::string& l : drainLines(loader))
            lines.push_back(l);
        return loader.finished();
    }));
    for (const std::string& l : drainLines(loader))
        lines.push_back(l);
    EXPECT_EQ(loader.skipped(), 10);
    const std::string single = "Picture skipped (cannot be read): " + f.dir + "/u";
    const std::string summary =
        "Pictures skipped (cannot be read): 7 more, the first " + f.dir + "/u";
    int singles = 0, summaries = 0;
    for (const std::string& l : lines) {
        if (l.compare(0, single.size(), single) == 0) ++singles;
        if (l.compare(0, summary.size(), summary) == 0) {
            ++summaries;
            // Three names, each one of the links.
            size_t names = 0;
            for (size_t at = l.find(f.dir + "/u"); at != std::string::npos;
                 at = l.find(f.dir + "/u", at + 1))
                ++names;
            EXPECT_EQ(names, 3u) << l;
        }
    }
    EXPECT_EQ(singles, 3);
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(lines.size(), 5u); // with "Pictures: 12 files in ..."
}

TEST(PictureLoader, AtMostFourFinishedPicturesWaitForTheFrames) {
    Folder f;
    f.pictures(10);
    PictureLoader loader;
    loader.start(f.dir, PictureLimits(), 1, 30);
    ASSERT_TRUE(waitFor([&] { return loader.decoded() == PictureLoader::QueueCapacity; }));
    // Each of these pictures decodes in well under a millisecond: an unbounded loader would
    // have gone on long before this.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(loader.decoded(), 4);
    DecodedPicture p;
    ASSERT_TRUE(loader.take(p));
    ASSERT_TRUE(waitFor([&] { return loader.decoded() == 5; }));
    loader.stop(); // while it waits for room
    EXPECT_FALSE(loader.running());
    EXPECT_TRUE(loader.finished());
}

// The loader's CPU time is its own thread's, read from that thread's clock while it runs
// (here held alive waiting for room, after four decodes) and kept once it has ended: some of
// the process's time, never more, and never going back.
TEST(PictureLoader, ItsCpuTimeIsItsThreadsOwnWhileItRunsAndAfter) {
    Folder f;
    for (int i = 0; i < 6; ++i)
        f.write("p" + std::to_string(i) + ".jpg", encodeJpeg(photoImage(1200, 900, i)));
    PictureLoader loader;
    EXPECT_EQ(loader.cpuSeconds(), 0);
    loader.start(f.dir, PictureLimits(), 1, 30);
    ASSERT_TRUE(waitFor([&] { return loader.decoded() == PictureLoader::QueueCapacity; }));
    const double waiting = loader.cpuSeconds();
    EXPECT_FALSE(loader.finished());
    EXPECT_GT(waiting, 0.001) << "four decodes of 1200 x 900 took no CPU";
    EXPECT_LE(waiting, processCpuSeconds());
    std::vector<DecodedPicture> got;
    std::vector<std::string> lines;
    ASSERT_TRUE(runToEnd(loader, got, lines));
    const double ended = loader.cpuSeconds();
    EXPECT_GE(ended, waiting);
    EXPECT_LE(ended, processCpuSeconds());
    loader.stop();
    EXPECT_EQ(loader.cpuSeconds(), ended);
}

TEST(PictureLoader, MorePicturesThanItKeepsGoRoundAgain) {
    Folder f;
    f.pictures(3);
    PictureLoader loader;
    loader.start(f.dir, PictureLimits(), 3, 2);
    std::multiset<std::string> sources;
    ASSERT_TRUE(waitFor([&] {
        DecodedPicture p;
        while (loader.take(p))
            sources.insert(p.source);
        return sources.size() >= 9;
    }));
    EXPECT_FALSE(loader.finished());
    // Three rounds: each picture three times over the first nine.
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(sources.count(f.dir + "/p" + std::to_string(i) + ".png"), 3u) << i;
}

TEST(PictureLoader, PicksInADifferentOrderForEachSeed) {
    Folder f;
    f.pictures(12);
    auto order = [&](unsigned seed) {
        PictureLoader loader;
        loader.start(f.dir, PictureLimits(), seed, 30);
        std::vector<std::string> seen;
        waitFor([&] {
            DecodedPicture p;
            while (loader.take(p))
                seen.push_back(p.source);
            return loader.finished() && seen.size() == 12;
        });
        return seen;
    };
    const std::vector<std::string> a = order(1), b = order(2);
    EXPECT_EQ(a.size(), 12u);
    EXPECT_NE(a, b);
    EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), 12u);
}

TEST(PictureLoader, EmptyMissingAndCappedFolders) {
    Folder empty;
    for (const std::string& dir : {empty.dir, empty.dir + "/missing"}) {
        PictureLoader loader;
        loader.start(dir, PictureLimits(), 1, 30);
        ASSERT_TRUE(waitFor([&] { return loader.finished(); }));
        DecodedPicture p;
        EXPECT_FALSE(loader.take(p));
        EXPECT_EQ(drainLines(loader), (std::vector<std::string>{"Pictures: 0 files in " + dir}));
    }
    Folder many;
    many.pictures(8);
    PictureLoader loader;
    loader.start(many.dir, PictureLimits(), 1, 30, 5);
    std::vector<DecodedPicture> got;
    std::vector<std::string> lines;
    ASSERT_TRUE(runToEnd(loader, got, lines));
    EXPECT_EQ(got.size(), 5u);
    EXPECT_EQ(loader.decoded(), 5);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Pictures: listing stopped at 5 files in " + many.dir}));
}

// Every kind of path --images or XScreenSaver's imageDirectory may name, and a link to each:
// a folder or one picture file gives its pictures; anything else gives one line saying why and
// no pictures, and the loader, were it started on it anyway, finishes with nothing.
TEST(PictureLoader, EveryKindOfPathAFolderOrOnePictureOrOneLineWhy) {
    Folder f;
    f.write("photo.jpg", encodeJpeg(photoImage(32, 24, 3)));
    f.write("notes.txt", {'h', 'i'});
    ASSERT_EQ(mkdir((f.dir + "/full").c_str(), 0755), 0);
    f.write("full/a.png", encodePng(photoImage(8, 8, 1)));
    f.write("full/b.bmp", encodeBmp32(photoImage(8, 8, 2)));
    ASSERT_EQ(mkdir((f.dir + "/empty").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((f.dir + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((f.dir + "/pipe.jpg").c_str(), 0644), 0);
    const char* targets[] = {"photo.jpg", "notes.txt", "full", "empty", "missing", "pipe.jpg"};
    for (const char* target : targets)
        ASSERT_EQ(symlink((f.dir + "/" + target).c_str(),
                          (f.dir + "/link-" + target + (target[0] == 'p' ? ".jpg" : "")).c_str()),
                  0);

    const std::string keeps = "; the swarm keeps its own textures";
    const std::string notPicture =
        " is not a folder or a picture file (.jpg .jpeg .jpe .jfif .png .webp .gif .bmp)" + keeps;
    struct Case {
        std::string name;
        std::string why; // after the path; "" for a usable path
        int pictures;
        std::string listing; // the loader's line, after "Pictures: "
    };
    const std::string d = f.dir + "/";
    const Case cases[] = {
        {"photo.jpg", "", 1, "the one file " + d + "photo.jpg"},
        {"link-photo.jpg.jpg", "", 1, "the one file " + d + "link-photo.jpg.jpg"},
        {"full", "", 2, "2 files in " + d + "full"},
        {"link-full", "", 2, "2 files in " + d + "link-full"},
        {"full/", "", 2, "2 files in " + d + "full/"},
        {"empty", "", 0, "0 files in " + d + "empty"},
        {"link-empty", "", 0, "0 files in " + d + "link-empty"},
        {"notes.txt", notPicture, 0, "0 files in " + d + "notes.txt"},
        {"link-notes.txt", notPicture, 0, "0 files in " + d + "link-notes.txt"},
        {"pipe", notPicture, 0, "0 files in " + d + "pipe"},
        {"pipe.jpg", notPicture, 0, "0 files in " + d + "pipe.jpg"},
        {"link-pipe.jpg.jpg", notPicture, 0, "0 files in " + d + "link-pipe.jpg.jpg"},
        {"missing", " does not exist" + keeps, 0, "0 files in " + d + "missing"},
        {"missing.jpg", " does not exist" + keeps, 0, "0 files in " + d + "missing.jpg"},
        {"link-missing", " is a link to nothing" + keeps, 0, "0 files in " + d + "link-missing"},
        {"notes.txt/x.jpg", " cannot be looked at (Not a directory)" + keeps, 0,
         "0 files in " + d + "notes.txt/x.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = d + c.name;
        EXPECT_EQ(unusablePicturePath(path), c.why.empty() ? "" : "Pictures: " + path + c.why);
        PictureLoader loader;
        loader.start(path, PictureLimits(), 5, 30);
        std::vector<DecodedPicture> got;
        std::vector<std::string> lines;
        ASSERT_TRUE(runToEnd(loader, got, lines));
        EXPECT_EQ(static_cast<int>(got.size()), c.pictures);
        EXPECT_EQ(loader.listed(), c.pictures);
        EXPECT_EQ(lines, (std::vector<std::string>{"Pictures: " + c.listing}));
    }
    EXPECT_EQ(unusablePicturePath(""), "Pictures: no folder named" + keeps);
}

// A folder or a picture file the user may not read gives its one line too, as any other
// unusable path; beside them a readable picture is usable. The superuser reads anything: the
// paths are then looked at as an ordinary user.
TEST(PictureLoader, AFolderOrPictureTheUserCannotReadIsOneLineWhy) {
    Folder f;
    ASSERT_EQ(chmod(f.dir.c_str(), 0755), 0);
    f.write("open.jpg", encodeJpeg(photoImage(8, 8, 1)));
    f.write("locked.jpg", encodeJpeg(photoImage(8, 8, 2)));
    ASSERT_EQ(chmod((f.dir + "/open.jpg").c_str(), 0644), 0);
    ASSERT_EQ(chmod((f.dir + "/locked.jpg").c_str(), 0), 0);
    ASSERT_EQ(mkdir((f.dir + "/locked").c_str(), 0), 0);
    const std::string names[] = {"open.jpg", "locked.jpg", "locked"};
    std::string said;
    ASSERT_TRUE(asOrdinaryUser(
        [&] {
            std::string all;
            for (const std::string& name : names)
                all += unusablePicturePath(f.dir + "/" + name) + "\n";
            return all;
        },
        said));
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = said.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(said.substr(from, end - from));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "");
    const std::string keeps = "; the swarm keeps its own textures";
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const std::string& line = lines[i];
        const std::string start = "Pictures: " + f.dir + "/" + names[i] + " ";
        EXPECT_EQ(line.compare(0, start.size(), start), 0) << line;
        EXPECT_NE(line.find("cannot be read"), std::string::npos) << line;
        ASSERT_GE(line.size(), keeps.size()) << line;
        EXPECT_EQ(line.substr(line.size() - keeps.size()), keeps) << line;
    }
}
