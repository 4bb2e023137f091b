// The folder listing on real trees: nesting, hidden entries, other files, links and their
// loops, unreadable folders and entries, and the caps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/folder_scan.h"
#include "support/ordinary_user.h"

namespace {

struct Tree {
    std::string root;
    Tree() {
        char pattern[] = "/tmp/vellumora-scan-XXXXXX";
        root = mkdtemp(pattern);
        chmod(root.c_str(), 0755);
    }
    ~Tree() { std::system(("chmod -R u+rwx '" + root + "'; rm -rf '" + root + "'").c_str()); }
    void folder(const std::string& rel) const { mkdir((root + "/" + rel).c_str(), 0755); }
    void file(const std::string& rel) const {
        std::FILE* f = std::fopen((root + "/" + rel).c_str(), "wb");
        ASSERT_NE(f, nullptr) << rel;
        std::fclose(f);
    }
    void link(const std::string& target, const std::string& rel) const {
        ASSERT_EQ(symlink(target.c_str(), (root + "/" + rel).c_str()), 0) << rel;
    }
};

// The whole listing, relative to the root and sorted.
std::vector<std::string> listAll(FolderScan& scan, const std::string& root) {
    int steps = 0;
    while (scan.step(7) && ++steps < 100000) {
    }
    std::vector<std::string> out;
    for (const std::string& f : scan.files)
        out.push_back(f.compare(0, root.size() + 1, root + "/") == 0 ? f.substr(root.size() + 1)
                                                                     : f);
    std::sort(out.begin(), out.end());
    return out;
}

using Names = std::vector<std::string>;

} // namespace

TEST(PictureNames, TheFiveFormatsByTheirUsualEndingsInAnyCase) {
    for (const char* yes :
         {"a.jpg", "b.JPEG", "c.jpe", "d.jfif", "e.png", "f.WebP", "g.gif", "h.bmp", "x.y.jpg"})
        EXPECT_TRUE(isPictureName(yes)) << yes;
    for (const char* no : {"a.txt", "jpg", ".jpg", "a.jpg.txt", "a.tiff", "a.svg", "a.", "a"})
        EXPECT_FALSE(isPictureName(no)) << no;
}

TEST(FolderScan, NestedFoldersOtherFilesAndHiddenEntries) {
    Tree t;
    for (const char* f : {"sub", "sub/deeper", "sub/deeper/deepest", ".hidden", "dir.jpg"})
        t.folder(f);
    for (const char* f :
         {"a.jpg", "b.PNG", "notes.txt", "noext", ".dot.jpg", ".hidden/c.jpg", "sub/d.gif",
          "sub/deeper/e.webp", "sub/deeper/deepest/f.bmp", "sub/readme.md", "dir.jpg/g.jpeg"})
        t.file(f);
    FolderScan scan(t.root);
    EXPECT_EQ(listAll(scan, t.root), (Names{"a.jpg", "b.PNG", "dir.jpg/g.jpeg", "sub/d.gif",
                                            "sub/deeper/deepest/f.bmp", "sub/deeper/e.webp"}));
    EXPECT_TRUE(scan.done());
    EXPECT_FALSE(scan.capped());
}

TEST(FolderScan, LinksAreFollowedButEveryFolderIsReadOnce) {
    Tree t;
    Tree outside;
    outside.file("far.jpg");
    t.folder("a");
    t.folder("b");
    t.file("a/one.jpg");
    t.file("b/two.png");
    t.link("..", "a/up");     // back to the root
    t.link(".", "b/self");    // to itself
    t.link("../b", "a/to_b"); // a and b lead into each other
    t.link("../a", "b/to_a");
    t.link(outside.root, "elsewhere"); // a folder outside the tree
    t.link(outside.root + "/far.jpg", "linked.jpg");
    t.link("/nonexistent/gone.jpg", "dangling.jpg");
    FolderScan scan(t.root);
    const Names found = listAll(scan, t.root);
    // Each folder once, under whichever name reached it first.
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(std::count_if(found.begin(), found.end(),
                            [](const std::string& s) { return s.find("one.jpg") != s.npos; }),
              1);
    EXPECT_EQ(std::count_if(found.begin(), found.end(),
                            [](const std::string& s) { return s.find("two.png") != s.npos; }),
              1);
    EXPECT_NE(std::find(found.begin(), found.end(), "linked.jpg"), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "elsewhere/far.jpg"), found.end());
    EXPECT_TRUE(scan.done());
}

TEST(FolderScan, UnreadableFoldersAndEntriesArePassedOver) {
    Tree t;
    t.folder("locked");
    t.file("locked/inside.jpg");
    t.file("open.jpg");
    ASSERT_EQ(mkfifo((t.root + "/pipe.jpg").c_str(), 0644), 0);
    ASSERT_EQ(chmod((t.root + "/locked").c_str(), 0), 0);
    // The superuser reads any folder: the listing then runs as an ordinary user.
    std::string listed;
    ASSERT_TRUE(asOrdinaryUser(
        [&] {
            FolderScan scan(t.root);
            while (scan.step(16)) {
            }
            std::string all;
            for (const std::string& f : scan.files)
                all += f.substr(t.root.size() + 1) + "\n";
            return all;
        },
        listed));
    EXPECT_EQ(listed, "open.jpg\n");
}

// The root is at depth 0: a folder 40 levels below it is read, one 41 levels below is not.
TEST(FolderScan, FoldersFortyDeepAreReadAndNoDeeper) {
    Tree t;
    std::string rel;
    Names expected;
    for (int depth = 0; depth <= 42; ++depth) {
        if (depth > 0) {
            rel += (depth > 1 ? "/d" : "d") + std::to_string(depth);
            t.folder(rel);
        }
        const std::string file = (rel.empty() ? "" : rel + "/") + "a.jpg";
        t.file(file);
        if (depth <= 40) expected.push_back(file);
    }
    std::sort(expected.begin(), expected.end());
    FolderScan scan(t.root);
    EXPECT_EQ(listAll(scan, t.root), expected);
    EXPECT_EQ(expected.size(), 41u);
}

// The kernel's own file systems are passed over by their type, reached by a link or named as
// the root: a tree linking to all of them lists only its own pictures, after a few entries.
TEST(FolderScan, TheKernelsOwnFileSystemsAreNeverEntered) {
    Tree t;
    t.file("own.jpg");
    t.folder("real");
    t.file("real/also.png");
    int linked = 0;
    for (const char* place : {"/proc", "/sys", "/dev/pts", "/proc/self/fd"}) {
        struct stat st {};
        if (::stat(place, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        t.link(place, "into" + std::to_string(linked++));
    }
    ASSERT_GT(linked, 0) << "no /proc here";
    FolderScan scan(t.root);
    const Names listed = listAll(scan, t.root);
    EXPECT_EQ(listed, (Names{"own.jpg", "real/also.png"}));
    EXPECT_LT(scan.entries(), 20);
    for (const char* root : {"/proc", "/proc/self", "/sys"}) {
        FolderScan pseudo(root);
        EXPECT_FALSE(pseudo.step(100)) << root;
        EXPECT_TRUE(pseudo.files.empty()) << root;
        EXPECT_EQ(pseudo.entries(), 0) << root;
    }
}

// The types are the kernel's own, most of them named in its header; those the header leaves
// out (configfs, fusectl, mqueue) are the values the kernel's file systems report. Beside them
// the file systems that hold real files are entered.
TEST(FolderScan, KernelFileSystemsAreKnownByTheKernelsTypes) {
    const struct {
        const char* name;
        unsigned long type;
        bool pseudo;
    } types[] = {
        {"proc", PROC_SUPER_MAGIC, true},
        {"sysfs", SYSFS_MAGIC, true},
        {"devpts", DEVPTS_SUPER_MAGIC, true},
        {"debugfs", DEBUGFS_MAGIC, true},
        {"tracefs", TRACEFS_MAGIC, true},
        {"securityfs", SECURITYFS_MAGIC, true},
        {"cgroup", CGROUP_SUPER_MAGIC, true},
        {"cgroup2", CGROUP2_SUPER_MAGIC, true},
        {"pstore", PSTOREFS_MAGIC, true},
        {"bpf", BPF_FS_MAGIC, true},
        {"configfs", 0x62656570, true},
        {"selinuxfs", SELINUX_MAGIC, true},
        {"fusectl", 0x65735543, true},
        {"mqueue", 0x19800202, true},
        {"binfmt_misc", BINFMTFS_MAGIC, true},
        {"efivarfs", EFIVARFS_MAGIC, true},
        {"nsfs", NSFS_MAGIC, true},
        {"tmpfs", TMPFS_MAGIC, false},
        {"ext4", EXT4_SUPER_MAGIC, false},
        {"fuse", FUSE_SUPER_MAGIC, false},
        {"btrfs", BTRFS_SUPER_MAGIC, false},
        {"nfs", NFS_SUPER_MAGIC, false},
    };
    for (const auto& t : types)
        EXPECT_EQ(pseudoFileSystemType(t.type), t.pseudo) << t.name;
}

TEST(FolderScan, StopsAtItsCapAndListsALittleAtATime) {
    Tree t;
    t.folder("more");
    for (int i = 0; i < 30; ++i)
        t.file("p" + std::to_string(i) + ".jpg");
    for (int i = 0; i < 30; ++i)
        t.file("more/q" + std::to_string(i) + ".png");
    FolderScan scan(t.root, 20);
    // A step reads only so many entries: the listing is not over after the first.
    EXPECT_TRUE(scan.step(10));
    EXPECT_LE(scan.files.size(), 10u);
    listAll(scan, t.root);
    EXPECT_EQ(scan.files.size(), 20u);
    EXPECT_TRUE(scan.capped());
    EXPECT_TRUE(scan.done());

    FolderScan whole(t.root, 60);
    listAll(whole, t.root);
    EXPECT_EQ(whole.files.size(), 60u);
}

TEST(FolderScan, AFolderOfManyThousandFilesStopsAtTenThousand) {
    Tree t;
    for (int i = 0; i < 10050; ++i) {
        const std::string path = t.root + "/" + std::to_string(i) + ".jpg";
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    FolderScan scan(t.root);
    while (scan.step(1000)) {
    }
    EXPECT_EQ(scan.files.size(), 10000u);
    EXPECT_TRUE(scan.capped());
}

TEST(FolderScan, OneFileOrNothingAtAll) {
    Tree t;
    t.file("only.gif");
    t.file("text.txt");
    FolderScan single(t.root + "/only.gif");
    EXPECT_EQ(single.files, (Names{t.root + "/only.gif"}));
    EXPECT_TRUE(single.done());
    for (const std::string& none : {t.root + "/text.txt", t.root + "/missing", std::string()}) {
        FolderScan scan(none);
        EXPECT_FALSE(scan.step(100));
        EXPECT_TRUE(scan.files.empty()) << none;
    }
    // A trailing slash does not double up in the names.
    FolderScan slash(t.root + "/");
    listAll(slash, t.root);
    EXPECT_EQ(slash.files, (Names{t.root + "/only.gif"}));
}
