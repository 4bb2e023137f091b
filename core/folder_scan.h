// Listing the picture files of a folder and its subfolders a little at a time, so that the
// first pictures can load while a large tree is still being read. Hidden entries (names
// starting with a dot) are passed over, unreadable folders and broken links skipped, a folder
// reached twice (a symlink loop, a bind mount) read once, the kernel's own file systems
// (proc, sysfs, devpts and the like, by their type) never entered, and the listing stops at
// a cap.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

// The most picture files one listing keeps, and the most folder entries it reads.
constexpr int PictureListCap = 10000;
constexpr long FolderEntryCap = 1000000;
// Folders nested deeper than this below the root are not entered (the root is at depth 0, so
// a listing holds at most FolderDepthCap + 1 open folders).
constexpr int FolderDepthCap = 40;

// The kernel's own file systems, known by the type statfs gives rather than by where they are
// mounted: their folders describe processes and devices (with links back into the whole tree),
// never hold pictures, and can be endless.
bool pseudoFileSystemType(unsigned long type);

// True for the names the swarm reads: .jpg .jpeg .jpe .jfif .png .webp .gif .bmp, any case.
bool isPictureName(const char* name);

class FolderScan {
  public:
    // root may also name one picture file.
    explicit FolderScan(const std::string& root, int fileCap = PictureListCap,
                        long entryCap = FolderEntryCap);
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // Reads up to `entries` folder entries; false once the listing is over.
    bool step(int entries);
    bool done() const { return folders.empty(); }
    // True when the listing stopped at a cap rather than at its end.
    bool capped() const { return stoppedAtCap; }
    // Folder entries read so far.
    long entries() const { return entriesRead; }
    // True when the root is one picture file rather than a folder.
    bool singleFile() const { return rootIsFile; }

    // The picture files found so far, in the order found (paths start with the root).
    std::vector<std::string> files;

  private:
    struct OpenFolder {
        DIR* dir;
        std::string path;
        int depth;
    };
    void enter(int parent, const char* name, const std::string& path, int depth);
    void stop();

    std::vector<OpenFolder> folders;
    std::set<std::pair<dev_t, ino_t>> seen;
    int fileCap;
    long entryCap;
    long entriesRead = 0;
    bool stoppedAtCap = false;
    bool rootIsFile = false;
};

// The log line for a path the pictures cannot come from: missing, a broken link, not a folder
// or a picture file (by the names above), or unreadable. "" for a folder or a picture file
// that can be read.
std::string unusablePicturePath(const std::string& path);
