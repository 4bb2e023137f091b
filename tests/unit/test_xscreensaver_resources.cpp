// The picture folder from XScreenSaver's resource file: a table of file texts as its
// settings program writes them (and as people edit them), and files that are not there or
// are not text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/xscreensaver_resources.h"

namespace {

// The table below fills the fields by position. An empty folder means that no picture folder is to
// be used, whatever the reason.
struct ResourceCase {
    // The name becomes part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* text;
    const char* home;
    const char* folder;
};

// GoogleTest finds this through the argument's namespace and prints the case's name on a failure
// in place of the struct's raw bytes.
void PrintTo(const ResourceCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

class ResourceFile : public ::testing::TestWithParam<ResourceCase> {};

// The parser is given the text and the home folder directly, so these cases need no file and do
// not depend on the user's own settings.
TEST_P(ResourceFile, GivesTheFolderOnlyWhenRandomImagesAreOn) {
    const ResourceCase c = GetParam();
    EXPECT_EQ(imageFolderFromResources(c.text, c.home), c.folder);
}

// A folder comes out only if the switch is on and the value leads to a local path. Relative values
// are joined to the home with a single slash, so "/home/u/" and "Pictures" give
// "/home/u/Pictures". A backslash at a line's end joins the next line to it, so a setting's name
// inside such a value does not count. The binary sample's literal is split after \x7f because the
// E that follows would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, ResourceFile,
    ::testing::Values(
        ResourceCase{"AsWritten",
                     "# XScreenSaver Preferences File\nmode:\t\trandom\n"
                     "grabDesktopImages:   False\nchooseRandomImages:    True\n"
                     "imageDirectory:\t/home/u/Pictures\n",
                     "/home/u", "/home/u/Pictures"},
        ResourceCase{"RandomImagesOff", "chooseRandomImages:\tFalse\nimageDirectory:\t/pics\n",
                     "/h", ""},
        ResourceCase{"RandomImagesMissing", "imageDirectory:\t/pics\n", "/h", ""},
        ResourceCase{"OnSpelledOtherwise", "chooseRandomImages: on\nimageDirectory: /pics\n", "/h",
                     "/pics"},
        ResourceCase{"LowerCaseTrue", "chooseRandomImages:true\nimageDirectory:/pics\n", "/h",
                     "/pics"},
        ResourceCase{"CommentedOut",
                     "chooseRandomImages: True\n# imageDirectory: /old\n! imageDirectory: /older\n",
                     "/h", ""},
        ResourceCase{"CommentedSwitch", "#chooseRandomImages: True\nimageDirectory: /pics\n", "/h",
                     ""},
        ResourceCase{"TabsAndSpacesAround",
                     "  chooseRandomImages:\t \tTrue \t\r\n\timageDirectory:\t  /my pics \t\r\n",
                     "/h", "/my pics"},
        ResourceCase{"TildeIsHome",
                     "chooseRandomImages: True\nimageDirectory: ~/Pictures/Holiday\n", "/home/u",
                     "/home/u/Pictures/Holiday"},
        ResourceCase{"TildeAlone", "chooseRandomImages: True\nimageDirectory: ~\n", "/home/u",
                     "/home/u"},
        ResourceCase{"TildeWithoutHome", "chooseRandomImages: True\nimageDirectory: ~/Pictures\n",
                     "", ""},
        ResourceCase{"OtherUsersHome", "chooseRandomImages: True\nimageDirectory: ~bob/Pictures\n",
                     "/home/u", ""},
        ResourceCase{"RelativeToHome", "chooseRandomImages: True\nimageDirectory: Pictures\n",
                     "/home/u/", "/home/u/Pictures"},
        ResourceCase{"EmptyValue", "chooseRandomImages: True\nimageDirectory:\t\n", "/h", ""},
        ResourceCase{"WebFeed",
                     "chooseRandomImages: True\nimageDirectory: https://example.org/feed\n", "/h",
                     ""},
        ResourceCase{"LastOneWins",
                     "chooseRandomImages: True\nimageDirectory: /a\nimageDirectory: /b\n", "/h",
                     "/b"},
        ResourceCase{"InsideAContinuedLine",
                     "programs:\t\\\n  hack -imageDirectory: /wrong \\n\\\n  other\n"
                     "chooseRandomImages: True\n",
                     "/h", ""},
        ResourceCase{"AfterAContinuedLine",
                     "programs:\t\\\n  one \\n\\\n  two\nchooseRandomImages: True\n"
                     "imageDirectory: /right\n",
                     "/h", "/right"},
        ResourceCase{"AppDefaultsStyle", "*chooseRandomImages: True\n*imageDirectory: /pics\n",
                     "/h", "/pics"},
        ResourceCase{"NoNewlineAtEnd", "chooseRandomImages: True\nimageDirectory: /pics", "/h",
                     "/pics"},
        ResourceCase{"NotAResourceFile",
                     "\x7f"
                     "ELF\x02\x01\x01 binary junk :: ::\n",
                     "/h", ""},
        ResourceCase{"Empty", "", "/h", ""}),
    [](const ::testing::TestParamInfo<ResourceCase>& info) { return info.param.name; });

TEST(ResourceFileOnDisk, MissingOddOrRealFile) {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vellumora-home-XXXXXX";
    const std::string home = mkdtemp(pattern);
    const std::string file = home + "/.xscreensaver";
    EXPECT_EQ(xscreensaverImageFolder(home), "") << "no file";
    EXPECT_EQ(xscreensaverImageFolder(""), "") << "no home";

    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("chooseRandomImages:\tTrue\nimageDirectory:\t~/Photos\n", f);
    std::fclose(f);
    // The tilde stands for the home passed in, here the temporary folder, and not for that of the
    // user running the test.
    EXPECT_EQ(xscreensaverImageFolder(home), home + "/Photos");

    // A NUL in the middle ends nothing: the lines after it still count.
    f = std::fopen(file.c_str(), "wb");
    // fputs would stop at the NUL, so the length is given: 10 bytes of junk, 25 for the switch and
    // 19 for the folder make 54, without the literal's closing NUL.
    std::fwrite("junk\0junk\nchooseRandomImages: True\nimageDirectory: /p\n", 1, 54, f);
    std::fclose(f);
    EXPECT_EQ(xscreensaverImageFolder(home), "/p");

    // A folder or a pipe in the file's place: no folder, and no hang on the pipe.
    unlink(file.c_str());
    // Opening a pipe for plain reading waits until someone opens it for writing, and nobody does
    // here, so a reader that did not guard against this would hang the test. The old file has to
    // go first, as mkfifo fails on an existing name.
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    EXPECT_EQ(xscreensaverImageFolder(home), "");
    unlink(file.c_str());
    ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
    // A folder can be opened for reading like a file, but reading from it fails, so a successful
    // open alone proves nothing.
    EXPECT_EQ(xscreensaverImageFolder(home), "");
    std::system(("rm -rf '" + home + "'").c_str());
}
