// Writing a file whole: a temporary file beside it, renamed over it once complete.
#include "core/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

int fail(int* error, int code) {
    if (error) *error = code;
    return 1;
}

// The six characters mkstemp puts in place of "XXXXXX".
bool temporarySuffix(const char* s) {
    for (int i = 0; i < 6; ++i) {
        const char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return s[6] == '\0';
}

} // namespace

int writeWholeFile(const char* path, const void* bytes, size_t size, int* error) {
    // A linked file is replaced where it lies, so the link stays. Only a plain file can be
    // replaced: a folder or a device under the name is refused as it stands.
    char target[PATH_MAX];
    struct stat info;
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode) && realpath(path, target)) path = target;
    const bool replacing = stat(path, &info) == 0;
    if (replacing && !S_ISREG(info.st_mode)) return fail(error, EISDIR);

    char temporary[PATH_MAX + 8];
    const int length = std::snprintf(temporary, sizeof(temporary), "%s.XXXXXX", path);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(temporary))
        return fail(error, ENAMETOOLONG);
    const int fd = mkstemp(temporary);
    if (fd < 0) return fail(error, errno);
    // Held until the file is closed: a start-up clearing away what killed saves left behind
    // passes over a file a save is still writing.
    (void)flock(fd, LOCK_EX | LOCK_NB);
    // mkstemp creates the file for its owner only. A replaced file keeps its owner (where the
    // process may give the file away) and its mode, as a file written in place would; a new
    // one gets the mode any new file would get (where the folder allows modes at all).
    if (replacing) {
        if (fchown(fd, info.st_uid, info.st_gid) != 0) {
            // Only root may give a file away; otherwise the new file stays the process's own.
        }
        (void)fchmod(fd, info.st_mode & 0777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        (void)fchmod(fd, 0666 & ~mask);
    }
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        const int code = errno;
        close(fd);
        std::remove(temporary);
        return fail(error, code);
    }
    // The first step that fails names the reason; a size limit (with its signal ignored) or
    // a full disk may show only when the buffer reaches the file.
    int code = 0;
    const auto step = [&code](bool ok) {
        if (!ok && code == 0) code = errno ? errno : EIO;
    };
    errno = 0;
    step(std::fwrite(bytes, 1, size, f) == size);
    step(std::fflush(f) == 0);
    step(fsync(fileno(f)) == 0);
    step(std::fclose(f) == 0);
    if (code == 0) step(std::rename(temporary, path) == 0);
    if (code == 0) return 0;
    std::remove(temporary);
    return fail(error, code);
}

int removeStaleTemporaries(const char* path, int olderThanSeconds) {
    const std::string whole(path);
    const size_t slash = whole.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : whole.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? whole : whole.substr(slash + 1)) + ".";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0 ||
            !temporarySuffix(name + prefix.size()))
            continue;
        const int fd = openat(dirfd(dir), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        const bool stale = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                           info.st_uid == geteuid() && now - info.st_mtime > olderThanSeconds &&
                           flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Removed while locked, so a save cannot start on it in between (a save makes a new
        // name of its own in any case).
        if (stale && unlinkat(dirfd(dir), name, 0) == 0) ++removed;
        close(fd);
    }
    closedir(dir);
    return removed;
}
