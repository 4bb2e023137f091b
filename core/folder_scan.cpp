// The folder walk: one open folder per level on a stack (at most FolderDepthCap + 1 descriptors),
// each folder known by device and inode so that none is read twice.
#include "core/folder_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "text/app_log.h"

namespace {

std::string joinPath(const std::string& folder, const char* name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool pseudoFileSystem(int fd) {
    struct statfs fs {};
    return fstatfs(fd, &fs) == 0 && pseudoFileSystemType(static_cast<unsigned long>(fs.f_type));
}

} // namespace

// tmpfs is not among them: /tmp, /run and /dev/shm hold real files (and /dev itself, a
// devtmpfs that reports tmpfs's type, holds only devices, which the listing passes over by
// their type).
bool pseudoFileSystemType(unsigned long type) {
    switch (type) {
    case 0x9fa0:     // proc
    case 0x62656572: // sysfs
    case 0x1cd1:     // devpts
    case 0x64626720: // debugfs
    case 0x74726163: // tracefs
    case 0x73636673: // securityfs
    case 0x27e0eb:   // cgroup
    case 0x63677270: // cgroup2
    case 0x6165676c: // pstore
    case 0xcafe4a11: // bpf
    case 0x62656570: // configfs
    case 0xf97cff8c: // selinuxfs
    case 0x65735543: // fusectl
    case 0x19800202: // mqueue
    case 0x42494e4d: // binfmt_misc
    case 0xde5e81e4: // efivarfs
    case 0x6e736673: // nsfs
        return true;
    default:
        return false;
    }
}

bool isPictureName(const char* name) {
    static const char* const endings[] = {".jpg", ".jpeg", ".jpe", ".jfif",
                                          ".png", ".webp", ".gif", ".bmp"};
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name) return false;
    for (const char* ending : endings)
        if (strcasecmp(dot, ending) == 0) return true;
    return false;
}

std::string unusablePicturePath(const std::string& path) {
    std::string what;
    struct stat st {};
    if (path.empty()) return "Pictures: no folder named; the swarm keeps its own textures";
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(path.c_str(), &link) == 0)
            what = "is a link to nothing";
        else if (error == ENOENT)
            what = "does not exist";
        else
            what = std::string("cannot be looked at (") + std::strerror(error) + ")";
    } else if (S_ISDIR(st.st_mode)) {
        if (access(path.c_str(), R_OK | X_OK) != 0) what = "is a folder that cannot be read";
    } else if (S_ISREG(st.st_mode) && isPictureName(path.c_str())) {
        if (access(path.c_str(), R_OK) != 0) what = "is a picture file that cannot be read";
    } else {
        what = "is not a folder or a picture file (.jpg .jpeg .jpe .jfif .png .webp .gif .bmp)";
    }
    if (what.empty()) return "";
    return "Pictures: " + logSafe(path) + " " + what + "; the swarm keeps its own textures";
}

FolderScan::FolderScan(const std::string& root, int fileCap_, long entryCap_)
    : fileCap(fileCap_), entryCap(entryCap_) {
    struct stat st {};
    if (root.empty() || ::stat(root.c_str(), &st) != 0) return;
    if (S_ISREG(st.st_mode)) {
        if (!isPictureName(root.c_str())) return;
        files.push_back(root);
        rootIsFile = true;
        return;
    }
    if (S_ISDIR(st.st_mode)) enter(AT_FDCWD, root.c_str(), root, 0);
}

FolderScan::~FolderScan() {
    stop();
}

void FolderScan::stop() {
    for (OpenFolder& f : folders)
        closedir(f.dir);
    folders.clear();
}

void FolderScan::enter(int parent, const char* name, const std::string& path, int depth) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second ||
        pseudoFileSystem(fd)) {
        close(fd);
        return;
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    folders.push_back({dir, path, depth});
}

bool FolderScan::step(int entries) {
    for (int i = 0; i < entries && !folders.empty(); ++i) {
        if (entriesRead >= entryCap || static_cast<long>(files.size()) >= fileCap) {
            stoppedAtCap = true;
            stop();
            break;
        }
        OpenFolder& top = folders.back();
        const dirent* entry = readdir(top.dir);
        if (!entry) {
            closedir(top.dir);
            folders.pop_back();
            continue;
        }
        ++entriesRead;
        const char* name = entry->d_name;
        if (name[0] == '.') continue; // ".", "..", and hidden files and folders
        const int type = entry->d_type;
        const bool maybeFolder = type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
        if (!maybeFolder && (type != DT_REG || !isPictureName(name))) continue;
        if (type == DT_REG) {
            files.push_back(joinPath(top.path, name));
            continue;
        }
        // A link or an entry of unknown type: what it leads to decides; broken links and
        // entries that cannot be examined are passed over.
        struct stat st {};
        if (fstatat(dirfd(top.dir), name, &st, 0) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            if (isPictureName(name)) files.push_back(joinPath(top.path, name));
        } else if (S_ISDIR(st.st_mode) && top.depth < FolderDepthCap) {
            // push_back may move `top`: take what is needed first.
            const int parent = dirfd(top.dir);
            const std::string path = joinPath(top.path, name);
            enter(parent, name, path, top.depth + 1);
        }
    }
    if (!folders.empty() && static_cast<long>(files.size()) >= fileCap) {
        stoppedAtCap = true;
        stop();
    }
    return !folders.empty();
}
