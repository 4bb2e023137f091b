// Writing a file whole: a temporary file beside it, renamed over it once complete.
#include "core/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

int writeWholeFile(const char* path, const void* bytes, size_t size) {
    // A linked file is replaced where it lies, so the link stays. Only a plain file can be
    // replaced: a folder or a device under the name is refused as it stands.
    char target[PATH_MAX];
    struct stat info;
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode) && realpath(path, target)) path = target;
    const bool replacing = stat(path, &info) == 0;
    if (replacing && !S_ISREG(info.st_mode)) return 1;

    char temporary[PATH_MAX + 8];
    const int length = std::snprintf(temporary, sizeof(temporary), "%s.XXXXXX", path);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(temporary)) return 1;
    const int fd = mkstemp(temporary);
    if (fd < 0) return 1;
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
        close(fd);
        std::remove(temporary);
        return 1;
    }
    bool ok = std::fwrite(bytes, 1, size, f) == size;
    // A full disk or a size limit may show only when the buffer reaches the file.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temporary, path) == 0;
    if (!ok) std::remove(temporary);
    return ok ? 0 : 1;
}
