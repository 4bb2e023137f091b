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

#include "support/own_pictures.h"
#include "support/program_run.h"
#include "tools/picture_writer.h"

namespace {

// mkdtemp writes the random characters over the six X's in place, so it needs a writable buffer,
// and the returned string is built from that changed text. The folder is the caller's to remove.
std::string makeTemp(const char* name) {
    std::string pattern = std::string("/tmp/vellumora-") + name + "-XXXXXX";
    return mkdtemp(&pattern[0]);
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
    // The size starts as the screenshot's, so both numbers hold a value whatever windowSize does
    // with them. The measurements below cover just this area.
    int w = shot.width, h = shot.height;
    run.windowSize(w, h);
    shot.savePng(run.folder() + "/own-pictures.png");
    // The brightness check comes before the colour check: a mean above 2 rules out a black
    // picture. Both it and the PNG come from the one screenshot. The measured area starts
    // StatusStrip rows down, which leaves the top of the window out.
    EXPECT_GT(shot.mean(0, StatusStrip, w, h), 2.0) << run.folder();
    EXPECT_GT(greenShare(shot, w, h), 0.9) << run.folder();
    // The program has to end before its log can be checked for the closing lines.
    EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
    expectClosingLines(run);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(OwnPictures, HostedTheOptionWinsOverXScreenSaversFolder) {
    const std::string home = makeTemp("own-pictures-home");
    const std::string given = greenPictures(home + "/given");
    // The resource file is complete and switched on, so it would count if the option were not
    // there. The folder it names is not created: if the program turned to it, the log would be
    // expected to name "elsewhere", which is what the search below looks for.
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
    // An exit code of 0 after SIGTERM means that the program caught the signal and ended by
    // itself, rather than being killed by it.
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
    // The first two rows name the same existing folder and differ in chooseRandomImages alone, so
    // the second shows that the switch decides and not the folder's presence. The third sets
    // neither.
    for (const Case& c : {Case{"chooseRandomImages:\tTrue\nimageDirectory:\t~/Pictures\n", true},
                          Case{"chooseRandomImages:\tFalse\nimageDirectory:\t~/Pictures\n", false},
                          Case{"# nothing set\n", false}}) {
        // The temporary stream replaces the last case's file and closes at the end of this
        // statement, so the text is on disk before the program starts.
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
            // "Pictures" is both the folder's name and the start of the log's picture lines, so
            // one search finds either. The temporary folder's own name has a small p and does not
            // match.
            EXPECT_EQ(run.log().find("Pictures"), std::string::npos) << run.log();
        }
        run.signal(SIGTERM);
        EXPECT_EQ(run.waitExit(10), 0) << c.resources;
    }
    std::system(("rm -rf '" + home + "'").c_str());
}

// A damaged picture whose name holds a newline, a terminal's escape sequences and a bell:
// its skip is exactly one line, the name escaped, and nothing it says stands as a line of
// its own, in the log or on standard output.
TEST(OwnPictures, ANameCannotForgeALogLine) {
    const std::string dir = makeTemp("own-pictures-names");
    const Rgba8 green{0, 255, 0, 255};
    writeBytes(dir + "/one.png", encodePng(quadrantImage(64, 64, green, green, green, green)));
    // File names on Linux may hold any byte but a slash and a null, so this one is valid. The text
    // after the first newline imitates the log's own count line, ESC ]0; up to the bell sets a
    // terminal's title, and ESC [2J clears its screen. The .jpg ending makes it count as a
    // picture.
    const std::string name =
        "fake\nPictures: 99999 files in ELSEWHERE\n\x1b]0;owned\x07\x1b[2Jx.jpg";
    // Keeping the first third leaves a proper JPEG beginning with its data cut off, so the file is
    // recognised and then fails while being read.
    const std::vector<uint8_t> whole = encodeJpeg(photoImage(200, 150, 1));
    writeBytes(dir + "/" + name,
               std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 3));
    RunOptions o;
    o.args = {"--images", dir, "--window", "--user-mode"};
    ProgramRun run(o);
    ASSERT_TRUE(run.start());
    ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
    // The doubled backslashes stand for printed ones: the newline byte must appear as the two
    // characters \n, and the escape byte as the four characters \x1b.
    const std::string escaped = "Picture skipped (damaged or cut short): " + dir +
                                "/fake\\nPictures: 99999 files in ELSEWHERE\\n\\x1b]0;owned"
                                "\\x07\\x1b[2Jx.jpg";
    ASSERT_TRUE(run.waitForLogLine(escaped, 30)) << run.log();
    // The count covers the files found, not those that could be read: one.png and the damaged one
    // make 2.
    ASSERT_TRUE(run.waitForLogLine("Pictures: 2 files in " + dir, 30)) << run.log();
    EXPECT_EQ(run.quitAtOnce(15), 0);
    // A run in its own window echoes its log, so standard output must pass the same checks,
    // including the one skip line.
    for (const std::string& text : {run.log(), run.stdoutText()}) {
        int skips = 0;
        for (size_t at = text.find("Picture skipped"); at != std::string::npos;
             at = text.find("Picture skipped", at + 1))
            ++skips;
        EXPECT_EQ(skips, 1) << text;
        // The newline in front matters. The escaped name rightly contains "Pictures: 99999" after
        // a printed backslash and n, so a search without a real newline would match the correct
        // output too.
        EXPECT_EQ(text.find("\nPictures: 99999"), std::string::npos) << text;
        EXPECT_EQ(text.find('\x1b'), std::string::npos);
        EXPECT_EQ(text.find('\x07'), std::string::npos);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Whatever --images or the resource file names, the run never crashes: one picture file is the
// set; a folder gives its pictures; anything else is one line in the log and the swarm's own
// textures. Hosted as XScreenSaver runs it, and once in its own window.
TEST(OwnPictures, EveryKindOfPathShowsItsPicturesOrSaysWhyNot) {
    const std::string dir = makeTemp("own-pictures-paths");
    greenPictures(dir + "/folder");
    // The pipe has a picture's ending but is no regular file, and opening it to read would block
    // until something wrote to it, so the name alone must not decide. Nothing creates "missing",
    // and ln -s does not check its target, so link-missing points to nothing.
    std::system(("mkdir '" + dir + "/empty' && mkfifo '" + dir + "/pipe.jpg' && printf hi > '" +
                 dir + "/notes.txt' && cp '" + dir + "/folder/one.png' '" + dir +
                 "/photo.png' && for t in photo.png notes.txt folder empty missing pipe.jpg; do "
                 "ln -s \"" +
                 dir + "/$t\" \"" + dir + "/link-$t\"; done")
                    .c_str());
    const std::string keeps = "; the swarm keeps its own textures";
    const std::string notPicture =
        " is not a folder or a picture file (.jpg .jpeg .jpe .jfif .png .webp .gif .bmp)" + keeps;
    struct Case {
        std::string name;
        std::string line; // after the path, or "" where pictures show
        bool ownWindow;
        bool fromResources;
    };
    const Case cases[] = {
        {"photo.png", "", false, false},
        {"photo.png", "", true, false},
        {"photo.png", "", false, true},
        {"link-photo.png", "", false, false},
        {"folder", "", false, false},
        {"link-folder", "", false, false},
        {"notes.txt", notPicture, false, false},
        {"notes.txt", notPicture, false, true},
        {"link-notes.txt", notPicture, false, false},
        {"pipe.jpg", notPicture, false, false},
        {"link-pipe.jpg", notPicture, false, false},
        {"missing", " does not exist" + keeps, false, false},
        {"link-missing", " is a link to nothing" + keeps, false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        SCOPED_TRACE(path + (c.ownWindow ? " in its own window" : "") +
                     (c.fromResources ? " from ~/.xscreensaver" : ""));
        RunOptions o;
        o.env = {"HOME=" + dir};
        // Rewritten for each case, so no path is left over from the one before. With --images the
        // folder entry is empty; without it, this file is the one place that names the path.
        std::ofstream(dir + "/.xscreensaver") << "chooseRandomImages:\tTrue\nimageDirectory:\t"
                                              << (c.fromResources ? path : "") << "\n";
        o.args = {c.ownWindow ? "--window" : "--root", "--no-intro", "--user-mode"};
        if (!c.fromResources) o.args.insert(o.args.end(), {"--images", path});
        ProgramRun run(o);
        ASSERT_TRUE(run.start());
        if (c.ownWindow) {
            ASSERT_FALSE(run.waitForWindow().empty()) << run.stdoutText();
        }
        if (!c.line.empty()) {
            EXPECT_TRUE(run.waitForLogLine("Pictures: " + path + c.line, 20)) << run.log();
            ASSERT_TRUE(run.waitForLogLine("Ready...", 20)) << run.log();
            ProgramRun::pause(1);
            // That one line, and nothing read.
            const std::string log = run.log();
            // The first and the last match being the same means that the word occurs once. The
            // folder's own name, with its small p, does not count.
            EXPECT_EQ(log.find("Pictures"), log.rfind("Pictures")) << log;
        } else if (c.name == "empty") {
            // The empty folder has no reason line in the table either, so it is told apart by
            // name: it is a valid set of 0 files, not a refused path.
            EXPECT_TRUE(run.waitForLogLine("Pictures: 0 files in " + path, 20)) << run.log();
        } else {
            EXPECT_TRUE(run.waitForLogLine("Pictures: the first one shows", 30)) << run.log();
            // True for photo.png and link-photo.png, which the log calls the one file; folder and
            // link-folder get a count instead. A link is logged under its own path, not its
            // target's.
            const bool file = c.name.find("photo") != std::string::npos;
            EXPECT_TRUE(run.waitForLogLine(
                file ? "Pictures: the one file " + path : "Pictures: 4 files in " + path, 5))
                << run.log();
            if (c.ownWindow) {
                ProgramRun::pause(2);
                const Picture shot = run.screenshot();
                int w = shot.width, h = shot.height;
                run.windowSize(w, h);
                EXPECT_GT(greenShare(shot, w, h), 0.9) << run.folder();
            }
        }
        if (c.ownWindow) {
            EXPECT_EQ(run.quitAtOnce(15), 0) << run.stdoutText();
        } else {
            run.signal(SIGTERM);
            EXPECT_EQ(run.waitExit(10), 0) << run.log();
        }
        expectClosingLines(run);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
